# SPDX-License-Identifier: GPL-3.0-or-later
# Read by CPack when it packages a build for another CPU (CPACK_PROJECT_CONFIG_FILE,
# cmake/Packaging.cmake): dpkg-shlibdeps, started by CPack, works out the
# dependencies for the architecture of the package, not the host's.
set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
