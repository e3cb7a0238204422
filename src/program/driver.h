// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main program's flow: the outer loop and the command loop.
#include <functional>

#include "console/Console.h"
#include "program/printer.h"
#include "model/CaseData.h"

namespace coaxleak {

// Runs the program on `con` until QUITPROGRAM or Ctrl-Break unwinds it with
// ProgramExit. Never returns normally.
[[noreturn]] void run_program(Console& con, CaseData& cd, PrintService& printer);

// What every edition's main does with its started console: the program on a
// Console reading KEYS until it ends, then FINISH (the edition giving its
// console back, with the last frame and the exit code). Returns the exit code.
int run_edition(KeySource& keys, CaseData& cd, PrintService& printer,
                const std::function<void(const Console&, int exit_code)>& finish);

}  // namespace coaxleak
