#include "Exceptions.h"

// Not inlined, so that the return address is that of the code raising the error.
[[gnu::noinline]] Exception::Exception(std::string message)
#ifdef __EMSCRIPTEN__
    // WebAssembly code has no addresses to report: the fatal report names none.
    : FMessage(std::move(message)), FAddress(nullptr) {}
#else
    : FMessage(std::move(message)), FAddress(__builtin_extract_return_addr(__builtin_return_address(0))) {}
#endif

namespace rtl {

std::string FormatMessage(const char* messageTemplate, const std::string& text) {
    std::string message(messageTemplate);
    if (auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, text);
    return message;
}

}  // namespace rtl
