# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling the Windows edition on Debian: mingw-w64's GCC with POSIX
# threads (g++-mingw-w64-x86-64-posix), tests run under wine.
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(COAXLEAK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${COAXLEAK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${COAXLEAK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${COAXLEAK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${COAXLEAK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The `windows` preset builds with -O2, as the Linux build does: GCC 12's -O3
# warns falsely (-Wrestrict) inside std::string's operator+, and CI builds
# with warnings as errors.

# One self-contained .exe: the C++ runtime and winpthreads linked in, so it
# needs no DLL beyond the ones every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under wine (Debian's wine64 installs it here; a `wine`
# on PATH is taken where that is missing).
find_program(COAXLEAK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(COAXLEAK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${COAXLEAK_WINE})
endif()
