// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The solver's figures beside the model's as the text tables of
// `coaxleak-cli nec --run`: the feed impedance and SWR, the currents at the
// junction, the braid currents along the coax, and the far-field share of a
// junction asked for. Pure.
#include <string>
#include <vector>

#include "nec/compare.h"
#include "nec/deck.h"

namespace coaxleak::nec {

// ROWS of the deck of layout LAY as aligned tables within 80 columns. LINE
// names the SWR's feedline ("75 - j2 ohm"); with FEET the rows' distances
// down the braid are in feet (the caller converted them) and the headings
// say so; with JUNCTION (null: none asked for) a last table gives the
// model's u3_field under that junction's name.
std::string comparison_table(const std::vector<NecComparison>& rows, const NecLayout& lay, const std::string& line,
                             bool feet, const char* junction);

}  // namespace coaxleak::nec
