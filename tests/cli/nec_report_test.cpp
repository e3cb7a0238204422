// SPDX-License-Identifier: GPL-3.0-or-later
// The report of `nec --run`: the CSV form carries every figure in full.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/reports.h"
#include "model/model.h"

using namespace coaxleak::nec;
using namespace coaxleak::cli;

namespace coaxleak {
namespace {

TEST(NecReport, CsvHasAHeaderAndEighteenNumbersPerRowTheModelsFirst) {
    NecLayout lay;
    lay.half = 10;
    lay.height = 10;
    lay.seg_half = 5;
    lay.seg_braid = 6;
    NecComparison c;
    c.model = case_inputs(20, 2, 10, 6.4, 10, 7.123456);
    CALCULATE(c.model);
    c.nec.z_feed = {77.123, -17.1235};
    c.nec_swr = 1.25;
    c.nec_i2 = 0.5;
    c.nec_i3 = 0.125;
    c.nec_i3_foot = 0.25;
    c.braid.I3MAX = 0.375;
    c.braid.S_I3MAX = 9.5;
    c.braid.I_SHACK = 0.0625;
    c.nec_i3max = 0.3125;
    c.nec_s_i3max = 8.75;
    const std::string csv = format_comparison({c}, lay, true);
    std::istringstream in(csv);
    std::string header, row, rest;
    std::getline(in, header);
    std::getline(in, row);
    EXPECT_FALSE(std::getline(in, rest));
    EXPECT_EQ(header,
              "F,MODEL_R5,MODEL_X5,NEC_R,NEC_X,MODEL_SWR,NEC_SWR,MODEL_I2,NEC_I2,MODEL_I3,NEC_I3,NEC_I3_FOOT,"
              "MODEL_I3MAX,NEC_I3MAX,MODEL_S_I3MAX,NEC_S_I3MAX,MODEL_I_SHACK,NEC_I_SHACK");
    std::vector<double> v;
    std::istringstream cells(row);
    std::string cell;
    while (std::getline(cells, cell, ',')) v.push_back(std::stod(cell));
    const std::vector<double> want{c.model.F, c.model.R5, c.model.X5, 77.123,     -17.1235, c.model.SWR,
                                   1.25,      c.model.I2, 0.5,        c.model.I3, 0.125,    0.25,
                                   0.375,     0.3125,     9.5,        8.75,       0.0625,   0.25};
    EXPECT_EQ(v, want);  // shortest round-trip digits: every figure exactly

    // The table: one heading line naming the segments, then one row.
    const std::string table = format_comparison({c}, lay, false);
    EXPECT_EQ(table.rfind("NEC-2 cross-check: 16 segments (5 per half-dipole, 6 on the braid)", 0), 0u) << table;
    EXPECT_NE(table.find("  7.1235 "), std::string::npos) << table;
    // Below it the braid currents along the coax, model beside solver.
    EXPECT_NE(table.find("  7.1235        0.3750  0.3125         9.50       8.75         0.0625  0.2500"),
              std::string::npos)
        << table;
}

}  // namespace
}  // namespace coaxleak
