# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of the wasm build (included from tests/CMakeLists.txt under em++).
#
# GoogleTest is built from Debian's sources for WebAssembly. Each area's test
# program is one ctest test run by node; it reads the golden screens straight
# from the source tree (NODERAWFS). The timed tests stay native: they read
# the thread's processor clock.
# `make web` needs no tests: without GoogleTest's sources (`scripts/install-deps
# test`) only the site is built, and `make test-web` configures again.
if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  message(STATUS "GoogleTest sources not found: the wasm tests are not built (scripts/install-deps test)")
  set(COAXLEAK_WEB_HAVE_GTEST OFF CACHE INTERNAL "")
  return()
endif()
set(COAXLEAK_WEB_HAVE_GTEST ON CACHE INTERNAL "")
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(COAXLEAK_NODE node --no-experimental-fetch)
set(COAXLEAK_WASM_TEST_LINK -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1)

function(coaxleak_wasm_test_area name dir)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  file(GLOB timed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_timed_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_support.cpp)
  if(timed)
    list(REMOVE_ITEM tests ${timed})
  endif()
  add_executable(${name} ${tests} ${support})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN} gtest gtest_main gmock)
  target_compile_definitions(${name} PRIVATE
    COAXLEAK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" COAXLEAK_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_compile_options(${name} PRIVATE -include ${CMAKE_CURRENT_SOURCE_DIR}/web/wasm_compat.h)
  target_link_options(${name} PRIVATE ${COAXLEAK_WASM_TEST_LINK})
  set_target_properties(${name} PROPERTIES SUFFIX .js)
  add_test(NAME wasm.${name} COMMAND ${COAXLEAK_NODE} $<TARGET_FILE:${name}>)
  set_tests_properties(wasm.${name} PROPERTIES LABELS wasm TIMEOUT 300)
endfunction()

coaxleak_wasm_test_area(test_console console coaxleak_console coaxleak_test_support coaxleak_key_table)
coaxleak_wasm_test_area(test_model model coaxleak_model coaxleak_test_support)
coaxleak_wasm_test_area(test_program program coaxleak_program coaxleak_test_support)

add_subdirectory(web)

# The figures of 100,000 random cases, and the maths functions over their
# whole ranges, against the native build's (COAXLEAK_NATIVE_BUILD, which
# `make test-web` builds first): the same bits.
add_executable(figures_dump ${CMAKE_CURRENT_SOURCE_DIR}/model/figures_dump.cpp)
target_link_libraries(figures_dump PRIVATE coaxleak_model)
target_link_options(figures_dump PRIVATE ${COAXLEAK_WASM_TEST_LINK})
set_target_properties(figures_dump PROPERTIES SUFFIX .js)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(what figures maths)
  set(mode)
  if(what STREQUAL maths)
    set(mode --maths)
  endif()
  add_test(NAME wasm.${what}_against_native
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/compare-figures --exact ${mode}
            ${COAXLEAK_NATIVE_BUILD} ${CMAKE_BINARY_DIR})
  set_tests_properties(wasm.${what}_against_native PROPERTIES LABELS wasm TIMEOUT 300)
endforeach()
