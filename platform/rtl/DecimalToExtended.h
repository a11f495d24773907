#pragma once
#include <string_view>

#include "Extended.h"

namespace rtl {

// (-1)^negative digits 10^scale, correctly rounded to extended (to nearest,
// ties to even, with gradual underflow); beyond the largest extended value
// an infinity. digits are decimal digits, any number of them, leading and
// trailing zeros allowed. Exact at any length: the value is compared with
// the rounding boundaries in integers, never through a wider float.
Extended DecimalToExtended(bool negative, std::string_view digits, int scale);

}  // namespace rtl
