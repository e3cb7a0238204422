# SPDX-License-Identifier: GPL-3.0-or-later
# The end-to-end tests of a build for another CPU, run under its emulator
# (CMAKE_CROSSCOMPILING_EMULATOR, qemu-user): the golden key scripts and the
# whole session typed into the program in tmux, the figures against the
# native build's, and the package.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " runner)

add_test(NAME e2e.test_session COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_session.py)
set_tests_properties(e2e.test_session PROPERTIES LABELS "e2e;emulated" TIMEOUT 600
  ENVIRONMENT "COAXLEAK_BIN=$<TARGET_FILE:coaxleak>;COAXLEAK_RUNNER=${runner};COAXLEAK_BINARY_DIR=${CMAKE_BINARY_DIR};COAXLEAK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# The figures of 100,000 random cases, and the maths functions over their
# whole ranges, against the native build's (COAXLEAK_NATIVE_BUILD, whose
# figures_dump `make test-arm64` builds first): the same bits.
set(COAXLEAK_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "The native build the figures are compared with")
foreach(what figures maths)
  set(mode)
  if(what STREQUAL maths)
    set(mode --maths)
  endif()
  add_test(NAME emulated.${what}_against_native
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/compare-figures --exact ${mode} --runner "${runner}"
            ${COAXLEAK_NATIVE_BUILD} ${CMAKE_BINARY_DIR})
  set_tests_properties(emulated.${what}_against_native PROPERTIES LABELS emulated TIMEOUT 600)
endforeach()

# The package: labelled with the target's architecture, the programs inside
# built for it and running from `dpkg-deb -x` under the emulator, lintian clean.
add_test(NAME package.test_deb COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/package/test_deb.py)
set_tests_properties(package.test_deb PROPERTIES LABELS "package;emulated" TIMEOUT 300
  ENVIRONMENT "COAXLEAK_BIN=$<TARGET_FILE:coaxleak>;COAXLEAK_CLI=$<TARGET_FILE:coaxleak-cli>;COAXLEAK_RUNNER=${runner};COAXLEAK_DEB_ARCH=${COAXLEAK_DEB_ARCH};COAXLEAK_BINARY_DIR=${CMAKE_BINARY_DIR};COAXLEAK_SOURCE_DIR=${CMAKE_SOURCE_DIR};COAXLEAK_VERSION=${PROJECT_VERSION}")
