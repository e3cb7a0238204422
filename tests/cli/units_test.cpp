// SPDX-License-Identifier: GPL-3.0-or-later
// --units ft: the lengths of tables and CSV in feet, their names saying so,
// JSON in metres as before, and nothing changed without it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "cli/run_fixture.h"
#include "cmdline/values.h"
#include "cli/reports.h"
#include "model/model.h"

using namespace coaxleak::cli;
using namespace coaxleak::testing;

namespace coaxleak {
namespace {

// Checks that --units ft changes the lengths shown in tables and CSV and leaves JSON alone, mainly
// by running the program on the same arguments with and without the option and comparing the
// results. The lists in RUNS join a subcommand, the shared antenna data in CASE and what that
// subcommand needs besides. The table test picks its lists out of RUNS by index, so reordering
// RUNS changes what it examines. The later tests call the report and conversion functions
// directly, then return to the command line for a refused unit.
const std::vector<std::string> CASE = {"--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10"};

// Every output that --units ft changes, by subcommand.
const std::vector<std::vector<std::string>> RUNS = {
    with(with({"calc"}, CASE), {"--coax-m", "25", "--height-m", "10", "--route", "ground", "--freq-mhz", "7.1"}),
    with(with({"sweep"}, CASE), {"--coax-m", "5:7:1", "--freq-mhz", "7.1"}),
    with(with({"sweep"}, CASE), {"--coax-m", "10", "--freq-mhz", "7,14", "--height-m", "8", "--route", "slope"}),
    with(with({"advise"}, CASE), {"--coax-m", "5:30:0.5", "--bands", "40,20", "--top", "3", "--avoid", "5",
                                  "--height-m", "5", "--route", "ground"}),
    with(with({"choke"}, CASE), {"--coax-m", "10", "--freq-mhz", "7.1", "--choke-r", "500", "--choke-at-m", "3"}),
    with(with({"choke"}, CASE), {"--coax-m", "10", "--freq-mhz", "7:7.2:0.1", "--choke-r", "500"}),
    with(with({"profile"}, CASE), {"--coax-m", "10", "--freq-mhz", "7.1", "--points", "5"}),
    with(with({"bands"}, CASE), {"--coax-m", "10", "--bands", "40"}),
};

TEST(UnitsOption, MetresChangeNothingAndJsonKeepsMetresInFeet) {
    for (const auto& args : RUNS) {
        SCOPED_TRACE(args[0] + " " + args[args.size() - 1]);
        const CliRun plain = run(args);
        // The run without --units is the baseline for the comparisons below, so the loop must not
        // go on when it failed: two equal error outputs would prove nothing.
        ASSERT_EQ(plain.rc, 0) << plain.err;
        const CliRun m = run(with(args, {"--units", "m"}));
        EXPECT_EQ(m.out, plain.out);
        EXPECT_EQ(m.err, plain.err);
        const CliRun ft = run(with(args, {"--units", "ft"}));
        EXPECT_EQ(ft.rc, 0);
        EXPECT_EQ(ft.err, plain.err);
        // Every subcommand but bands (no length in its table) shows feet.
        if (args[0] != "bands") {
            EXPECT_NE(ft.out, plain.out);
        } else {
            EXPECT_EQ(ft.out, plain.out);
        }
        // JSON, with or without --units ft, is the same text.
        const std::string json = args[0] == "sweep" ? "--jsonl" : "--json";
        const CliRun js = run(with(args, {json}));
        ASSERT_EQ(js.rc, 0) << js.err;
        EXPECT_EQ(run(with(args, {json, "--units", "ft"})).out, js.out);
    }
}

TEST(UnitsOption, CsvInFeetNamesItsLengthColumnsAndHoldsTheirValuesInFeet) {
    // The ft at the end holds for the whole range, so 30:33:1ft gives 30, 31, 32 and 33 ft: four
    // rows and a header, the five lines asserted below.
    const std::vector<std::string> sweep = with(with({"sweep"}, CASE), {"--coax-m", "30:33:1ft", "--freq-mhz", "7.1"});
    const std::vector<std::string> metric = lines(run(sweep).out);
    const std::vector<std::string> feet = lines(run(with(sweep, {"--units", "ft"})).out);
    ASSERT_EQ(metric.size(), 5u);
    ASSERT_EQ(feet.size(), 5u);
    const std::vector<std::string> mh = split(metric[0], ','), fh = split(feet[0], ',');
    ASSERT_EQ(mh.size(), fh.size());
    for (std::size_t k = 0; k < mh.size(); ++k) {
        SCOPED_TRACE(mh[k]);
        // Of the columns this sweep prints, these two hold lengths. The others must match as text,
        // digit for digit, so a conversion applied to a wrong column shows up here.
        const bool length = mh[k] == "H" || mh[k] == "S_I3MAX";
        EXPECT_EQ(fh[k], length ? mh[k] + "_FT" : mh[k]);
        for (std::size_t row = 1; row < metric.size(); ++row) {
            const std::string m = split(metric[row], ',')[k], f = split(feet[row], ',')[k];
            if (!length) {
                EXPECT_EQ(f, m);
            } else {
                // Both texts are already rounded to the printed digits, so dividing the metric one
                // by 0.3048 can miss the other slightly. The tolerance is relative: at 30 ft it is
                // 3e-8.
                EXPECT_NEAR(std::stod(f), std::stod(m) / 0.3048, 1e-9 * std::stod(f));
            }
        }
    }
    // Typed in feet, shown in feet: the values as typed.
    for (std::size_t row = 1; row < feet.size(); ++row) EXPECT_EQ(split(feet[row], ',')[0], std::to_string(29 + row));

    // Where the height is apart, the swept coax column is C.
    const CliRun c = run(with(with({"sweep"}, CASE), {"--coax-m", "10:11:1", "--freq-mhz", "7.1", "--height-m", "8",
                                                      "--route", "ground", "--units", "ft"}));
    // The comma is part of the comparison, so a longer column name starting with C_FT would not
    // pass.
    EXPECT_EQ(c.out.substr(0, 5), "C_FT,");
    const CliRun profile =
        run(with(with({"profile"}, CASE), {"--coax-m", "10", "--freq-mhz", "7.1", "--points", "3", "--units", "ft"}));
    EXPECT_EQ(lines(profile.out).at(0), "S_FT,I_A,PHASE_DEG");
    EXPECT_EQ(split(lines(profile.out).at(3), ',').at(0), "32.8083989501");  // 10 m, the braid's end
    const CliRun choke = run(with(with({"choke"}, CASE),
                                  {"--coax-m", "10", "--freq-mhz", "7:7.1:0.1", "--choke-r", "500", "--units", "ft"}));
    // A range of frequencies makes choke write CSV, while the single frequency of RUNS[4] gives
    // the text report examined in the next test.
    EXPECT_NE(choke.out.find(",S_I3MAX_FT,"), std::string::npos) << choke.out;
}

TEST(UnitsOption, TablesInFeetSayFt) {
    const auto out = [](std::vector<std::string> args) { return run(with(args, {"--units", "ft"})).out; };
    const std::string calc = out(RUNS[0]);
    // The figures have nine significant digits: 10 m is 32.808399 ft and 25 m is 82.0209974 ft.
    // The last one, 0.984251969 ft, is 0.3 m, a height that the arguments do not give.
    EXPECT_NE(calc.find("Route ground: antenna height 32.808399 ft, coax length 82.0209974 ft, run along\nthe ground "
                        "at 0.984251969 ft\n"),
              std::string::npos)
        << calc;
    EXPECT_NE(calc.find("\n  L               65.6167979  ft       overall dipole length (A)\n"), std::string::npos)
        << calc;
    EXPECT_EQ(calc.find("  m  "), std::string::npos) << calc;  // no figure left in metres
    const std::string advise = out(RUNS[3]);
    EXPECT_NE(advise.find("The antenna at 16.4041995 ft, the coax\nalong route ground."), std::string::npos) << advise;
    EXPECT_NE(advise.find("\nRank  Coax ft   Band    Worst U3 %"), std::string::npos) << advise;
    EXPECT_NE(advise.find(" ft  worst "), std::string::npos) << advise;
    // The unit is padded to two characters to keep the column aligned, so a metric line would read
    // "m" and three blanks where the line above has "ft" and two.
    EXPECT_EQ(advise.find(" m   worst "), std::string::npos) << advise;
    const std::string choke = out(RUNS[4]);
    EXPECT_NE(choke.find("in series with the braid 9.84251969 ft down from the feed\npoint"), std::string::npos)
        << choke;
    EXPECT_NE(choke.find("S_I3MAX"), std::string::npos);
    EXPECT_EQ(choke.find("  m\n"), std::string::npos) << choke;
}

TEST(UnitsOption, NecComparisonInFeet) {
    nec::NecLayout lay;
    lay.half = 10, lay.height = 10, lay.seg_half = 5, lay.seg_braid = 6;
    nec::NecComparison c;
    c.model = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    CALCULATE(c.model);
    // Chosen to be round in feet: 3.048 m is 10 ft and 6.096 m is 20 ft, the figures looked for in
    // both the CSV and the table.
    c.braid.S_I3MAX = 3.048;
    c.nec_s_i3max = 6.096;
    const std::vector<std::string> csv = lines(format_comparison({c}, lay, true, nullptr, true));
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_NE(csv[0].find(",MODEL_S_I3MAX_FT,NEC_S_I3MAX_FT,"), std::string::npos) << csv[0];
    EXPECT_NE(csv[1].find(",10,20,"), std::string::npos) << csv[1];
    const std::string table = format_comparison({c}, lay, false, nullptr, true);
    EXPECT_NE(table.find("at ft model"), std::string::npos) << table;
    EXPECT_NE(table.find("      10.00      20.00  "), std::string::npos) << table;
}

TEST(UnitsOption, NamesInFeetAndRefusedUnits) {
    const std::pair<const char*, const char*> names[] = {
        {"H", "H_FT"},         {"C", "C_FT"},         {"S_M", "S_FT"}, {"S_I3MAX", "S_I3MAX_FT"},
        {"coax_m", "coax_ft"}, {"from_m", "from_ft"}, {"x", "x_ft"},
    };
    // A name ending in _M or _m has that ending replaced, and others get the suffix added, in the
    // case of the name: H becomes H_FT but x becomes x_ft.
    for (const auto& [name, feet] : names) EXPECT_EQ(feet_name(name), feet) << name;
    // EXPECT_EQ on doubles allows no error in the last bit, so 9.144 m has to give exactly 30. The
    // sum on the next line brings its own rounding and must still give 31.
    EXPECT_EQ(metres_to_feet(9.144), 30);
    EXPECT_EQ(metres_to_feet(9.144 + 0.3048), 31);
    const CliRun bad = run(with(RUNS[0], {"--units", "yd"}));
    EXPECT_EQ(bad.rc, 2);
    // A refused unit stops the run before any report text reaches standard output; the message
    // goes to the error stream alone.
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "coaxleak-cli: error: --units: 'yd' is not m or ft\n");
    // types has no lengths in metres, and so no --units.
    EXPECT_EQ(run({"types", "--units", "ft"}).rc, 2);
}

}  // namespace
}  // namespace coaxleak
