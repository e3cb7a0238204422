#pragma once
// The solver's figures set beside the model's. Pure.
#include <complex>
#include <vector>

#include "model/CaseData.h"
#include "nec/printout.h"

namespace coaxleak {

// The solver's figures beside the model's at one frequency.
struct NecComparison {
    CaseData model;  // CALCULATE'd at the solution's frequency
    NecSolution nec;
    double nec_swr = 0;      // the solver's feed impedance through the model's SWR rule
    double nec_i2 = 0;       // |I right half| / |I source|
    double nec_i3 = 0;       // |I braid top| / |I source|
    double nec_i3_foot = 0;  // |I braid foot| / |I source|
};

// Pairs each solution with the model at FREQS[i] (the frequency asked for,
// which the solver prints rounded). The counts must agree (NecOutputError).
std::vector<NecComparison> compare_with_model(const CaseData& inputs, const std::vector<double>& freqs,
                                              const NecReport& report);

}  // namespace coaxleak
