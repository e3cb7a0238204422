// SPDX-License-Identifier: GPL-3.0-or-later
// The whole command line in-process: outputs that parse back to the model's
// own numbers, and one stderr line with exit code 2 for every kind of bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <thread>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/profile.h"
#include "cli/app.h"
#include "cli/run_fixture.h"
#include "model/figures.h"
#include "model/braid_line.h"
#include "model/model.h"
#include "plot/profile.h"

using namespace coaxleak::cli;
using namespace coaxleak::testing;

namespace coaxleak {
namespace {

const std::vector<std::string> CASE = {"--length-m", "20",  "--wire-mm",    "2", "--coax-m", "10",
                                       "--braid-mm", "6.4", "--ground-ohm", "10"};

// The value after "KEY": in a flat JSON object.
std::string json_value(const std::string& obj, const std::string& key) {
    // The quotes and the colon are part of the search, so I3 finds neither I3MAX nor S_I3MAX.
    const std::string k = "\"" + key + "\":";
    const std::size_t p = obj.find(k);
    if (p == std::string::npos) return "<missing>";
    const std::size_t b = p + k.size();
    // A value ends at the first comma or closing brace, which suits numbers and null but not a
    // string containing either.
    return obj.substr(b, obj.find_first_of(",}", b) - b);
}

TEST(RunCli, BadInputGivesOneLineExitTwoAndNoOutput) {
    const auto calc = with({"calc"}, CASE);
    const auto sweep4 = std::vector<std::string>{"sweep",      "--length-m", "20",           "--wire-mm", "2",
                                                 "--braid-mm", "6.4",        "--ground-ohm", "10"};
    const std::vector<std::vector<std::string>> bad = {
        {},                                                                    // no subcommand
        {"frobnicate"},                                                        // unknown subcommand
        calc,                                                                  // missing --freq-mhz
        with(calc, {"--freq-mhz", "seven"}),                                   // not a number
        with(calc, {"--freq-mhz", "nan"}),                                     // not a finite number
        with(calc, {"--freq-mhz", "7", "--colour", "red"}),                    // unknown option
        with(sweep4, {"--coax-m", "10", "--freq-mhz", "1:30:0"}),              // zero step
        with(sweep4, {"--coax-m", "10", "--freq-mhz", "30:1:0.5"}),            // step of the wrong sign
        with(sweep4, {"--coax-m", "10", "--freq-mhz", "1:30"}),                // not a range
        with(sweep4, {"--coax-m", "10", "--freq-mhz", "7"}),                   // nothing swept
        with(sweep4, {"--coax-m", "1:1e9:1", "--freq-mhz", "1:30:0.01"}),      // too many points in a range
        with(sweep4, {"--coax-m", "1:2000:0.1", "--freq-mhz", "1:30:0.001"}),  // too many in the grid
        with(with({"bands"}, CASE), {"--bands", "40,41"}),                     // unknown band
        with(with({"bands"}, CASE), {"--region", "4"}),                        // unknown region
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
        // Position 0 holds the opening brace, so the strict comparison holds for the first key
        // too.
        EXPECT_GT(p, at);
        at = p;
        EXPECT_EQ(num(json_value(r.out, f.name)), figure_value(f, cd));
    }
    // Then the braid figures along the route, and no other key.
    BraidFigures bf;
    // calculate_route fills in the case it is given, so it gets a separate one and cd stays as
    // CALCULATE left it.
    CaseData routed = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    calculate_route(routed, BraidPath{}, nullptr, bf);
    for (const auto& [name, v] : {std::pair{"I3MAX", bf.I3MAX}, {"S_I3MAX", bf.S_I3MAX}, {"I_SHACK", bf.I_SHACK}}) {
        const std::size_t p = r.out.find(std::string("\"") + name + "\":");
        ASSERT_NE(p, std::string::npos) << name;
        EXPECT_GT(p, at);
        at = p;
        EXPECT_EQ(num(json_value(r.out, name)), v) << name;
    }
    // With no colon inside a value, colons count keys. The 3 are the braid figures just read, so
    // an extra key anywhere breaks the sum.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), ':'), static_cast<long>(all_figures().size() + 3));
    // 4.343 is 10 / ln 10 rounded, which turns the natural logarithm into decibels. With U3 in
    // percent, 50 would give 4.343 * ln 2 = 3.01 dB. The same rounded constant is needed for the
    // exact comparison to hold.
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
    EXPECT_EQ(num(json_value(r.out, "L")), 100000);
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
    for (const char* sub : {"calc", "sweep", "bands", "advise", "choke", "profile"}) {
        SCOPED_TRACE(sub);
        const CliRun r = run({sub, "--help"});
        EXPECT_EQ(r.rc, 0);
        EXPECT_NE(r.out.find("Example:"), std::string::npos);
        EXPECT_NE(r.out.find(std::string("coaxleak-cli ") + sub), std::string::npos);
    }
    const CliRun v = run({"--version"});
    EXPECT_EQ(v.rc, 0);
    EXPECT_EQ(v.out.rfind("coaxleak-cli ", 0), 0u);
    EXPECT_NE(v.out.find("GPL-3.0-or-later"), std::string::npos) << v.out;
}

TEST(RunCli, MessagesNameWhatIsWrongAndWhereToLook) {
    const auto calc = with({"calc"}, CASE);
    const auto sweep4 = std::vector<std::string>{"sweep",      "--length-m", "20",           "--wire-mm", "2",
                                                 "--braid-mm", "6.4",        "--ground-ohm", "10"};
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the whole stderr line after "coaxleak-cli: error: "
    };
    const Case cases[] = {
        {{},
         "a subcommand is required: calc, sweep, bands, advise, choke, profile, nec or types; try coaxleak-cli --help"},
        {{"foo"},
         "unknown subcommand 'foo' (known: calc, sweep, bands, advise, choke, profile, nec or types); try coaxleak-cli "
         "--help"},
        {{"--bogus"},
         "unknown option '--bogus' (a subcommand comes first: calc, sweep, bands, advise, choke, profile, nec or "
         "types); "
         "try coaxleak-cli --help"},
        {{"-V"},
         "unknown option '-V' (a subcommand comes first: calc, sweep, bands, advise, choke, profile, nec or types); "
         "try "
         "coaxleak-cli --help"},
        {with(calc, {"--colour", "red"}), "calc: unknown option '--colour'; try coaxleak-cli calc --help"},
        {with(calc, {"--freq-mhz", "7", "--freq-mhz", "8"}), "calc: option --freq-mhz given more than once"},
        {with(calc, {"--json", "--freq-mhz", "7", "--json"}), "calc: option --json given more than once"},
        {with(calc, {"--freq-mhz", "1:30:1"}),
         "--freq-mhz: '1:30:1' is a range or list: calc takes one value here; sweep takes ranges"},
        {with(sweep4, {"--coax-m", "10", "--freq-mhz", "-5:30:1"}),
         "--freq-mhz: the range reaches -5, below the minimum 1"},
        {with(sweep4, {"--coax-m", "0.5,2", "--freq-mhz", "7"}),
         "--coax-m: the range reaches 0.5, below the minimum 1"},
        {with(sweep4, {"--coax-m", "10", "--freq-mhz", "1:30:1", "--plot", ""}),
         "--plot: an empty path (give a file name, or - for standard output)"},
        {with(sweep4, {"--coax-m", "10", "--freq-mhz", "1:30:1", "--plot", "/nonexistent-dir/x.svg"}),
         "--plot: cannot write '/nonexistent-dir/x.svg': No such file or directory"},
        {with(with({"choke"}, CASE), {"--freq-mhz", "7", "--choke-r", "5", "--target-u3", "1"}),
         "--choke-r and --target-u3 do not go together: --target-u3 finds the resistance itself"},
        {with(with({"choke"}, CASE), {"--freq-mhz", "0.5:3:0.5"}),
         "--freq-mhz: the range reaches 0.5, below the minimum 1"},
        {with(calc, {"--freq-mhz", "7", "--z0", "50+j"}),
         "--z0: '50+j' is not an impedance R, R+jX or R-jX in ohms (e.g. 50, 75-j2)"},
        // Arguments are quoted, escaped and cut short.
        {with(calc, {"--freq-mhz", "\x1b]0;x\a\x1b[2J"}), "--freq-mhz: '\\x1b]0;x\\x07\\x1b[2J' is not a number"},
        {with(calc, {"--freq-mhz", "7\n1"}), "--freq-mhz: '7\\n1' is not a number"},
        {with(calc, {"--freq-mhz", "7", "\x1b[2Jfoo"}),
         "calc: unexpected argument '\\x1b[2Jfoo' (every value follows its option); try coaxleak-cli calc --help"},
        {with(with({"bands"}, CASE), {"--bands", "40", "20"}),
         "bands: unexpected argument '20' (every value follows its option); try coaxleak-cli bands --help"},
        {with(calc, {"--freq-mhz",
                     "\xff\xfe"
                     "7"}),
         "--freq-mhz: '\\xff\\xfe7' is not a number"},
        {with(calc, {"--freq-mhz", std::string(100000, '9') + "x"}),
         "--freq-mhz: '" + std::string(60, '9') + "...' is not a number"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined.substr(0, 200));
        const CliRun r = run(c.args);
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("coaxleak-cli: error: ") + c.message + "\n");
    }
}

TEST(RunCli, VersionAnywhereAndHelpAsASubcommand) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"calc", "--version"}, std::vector<std::string>{"--version"}}) {
        const CliRun r = run(args);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.out.rfind("coaxleak-cli ", 0), 0u);
    }
    const CliRun h = run({"help"});
    EXPECT_EQ(h.rc, 0);
    EXPECT_NE(h.out.find("SUBCOMMAND"), std::string::npos);
}

TEST(RunCli, SmallInputsAndSignsAreReadAlike) {
    // 1e-400 is below the smallest double, 1e-320 a denormal: both are below
    // the minimum and raised to it the same way.
    for (const char* tiny : {"1e-400", "1e-320", "-1e-400"}) {
        SCOPED_TRACE(tiny);
        const CliRun r = run(with(with({"calc"}, CASE), {"--freq-mhz", tiny, "--json"}));
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(json_value(r.out, "F"), "1");
        EXPECT_NE(r.err.find("--freq-mhz"), std::string::npos);
    }
    // choke --choke-r -0 is a choke of 0 ohms, shown as 0.
    const CliRun z = run(with(with({"choke"}, CASE), {"--freq-mhz", "7.1", "--choke-r", "-0"}));
    ASSERT_EQ(z.rc, 0) << z.err;
    EXPECT_NE(z.out.find("Choke of 0 + j0 ohms"), std::string::npos) << z.out.substr(0, 80);
    // Bands named twice are listed once.
    const CliRun b = run(with(with({"bands"}, CASE), {"--bands", "40,20,40m,20", "--json"}));
    ASSERT_EQ(b.rc, 0) << b.err;
    // The same position from the front and from the back means the band is not listed twice,
    // although it was given once as 40 and once as 40m.
    EXPECT_EQ(b.out.find("\"band\":\"40\""), b.out.rfind("\"band\":\"40\""));
    EXPECT_NE(b.out.find("\"band\":\"20\""), std::string::npos);
}

TEST(RunCli, AnotherFeedlineNamesItsSwrAndStatesTheReference) {
    CaseData cd = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    CALCULATE(cd);
    // By hand: Y = |Z - 50| / |Z + 50| for the feed point Z = R5 + jX5.
    const double y =
        std::sqrt(((cd.R5 - 50) * (cd.R5 - 50) + cd.X5 * cd.X5) / ((cd.R5 + 50) * (cd.R5 + 50) + cd.X5 * cd.X5));
    const double want = (1 + y) / (1 - y);
    const CliRun j = run(with(with({"calc"}, CASE), {"--freq-mhz", "7.1", "--json", "--z0", "50"}));
    ASSERT_EQ(j.rc, 0) << j.err;
    EXPECT_EQ(json_value(j.out, "SWR"), "<missing>");
    EXPECT_NEAR(num(json_value(j.out, "SWR_Z0")), want, 1e-12 * want);
    EXPECT_EQ(j.err, "coaxleak-cli: note: SWR_Z0 is the SWR against a 50 ohm feedline\n");
    const CliRun t = run(with(with({"calc"}, CASE), {"--freq-mhz", "7.1", "--z0", "50"}));
    EXPECT_NE(t.out.find("SWR against 50 ohms"), std::string::npos);
    EXPECT_NE(t.out.find("SWR_Z0"), std::string::npos);
    // The sweep's column, the choke's key.
    const CliRun s = run({"sweep", "--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10",
                          "--coax-m", "10", "--freq-mhz", "7.1,7.2", "--z0", "50-j0"});
    ASSERT_EQ(s.rc, 0) << s.err;
    const auto lines = split(s.out, '\n');
    EXPECT_EQ(lines[0],
              "F,R5,X5,SWR_Z0,RIN1,XIN1,RCOAX,XCOAX,R4,X4,I2,I3,U1,U2,U3,TX_LOSS_DB,RX_LOSS_S,I3MAX,S_I3MAX,I_SHACK");
    EXPECT_NEAR(num(split(lines[1], ',')[3]), want, 1e-12 * want);
    const CliRun k = run(with(with({"choke"}, CASE), {"--freq-mhz", "7.1", "--json", "--z0", "50"}));
    EXPECT_NE(k.out.find("\"SWR_Z0\":"), std::string::npos);
    // Without --z0 nothing changes: the default is the program's line.
    const CliRun d = run(with(with({"calc"}, CASE), {"--freq-mhz", "7.1", "--json", "--z0", "75-j2"}));
    EXPECT_EQ(num(json_value(d.out, "SWR_Z0")), cd.SWR);
}

TEST(RunCli, SpotFrequencyListsWhereverARangeIsTaken) {
    const CliRun s = run({"sweep", "--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10",
                          "--coax-m", "10", "--freq-mhz", "3.6,7.1,14.2"});
    ASSERT_EQ(s.rc, 0) << s.err;
    const auto lines = split(s.out, '\n');
    // The header, three rows and the empty entry after the last newline.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(split(lines[2], ',')[0], "7.1");
    const CliRun k = run(with(with({"choke"}, CASE), {"--freq-mhz", "14.2,7.1", "--choke-r", "500"}));
    ASSERT_EQ(k.rc, 0) << k.err;
    // A list keeps the order it was typed in, so 14.2 comes before 7.1.
    EXPECT_EQ(split(split(k.out, '\n')[1], ',')[0], "14.2");
    // One point written as a range is swept, alike for every subcommand.
    const CliRun one = run(with(with({"choke"}, CASE), {"--freq-mhz", "7.1:7.1:1"}));
    // One point in range form gives the table with its header row, not the text that starts with
    // "Choke of" for a single value.
    EXPECT_EQ(one.out.rfind("F,U3_NO_CHOKE", 0), 0u);
}

// Each line of GOT is the line of WANT with the route's three columns
// (I3MAX, S_I3MAX, I_SHACK, added since WANT was captured) after it.
void expect_reference_rows(const std::string& got, const std::string& want) {
    const auto g = split(got, '\n'), w = split(want, '\n');
    // Equal counts keep g[i] in range below. ASSERT returns only from this helper, so the caller
    // goes on to its next check.
    ASSERT_EQ(g.size(), w.size());
    // Stops before the last entry, the empty one after the final newline, which is checked after
    // the loop.
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        // The added comma marks the end of the last reference field. Without it a reference of 1.2
        // would also accept 1.25.
        ASSERT_EQ(g[i].rfind(w[i] + ",", 0), 0u) << "line " << i << ": " << g[i];
        // One comma stands before each of the three added columns.
        ASSERT_EQ(std::count(g[i].begin() + static_cast<long>(w[i].size()), g[i].end(), ','), 3) << i;
    }
    EXPECT_EQ(g.back(), "");
}

TEST(RunCli, StreamedOutputIsTheReferenceByteForByte) {
    // Captured from coaxleak-cli before its rows were streamed.
    std::ifstream in(std::string(COAXLEAK_SOURCE_DIR) + "/tests/cli/reference/sweep_2d.csv", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string want = text.str();
    ASSERT_FALSE(want.empty());
    const std::vector<std::string> args = {"sweep",      "--length-m", "20",           "--wire-mm", "2",
                                           "--braid-mm", "6.4",        "--ground-ohm", "10",        "--coax-m",
                                           "1:3:0.5",    "--freq-mhz", "1:30:0.5"};
    for (const char* threads : {"1", "3", "16"}) {
        SCOPED_TRACE(threads);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        Output out(f);
        std::ostringstream err;
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--threads", threads});
        ASSERT_EQ(run_cli(a, out, err), 0) << err.str();
        ASSERT_TRUE(out.finish());
        std::rewind(f);
        std::string got;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) got.append(buf, n);
        std::fclose(f);
        expect_reference_rows(got, want);
        EXPECT_EQ(run(a).out, got);  // collected in memory alike
    }
}

TEST(RunCli, AStopRequestEndsOnACompleteRowWithExit130) {
    // Atomic because the stopper thread writes it while run_cli reads it. control holds only its
    // address, so the flag must outlive the run.
    std::atomic<bool> stop{false};
    RunControl control;
    control.interrupted = &stop;
    // A consumer that asks to stop after the first rows: an Output whose
    // stream is a file, and a flag set once the file has grown.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    Output out(f);
    std::ostringstream err;
    // Waits until 200,000 bytes are in the file, a small part of the 2,900,001 rows asked for, so
    // the stop arrives in the middle of the sweep.
    std::thread stopper([&] {
        while (std::ftell(f) < 200000) std::this_thread::yield();
        stop = true;
    });
    const int rc = run_cli({"sweep", "--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10",
                            "--coax-m", "10", "--freq-mhz", "1:30:0.00001", "--threads", "4"},
                           out, err, control);
    // The thread uses f and stop by reference, so it must end before the file is rewound and
    // closed.
    stopper.join();
    ASSERT_TRUE(out.finish());
    // 130 is the shell's convention for a program ended by an interrupt: 128 plus signal number 2.
    EXPECT_EQ(rc, 130);
    std::rewind(f);
    std::string got;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) got.append(buf, n);
    std::fclose(f);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), '\n');
    const auto lines = split(got, '\n');
    // A full run would split into 2,900,003 entries: the rows, the header and the empty last one.
    EXPECT_LT(lines.size(), 2'900'002u);  // stopped well before the end
    // 20 columns, not 21, because one coax length means no H column. A row cut off in the middle
    // would have fewer. The loop leaves out the header and the empty last entry.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) ASSERT_EQ(split(lines[i], ',').size(), 20u) << i;
    EXPECT_NE(err.str().find("interrupted"), std::string::npos);
}

TEST(RunCli, APlotWithNoFinitePointIsRefusedInOneLine) {
    // A dipole of 1e36 m: every U3 is NaN, on a line and on a heat map.
    const std::string path = std::string(COAXLEAK_BINARY_DIR) + "/no-finite-point.svg";
    // "10" sweeps frequency alone and asks for a line, while "5:6:1" adds a second axis of two
    // lengths and asks for a heat map.
    for (const char* coax : {"10", "5:6:1"}) {
        SCOPED_TRACE(coax);
        const CliRun r = run({"sweep", "--length-m", "1e36", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm",
                              "10", "--coax-m", coax, "--freq-mhz", "7:8:0.5", "--plot", path});
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.err, "coaxleak-cli: error: --plot: no point of the sweep has a finite U3; nothing to draw\n");
        // Both rounds use the same path, so a file left by the first would fail the second as
        // well.
        EXPECT_FALSE(std::ifstream(path).good());  // no empty picture left behind
    }
}

TEST(RunCli, CalcWithAChokeIsTheRouteModelsCaseWithItsHeatAndShare) {
    // Route ground, the choke half-way along the run; the model's own figures.
    const std::vector<std::string> args =
        with({"calc", "--json", "--freq-mhz", "7.1", "--route", "ground", "--height-m", "8", "--choke-at-m", "9",
              "--choke-r", "1000", "--choke-x", "500"},
             CASE);
    const CliRun r = run(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    analysis::CaseRoute route;
    route.route = BraidRoute::ground;
    route.height = 8;
    const BraidChoke ch{9, 1000, 500};
    const analysis::RoutedCase rc = analysis::route_case(case_inputs(20, 2, 10, 6.4, 10, 7.1), route, &ch);
    EXPECT_EQ(num(json_value(r.out, "I3")), rc.cd.I3);
    EXPECT_EQ(num(json_value(r.out, "U3")), rc.cd.U3);
    EXPECT_EQ(num(json_value(r.out, "I3MAX")), rc.braid.I3MAX);
    EXPECT_EQ(num(json_value(r.out, "P_CHOKE")), rc.braid.P_CHOKE);
    EXPECT_EQ(num(json_value(r.out, "CHOKE_SHARE")), rc.braid.P_CHOKE * 100 / rc.cd.R5);
    EXPECT_GT(rc.braid.P_CHOKE, 0);
    // Without a choke neither figure is there; with one too far down, one line.
    const CliRun none = run(with({"calc", "--json", "--freq-mhz", "7.1"}, CASE));
    EXPECT_EQ(json_value(none.out, "P_CHOKE"), "<missing>");
    EXPECT_EQ(json_value(none.out, "CHOKE_SHARE"), "<missing>");
    const CliRun far = run(with({"calc", "--freq-mhz", "7.1", "--choke-at-m", "10.5"}, CASE));
    EXPECT_EQ(far.rc, 2);
    EXPECT_EQ(far.out, "");
    EXPECT_NE(far.err.find("0 to 10 m"), std::string::npos) << far.err;
    const CliRun table = run(with({"calc", "--freq-mhz", "7.1", "--choke-r", "300"}, CASE));
    EXPECT_NE(table.out.find("CHOKE_SHARE"), std::string::npos);
}

TEST(RunCli, ProfileRowsPictureAndRefusals) {
    const std::vector<std::string> base =
        with({"profile", "--freq-mhz", "7.1", "--route", "slope", "--height-m", "7", "--choke-r", "600"}, CASE);
    const CliRun csv = run(with(base, {"--points", "11"}));
    ASSERT_EQ(csv.rc, 0) << csv.err;
    const auto lines = split(csv.out, '\n');
    ASSERT_EQ(lines.size(), 13u);  // header, 11 rows, the empty piece after the last line end
    EXPECT_EQ(lines[0], "S_M,I_A,PHASE_DEG");
    analysis::CaseRoute route;
    route.route = BraidRoute::slope;
    route.height = 7;
    const BraidChoke ch{0, 600, 0};
    const analysis::BraidProfile p = analysis::braid_profile(case_inputs(20, 2, 10, 6.4, 10, 7.1), route, &ch, 11);
    for (std::size_t k = 0; k < 11; ++k) {
        const auto f = split(lines[k + 1], ',');
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(num(f[0]), p.points[k].s);
        EXPECT_EQ(num(f[1]), p.points[k].current);
        EXPECT_EQ(num(f[2]), p.points[k].phase_deg);
    }
    EXPECT_NE(csv.err.find("caution"), std::string::npos);  // U3 of a slope, as everywhere
    // JSON: the figures, then every point.
    const CliRun json = run(with(base, {"--points", "3", "--json"}));
    ASSERT_EQ(json.rc, 0);
    EXPECT_EQ(num(json_value(json.out, "I3MAX")), p.rc.braid.I3MAX);
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '{'), 4);
    // The picture alone on stdout, and into a file.
    const CliRun svg = run(with(base, {"--plot", "-"}));
    ASSERT_EQ(svg.rc, 0);
    EXPECT_EQ(svg.out.rfind("<?xml", 0), 0u);
    EXPECT_EQ(svg.out, plot_profile_svg(
                           profile_drawing(analysis::braid_profile(case_inputs(20, 2, 10, 6.4, 10, 7.1), route, &ch))));
    const std::string path = std::string(COAXLEAK_BINARY_DIR) + "/profile-test.svg";
    std::remove(path.c_str());
    const CliRun file = run(with(base, {"--plot", path}));
    ASSERT_EQ(file.rc, 0);
    std::string written;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) written.append(buf, n);
        std::fclose(f);
    }
    EXPECT_EQ(written, svg.out);
    std::remove(path.c_str());
    // Bad input: one line, exit 2, no rows; a refused run writes no file.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--points", "1"},
                                                {"--points", "2.5"},
                                                {"--points", "1e7"},
                                                {"--choke-at-m", "11"},
                                                {"--choke-r", "-1"}}) {
        SCOPED_TRACE(bad[0] + " " + bad[1]);
        std::vector<std::string> args = with(with({"profile", "--freq-mhz", "7.1"}, CASE), bad);
        args.insert(args.end(), {"--plot", path});
        const CliRun r = run(args);
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        EXPECT_FALSE(std::ifstream(path).good());
    }
}

}  // namespace
}  // namespace coaxleak
