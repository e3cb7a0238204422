// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/bandplan.h"

#include <cstddef>

namespace coaxleak::analysis {

namespace {

// Band edges in MHz, as commonly published for the three IARU regions. Only
// 160 m, 80 m, 40 m and 6 m differ by region:
//   160 m  region 1 starts at 1.810, regions 2 and 3 at 1.800;
//    80 m  ends at 3.800 in region 1, 4.000 in region 2, 3.900 in region 3;
//    40 m  ends at 7.200 in regions 1 and 3, 7.300 in region 2;
//     6 m  ends at 52.000 in region 1 (where allocated), 54.000 in regions 2 and 3.
// 60 m is the 5.3515-5.3665 MHz allocation shared by all regions; national
// channels elsewhere in 5.25-5.45 MHz are not covered.
struct BandRow {
    const char* name;
    double lo[3];
    double hi[3];
};
constexpr BandRow BANDS[] = {
    {"160", {1.810, 1.800, 1.800}, {2.000, 2.000, 2.000}},
    {"80", {3.500, 3.500, 3.500}, {3.800, 4.000, 3.900}},
    {"60", {5.3515, 5.3515, 5.3515}, {5.3665, 5.3665, 5.3665}},
    {"40", {7.000, 7.000, 7.000}, {7.200, 7.300, 7.200}},
    {"30", {10.100, 10.100, 10.100}, {10.150, 10.150, 10.150}},
    {"20", {14.000, 14.000, 14.000}, {14.350, 14.350, 14.350}},
    {"17", {18.068, 18.068, 18.068}, {18.168, 18.168, 18.168}},
    {"15", {21.000, 21.000, 21.000}, {21.450, 21.450, 21.450}},
    {"12", {24.890, 24.890, 24.890}, {24.990, 24.990, 24.990}},
    {"10", {28.000, 28.000, 28.000}, {29.700, 29.700, 29.700}},
    {"6", {50.000, 50.000, 50.000}, {52.000, 54.000, 54.000}},
};

}  // namespace

std::vector<Band> amateur_bands(int region) {
    const auto r = static_cast<std::size_t>(region - 1);
    std::vector<Band> out;
    for (const BandRow& b : BANDS) out.push_back({b.name, b.lo[r], b.hi[r]});
    return out;
}

}  // namespace coaxleak::analysis
