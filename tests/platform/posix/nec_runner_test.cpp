// SPDX-License-Identifier: GPL-3.0-or-later
// Running the solver: without a shell, in a private directory that goes on
// every way out, within a time limit; and real runs of nec2c read back.
#include "nec/solver.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "nec/compare.h"
#include "nec/deck.h"
#include "nec/deck_cases.h"
#include "nec/printout.h"
#include "platform/posix/process.h"
#include "platform/posix/scratch.h"
#include "support/expect_error.h"

using namespace coaxleak::nec;

namespace coaxleak {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The whole printout, for tests that look at it as text.
std::string run_to_string(const std::string& exe, const std::string& deck, milliseconds limit = seconds(120)) {
    std::string text;
    run_nec2c(exe, deck, limit, [&text](std::istream& in) {
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    });
    return text;
}

const std::string DECK = "CM a; rm -rf \"$HOME\" `x`\nCE\nEN\n";

class RunSolver : public ::testing::Test {
protected:
    void SetUp() override { ::mkdir((s.path + "/tmp").c_str(), 0700); }
    // Nothing is left in the temporary directory.
    void TearDown() override { EXPECT_EQ(s.entries("tmp"), std::vector<std::string>{}); }
    Scratch s;
    TmpDirFor tmp{s.path + "/tmp"};
};

TEST_F(RunSolver, RunsWithoutAShellInItsPrivateDirectory) {
    // It gets "-icase.nec" and "-ocase.out" as two words, in the directory
    // that holds them; it notes where it ran.
    const std::string echoes = s.write("echoes",
                                       "#!/bin/sh\n"
                                       "in=${1#-i}; out=${2#-o}\n"
                                       "[ $# -eq 2 ] || exit 9\n"
                                       "pwd > \"" +
                                           s.path +
                                           "/where\"\n"
                                           "{ echo \"read $(wc -l < \"$in\") lines\"; cat \"$in\"; } > \"$out\"\n",
                                       0700);
    EXPECT_EQ(run_to_string(echoes, DECK), "read 3 lines\n" + DECK);
    const std::string where = s.read("where");
    EXPECT_EQ(where.rfind(s.path + "/tmp/coaxleak-nec-", 0), 0u) << where;
}

TEST_F(RunSolver, SaysWhyItFailedAndAlwaysCleansUp) {
    const std::string fails = s.write("fails",
                                      "#!/bin/sh\n"
                                      "out=${2#-o}\n"
                                      "printf 'CARD ERROR\\n  NO SEGMENT HAS AN ITAG OF 9' > \"$out\"\nexit 255\n",
                                      0700);
    const std::string complains = s.write("complains", "#!/bin/sh\necho 'cannot open it' >&2\nexit 1\n", 0700);
    const std::string rambles = s.write("rambles", "#!/bin/sh\nprintf '%0300d\\n' 0 >&2\nexit 1\n", 0700);
    const std::string silent = s.write("silent", "#!/bin/sh\nexit 0\n", 0700);
    const std::string killed = s.write("killed", "#!/bin/sh\nkill -9 $$\n", 0700);
    // Leaves more behind than it was given: a file and a directory of its own.
    const std::string litters = s.write("litters", "#!/bin/sh\nmkdir junk; : > junk/x; : > y\nexit 1\n", 0700);
    struct Case {
        const char* name;
        std::string exe;
        const char* message;
        std::string said;
    };
    const Case cases[] = {
        {"exit status and the solver's last line", fails, "failed (exit status 255)", "NO SEGMENT HAS AN ITAG OF 9"},
        {"its complaint on stderr", complains, "failed (exit status 1)", "cannot open it"},
        {"a long complaint is cut", rambles, "failed (exit status 1)", std::string(NEC_RUN_SAID_MAX, '0')},
        {"no output file", silent, "wrote no output file", ""},
        {"a signal", killed, "signal 9", ""},
        {"files of its own", litters, "failed (exit status 1)", ""},
        {"no such program", s.path + "/nowhere", "cannot run", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::expect_error<NecRunError>([&] { run_to_string(c.exe, DECK); }, c.message,
                                           [&](const NecRunError& e) { EXPECT_EQ(e.said, c.said); });
        EXPECT_EQ(s.entries("tmp"), std::vector<std::string>{});
    }
}

TEST_F(RunSolver, ASolverPastItsTimeIsStoppedWithEverythingItStarted) {
    const std::string sleeps =
        s.write("sleeps", "#!/bin/sh\nsleep 60 &\necho $$ $! > \"" + s.path + "/pids\"\nwait\n", 0700);
    const auto start = posix::Clock::now();
    testing::expect_error<NecRunError>([&] { run_to_string(sleeps, DECK, milliseconds(1500)); },
                                       "was stopped after 1.5 s, the longest a deck of this size may take");
    const auto took = posix::Clock::now() - start;
    EXPECT_GE(took, milliseconds(1500));
    EXPECT_LT(took, seconds(10));
    pid_t pid = 0, grandchild = 0;
    std::istringstream(s.read("pids")) >> pid >> grandchild;
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(gone(pid));
    const auto killed = posix::Clock::now();
    while (!gone(grandchild) && posix::Clock::now() - killed < seconds(5)) ::usleep(10'000);
    EXPECT_TRUE(gone(grandchild));
}

TEST_F(RunSolver, TheDirectoryGoesWhenReadingThePrintoutThrows) {
    const std::string writes = s.write("writes", "#!/bin/sh\necho printout > case.out\n", 0700);
    // Memory running out while the printout is read, or any other error.
    EXPECT_THROW(run_nec2c(writes, DECK, seconds(60), [](std::istream&) { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_EQ(s.entries("tmp"), std::vector<std::string>{});
    EXPECT_THROW(run_nec2c(writes, DECK, seconds(60), [](std::istream&) { throw NecOutputError{"bad"}; }),
                 NecOutputError);
}

std::atomic<int> handled{0};
void note_signal(int sig) { handled = sig; }

TEST_F(RunSolver, ASignalEndsTheRunOnlyOnceTheSolverAndTheDirectoryAreGone) {
    // SIGTERM comes while the solver runs; with a handler that returns, the
    // run ends with an error instead of the program.
    struct sigaction sa {};
    struct sigaction old {};
    sa.sa_handler = note_signal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, &old);
    handled = 0;
    const std::string pidfile = s.path + "/pid";
    const std::string waits = s.write(
        "waits",
        "#!/bin/sh\necho $$ > \"" + pidfile + "\"\nkill -TERM " + std::to_string(::getpid()) + "\nexec sleep 60\n",
        0700);
    int seen_during_run = -1;
    const std::string message = testing::expect_error<NecRunError>(
        [&] { run_nec2c(waits, DECK, seconds(60), [](std::istream&) {}); }, "nec: interrupted",
        [&](const NecRunError& e) {
            seen_during_run = handled;
            EXPECT_EQ(e.signal, SIGTERM);
        });
    EXPECT_EQ(message, "nec: interrupted");
    ::sigaction(SIGTERM, &old, nullptr);
    EXPECT_EQ(handled, SIGTERM);
    EXPECT_EQ(seen_during_run, SIGTERM);  // raised again before the error left the runner
    EXPECT_TRUE(gone(std::stoi(s.read("pid"))));
}

// ------------------------------------------------ the real solver, if there

std::optional<std::string> solver() {
    const char* p = std::getenv("PATH");
    return posix::find_program("nec2c", p != nullptr ? p : "");
}

TEST(RealSolver, JoinsTheThreeWiresAndKeepsKirchhoffAtTheJunction) {
    const std::optional<std::string> exe = solver();
    if (!exe) GTEST_SKIP() << "nec2c is not installed";
    for (const DeckCase& dc : DECK_CASES) {
        SCOPED_TRACE(dc.name);
        const std::vector<double> fs = nec_frequencies(dc.freq);
        if (fs.size() > 40) continue;  // the long sweep is read by the next test
        CaseData cd = dc.cd;
        cd.F = fs[0];
        const NecLayout lay = nec_layout(cd, highest_of(fs));
        const std::string out = run_to_string(*exe, nec_deck(cd, lay, dc.freq));
        const NecReport rep = parse_nec_output(out, lay);
        EXPECT_TRUE(has_three_wire_junction(rep, lay));
        // The braid's foot meets its image in the ground plane.
        EXPECT_NE(out.find("PERFECT GROUND"), std::string::npos);
        EXPECT_NE(out.find("LOADED TWICE"), std::string::npos);  // RG on top of the copper
        ASSERT_EQ(rep.solutions.size(), fs.size());
        for (std::size_t i = 0; i < fs.size(); ++i) {
            const NecSolution& s = rep.solutions[i];
            EXPECT_NEAR(s.freq_mhz, fs[i], 1e-4 * fs[i]);
            // The source current leaves the junction through the right half
            // and the braid; the three segment centres lie half a segment
            // from it, so the sum holds to a few per cent.
            // Near a full-wave feed the source current is a deep minimum
            // that changes fast over half a segment: no check there.
            const double i0 = std::abs(s.i_feed);
            if (std::abs(s.z_feed) < 500) {
                EXPECT_LT(std::abs(s.i_feed - s.i_right - s.i_braid_top), 0.05 * i0) << fs[i] << " MHz";
            }
            EXPECT_GT(s.z_feed.real(), 0);
            EXPECT_GT(std::abs(s.i_braid_foot), 0);
        }
    }
}

TEST(RealSolver, ReadsTheJunctionOfStructuresWhoseBraidStartsPastSegment999) {
    const std::optional<std::string> exe = solver();
    if (!exe) GTEST_SKIP() << "nec2c is not installed";
    struct Case {
        const char* name;
        CaseData cd;
        int braid_top;  // its first segment, as the solver numbers it
    };
    const Case cases[] = {
        {"63 m at 30 MHz", case_inputs(63, 2, 10, 6.4, 10, 30), 1009},
        {"62 m at 30 MHz, the last below", case_inputs(62, 2, 10, 6.4, 10, 30), 993},
        {"a 40 m dipole at 54 MHz", case_inputs(40, 2, 10, 6.4, 10, 54), 1153},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NecLayout lay = nec_layout(c.cd, c.cd.F);
        ASSERT_EQ(lay.braid_top_segment(), c.braid_top);
        NecReport rep;
        run_nec2c(*exe, nec_deck(c.cd, lay, analysis::single_value(c.cd.F)), nec_time_limit(lay, 1),
                  [&](std::istream& in) { rep = parse_nec_output(in, lay); });
        EXPECT_TRUE(has_three_wire_junction(rep, lay));
        ASSERT_EQ(rep.junctions.size(), 1u);
        EXPECT_EQ(rep.junctions[0],
                  (std::vector<int>{lay.source_segment(), -lay.right_junction_segment(), -lay.braid_top_segment()}));
        ASSERT_EQ(rep.solutions.size(), 1u);
        EXPECT_GT(rep.solutions[0].z_feed.real(), 0);
    }
}

TEST(RealSolver, ASweepGivesOneSolutionPerFrequency) {
    const std::optional<std::string> exe = solver();
    if (!exe) GTEST_SKIP() << "nec2c is not installed";
    const CaseData cd = case_inputs(20, 2, 10, 6.4, 10, 7);
    const analysis::Range freq = sweep(7, 7.3, 0.05);
    const std::vector<double> fs = nec_frequencies(freq);
    const NecLayout lay = nec_layout(cd, fs.back());
    const NecReport rep = parse_nec_output(run_to_string(*exe, nec_deck(cd, lay, freq)), lay);
    const std::vector<NecComparison> rows = compare_with_model(cd, fs, rep);
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NEAR(rows[i].nec.freq_mhz, 7 + 0.05 * static_cast<double>(i), 1e-4);
        if (i > 0) {  // the reactance rises through resonance
            EXPECT_GT(rows[i].nec.z_feed.imag(), rows[i - 1].nec.z_feed.imag());
        }
    }
}

// A deck of several FR/XQ pairs: one solution for each, in the order given,
// each the same as that frequency's own single-frequency run on the same
// segments.
TEST(RealSolver, ASpotListSolvesEachFrequencyAsItsOwnRun) {
    const std::optional<std::string> exe = solver();
    if (!exe) GTEST_SKIP() << "nec2c is not installed";
    const CaseData cd = case_inputs(20, 2, 10, 6.4, 10, 7);
    const analysis::Range spots = analysis::spot_values({14.2, 3.6, 7.1});  // not in order of frequency
    const std::vector<double> fs = nec_frequencies(spots);
    const NecLayout lay = nec_layout(cd, 14.2);
    const NecReport rep = parse_nec_output(run_to_string(*exe, nec_deck(cd, lay, spots)), lay);
    EXPECT_TRUE(has_three_wire_junction(rep, lay));
    const std::vector<NecComparison> rows = compare_with_model(cd, fs, rep, lay, BraidPath{}, nullptr);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(fs[i]);
        const NecReport one =
            parse_nec_output(run_to_string(*exe, nec_deck(cd, lay, analysis::single_value(fs[i]))), lay);
        ASSERT_EQ(one.solutions.size(), 1u);
        const NecComparison alone = compare_with_model(cd, {fs[i]}, one, lay, BraidPath{}, nullptr).at(0);
        EXPECT_NEAR(rows[i].nec.freq_mhz, fs[i], 1e-4);
        EXPECT_EQ(rows[i].nec.z_feed, alone.nec.z_feed);
        EXPECT_EQ(rows[i].model.R5, alone.model.R5);
        EXPECT_EQ(rows[i].model.X5, alone.model.X5);
        EXPECT_EQ(rows[i].nec_swr, alone.nec_swr);
        EXPECT_EQ(rows[i].nec_i3, alone.nec_i3);
        EXPECT_EQ(rows[i].nec_i3max, alone.nec_i3max);
    }
    // The three frequencies differ: the figures are not one block read thrice.
    EXPECT_NE(rows[0].nec.z_feed, rows[1].nec.z_feed);
    EXPECT_NE(rows[1].nec.z_feed, rows[2].nec.z_feed);
}

}  // namespace
}  // namespace coaxleak
