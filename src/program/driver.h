// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main program's flow: the outer loop and the command loop.
#include "console/Console.h"
#include "console/ConsoleBackend.h"
#include "program/printer.h"
#include "model/CaseData.h"

namespace coaxleak {

// Runs the program on `con` until QUITPROGRAM or Ctrl-Break unwinds it with
// ProgramExit. Never returns normally.
[[noreturn]] void run_program(Console& con, CaseData& cd, PrintService& printer);

// What every edition's main does with its started backend: the program on a
// Console reading its keys until it ends, then the backend's finish() (the
// screen given back, with the last frame). Returns the exit code.
int run_edition(ConsoleBackend& backend, CaseData& cd, PrintService& printer);

}  // namespace coaxleak
