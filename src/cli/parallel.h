#pragma once
// Spreading independent tasks over the machine's cores with std::thread.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace coaxleak {

// REQUESTED threads, or every core when 0.
inline unsigned worker_count(unsigned requested) {
    if (requested != 0) return requested;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : hw;
}

// Calls FN(task) once for every task in 0..TASKS-1 on up to THREADS threads.
// Tasks are handed out in order from a shared counter; FN must write only to
// its own task's slot, which keeps the result independent of the schedule.
template <class Fn>
void parallel_tasks(std::size_t tasks, unsigned threads, Fn&& fn) {
    const std::size_t n = std::min<std::size_t>(tasks, worker_count(threads));
    if (n <= 1) {
        for (std::size_t t = 0; t < tasks; ++t) fn(t);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t t = next.fetch_add(1); t < tasks; t = next.fetch_add(1)) fn(t);
    };
    std::vector<std::thread> pool;
    pool.reserve(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) pool.emplace_back(work);
    work();
    for (std::thread& th : pool) th.join();
}

}  // namespace coaxleak
