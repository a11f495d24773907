#pragma once
#include <cstdint>
#include <string>

namespace rtl {
// Decimal digits without leading zeros or grouping, "-" before a negative value.
inline std::string IntToStr(std::int64_t value) { return std::to_string(value); }
}  // namespace rtl
