/*
 * Answers, for Windows and for POSIX systems, whether standard error is a terminal and which build
 * and machine this is, as texts for people to read.
 */
#include "BatchSystem.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/utsname.h>
#include <unistd.h>
#endif

bool StandardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

std::string BuildDescription() {
#if defined(__clang__)
    // Clang is asked for first because it defines __GNUC__ too.
    std::string compiler = "Clang " __clang_version__;
#elif defined(__GNUC__)
    std::string compiler = "GCC " __VERSION__;
#else
    std::string compiler = "unknown compiler";
#endif
    return compiler + ", " + GROWTH_BUILD_TYPE;
}

std::string PlatformDescription() {
#ifdef _WIN32
    SYSTEM_INFO info{};
    // The native call gives the machine's own processor even to a process that runs under
    // emulation of 32-bit Windows.
    GetNativeSystemInfo(&info);
    const char* machine = info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64   ? "x86_64"
                          : info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64 ? "aarch64"
                                                                                        : "other";
    return std::string("Windows ") + machine;
#else
    utsname name{};
    if (uname(&name) != 0) return "unknown";
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
#endif
}
