# Cross-builds for Linux on ARM64 with Debian's aarch64-linux-gnu-g++ against
# Debian's arm64 libraries, unpacked into a folder by
# scripts/arm64-sysroot.sh (GROWTH_ARM64_SYSROOT, or the environment's
# SYSROOT). The compiler keeps its own C library; headers, libraries and
# CMake packages come from the folder. Programs built here run under
# qemu-aarch64, so that ctest can run the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(NOT GROWTH_ARM64_SYSROOT)
  set(GROWTH_ARM64_SYSROOT "$ENV{SYSROOT}")
endif()
if(NOT GROWTH_ARM64_SYSROOT OR NOT EXISTS "${GROWTH_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "GROWTH_ARM64_SYSROOT must name the folder scripts/arm64-sysroot.sh makes")
endif()
# Try-compile projects see the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GROWTH_ARM64_SYSROOT)

set(CMAKE_FIND_ROOT_PATH "${GROWTH_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Headers that Debian keeps in the multiarch folder (gmp.h, say), searched
# after the compiler's own, so that they never mix with its C library.
set(CMAKE_CXX_FLAGS_INIT "-idirafter ${GROWTH_ARM64_SYSROOT}/usr/include/aarch64-linux-gnu")

# The libraries' own dependencies are found in the folder at link time.
set(GROWTH_ARM64_LIBS "${GROWTH_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-Wl,-rpath-link,${GROWTH_ARM64_LIBS}")
endforeach()

# Qt's tools (moc and the like) are the build machine's.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

set(ENV{PKG_CONFIG_SYSROOT_DIR} "${GROWTH_ARM64_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${GROWTH_ARM64_LIBS}/pkgconfig:${GROWTH_ARM64_SYSROOT}/usr/share/pkgconfig")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/arm64-run.sh" --sysroot "${GROWTH_ARM64_SYSROOT}")
