// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The amateur bands from 160 m to 6 m: names and edges, for the pictures and
// for the band figures of coaxleak-cli.
#include <vector>

namespace coaxleak::analysis {

struct Band {
    const char* name;  // "40" (metres)
    double lo;         // lower edge, MHz
    double hi;         // upper edge, MHz
};

// The eleven bands, low to high, with the edges of IARU region 1, 2 or 3
// (REGION must be one of them).
std::vector<Band> amateur_bands(int region);

}  // namespace coaxleak::analysis
