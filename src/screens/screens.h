#pragma once
// The introduction and the notes screens, with their menus.
#include "console/Console.h"
#include "model/CaseData.h"

namespace coaxleak {

// Draws the introduction and reads keys until one of E, F, Q; F shows the
// notes. Returns with "E" or "B" in CHOICE; Q ends the program.
void INTRODUCTION(Console& con, CaseData& cd);

// Draws the notes screen and reads keys until one of B, E, Q. Returns with
// "E" or "B" in CHOICE; Q ends the program.
void COMMENTS(Console& con, CaseData& cd);

}  // namespace coaxleak
