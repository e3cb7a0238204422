// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cost of a run before it starts (a refusal above --max-seconds) and a
// one-line progress display on stderr while it works, when stderr is a
// terminal and the run will take more than about a second.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <string>

#include "analysis/cost.h"
#include "cmdline/error.h"
#include "cmdline/run_control.h"
#include "text/record.h"

namespace coaxleak::cmdline {

// Refuses (CliError) a run of COST on THREADS threads estimated above
// MAX_SECONDS; the cost's points are called UNIT.
inline void refuse_if_too_long(const char* sub, const analysis::RunCost& cost, unsigned threads, double max_seconds,
                               const char* unit = "points") {
    const double s = cost.seconds(threads);
    if (!(s > max_seconds)) return;
    std::string m = std::string(sub) + ": this run would take about ";
    append_printf(m, "%.3g", s);
    m += " s (";
    append_printf(m, "%.4g", cost.points);
    m += " ";
    m += unit;
    m += ", ";
    append_printf(m, "%.4g", cost.strips);
    m += " integration strips), more than --max-seconds ";
    append_shortest(m, max_seconds);
    m += "; narrow the ranges or raise --max-seconds";
    throw CliError{m};
}

class Progress {
public:
    // Shown on OUT only when SHOWN and the estimate is above a second.
    Progress(std::ostream& out, bool shown, double estimate_s, double total, const char* unit)
        : out_(out), shown_(shown && estimate_s > 1), total_(total), unit_(unit), start_(Clock::now()), last_(start_) {}
    ~Progress() { clear(); }

    void update(double done) {
        if (!shown_) return;
        const auto now = Clock::now();
        if (now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const double rate = elapsed > 0 ? done / elapsed : 0;
        std::string line = "\rcoaxleak-cli: ";
        append_printf(line, "%.0f", done);
        line += "/";
        append_printf(line, "%.0f", total_);
        line += " ";
        line += unit_;
        line += ", ";
        append_printf(line, "%.3g", rate);
        line += "/s, ";
        append_printf(line, "%.0f", rate > 0 ? (total_ - done) / rate : 0);
        line += " s left ";
        width_ = line.size();
        out_ << line << std::flush;
    }

    void clear() {
        if (width_ == 0) return;
        out_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
        width_ = 0;
    }

private:
    using Clock = std::chrono::steady_clock;
    std::ostream& out_;
    bool shown_;
    double total_;
    const char* unit_;
    Clock::time_point start_, last_;
    std::size_t width_ = 0;
};

// A progress line that worker threads move on: tick(N) counts N more done,
// redraws the line unless another thread is at it, and says whether the run
// goes on (CONTROL has not asked it to stop).
class SharedProgress {
public:
    SharedProgress(Progress& progress, const RunControl& control) : progress_(progress), control_(control) {}
    bool tick(std::size_t n = 1) {
        const std::size_t d = done_ += n;
        if (shown_.try_lock()) {
            progress_.update(static_cast<double>(d));
            shown_.unlock();
        }
        return !control_.stop_requested();
    }

private:
    Progress& progress_;
    const RunControl& control_;
    std::mutex shown_;
    std::atomic<std::size_t> done_{0};
};

}  // namespace coaxleak::cmdline
