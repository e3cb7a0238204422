// The whole command line in-process: outputs that parse back to the model's
// own numbers, and one stderr line with exit code 2 for every kind of bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "model/figures.h"
#include "model/braid_line.h"
#include "model/model.h"

namespace coaxleak {
namespace {

struct CliRun {
    int rc;
    std::string out, err;
};

CliRun run(std::vector<std::string> args) {
    Output out;
    std::ostringstream err;
    const int rc = run_cli(args, out, err);
    return {rc, out.str(), err.str()};
}

const std::vector<std::string> CASE = {"--length-m", "20",        "--wire-mm",    "2",  "--coax-m",
                                       "10",         "--braid-mm", "6.4",         "--ground-ohm", "10"};

std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (const char c : s) {
        if (c == sep) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

double num(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << s;
    return v;
}

// The value after "KEY": in a flat JSON object.
std::string json_value(const std::string& obj, const std::string& key) {
    const std::string k = "\"" + key + "\":";
    const std::size_t p = obj.find(k);
    if (p == std::string::npos) return "<missing>";
    const std::size_t b = p + k.size();
    return obj.substr(b, obj.find_first_of(",}", b) - b);
}

TEST(RunCli, BadInputGivesOneLineExitTwoAndNoOutput) {
    const auto calc = with({"calc"}, CASE);
    const auto sweep4 = std::vector<std::string>{"sweep", "--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4",
                                                 "--ground-ohm", "10"};
    const std::vector<std::vector<std::string>> bad = {
        {},                                                           // no subcommand
        {"frobnicate"},                                               // unknown subcommand
        calc,                                                         // missing --freq-mhz
        with(calc, {"--freq-mhz", "seven"}),                          // not a number
        with(calc, {"--freq-mhz", "nan"}),                            // not a finite number
        with(calc, {"--freq-mhz", "7", "--colour", "red"}),           // unknown option
        with(sweep4, {"--coax-m", "10", "--freq-mhz", "1:30:0"}),     // zero step
        with(sweep4, {"--coax-m", "10", "--freq-mhz", "30:1:0.5"}),   // step of the wrong sign
        with(sweep4, {"--coax-m", "10", "--freq-mhz", "1:30"}),       // not a range
        with(sweep4, {"--coax-m", "10", "--freq-mhz", "7"}),          // nothing swept
        with(sweep4, {"--coax-m", "1:1e9:1", "--freq-mhz", "1:30:0.01"}),  // too many points in a range
        with(sweep4, {"--coax-m", "1:2000:0.1", "--freq-mhz", "1:30:0.001"}),  // too many in the grid
        with(with({"bands"}, CASE), {"--bands", "40,41"}),            // unknown band
        with(with({"bands"}, CASE), {"--region", "4"}),               // unknown region
        with(with({"choke"}, CASE), {"--freq-mhz", "7", "--choke-r", "-5"}),
        with(with({"choke"}, CASE), {"--freq-mhz", "7", "--target-u3", "0"}),
        {"advise", "--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10", "--coax-m",
         "5:30:0.1", "--top", "0"},
        with(sweep4, {"--coax-m", "10", "--freq-mhz", "1:30:1", "--plot", "/nonexistent-dir/x.svg"}),
    };
    for (const auto& args : bad) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        const CliRun r = run(args);
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.rfind("coaxleak-cli: error: ", 0), 0u) << r.err;
    }
}

TEST(RunCli, CalcJsonCarriesEveryFieldOfTheTableExactlyInOrder) {
    const CliRun r = run(with(with({"calc"}, CASE), {"--freq-mhz", "7.1", "--json"}));
    ASSERT_EQ(r.rc, 0) << r.err;
    CaseData cd = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    CALCULATE(cd);
    // Every figure of the table, as its key, in the table's order, reading
    // back as exactly the model's value; and no other key.
    std::size_t at = 0;
    for (const FigureInfo& f : all_figures()) {
        SCOPED_TRACE(f.name);
        const std::string key = std::string("\"") + f.name + "\":";
        const std::size_t p = r.out.find(key);
        ASSERT_NE(p, std::string::npos);
        EXPECT_GT(p, at);
        at = p;
        EXPECT_EQ(num(json_value(r.out, f.name)), figure_value(f, cd));
    }
    // Then the braid figures along the route, and no other key.
    BraidFigures bf;
    CaseData routed = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    calculate_route(routed, BraidPath{}, nullptr, bf);
    for (const auto& [name, v] : {std::pair{"I3MAX", bf.I3MAX}, {"S_I3MAX", bf.S_I3MAX}, {"I_SHACK", bf.I_SHACK}}) {
        const std::size_t p = r.out.find(std::string("\"") + name + "\":");
        ASSERT_NE(p, std::string::npos) << name;
        EXPECT_GT(p, at);
        at = p;
        EXPECT_EQ(num(json_value(r.out, name)), v) << name;
    }
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), ':'), static_cast<long>(all_figures().size() + 3));
    EXPECT_EQ(num(json_value(r.out, "TX_LOSS_DB")), 4.343 * std::log(100 / cd.U3));
    EXPECT_EQ(r.out.front(), '{');
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "}\n");
}

TEST(RunCli, NonFiniteFiguresBecomeJsonNull) {
    // A 100 km dipole of thin wire at 1 GHz: the exponentials overflow.
    const CliRun r = run({"calc", "--length-m", "100000", "--wire-mm", "0.1", "--coax-m", "1", "--braid-mm", "6",
                       "--ground-ohm", "1", "--freq-mhz", "1000", "--json"});
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(json_value(r.out, "U3"), "null");
    EXPECT_EQ(json_value(r.out, "SWR"), "null");
    EXPECT_EQ(json_value(r.out, "L"), "100000");
    EXPECT_EQ(r.out.find("nan"), std::string::npos);
    EXPECT_EQ(r.out.find("inf"), std::string::npos);
    EXPECT_NE(r.err.find("not finite"), std::string::npos);
}

TEST(RunCli, InputsBelowMinimumAreRaisedWithANotice) {
    const CliRun r = run({"calc", "--length-m", "0.5", "--wire-mm", "2", "--coax-m", "10", "--braid-mm", "6.4",
                       "--ground-ohm", "10", "--freq-mhz", "7.1", "--json"});
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(json_value(r.out, "L"), "1");
    EXPECT_EQ(r.err, "coaxleak-cli: note: --length-m 0.5 is below its minimum, raised to 1\n");
}

TEST(RunCli, SweepCsvRowsEqualTheModel) {
    const CliRun r = run({"sweep", "--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10",
                       "--freq-mhz", "1:30:0.01", "--coax-m", "8:12:2"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const auto lines = split(r.out, '\n');
    ASSERT_EQ(lines.size(), 1 + 3 * 2901 + 1u);  // header, rows, empty after the last newline
    EXPECT_EQ(lines[0],
              "F,H,R5,X5,SWR,RIN1,XIN1,RCOAX,XCOAX,R4,X4,I2,I3,U1,U2,U3,TX_LOSS_DB,RX_LOSS_S,I3MAX,S_I3MAX,I_SHACK");
    for (const std::size_t k : {std::size_t{0}, std::size_t{1234}, std::size_t{2901}, std::size_t{3 * 2901 - 1}}) {
        SCOPED_TRACE(k);
        const auto cols = split(lines[1 + k], ',');
        ASSERT_EQ(cols.size(), 21u);
        CaseData cd;
        cd.L = 20;
        cd.DIA = 2;
        cd.DIA2 = 6.4;
        cd.RG = 10;
        cd.H = 8 + static_cast<double>(k / 2901) * 2;
        cd.F = 1 + static_cast<double>(k % 2901) * 0.01;
        CALCULATE(cd);
        EXPECT_EQ(num(cols[0]), cd.F);
        EXPECT_EQ(num(cols[1]), cd.H);
        EXPECT_EQ(num(cols[2]), cd.R5);
        EXPECT_EQ(num(cols[4]), cd.SWR);
        EXPECT_EQ(num(cols[7]), cd.RCOAX);
        EXPECT_EQ(num(cols[12]), cd.I3);
        EXPECT_EQ(num(cols[15]), cd.U3);
        EXPECT_EQ(num(cols[16]), 4.343 * std::log(100 / cd.U3));
        CaseData routed = cd;
        BraidFigures bf;
        calculate_route(routed, BraidPath{}, nullptr, bf);
        EXPECT_EQ(num(cols[18]), bf.I3MAX);
        EXPECT_EQ(num(cols[19]), bf.S_I3MAX);
        EXPECT_EQ(num(cols[20]), bf.I_SHACK);
    }
}

TEST(RunCli, HelpOnEverySubcommandShowsAnExample) {
    for (const char* sub : {"calc", "sweep", "bands", "advise", "choke"}) {
        SCOPED_TRACE(sub);
        const CliRun r = run({sub, "--help"});
        EXPECT_EQ(r.rc, 0);
        EXPECT_NE(r.out.find("Example:"), std::string::npos);
        EXPECT_NE(r.out.find(std::string("coaxleak-cli ") + sub), std::string::npos);
    }
    const CliRun v = run({"--version"});
    EXPECT_EQ(v.rc, 0);
    EXPECT_EQ(v.out.rfind("coaxleak-cli ", 0), 0u);
}

}  // namespace
}  // namespace coaxleak
