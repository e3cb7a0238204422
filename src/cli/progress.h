// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cost of a run before it starts (a refusal above --max-seconds) and a
// one-line progress display on stderr while it works, when stderr is a
// terminal and the run will take more than about a second.
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "analysis/cost.h"
#include "text/record.h"
#include "cli/options.h"

namespace CLI {
class App;
}

namespace coaxleak::cli {

// The longest a run may be estimated to take unless --max-seconds says otherwise.
inline constexpr double DEFAULT_MAX_SECONDS = 60;

// --quiet and --max-seconds on SUB.
void add_cost_options(CLI::App* sub, bool& quiet, double& max_seconds);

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

}  // namespace coaxleak::cli
