#pragma once
#include <string>

namespace rtl {

// The C++ name of a class from its mangled name (std::type_info::name()),
// "std::bad_alloc" for "St9bad_alloc"; a name it cannot read comes back as
// it is.
std::string DemangledTypeName(const char* mangled);

}  // namespace rtl
