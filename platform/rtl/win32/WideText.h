#pragma once
// Text as Windows' wide-character functions take it.
#include <string>
#include <string_view>

namespace rtl {

// UTF-8 to UTF-16 and back; invalid sequences become U+FFFD.
std::wstring Widened(std::string_view text);
std::string Narrowed(std::wstring_view text);

}  // namespace rtl
