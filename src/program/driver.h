#pragma once
// The main program's flow: the outer loop and the command loop.
#include "console/Console.h"
#include "program/printer.h"
#include "model/CaseData.h"

namespace coaxleak {

// Runs the program on `con` until QUITPROGRAM or Ctrl-Break unwinds it with
// ProgramExit. Never returns normally.
[[noreturn]] void run_program(Console& con, CaseData& cd, PrintService& printer);

}  // namespace coaxleak
