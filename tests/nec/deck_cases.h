// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cases whose decks the NEC tests write: the worked examples, a full-wave
// dipole, everything at its minimum, and sweeps up and down.
#include <algorithm>
#include <vector>

#include "analysis/range.h"
#include "model/CaseData.h"
#include "nec/deck.h"

namespace coaxleak {

// start:stop:step, as --freq-mhz reads it.
inline analysis::Range sweep(double start, double stop, double step) {
    analysis::Range r;
    analysis::make_range(start, stop, step, r);
    return r;
}

struct DeckCase {
    const char* name;
    CaseData cd;
    analysis::Range freq;  // as --freq-mhz gives it
};

inline const DeckCase DECK_CASES[] = {
    {"example 1", case_inputs(20, 2, 10, 6.4, 10, 0), analysis::single_value(7.1)},
    {"example 2", case_inputs(10.2, 1.65, 10.5, 9.5, 5, 0), analysis::single_value(14.15)},
    {"full wave", case_inputs(40, 2.07, 20.5, 9.5, 3, 0), analysis::single_value(7.05)},
    {"all at minima", case_inputs(1, 0.1, 1, 1, 0.001, 0), analysis::single_value(1)},
    {"upward sweep", case_inputs(41, 2, 16, 7, 10, 0), sweep(3.5, 29.7, 0.1)},
    {"downward sweep", case_inputs(10.4, 2, 7.5, 7, 10, 0), sweep(30, 14, -0.5)},
};

// The highest of a run's frequencies.
inline double highest_of(const std::vector<double>& fs) {
    double h = 0;
    for (double f : fs) h = std::max(h, f);
    return h;
}

}  // namespace coaxleak
