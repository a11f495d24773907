#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "FloatMath.h"

namespace rtl {

// Reads a decimal number in extended precision. Accepted, in this order:
// spaces (code 32 only), an optional sign, digits, optionally the decimal
// separator and more digits, optionally an exponent (E or e, an optional sign
// and digits), spaces, the end. The part before the exponent needs a digit or
// the separator; exponent digits are read only while the exponent stays below
// 500. No thousands separator. A text whose value overflows the extended
// range is rejected. The process's own locale never changes what a text
// means: only the separator given here does.
std::optional<Extended> TextToFloat(std::string_view text, std::string_view decimalSeparator);

// As TextToFloat with the regional decimal separator; a rejected text raises
// EConvertError, whose message quotes the text as it stands.
Extended StrToFloat(const std::string& text);

}  // namespace rtl
