// SPDX-License-Identifier: GPL-3.0-or-later
// The questions of the README: advise's ranking on a route and its options,
// and every table the README shows within 80 columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "nec/solver.h"

using namespace coaxleak::cli;

namespace coaxleak {
namespace {

struct CliRun {
    int rc;
    std::string out, err;
};

CliRun run(const std::vector<std::string>& args) {
    Output out;
    std::ostringstream err;
    const int rc = run_cli(args, out, err);
    return {rc, out.str(), err.str()};
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> w;
    std::istringstream in(s);
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

const std::string CASE4 = "--length-m 20 --wire-mm 2 --braid-mm 6.4 --ground-ohm 10";

TEST(Advise, OnARouteToTheGroundItRanksByTheBraidCurrentAndSaysWhy) {
    const std::string base = "advise " + CASE4 + " --height-m 10 --coax-m 10:20:0.5 --bands 40 --top 2 --json";
    const struct {
        std::string extra;
        const char* by;
        bool note;
    } cases[] = {
        {"--route ground", "\"by\":\"i3\"", true},
        {"--route slope", "\"by\":\"i3\"", true},
        {"--route ground --by u3", "\"by\":\"u3\"", false},
        {"--route ground --by i3", "\"by\":\"i3\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        const CliRun r = run(words(base + " " + c.extra));
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_NE(r.out.find(c.by), std::string::npos);
        EXPECT_EQ(r.err.find("ranked by the braid current I3") != std::string::npos, c.note) << r.err;
    }
    const CliRun down = run(words("advise " + CASE4 + " --coax-m 10:20:0.5 --bands 40 --top 2 --json"));
    EXPECT_NE(down.out.find("\"by\":\"u3\""), std::string::npos);
}

// Over 80-10 m the worst U3 only rises from 5 m to 10 m: one length, the
// range's start, marked so in every form, and one note saying why no more.
TEST(Advise, ARangeWithFewerMinimaThanAskedForListsThemAndSaysHowMany) {
    const std::string base = "advise " + CASE4 + " --coax-m 5:10:0.5 --bands 80,40,30,20,17,15,12,10 --top 3";
    const struct {
        std::string extra;
        std::string want;
    } cases[] = {
        {"", "\n1     5.0000    all         88.431      1.4494        3.2997  range end\n                80 m"},
        {"--wide", "  range end\n"},
        {"--json", "\"range_end\":true}]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        const CliRun r = run(words(base + " " + c.extra));
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_NE(r.out.find(c.want), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\n2 "), std::string::npos) << r.out;
        EXPECT_EQ(r.err,
                  "coaxleak-cli: note: the range has 1 distinct minimum of the worst U3 (--fold-m 1), fewer than "
                  "--top 3\n");
    }
    // Enough dips: no note, and only a range end is marked.
    const CliRun dips = run(words("advise " + CASE4 + " --coax-m 5:30:0.5 --bands 40,20 --top 2"));
    EXPECT_EQ(dips.err, "");
    EXPECT_EQ(dips.out.find("range end"), std::string::npos) << dips.out;
}

TEST(Advise, FoldAndWideOptionsTakeTheirFormsAndRefuseOthers) {
    const std::string base = "advise " + CASE4 + " --coax-m 5:30:0.5 --bands 40,20 --top 3";
    const struct {
        std::string extra;
        std::string want;  // in stdout, or in the one error line when REFUSED
        bool refused;
    } cases[] = {
        {"--fold-m 0", "within 0 m of a better one", false},
        {"--fold-m 2.5", "within 2.5 m of a better one", false},
        {"--fold-m 2.5 --json", "\"fold_m\":2.5", false},
        {"", "Rank  Coax m    Band    Worst U3 %", false},
        {"--wide",
         "Rank  Coax m      Worst U3 %     Worst I3    40 m U3    20 m U3   Worst I3MAX A     40 m     20 m\n", false},
        {"--fold-m -1", "--fold-m: '-1' is below 0 (m)", true},
        {"--fold-m x", "--fold-m: 'x' is not a number", true},
        {"--wide --wide", "option --wide given more than once", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        const CliRun r = run(words(base + " " + c.extra));
        if (c.refused) {
            EXPECT_EQ(r.rc, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find(c.want), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.rc, 0) << r.err;
            EXPECT_NE(r.out.find(c.want), std::string::npos) << r.out;
        }
    }
    // bands --wide: the shares and the currents in the one table of before.
    const CliRun wide = run(words("bands " + CASE4 + " --coax-m 10 --bands 40 --wide"));
    EXPECT_NE(
        wide.out.find("Band   Edges (MHz)          Worst U3 %   at MHz       Mean U3 %     Worst I3  Worst I3MAX   "
                      "at MHz\n"),
        std::string::npos)
        << wide.out;
    const CliRun narrow = run(words("bands " + CASE4 + " --coax-m 10 --bands 40"));
    EXPECT_NE(narrow.out.find("\nBand     Worst I3   at MHz       Worst I3MAX   at MHz\n"), std::string::npos)
        << narrow.out;
}

// Every coaxleak-cli command of the README's code blocks whose output is a
// table (not CSV, JSON or a file) writes lines of at most 80 columns.
TEST(Readme, EveryTableItShowsFitsEightyColumns) {
    std::ifstream in(COAXLEAK_SOURCE_DIR "/README.md");
    ASSERT_TRUE(in);
    std::string line, case_args;
    std::vector<std::string> commands;
    bool code = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0) code = !code;
        if (!code) continue;
        if (line.rfind("CASE=\"", 0) == 0) case_args = line.substr(6, line.rfind('"') - 6);
        if (line.rfind("coaxleak-cli ", 0) == 0) commands.push_back(line.substr(13));
    }
    ASSERT_FALSE(commands.empty());
    std::size_t tables = 0;
    for (std::string cmd : commands) {
        cmd = cmd.substr(0, cmd.find(" #"));
        for (std::size_t p; (p = cmd.find("$CASE")) != std::string::npos;) cmd.replace(p, 5, case_args);
        const std::vector<std::string> args = words(cmd);
        const auto has = [&](const char* w) { return std::find(args.begin(), args.end(), w) != args.end(); };
        // CSV, JSON and pictures are not tables (and a picture would be written to a file).
        if (args.empty() || args[0] == "sweep" || args[0] == "profile" || has("--json") || has("--csv") || has("-o") ||
            has("--plot") || has(">")) {
            continue;
        }
        if (args[0] == "choke") {
            // A range of frequencies or a target gives CSV rows; a range of
            // places (--choke-at-m) a table.
            const auto value = [&](const char* o) {
                const auto at = std::find(args.begin(), args.end(), o);
                return at == args.end() || at + 1 == args.end() ? std::string() : *(at + 1);
            };
            const auto ranged = [](const std::string& v) { return v.find_first_of(":,") != std::string::npos; };
            if (!ranged(value("--choke-at-m")) &&
                (ranged(value("--freq-mhz")) || has("--target-u3") || has("--target-i3") || has("--target-ishack"))) {
                continue;
            }
        }
        if (args[0] == "nec" && !nec::find_solver("nec2c")) continue;
        SCOPED_TRACE(cmd);
        const CliRun r = run(args);
        ASSERT_EQ(r.rc, 0) << r.err;
        ++tables;
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);) EXPECT_LE(l.size(), 80u) << l;
    }
    EXPECT_GE(tables, 5u);
}

}  // namespace
}  // namespace coaxleak
