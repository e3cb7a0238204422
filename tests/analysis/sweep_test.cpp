// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep against the model itself, and its streaming in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/sweep.h"
#include "model/model.h"
#include "analysis/test_ranges.h"

using namespace coaxleak::analysis;

namespace coaxleak {
namespace {

using testing::rng;

// Row and column numbers stand for start + index * step: column 40 is 0.5 + 40 * 0.37 = 15.3 MHz.
// The checks below are exact, so a sweep that added up its steps one by one could round
// differently and fail.
TEST(Sweep, EveryPointIsTheModelAtThatPoint) {
    SweepPlan s;
    s.base = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    s.freq = rng(0.5, 30, 0.37);  // starts below the minimum
    s.coax = rng(5, 20, 1.5);
    s.threads = 4;
    for (const std::size_t row : {std::size_t{0}, std::size_t{3}, s.coax.count - 1}) {
        for (const std::size_t col : {std::size_t{0}, std::size_t{1}, std::size_t{40}, s.freq.count - 1}) {
            CaseData ref = s.base;
            ref.H = 5 + static_cast<double>(row) * 1.5;
            // The reference is raised to 1 MHz by hand, as the sweep has to do: columns 0 and 1
            // are 0.5 and 0.87 MHz and both become 1.
            ref.F = std::max(0.5 + static_cast<double>(col) * 0.37, 1.0);
            CALCULATE(ref);
            const CaseData got = sweep_point(s, row, col);
            EXPECT_EQ(got.F, ref.F);
            EXPECT_EQ(got.H, ref.H);
            EXPECT_EQ(got.U3, ref.U3);
            EXPECT_EQ(got.SWR, ref.SWR);
            EXPECT_EQ(got.XCOAX, ref.XCOAX);
        }
    }
}

// Every point's U3 through the stream, as the consumer receives them.
std::vector<double> streamed_u3(const SweepPlan& s, std::size_t stop_after_chunks = SIZE_MAX) {
    std::vector<double> got;
    std::size_t chunks = 0;
    sweep_stream<std::vector<double>>(
        s, [](std::vector<double>& c, std::size_t, const CaseData& cd) { c.push_back(cd.U3); },
        [&](std::vector<double>&& c) {
            got.insert(got.end(), c.begin(), c.end());
            // The chunk is kept before the count is tested, so a limit of 3 answers true, true,
            // false and leaves three chunks in got.
            return ++chunks < stop_after_chunks;
        },
        [] { return false; });
    return got;
}

TEST(Sweep, ChunksArriveInOrderWhateverTheNumberOfThreads) {
    SweepPlan s;
    s.base = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    s.freq = rng(1, 30, 0.01);
    s.coax = rng(5, 8, 0.5);
    s.threads = 1;
    const std::vector<double> one = streamed_u3(s);
    ASSERT_EQ(one.size(), s.points());
    // The points come row by row with the frequency running fastest, so this element is 6 m of
    // coax at 1.05 MHz.
    EXPECT_EQ(one[2 * s.freq.count + 5], sweep_point(s, 2, 5).U3);
    for (const unsigned t : {2u, 7u, 32u}) {
        SCOPED_TRACE(t);
        s.threads = t;
        EXPECT_EQ(streamed_u3(s), one);
        // A consumer that stops early gets a prefix of whole chunks.
        const std::vector<double> part = streamed_u3(s, 3);
        // The size is settled first because std::equal walks the length of part and would read
        // past the end of one if part were longer.
        ASSERT_EQ(part.size(), 3 * SWEEP_CHUNK_POINTS);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), one.begin()));
    }
}

TEST(OrderedTasks, BoundedWindowOrderAndStop) {
    for (const unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        std::atomic<int> running{0}, most{0};
        std::vector<std::size_t> seen;
        const std::size_t n = ordered_tasks(
            200, threads, 4,
            [&](std::size_t t) {
                const int now = ++running;
                int m = most.load();
                // A failed exchange loads the current peak into m, so the loop ends with now
                // stored or with a peak at least as high from another task.
                while (now > m && !most.compare_exchange_weak(m, now)) {}
                --running;
                return t * t;
            },
            [&](std::size_t t, std::size_t v) {
                EXPECT_EQ(v, t * t);
                seen.push_back(t);
                return true;
            },
            [] { return false; });
        EXPECT_EQ(n, 200u);
        ASSERT_EQ(seen.size(), 200u);
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);
        // The window is 4, but 8 threads may each hold a task, so the bound is 4, 4 and 8 for the
        // three thread counts.
        EXPECT_LE(most.load(), static_cast<int>(std::max(4u, threads)));
        // A stop request ends the run; what was consumed is a prefix.
        std::atomic<bool> stop{false};
        std::vector<std::size_t> prefix;
        ordered_tasks(
            1000, threads, 8, [](std::size_t t) { return t; },
            [&](std::size_t t, std::size_t) {
                prefix.push_back(t);
                // The consumer goes on returning true, so the stop request alone ends this run.
                // Later tasks may already be worked out within the window of 8, yet none may be
                // consumed: tasks 0 to 10 make the 11 expected.
                if (t == 10) stop = true;
                return true;
            },
            [&] { return stop.load(); });
        ASSERT_EQ(prefix.size(), 11u);
        for (std::size_t i = 0; i < prefix.size(); ++i) EXPECT_EQ(prefix[i], i);
        // An exception in a task comes out of the call.
        EXPECT_THROW(ordered_tasks(
                         50, threads, 8,
                         [](std::size_t t) {
                             if (t == 20) throw std::runtime_error("task");
                             return t;
                         },
                         [](std::size_t, std::size_t) { return true; }, [] { return false; }),
                     std::runtime_error);
    }
}

}  // namespace
}  // namespace coaxleak
