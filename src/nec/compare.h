// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The solver's figures set beside the model's. Pure.
#include <complex>
#include <limits>
#include <vector>

#include "model/CaseData.h"
#include "model/braid_line.h"
#include "model/feed.h"
#include "model/field_junction.h"
#include "nec/deck.h"
#include "nec/printout.h"

namespace coaxleak::nec {

// The solver's figures beside the model's at one frequency.
struct NecComparison {
    CaseData model;  // CALCULATE'd at the solution's frequency
    NecSolution nec;
    double nec_swr = 0;      // the solver's feed impedance through the model's SWR rule
    double nec_i2 = 0;       // |I right half| / |I source|
    double nec_i3 = 0;       // |I braid top| / |I source|
    double nec_i3_foot = 0;  // |I braid foot| / |I source|
    BraidFigures braid;      // the model's braid figures along the route
    double nec_i3max = 0;    // largest braid segment current / |I source|
    double nec_s_i3max = 0;  // its distance from the feed point, m (the segment's centre)
    // The model's braid share from the far field of its currents, %, when a
    // junction was asked for (NaN otherwise).
    double u3_field = std::numeric_limits<double>::quiet_NaN();
};

// Pairs each solution with the model at FREQS[i] (the frequency asked for,
// which the solver prints rounded). The counts must agree (NecOutputError).
std::vector<NecComparison> compare_with_model(const CaseData& inputs, const std::vector<double>& freqs,
                                              const NecReport& report);
// The same with the braid along PATH (INPUTS.H the antenna height) and
// CHOKE (null: none) on it, for the deck of layout LAY; with JUNCTION (null:
// none asked for, the line model's figures and no u3_field) the model's
// figures are that junction's and u3_field is worked out.
std::vector<NecComparison> compare_with_model(const CaseData& inputs, const std::vector<double>& freqs,
                                              const NecReport& report, const NecLayout& lay, const BraidPath& path,
                                              const BraidChoke* choke, const Junction* junction = nullptr);

// Both SWRs of ROWS, the model's and the solver's, against the feedline Z0.
void swr_against(std::vector<NecComparison>& rows, Impedance z0);

}  // namespace coaxleak::nec
