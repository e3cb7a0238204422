#pragma once
// The input panel (screen rows 1 to 3) and the six prompted entries.
#include "console/Console.h"
#include "model/CaseData.h"

namespace coaxleak {

// Clears the input panel and writes its three label lines.
void INPUTSCREEN(Console& con);

// Each asks for its input in the prompt bar, reads it, raises it to its
// minimum and writes it into its value field.
void ENTERDIPOLELENGTH(Console& con, CaseData& cd);  // A, L
void ENTERDIPOLEDIA(Console& con, CaseData& cd);     // B, DIA
void ENTERHEIGHT(Console& con, CaseData& cd);        // C, H
void ENTERBRAIDDIA(Console& con, CaseData& cd);      // D, DIA2
void ENTERRG(Console& con, CaseData& cd);            // E, RG
void ENTERF(Console& con, CaseData& cd);             // F, F

}  // namespace coaxleak
