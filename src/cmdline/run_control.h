// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run needs of its surroundings beyond its arguments: whether it has
// been interrupted (Ctrl-C), whether stderr is a terminal that can show a
// progress line, and the time. The platform's main sets these up; the tests
// leave the defaults (never interrupted, no progress line).
#include <atomic>
#include <chrono>

namespace coaxleak::cmdline {

struct RunControl {
    // Set (by a signal handler, or a test) to stop the run; null: never.
    const std::atomic<bool>* interrupted = nullptr;
    // stderr is a terminal: long runs show a progress line there.
    bool progress_terminal = false;

    bool stop_requested() const { return interrupted != nullptr && interrupted->load(std::memory_order_relaxed); }
};

// Exit code of a run stopped by Ctrl-C: 128 + SIGINT, as shells report it.
inline constexpr int EXIT_INTERRUPTED = 130;

}  // namespace coaxleak::cmdline
