// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report of `nec --run`: the solver's figures beside the model's.
#include <string>
#include <vector>

#include "nec/compare.h"
#include "nec/deck.h"
#include "model/feed.h"

namespace coaxleak::cli {

// The comparison as an aligned text table, or as CSV with a header line.
// With Z0 (a feedline other than the program's, whose SWRs the rows carry)
// the SWR columns are MODEL_SWR_Z0 and NEC_SWR_Z0 and the table names the line.
std::string format_comparison(const std::vector<nec::NecComparison>& rows, const nec::NecLayout& lay, bool csv,
                              const Impedance* z0 = nullptr);

}  // namespace coaxleak::cli
