# SPDX-License-Identifier: GPL-3.0-or-later
# The armhf build (Raspberry Pi OS 32-bit, Debian armhf: ARMv7 with hardware
# floating point), with Debian's cross compiler; tests under qemu-arm (the
# `armhf` preset):
#   cmake --preset armhf        (or --toolchain cmake/arm-linux-gnueabihf.cmake)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(COAXLEAK_CROSS_TRIPLE arm-linux-gnueabihf)
set(COAXLEAK_DEB_ARCH armhf)
set(COAXLEAK_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# 64-bit file offsets and inode numbers on a 32-bit system: without them
# stat() and readdir() fail with EOVERFLOW on a file system whose inode
# numbers or directory cookies do not fit 32 bits (XFS, btrfs, NFS; ext4's
# directory hashes to a program the kernel takes for a 64-bit one, as under
# qemu-user), and a directory could not be emptied.
string(APPEND CMAKE_CXX_FLAGS_INIT " -D_FILE_OFFSET_BITS=64")
string(APPEND CMAKE_C_FLAGS_INIT " -D_FILE_OFFSET_BITS=64")
# GCC 12 for armhf alone warns of a null dereference inside std::string's
# inlined code where CLI11's headers split a string: a false alarm, which the
# other builds of the same code do not raise.
set(COAXLEAK_TARGET_WARNING_OPTIONS -Wno-null-dereference)
