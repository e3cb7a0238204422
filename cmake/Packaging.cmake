# SPDX-License-Identifier: GPL-3.0-or-later
# Installing and packaging: `cmake --install` (make install) lays out both
# programs, their manual pages, the bash completion of coaxleak-cli and the
# documentation under the usual directories; CPack (make package) turns the
# same layout under /usr into a Debian package. Nothing of the tests,
# benchmarks or fuzz targets is installed.
# Only the native build, where both programs exist, installs and packages.
if(NOT (TARGET coaxleak AND TARGET coaxleak-cli))
  return()
endif()
include(GNUInstallDirs)

install(TARGETS coaxleak coaxleak-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages: the version filled in, then compressed as Debian installs them.
set(COAXLEAK_MAN_PAGES coaxleak.1 coaxleak-cli.1)
set(man_gz)
foreach(page ${COAXLEAK_MAN_PAGES})
  configure_file(${CMAKE_SOURCE_DIR}/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_BINARY_DIR}/man/${page} -DOUT=${CMAKE_BINARY_DIR}/man/${page}.gz
            -P ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page} ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
    COMMENT "Compressing the manual page ${page}")
  list(APPEND man_gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()

# The package's changelog, compressed the same way.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/packaging/changelog
          -DOUT=${CMAKE_BINARY_DIR}/packaging/changelog.gz -P ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
  COMMENT "Compressing the package changelog")
add_custom_target(coaxleak_install_files ALL DEPENDS ${man_gz} ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completions/coaxleak-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME coaxleak-cli)
install(FILES README.md CHANGELOG.md packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.svg" PATTERN "*.png")

# ---- The Debian package -------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME coaxleak)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "coaxleak maintainers <maintainers@users.noreply.c-seed-53df20b3.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "estimate how much a dipole's coax feedline radiates")
set(CPACK_PACKAGE_DESCRIPTION
"coaxleak is a full-screen text calculator for radio amateurs: for a centre-fed
dipole, its coax feedline, the station ground's loss and the frequency, it
works out how much of the radiated power comes from the outside of the coax
braid, with the impedances, the SWR on the line and the notional transmitting
and receiving losses that the braid causes. One key nudges any input and every
figure is worked out again at once.

coaxleak-cli runs the same model for scripts: frequency and coax-length sweeps
as CSV, JSON and SVG plots, the worst braid share per amateur band, the coax
lengths that keep chosen bands quietest, the effect of a common-mode choke,
and NEC-2 card decks of the same geometry (run through nec2c if installed).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "nec2c, cups-client | lpr")
# A build for another CPU (cmake/debian-cross.cmake) is labelled with the
# target's architecture: CPack would put the host's (dpkg --print-architecture)
# in the control file and the file name. dpkg-shlibdeps, which CPack runs
# for the dependencies, reads the target's from DEB_HOST_ARCH; it is set while
# CPack runs (cmake/cpack-target.cmake), so that the target's libraries'
# symbols files are the ones it looks in.
if(CMAKE_CROSSCOMPILING AND COAXLEAK_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${COAXLEAK_DEB_ARCH})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack-target.cmake)
endif()
include(CPack)
