// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results panel, screen rows 4 to 22.
#include "console/Console.h"
#include "model/CaseData.h"

namespace coaxleak {

// Clears the panel and draws its captions.
void RESULTSSCREEN(Console& con);

// Writes the fourteen figures in place, from CaseData.
void WRITERESULTS(Console& con, const CaseData& cd);

}  // namespace coaxleak
