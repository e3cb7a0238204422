// SPDX-License-Identifier: GPL-3.0-or-later
// The solver runners' shared part: last lines, messages, the printout read.
#include "nec/solver_run.h"

#include <algorithm>
#include <fstream>

#include "nec/printout.h"

namespace coaxleak::nec {

// Each line that is not blank overwrites the one before, so the last one stands when the stream
// ends. A long line keeps its first bytes and loses its tail.
std::string last_said_line(std::istream& in) {
    std::string last;
    for_each_line(in, [&last](std::string_view line) {
        const std::size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string_view::npos) return;
        const std::size_t e = line.find_last_not_of(" \t\r");
        // Both ends are inclusive, hence the + 1: for "  ab " b is 2 and e is 3, which gives 2
        // bytes.
        last.assign(line.substr(b, std::min(e + 1 - b, NEC_RUN_SAID_MAX)));
    });
    return last;
}

std::string seconds_text(std::chrono::milliseconds t) {
    const auto ms = t.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    // Tenths are cut, not rounded: 1550 ms gives "1.5 s", and 1050 ms gives "1.0 s".
    return std::to_string(ms / 1000) + "." + std::to_string((ms % 1000) / 100) + " s";
}

NecRunError deck_not_written(const std::string& path) { return {"nec: cannot write the deck to " + path, {}}; }

NecRunError solver_not_started(const std::string& exe, const std::string& reason) {
    return {"nec: cannot run " + exe + ": " + reason, {}};
}

NecRunError solver_stopped_at_limit(const std::string& exe, std::chrono::milliseconds limit) {
    return {"nec: " + exe + " was stopped after " + seconds_text(limit) + ", the longest a deck of this size may take",
            {}};
}

// The number goes into the text only; the signal field stays 0, unlike in run_interrupted.
NecRunError solver_ended_by_signal(const std::string& exe, int signal) {
    return {"nec: " + exe + " was ended by signal " + std::to_string(signal), {}};
}

NecRunError run_interrupted(int signal) { return {"nec: interrupted", {}, signal}; }

void write_deck(const std::filesystem::path& path, const std::string& deck, const std::string& shown_path) {
    std::ofstream f(path, std::ios::binary);
    f << deck;
    // Closing flushes what is still buffered, so a write that fails only then, as on a full disk,
    // is caught by the test below.
    f.close();
    if (!f) throw deck_not_written(shown_path);
}

void read_exited_run(const std::string& exe, bool status_zero, const std::string& status_text,
                     const std::filesystem::path& log_path, const std::filesystem::path& out_path,
                     const std::function<void(std::istream&)>& read) {
    // Opened before the status is looked at, because a failed run may need it for its last line.
    std::ifstream out(out_path, std::ios::binary);
    if (!status_zero) {
        std::string why;
        if (std::ifstream log(log_path, std::ios::binary); log) why = last_said_line(log);
        if (why.empty() && out) why = last_said_line(out);
        throw NecRunError{"nec: " + exe + " failed (exit status " + status_text + ")", why};
    }
    // Only a file that cannot be opened ends here; an empty one still goes to read.
    if (!out) throw NecRunError{"nec: " + exe + " wrote no output file", {}};
    read(out);
}

}  // namespace coaxleak::nec
