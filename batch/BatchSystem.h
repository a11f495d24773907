#pragma once
// What the batch tool asks of the system it runs on.
#include <cstdint>
#include <string>

// Whether standard error is a terminal, where a progress line belongs.
bool StandardErrorIsTerminal();
// The compiler and build type, and the system and processor, for the metadata.
std::string BuildDescription();
std::string PlatformDescription();
