// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cases whose decks the NEC tests write: the worked examples, a full-wave
// dipole, everything at its minimum, and sweeps up and down.
#include <algorithm>
#include <vector>

#include "model/CaseData.h"
#include "nec/deck.h"

namespace coaxleak {

struct DeckCase {
    const char* name;
    CaseData cd;
    nec::NecSweep freq;  // as --freq-mhz START:STOP:STEP gives it
};

inline const DeckCase DECK_CASES[] = {
    {"example 1", case_inputs(20, 2, 10, 6.4, 10, 0), {7.1, 0, 1}},
    {"example 2", case_inputs(10.2, 1.65, 10.5, 9.5, 5, 0), {14.15, 0, 1}},
    {"full wave", case_inputs(40, 2.07, 20.5, 9.5, 3, 0), {7.05, 0, 1}},
    {"all at minima", case_inputs(1, 0.1, 1, 1, 0.001, 0), {1, 0, 1}},
    {"upward sweep", case_inputs(41, 2, 16, 7, 10, 0), {3.5, 0.1, 263}},      // 3.5:29.7:0.1
    {"downward sweep", case_inputs(10.4, 2, 7.5, 7, 10, 0), {30, -0.5, 33}},  // 30:14:-0.5
};

// The highest of a run's frequencies.
inline double highest_of(const std::vector<double>& fs) {
    double h = 0;
    for (double f : fs) h = std::max(h, f);
    return h;
}

}  // namespace coaxleak
