#pragma once

namespace rtl {

// Puts the floating-point unit into the settings the program computes
// under: extended precision (64-bit significand) for x87 intermediates,
// rounding to nearest with ties to even, every hardware fault masked. The
// faults that count (invalid operation, division by zero, overflow) are
// raised by the checked arithmetic of FloatMath.h instead, so the toolkit's
// own code on the same thread runs as it expects.
void InitFloatingPoint();

}  // namespace rtl
