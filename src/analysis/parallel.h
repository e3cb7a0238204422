// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Spreading independent tasks over the machine's cores with std::thread.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace coaxleak::analysis {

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
    std::mutex m;
    std::exception_ptr failure;
    // An exception (out of memory, say) stops the handing out of tasks and
    // comes out of the call once every thread has finished.
    auto work = [&] {
        try {
            for (std::size_t t = next.fetch_add(1); t < tasks; t = next.fetch_add(1)) fn(t);
        } catch (...) {
            next = tasks;
            std::lock_guard lock(m);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(n - 1);
    try {
        for (std::size_t i = 0; i + 1 < n; ++i) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had (a limit on processes or memory): the
        // ones started, and this one, do all the tasks.
    }
    work();
    for (std::thread& th : pool) th.join();
    if (failure) std::rethrow_exception(failure);
}

// Computes RESULT = COMPUTE(t) for every task t in 0..TASKS-1 on up to THREADS
// worker threads and hands each result to CONSUME(t, result) on the calling
// thread, in task order, as soon as it and every task before it are done. At
// most WINDOW tasks are computed or waiting ahead of the next one to consume
// (so memory stays bounded whatever the number of tasks). STOP() is asked
// before each task and after each consumed result: once it says true no new
// task starts and the results not yet consumed are dropped. CONSUME may
// return false to stop the same way. Returns the number of tasks consumed.
// An exception from COMPUTE or CONSUME stops the run and is rethrown here
// after every worker has finished.
template <class Compute, class Consume, class Stop>
std::size_t ordered_tasks(std::size_t tasks, unsigned threads, std::size_t window, Compute&& compute, Consume&& consume,
                          Stop&& stop) {
    using Result = decltype(compute(std::size_t{0}));
    const std::size_t workers = std::min<std::size_t>(tasks, worker_count(threads));
    const auto serial = [&] {
        std::size_t done = 0;
        for (std::size_t t = 0; t < tasks && !stop(); ++t) {
            if (!consume(t, compute(t))) return done + 1;
            ++done;
        }
        return done;
    };
    if (workers <= 1) return serial();
    window = std::max<std::size_t>(window, workers);
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::optional<Result>> slots(window);
    std::size_t next_task = 0;  // next task to hand out
    std::size_t next_out = 0;   // next task to consume
    bool halted = false;
    std::exception_ptr failure;

    auto work = [&] {
        for (;;) {
            std::size_t t;
            {
                std::unique_lock lock(m);
                // Wait for room: a task may run only WINDOW ahead of the consumer.
                cv.wait(lock, [&] { return halted || next_task >= tasks || next_task < next_out + window; });
                if (halted || next_task >= tasks) return;
                t = next_task++;
            }
            std::optional<Result> r;
            try {
                if (!stop()) r.emplace(compute(t));
            } catch (...) {
                std::lock_guard lock(m);
                if (!failure) failure = std::current_exception();
                halted = true;
                cv.notify_all();
                return;
            }
            std::lock_guard lock(m);
            if (!r) {
                halted = true;
            } else {
                slots[t % window] = std::move(r);
            }
            cv.notify_all();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(workers);
    try {
        for (std::size_t i = 0; i < workers; ++i) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: run with those started, or alone.
        if (pool.empty()) return serial();
    }

    std::size_t consumed = 0;
    for (;;) {
        std::optional<Result> r;
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return halted || next_out >= tasks || slots[next_out % window].has_value(); });
            if (halted || next_out >= tasks) break;
            r = std::move(slots[next_out % window]);
            slots[next_out % window].reset();
        }
        bool go_on = true;
        try {
            go_on = consume(next_out, std::move(*r));
        } catch (...) {
            std::lock_guard lock(m);
            failure = std::current_exception();
            go_on = false;
        }
        ++consumed;
        std::lock_guard lock(m);
        ++next_out;
        if (!go_on || stop()) halted = true;
        cv.notify_all();
        if (halted) break;
    }
    {
        std::lock_guard lock(m);
        halted = true;
        cv.notify_all();
    }
    for (std::thread& th : pool) th.join();
    if (failure) std::rethrow_exception(failure);
    return consumed;
}

}  // namespace coaxleak::analysis
