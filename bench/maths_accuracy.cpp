// SPDX-License-Identifier: GPL-3.0-or-later
// The maths functions against MPFR: for each function and argument range,
// the worst distance from the correctly rounded value in ulps, ours and the
// C library's, over N arguments per function (default 10^7, spread evenly
// over its ranges), and the share correctly rounded. The ranges run on
// THREADS threads at once. Exit status 1 when any of ours is more than
// 1 ulp away.
//
//   maths_accuracy [N] [THREADS]      (defaults 10000000 and 4)
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "model/maths_reference.h"

using namespace coaxleak::maths_reference;

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000000;
    const long threads = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 4;
    const std::vector<Function> fs = functions();
    struct Job {
        const Function* f;
        const Range* r;
        long n;
        std::uint64_t seed;
        Measure m;
    };
    std::vector<Job> jobs;
    for (const Function& f : fs) {
        const auto parts = static_cast<long>(f.ranges.size());
        for (const Range& r : f.ranges) jobs.push_back({&f, &r, (n + parts - 1) / parts, 1000 + jobs.size(), {}});
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (long t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < jobs.size();)
                jobs[i].m = measure(*jobs[i].f, *jobs[i].r, jobs[i].n, jobs[i].seed);
        });
    }
    for (std::thread& t : pool) t.join();

    std::printf(
        "| function | arguments | count | ours: worst (ulp) | ours: correctly rounded | C library: worst (ulp) | C "
        "library: correctly rounded | our worst at |\n");
    std::printf("|---|---|---:|---:|---:|---:|---:|---|\n");
    bool ok = true;
    for (const Function& f : fs) {
        Measure all;
        for (const Job& j : jobs) {
            if (j.f != &f) continue;
            const Measure& m = j.m;
            char at[80];
            if (f.arity == 1) {
                std::snprintf(at, sizeof at, "%a", m.at_x);
            } else {
                std::snprintf(at, sizeof at, "%a, %a", m.at_x, m.at_y);
            }
            std::printf("| %s | %s | %ld | %.0f | %.4f %% | %.0f | %.4f %% | %s |\n", f.name.c_str(), j.r->name.c_str(),
                        m.count, m.worst_own, 100.0 * static_cast<double>(m.exact_own) / static_cast<double>(m.count),
                        m.worst_libc, 100.0 * static_cast<double>(m.exact_libc) / static_cast<double>(m.count),
                        m.worst_own > 0 ? at : "");
            all.count += m.count;
            all.exact_own += m.exact_own;
            all.exact_libc += m.exact_libc;
            if (m.worst_own > all.worst_own) all.worst_own = m.worst_own;
            if (m.worst_libc > all.worst_libc) all.worst_libc = m.worst_libc;
        }
        std::printf("| **%s** | **all** | %ld | **%.0f** | %.4f %% | %.0f | %.4f %% | |\n", f.name.c_str(), all.count,
                    all.worst_own, 100.0 * static_cast<double>(all.exact_own) / static_cast<double>(all.count),
                    all.worst_libc, 100.0 * static_cast<double>(all.exact_libc) / static_cast<double>(all.count));
        ok = ok && all.worst_own <= 1;
    }
    return ok ? 0 : 1;
}
