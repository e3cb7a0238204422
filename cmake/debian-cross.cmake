# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for another Debian architecture with Debian's own cross
# compilers (crossbuild-essential-ARCH) and the target's libraries installed
# through multiarch (libncurses-dev:ARCH and the like, under
# /usr/lib/TRIPLE and /usr/include/TRIPLE). Included by the toolchain file of
# each architecture after it has set:
#   COAXLEAK_CROSS_TRIPLE   the GNU triple, e.g. aarch64-linux-gnu
#   COAXLEAK_DEB_ARCH       Debian's name of the architecture, e.g. arm64
#   COAXLEAK_QEMU           the qemu-user program that runs its binaries
# Test programs run under qemu-user with no -L: the target's C library and
# C++ runtime are installed where its loader looks (libc6:ARCH,
# libstdc++6:ARCH). With the cross sysroot as -L, qemu hangs every
# dynamically linked program at its first thread.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${COAXLEAK_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${COAXLEAK_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${COAXLEAK_CROSS_TRIPLE})

# The target's libraries and CMake packages only; programs (python3, tmux,
# qemu) are the host's. The headers of header-only libraries (CLI11) live in
# the shared /usr/include, which the cross compiler searches too.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config, where anything asks it, answers for the target.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${COAXLEAK_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)

# Recorded for the package (cmake/Packaging.cmake): its architecture is the
# target's, not the host's that CPack would otherwise put on it.
set(COAXLEAK_DEB_ARCH ${COAXLEAK_DEB_ARCH} CACHE INTERNAL "Debian architecture of the target")

find_program(COAXLEAK_QEMU_PROGRAM NAMES ${COAXLEAK_QEMU})
if(COAXLEAK_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${COAXLEAK_QEMU_PROGRAM})
endif()

# GCC notes on ARM that std::pair<double, double> is passed differently
# than before GCC 10.1: no concern when every part is built with one compiler.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
