#pragma once
// The run-time library's string table: every message the user can read, in
// UTF-8. "%s" marks where a text is filled in.
namespace rtl::strings {
inline constexpr const char* SInvalidFloat = "'%s' ist kein gültiger Gleitkommawert";
inline constexpr const char* SInvalidOp = "Ungültige Gleitkommaoperation";
inline constexpr const char* SZeroDivide = "Gleitkommadivision durch Null";
inline constexpr const char* SOverflow = "Gleitkommaüberlauf";
inline constexpr const char* SUnderflow = "Gleitkommaunterlauf";
inline constexpr const char* SOutOfMemory = "Zu wenig Arbeitsspeicher";
inline constexpr const char* SOutOfResources = "Nicht genügend Timer verfügbar";
inline constexpr const char* SReadAccessViolation = "Zugriffsverletzung beim Lesen von Adresse 00000000";
}  // namespace rtl::strings
