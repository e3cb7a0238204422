// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The input panel (screen rows 1 to 3) and the six prompted entries.
#include <string>

#include "console/Console.h"
#include "model/CaseData.h"

namespace coaxleak {

// Clears the input panel and writes its three label lines.
void INPUTSCREEN(Console& con);

// Rewrites the value fields of every input but DIA, which only its own entry
// changes, from CaseData: the command loop's echo of the inputs.
void echo_inputs(Console& con, const CaseData& cd);

// Each asks for its input in the prompt bar, reads it, raises it to its
// minimum and writes it into its value field.
void ENTERDIPOLELENGTH(Console& con, CaseData& cd);  // A, L
void ENTERDIPOLEDIA(Console& con, CaseData& cd);     // B, DIA
void ENTERHEIGHT(Console& con, CaseData& cd);        // C, H
void ENTERBRAIDDIA(Console& con, CaseData& cd);      // D, DIA2
void ENTERRG(Console& con, CaseData& cd);            // E, RG
void ENTERF(Console& con, CaseData& cd);             // F, F

// Width of a value field of the input panel.
inline constexpr int VALUE_FIELD_WIDTH = 8;

// The text of an input value for its 8-column field: the usual fixed form
// with `decimals` decimals whenever it fits; otherwise a compact exponent
// form with as many mantissa digits as fit ("1.235E+5", "1.0E+300",
// "-1E+300"), so that a huge value never runs over the labels and values
// beside it. INF and NAN fit as they are.
std::string value_field_text(double value, int decimals);

// GOTOXY(x, y) in the current window, then value_field_text there.
void write_value_field(Console& con, int x, int y, double value, int decimals);

}  // namespace coaxleak
