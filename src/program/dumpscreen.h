// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The print-screen key: a plain-text copy of the whole screen for the printer.
#include <string>

#include "console/Console.h"
#include "program/printer.h"

namespace coaxleak {

// The 25 screen rows as text, trailing blanks cut, each ended by '\n'.
std::string screen_copy(const Console& con);

// Hands screen_copy(con) to the print service. The screen, the window, the
// cursor and the colours stay as they are; nothing is reported.
void DUMPSCREEN(const Console& con, PrintService& printer);

}  // namespace coaxleak
