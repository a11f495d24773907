#pragma once
#include <cstdint>

namespace rtl {
// The low 32 bits of a value as a signed integer: 32-bit arithmetic that
// wraps instead of overflowing, as the program's integers do.
inline std::int32_t Wrap32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}
}  // namespace rtl
