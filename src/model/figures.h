// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one table of the figures of a case: every CaseData field with its unit
// and meaning, in CaseData order, and the two notional losses of the results
// panel. coaxleak-cli's tables and JSON keys and the model's tests read it.
#include <cstddef>
#include <span>
#include <string>

#include "model/CaseData.h"

namespace coaxleak {

// A named figure: a CaseData field or one of the two losses.
struct FigureInfo {
    const char* name;         // "RIN1", "TX_LOSS_DB"
    const char* unit;         // "ohms"
    const char* meaning;      // "half-dipole input resistance, seen from the dipole centre"
    double CaseData::*field;  // null for the losses
};

// L ... SWR in CaseData order, then TX_LOSS_DB and RX_LOSS_S.
std::span<const FigureInfo> all_figures();

// The figure's value in CD (the losses computed from CD.U3).
double figure_value(const FigureInfo& f, const CaseData& cd);

// Looks a figure up by name; null when there is none.
const FigureInfo* find_figure(const char* name);

}  // namespace coaxleak
