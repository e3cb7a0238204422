# SPDX-License-Identifier: GPL-3.0-or-later
# Unit tests that qemu-user cannot judge, in a build for another CPU whose
# tests run under it (cmake/debian-cross.cmake). They are still built and
# registered, with the label qemu_cannot_judge and a label for the reason;
# `make test` runs the rest (ctest -LE qemu_cannot_judge), and
# `ctest -L qemu_cannot_judge` runs them to see.
#
#   exec_error   qemu-user starts a program by forking, then exec-ing the
#                real one inside the child: a program that cannot be run (no
#                such file, not executable) looks like a child that started
#                and then exited 127, where the tests want the spawn's own
#                ENOENT/EACCES.
#   time_budget  qemu-user runs the program about ten to fifteen times slower
#                than the CPU would, and a system call costs more: a key's
#                time budget, or a wait's wake-up within a millisecond and a
#                half of a blocking waitpid's, measures the emulator.
#
# One entry: the test program, the reason, and a googletest filter pattern.
set(COAXLEAK_EMULATED_UNJUDGED
  "test_posix|exec_error|*.EndsAreToldApartAndAHeldSignalComesBackAfterTheHold*"
  "test_posix|exec_error|RunSolver.SaysWhyItFailedAndAlwaysCleansUp"
  "test_posix|exec_error|Spooler.FallsBackToTheFileWhenTheSpoolerCannotStart"
  "test_posix|time_budget|*.WakesWhenTheChildEndsOrAHeldSignalComes*"
  "test_program_timed|time_budget|Program/LongConductorKeys.AnswerAtOnce/both_just_below_the_switch"
  "test_cli_timed|time_budget|CostEstimate.*"
)

# Registers the tests of program NAME: those of the list above apart, under
# the label qemu_cannot_judge, their names followed by the reason
# ("RunSolver.SaysWhyItFailedAndAlwaysCleansUp [qemu: exec_error]").
function(coaxleak_discover_emulated name serial)
  set(all)
  set(reasons)
  foreach(entry ${COAXLEAK_EMULATED_UNJUDGED})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 program)
    list(GET fields 1 reason)
    list(GET fields 2 pattern)
    if(program STREQUAL name)
      list(APPEND all ${pattern})
      list(APPEND reasons ${reason})
      list(APPEND patterns_${reason} ${pattern})
    endif()
  endforeach()
  # Under the emulator, listing a program's tests takes a few seconds.
  set(discovery DISCOVERY_TIMEOUT 120)
  if(NOT all)
    gtest_discover_tests(${name} ${discovery} PROPERTIES LABELS unit RUN_SERIAL ${serial})
    return()
  endif()
  string(JOIN ":" filter ${all})
  gtest_discover_tests(${name} ${discovery} TEST_FILTER "-${filter}" PROPERTIES LABELS unit RUN_SERIAL ${serial})
  list(REMOVE_DUPLICATES reasons)
  foreach(reason ${reasons})
    string(JOIN ":" filter ${patterns_${reason}})
    gtest_discover_tests(${name} ${discovery} TEST_FILTER "${filter}" TEST_SUFFIX " [qemu: ${reason}]"
      PROPERTIES LABELS qemu_cannot_judge RUN_SERIAL ${serial})
    message(STATUS "${name} under ${CMAKE_CROSSCOMPILING_EMULATOR}: left out as qemu_cannot_judge (${reason}): ${filter}")
  endforeach()
endfunction()
