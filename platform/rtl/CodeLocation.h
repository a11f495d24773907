#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace rtl {

// Where a code address lies: the file of the module that holds it (the
// program, or a library it loaded) and the address relative to the
// module's start.
struct CodeLocation {
    std::string moduleFile;
    std::uintptr_t offset = 0;
    // True when the module is the program itself.
    bool inProgram = false;
};

// None when no module holds the address.
std::optional<CodeLocation> LocateCode(const void* address);

// The function of that name that the program or one of the libraries it
// loaded exports, or null.
void* FindExportedFunction(const char* name);

}  // namespace rtl
