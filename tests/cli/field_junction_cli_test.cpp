// SPDX-License-Identifier: GPL-3.0-or-later
// --junction on the command line: the line model's junction asked for adds
// its two columns after what the run gives without it, byte for byte; the
// field junction's figures are the model's own; a junction that is not one
// is bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "cli/run_fixture.h"
#include "model/field_junction.h"
#include "text/shortest.h"

using namespace coaxleak::cli;
using namespace coaxleak::testing;

namespace coaxleak {
namespace {

std::string shortest(double v) {
    std::string s;
    append_shortest(s, v);
    return s;
}

const std::vector<std::string> CASE = {"--length-m", "20",  "--wire-mm",    "2", "--coax-m", "21",
                                       "--braid-mm", "6.4", "--ground-ohm", "10"};
const std::vector<std::string> ROUTE = {"--height-m", "10", "--route", "ground"};

// Each JSON or CSV output with --junction line is the output without it
// (the same text up to where the new columns start) plus JUNCTION and
// U3_FIELD at the end of each object or line.
TEST(JunctionOption, TheLineModelsJunctionAppendsItsColumnsToTheUnchangedOutput) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool csv;
    } kRuns[] = {
        {"calc", with(with({"calc"}, CASE), with(ROUTE, {"--freq-mhz", "7.1", "--json"})), false},
        {"sweep", with(with({"sweep"}, CASE), with(ROUTE, {"--freq-mhz", "6.9:7.3:0.1"})), true},
        {"choke", with(with({"choke"}, CASE), with(ROUTE, {"--freq-mhz", "7:7.2:0.1", "--choke-r", "300"})), true},
    };
    for (const auto& r : kRuns) {
        SCOPED_TRACE(r.name);
        const CliRun plain = run(r.args);
        const CliRun line = run(with(r.args, {"--junction", "line"}));
        ASSERT_EQ(plain.rc, 0) << plain.err;
        ASSERT_EQ(line.rc, 0) << line.err;
        EXPECT_EQ(line.err, plain.err);
        std::istringstream a(plain.out), b(line.out);
        std::string la, lb;
        std::size_t lines = 0;
        while (std::getline(a, la)) {
            ASSERT_TRUE(std::getline(b, lb));
            ++lines;
            if (r.csv) {
                const std::string tail = lines == 1 ? ",JUNCTION,U3_FIELD" : ",line,";
                EXPECT_EQ(lb.substr(0, la.size()), la);
                EXPECT_EQ(lb.substr(la.size(), tail.size()), tail) << lb;
            } else {
                // The object less its closing brace, then the two keys.
                EXPECT_EQ(lb.substr(0, la.size() - 1), la.substr(0, la.size() - 1));
                EXPECT_EQ(lb.substr(la.size() - 1, 21), ",\"JUNCTION\":\"line\",\"U");
            }
        }
        EXPECT_FALSE(std::getline(b, lb));
        EXPECT_GT(lines, 0u);
    }
}

// bands and advise add no column: their JSON ends with the junction's name,
// their tables gain the one line that names it, and nothing else changes.
TEST(JunctionOption, BandsAndAdviseNameTheJunctionAndChangeNothingElse) {
    const std::vector<std::string> bands = with(with({"bands"}, CASE), {"--bands", "40,20"});
    const std::vector<std::string> advise =
        with({"advise", "--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10"},
             {"--coax-m", "5:30:0.5", "--bands", "40", "--top", "2", "--avoid", "5"});
    for (const std::vector<std::string>& args : {bands, advise, with(bands, {"--wide"}), with(advise, {"--wide"})}) {
        for (const char* junction : {"line", "field"}) {
            SCOPED_TRACE(args[0] + " --junction " + junction);
            const std::string name = std::string("Junction: ") + junction + ", ";
            const CliRun plain = run(args), table = run(with(args, {"--junction", junction}));
            ASSERT_EQ(table.rc, 0) << table.err;
            const std::size_t at = table.out.find(name);
            ASSERT_NE(at, std::string::npos) << table.out;
            const std::size_t end = table.out.find('\n', at) + 1;
            EXPECT_TRUE(at == 0 || table.out[at - 1] == '\n');
            EXPECT_EQ(table.out.substr(end).find(name), std::string::npos) << "named once";
            if (std::string(junction) == "line") {
                EXPECT_EQ(table.out.substr(0, at) + table.out.substr(end), plain.out);
                const CliRun json = run(with(args, {"--json"})),
                             named = run(with(args, {"--json", "--junction", "line"}));
                ASSERT_EQ(named.rc, 0) << named.err;
                EXPECT_EQ(named.out, json.out.substr(0, json.out.size() - 2) + ",\"JUNCTION\":\"line\"}\n");
            }
        }
    }
}

TEST(JunctionOption, TheFieldJunctionsFiguresAreTheModelsAndTheUndefinedAreNull) {
    const CliRun r =
        run(with(with({"calc"}, CASE), with(ROUTE, {"--freq-mhz", "7.1", "--json", "--junction", "field"})));
    ASSERT_EQ(r.rc, 0) << r.err;
    CaseData in = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    FieldFigures ff;
    calculate_field(in, {BraidRoute::ground, 21, DEFAULT_RUN_HEIGHT_M}, nullptr, ff);
    for (const auto& [key, v] : std::vector<std::pair<std::string, double>>{{"R5", ff.Zin.re},
                                                                            {"X5", ff.Zin.im},
                                                                            {"RIN1", ff.Z1.re},
                                                                            {"RCOAX", ff.Zc.re},
                                                                            {"I3", ff.I3},
                                                                            {"I3MAX", ff.I3MAX},
                                                                            {"I_SHACK", ff.I_SHACK},
                                                                            {"SWR", ff.SWR},
                                                                            {"U3", ff.U3_FIELD},
                                                                            {"U3_FIELD", ff.U3_FIELD}}) {
        const std::string kv = "\"" + key + "\":" + shortest(v);
        const std::size_t at = r.out.find(kv);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_TRUE(r.out[at + kv.size()] == ',' || r.out[at + kv.size()] == '}') << key;
    }
    for (const char* key : {"P1", "P2", "P3", "U1", "U2"}) {
        EXPECT_NE(r.out.find(std::string("\"") + key + "\":null"), std::string::npos) << key;
    }
    EXPECT_NE(r.out.find("\"JUNCTION\":\"field\""), std::string::npos);
    // One note says what the field junction changes; none says the inputs are out of range.
    EXPECT_NE(r.err.find("--junction field"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("not finite"), std::string::npos) << r.err;
}

TEST(JunctionOption, ANameThatIsNotAJunctionIsBadInput) {
    const CliRun r = run(with(with({"calc"}, CASE), {"--freq-mhz", "7.1", "--junction", "nec"}));
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--junction: 'nec' is not a junction (line or field)"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace coaxleak
