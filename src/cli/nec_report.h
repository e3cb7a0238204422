#pragma once
// The report of `nec --run`: the solver's figures beside the model's.
#include <string>
#include <vector>

#include "nec/compare.h"
#include "nec/deck.h"

namespace coaxleak {

// The comparison as an aligned text table, or as CSV with a header line.
std::string format_comparison(const std::vector<NecComparison>& rows, const NecLayout& lay, bool csv);

}  // namespace coaxleak
