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
