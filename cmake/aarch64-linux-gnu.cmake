# SPDX-License-Identifier: GPL-3.0-or-later
# The arm64 build (Raspberry Pi OS 64-bit, Debian arm64), with Debian's
# cross compiler; tests under qemu-aarch64 (the `arm64` preset):
#   cmake --preset arm64        (or --toolchain cmake/aarch64-linux-gnu.cmake)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(COAXLEAK_CROSS_TRIPLE aarch64-linux-gnu)
set(COAXLEAK_DEB_ARCH arm64)
set(COAXLEAK_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
