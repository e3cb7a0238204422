// SPDX-License-Identifier: GPL-3.0-or-later
// The up-front estimate of a run's time against the run itself: for each
// subcommand and conductors from short to very long, on one thread and on
// four, the estimate (what --max-seconds is checked against) is within a
// factor of two of the wall time the run takes. Optimised builds only: the
// estimate is the optimised program's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/parallel.h"
#include "cli/app.h"

namespace coaxleak {
namespace {

#if defined(__SANITIZE_ADDRESS__)
#define COAXLEAK_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COAXLEAK_INSTRUMENTED 1
#endif
#endif

struct Timed {
    int rc;
    std::string err;
    double seconds;
};

Timed run(const std::vector<std::string>& args) {
    cli::Output out;
    std::ostringstream err;
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = cli::run_cli(args, out, err);
    return {rc, err.str(), std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()};
}

// The estimate, read from the refusal of a run allowed next to no time.
double estimate(std::vector<std::string> args) {
    args.insert(args.end(), {"--max-seconds", "1e-9"});
    const Timed r = run(args);
    const std::string key = "would take about ";
    const std::size_t at = r.err.find(key);
    if (r.rc != 2 || at == std::string::npos) {
        ADD_FAILURE() << "no estimate in " << r.err;
        return 0;
    }
    return std::strtod(r.err.c_str() + at + key.size(), nullptr);
}

std::vector<std::string> with_case(std::vector<std::string> head, const std::string& length) {
    for (const char* a : {"--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10", "--quiet"}) head.push_back(a);
    head.insert(head.end(), {"--length-m", length});
    return head;
}

TEST(CostEstimate, IsWithinTwiceTheRealRunEitherWay) {
#if !defined(NDEBUG) || defined(COAXLEAK_INSTRUMENTED)
    GTEST_SKIP() << "the estimate is the optimised build's";
#endif
    struct Case {
        std::vector<std::string> command;  // without the case's wire, braid, ground and length
        std::vector<const char*> lengths;  // the dipole, m
    };
    const std::vector<Case> cases{
        {{"bands", "--bands", "40", "--coax-m", "10"}, {"20", "1000", "30000"}},
        {{"bands", "--bands", "160,80", "--coax-m", "10"}, {"100000"}},
        {{"bands", "--bands", "30", "--coax-m", "10"}, {"1000000"}},
        {{"advise", "--bands", "40,20", "--coax-m", "5:9:0.5"}, {"20", "3000"}},
        {{"advise", "--bands", "160", "--coax-m", "5:7:0.5"}, {"100000"}},
        {{"sweep", "--freq-mhz", "1:30:0.002", "--coax-m", "10"}, {"20", "10000"}},
        {{"sweep", "--freq-mhz", "1:30:0.0005", "--coax-m", "10"}, {"4000"}},
        {{"sweep", "--freq-mhz", "7:7.2:0.01", "--coax-m", "5:30:0.1"}, {"20000"}},
        {{"choke", "--freq-mhz", "7:7.2:0.0005", "--coax-m", "10", "--target-u3", "1"}, {"20", "5000"}},
    };
    const unsigned most = std::min(4u, analysis::worker_count(0));
    for (const Case& c : cases) {
        for (const char* length : c.lengths) {
            for (const unsigned threads : {1u, most}) {
                std::vector<std::string> args = with_case(c.command, length);
                args.insert(args.end(), {"--threads", std::to_string(threads)});
                std::string line;
                for (const std::string& a : args) line += a + " ";
                SCOPED_TRACE(line);
                const double guess = estimate(args);
                args.insert(args.end(), {"--max-seconds", "1000"});
                Timed r = run(args);
                ASSERT_EQ(r.rc, 0) << r.err;
                // A machine busy with other work slows a run on several
                // threads most: the fastest of up to three runs is the one
                // the estimate is held to from below.
                for (int again = 0; again < 2 && guess > 0.05 && guess < r.seconds / 2; ++again) {
                    r.seconds = std::min(r.seconds, run(args).seconds);
                }
                // Runs too short to time are only checked from above.
                const double took = std::max(r.seconds, 0.05);
                std::printf("%-90s estimate %7.3f s, took %7.3f s\n", line.c_str(), guess, r.seconds);
                EXPECT_LE(guess, 2 * took);
                if (guess > 0.05) {
                    EXPECT_GE(guess, r.seconds / 2);
                }
            }
        }
    }
}

}  // namespace
}  // namespace coaxleak
