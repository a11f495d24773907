# Cross-builds the Windows program on Debian with mingw-w64 (the POSIX
# threads flavour, which C++'s threads need). Programs built here run under
# Wine through scripts/wine-run.sh, so that ctest can run the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GROWTH_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GROWTH_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GROWTH_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GROWTH_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GROWTH_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
