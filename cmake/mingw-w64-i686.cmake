# Cross-builds the program for 32-bit Windows with Debian's mingw-w64.
# usage: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake ...
# (scripts/build-windows does that).
#
# The -posix compilers use POSIX threads for the C++ runtime; the default
# win32-threads ones have no std::mutex, which googletest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(KV36_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KV36_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KV36_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KV36_MINGW_PREFIX}-windres)

# Headers and libraries come from the cross environment only; programs
# (the build tools) from the machine that builds.
set(CMAKE_FIND_ROOT_PATH /usr/${KV36_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
