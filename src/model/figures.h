// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one table of the figures of a case: every CaseData field with its unit
// and meaning, in CaseData order, the two notional losses of the results
// panel, and the braid's currents along its route. coaxleak-cli's records
// (its tables, CSV columns and JSON keys) and the model's tests read it.
#include <cstddef>
#include <span>
#include <string>

#include "model/CaseData.h"
#include "model/braid_line.h"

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

// A figure of the braid's current along its route (BraidFigures).
struct BraidFigureInfo {
    const char* name;  // "I3MAX"
    const char* unit;  // "A"
    const char* meaning;
    double BraidFigures::*field;
};

// I3MAX, S_I3MAX, I_SHACK: the figures every case reports after the others.
std::span<const BraidFigureInfo> braid_figures();

}  // namespace coaxleak
