// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the whole program, headless: an arbitrary stream of keys
// and typed lines played into run_program on an in-memory console, with a
// printer that keeps every copy.
//
// Input: byte 0 picks a start (0 none, 1..3 "E" and six typed values, so the
// fuzzer reaches the command loop at once); the rest are keys: byte 0 and
// the byte after it are a key without a character (its scan code), two
// bytes 3 in a row are Ctrl-Break (so a break stays rare), every other byte
// is that character (13 is Enter). At most MAX_KEYS keys are played.
//
// At every key read while the command loop waits (its menu line in row 25)
// the whole working screen is checked against the shared oracle
// (tests/support/working_screen.h): every input at or above its minimum; the
// input panel's labels, the results panel's captions and the three help
// lines intact, in their colours; each input's value and each figure in its
// field as the number field rules write it, nothing of it beyond; the cursor
// after the menu line. Besides:
//   - a key outside the command set changed nothing on the screen, and "P"
//     handed over exactly the screen as read cell by cell (not the program's
//     own screen copy) and left it as it was;
//   - the harness follows the line being typed in an entry key by key, as the
//     line editor must take it: while it is typed, the prompt bar shows the
//     prompt and that line; once Enter closes it, it is the line the console
//     collected.
// The program may end only through Q (exit 0, empty grey screen), Ctrl-Break
// (255) or the end of the script. No key may take more than KEY_LIMIT of
// processor time, whatever the inputs (the radiation integral takes its
// closed form wherever the strip sum would be slow); the longest key, in
// processor and in wall-clock time, is printed when the run ends. So that an
// input of thousands of keys stays within the fuzzer's time-out per input, its
// script ends early once its keys have taken INPUT_BUDGET in all.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "console/KeySource.h"
#include "console/ScriptedKeys.h"
#include "model/CaseData.h"
#include "program/driver.h"
#include "program/printer.h"
#include "support/examples.h"
#include "support/printer.h"
#include "support/working_screen.h"

namespace {

using namespace coaxleak;
using namespace coaxleak::testing;
using Clock = std::chrono::steady_clock;

constexpr std::size_t MAX_KEYS = 4096;
constexpr double KEY_LIMIT = 0.100;   // seconds of processor time for one key
constexpr double INPUT_BUDGET = 1.0;  // seconds of processor time for one input's keys

[[noreturn]] void fail(const std::string& what, const Console& con) {
    std::fprintf(stderr, "INVARIANT FAILED: %s\nscreen:\n", what.c_str());
    for (int r = 1; r <= SCREEN_ROWS; ++r) std::fprintf(stderr, "%2d|%s|\n", r, con.row_text(r).c_str());
    std::abort();
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

bool in_command_set(char c) {
    return std::string_view("-0123456789=ABCDEFPQS").find(upcase(c)) != std::string_view::npos;
}

// The character a key gives the command loop (a key without a character:
// its scan code, after the zero that is dropped).
char key_char(const Key& k) { return static_cast<char>(k.code); }

// The line being typed in an entry, followed key by key as the console's line
// editor takes it.
class LineMirror {
public:
    const std::string& line() const { return line_; }
    // Returns true when `k` closes the line; the line is then in `closed`.
    bool key(const Key& k) {
        if (k.kind != Key::Kind::Char) return false;
        const unsigned char c = k.code;
        if (c == 13) {
            closed = line_;
            previous_ = line_;
            line_.clear();
            return true;
        }
        if (c == 8 || c == 19) {
            if (!line_.empty()) line_.pop_back();
        } else if (c == 27 || c == 1) {
            line_.clear();
        } else if (c == 4) {
            if (line_.size() < previous_.size()) append(previous_[line_.size()]);
        } else if (c == 6) {
            while (line_.size() < previous_.size() && line_.size() < MAX_LINE) append(previous_[line_.size()]);
        } else if (c >= 32 && c != 127) {
            append(static_cast<char>(c));
        }
        return false;
    }
    std::string closed;

private:
    void append(char c) {
        if (line_.size() < MAX_LINE) line_.push_back(c);
    }
    std::string line_, previous_;
};

using Screen = std::array<Cell, SCREEN_COLS * SCREEN_ROWS>;

Screen snapshot(const Console& con) {
    Screen s;
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        for (int c = 1; c <= SCREEN_COLS; ++c)
            s[static_cast<std::size_t>((r - 1) * SCREEN_COLS + c - 1)] = con.cell(c, r);
    return s;
}

double max_key_cpu = 0, max_key_wall = 0;  // over the whole fuzzing run

// Reports the longest key when the fuzzing run ends normally.
struct LongestKeyReport {
    ~LongestKeyReport() {
        std::fprintf(stderr, "longest key: %.2f ms of processor time (%.2f ms wall clock)\n", max_key_cpu * 1e3,
                     max_key_wall * 1e3);
    }
} longest_key_report;

class CheckingKeys : public KeySource {
public:
    CheckingKeys(std::vector<Key> keys, const CaseData& cd, const RecordingPrinter& printer)
        : keys_(std::move(keys)), cd_(cd), printer_(printer) {}

    Key wait_key(const Console& con) override {
        const double cpu = cpu_seconds();
        const auto wall = Clock::now();
        if (next_ > 0) {
            note_time(cpu - last_cpu_, std::chrono::duration<double>(wall - last_wall_).count(), con);
            spent_ += cpu - last_cpu_;
        }
        // Where the program waits, from the screen. A line typed in an entry
        // can make the prompt bar read like a menu line, so the rest of the
        // screen decides too: the working screen's input panel is blue, and
        // in the command loop its hint rows hold the vary lines.
        const std::string row25 = con.row_text(25);
        const bool working_screen = con.cell(1, 1).bg == BLUE;
        const bool menu = !working_screen && (row25 == padded(INTRO_MENU) || row25 == padded(NOTES_MENU));
        const bool in_loop = working_screen && row25 == padded(MENU_LINE) && con.row_text(23) == padded(VARY_1) &&
                             con.row_text(24) == padded(VARY_2);
        if (owed_) check_after_key(con, in_loop);
        if (line_closed_) {
            if (con.last_line() != mirror_.closed)
                fail("the line editor took '" + std::string(con.last_line()) + "', the keys typed '" + mirror_.closed +
                         "'",
                     con);
            line_closed_ = false;
        }
        if (in_loop) {
            if (const auto faults = working_screen_faults(con, cd_); !faults.empty()) fail(faults.front(), con);
        } else if (!menu) {
            check_echo(con, row25);
        }
        if (next_ == keys_.size() || spent_ > INPUT_BUDGET) throw ScriptEnd{};
        const Key k = keys_[next_];
        if (!menu && !in_loop) line_closed_ = mirror_.key(k);
        last_key_ = k;
        ++next_;
        owed_ = false;
        if (in_loop && last_key_.kind != Key::Kind::Break) {
            const char c = upcase(key_char(last_key_));
            if (c == 'P') {
                owed_ = true;
                expect_copy_ = cells_as_text(con);
            } else if (!in_command_set(c)) {
                owed_ = true;
            }
            if (owed_) {
                before_ = snapshot(con);
                before_col_ = con.cursor_col();
                before_row_ = con.cursor_row();
                copies_before_ = printer_.copies.size();
                print_key_ = c == 'P';
            }
        }
        last_cpu_ = cpu_seconds();
        last_wall_ = Clock::now();
        return last_key_;
    }

    const Key& last_key() const { return last_key_; }
    std::size_t keys_played() const { return next_; }

private:
    void note_time(double cpu, double wall, const Console& con) {
        if (cpu > KEY_LIMIT) {
            char buf[200];
            std::snprintf(buf, sizeof buf, "one key took %.1f ms of processor time (L=%g H=%g F=%g)", cpu * 1e3, cd_.L,
                          cd_.H, cd_.F);
            fail(buf, con);
        }
        max_key_wall = std::max(max_key_wall, wall);
        if (cpu > max_key_cpu) {
            max_key_cpu = cpu;
            if (cpu > 0.010)
                std::fprintf(stderr, "longest key so far: %.1f ms (L=%g DIA=%g H=%g DIA2=%g RG=%g F=%g)\n", cpu * 1e3,
                             cd_.L, cd_.DIA, cd_.H, cd_.DIA2, cd_.RG, cd_.F);
        }
    }

    // In an entry, while a line is typed: the prompt bar shows a prompt and
    // then the line as the harness followed it (as long as the two fit the
    // row; a longer echo scrolls the one-row bar).
    void check_echo(const Console& con, const std::string& row25) {
        for (std::string_view prompt : PROMPTS) {
            if (row25.compare(0, prompt.size(), prompt) != 0) continue;
            if (mirror_.line().empty()) overflowed_ = false;
            if (prompt.size() + mirror_.line().size() >= SCREEN_COLS) overflowed_ = true;
            if (!overflowed_ && row25 != padded(std::string(prompt) + mirror_.line()))
                fail("the prompt bar does not show the line typed: '" + mirror_.line() + "'", con);
            return;
        }
    }

    // A dropped key or "P": the command loop is back with the same screen.
    void check_after_key(const Console& con, bool in_loop) {
        const char* what = print_key_ ? "P" : "a key outside the command set";
        if (!in_loop) fail(std::string(what) + " left the command loop", con);
        if (snapshot(con) != before_ || con.cursor_col() != before_col_ || con.cursor_row() != before_row_)
            fail(std::string(what) + " changed the screen", con);
        const std::size_t want = copies_before_ + (print_key_ ? 1 : 0);
        if (printer_.copies.size() != want) fail(std::string(what) + ": wrong number of printed copies", con);
        if (print_key_ && printer_.copies.back() != expect_copy_)
            fail("P printed something else than the screen:\n" + printer_.copies.back(), con);
    }

    std::vector<Key> keys_;
    LineMirror mirror_;
    std::size_t next_ = 0;
    const CaseData& cd_;
    const RecordingPrinter& printer_;
    Key last_key_{};
    double last_cpu_ = 0, spent_ = 0;
    Clock::time_point last_wall_{};
    bool line_closed_ = false, overflowed_ = false;
    // What the last key read in the command loop must leave behind.
    bool owed_ = false, print_key_ = false;
    Screen before_{};
    int before_col_ = 0, before_row_ = 0;
    std::size_t copies_before_ = 0;
    std::string expect_copy_;
};

// The six values of a case as typed lines, or on one line with blanks between.
std::string typed(const WorkedCase& c, char between) {
    std::string out;
    for (std::string_view v : c.typed) {
        out += v;
        out.push_back(between);
    }
    out.back() = '\r';
    return out;
}

// Starts that take the fuzzer straight to the command loop.
const std::string STARTS[] = {
    "",
    "e" + typed(EXAMPLE_1, '\r'),
    "e" + typed(MINIMA, '\r'),
    "E" + typed(EXAMPLE_2, ' '),
};

std::vector<Key> keys_from(const std::uint8_t* data, std::size_t size) {
    std::vector<Key> keys;
    if (size == 0) return keys;
    for (char c : STARTS[data[0] % std::size(STARTS)]) keys.push_back(Key::ch(static_cast<unsigned char>(c)));
    for (std::size_t i = 1; i < size && keys.size() < MAX_KEYS; ++i) {
        const std::uint8_t b = data[i];
        if (b == 0 && i + 1 < size) {
            keys.push_back(Key::scan(data[++i]));
        } else if (b == 3 && i + 1 < size && data[i + 1] == 3) {
            keys.push_back(Key::brk());
            ++i;
        } else {
            keys.push_back(Key::ch(b));
        }
    }
    return keys;
}

bool is_quit_key(const Key& k) {
    return (k.kind == Key::Kind::Char && upcase(static_cast<char>(k.code)) == 'Q') ||
           (k.kind == Key::Kind::Scan && upcase(static_cast<char>(k.code)) == 'Q');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CaseData cd;
    RecordingPrinter printer;
    CheckingKeys keys(keys_from(data, size), cd, printer);
    Console con(keys);
    try {
        run_program(con, cd, printer);
    } catch (const ProgramExit& e) {
        if (e.code == 0) {
            if (!is_quit_key(keys.last_key())) fail("exit 0 without Q", con);
            for (int r = 1; r <= SCREEN_ROWS; ++r)
                for (int c = 1; c <= SCREEN_COLS; ++c) {
                    const Cell& cell = con.cell(c, r);
                    if (cell.ch != ' ' || cell.fg != LIGHTGRAY || cell.bg != BLACK)
                        fail("Q left the screen unclean", con);
                }
            if (con.cursor_col() != 1 || con.cursor_row() != 1) fail("Q left the cursor away from the top", con);
        } else if (e.code == 255) {
            if (keys.last_key().kind != Key::Kind::Break) fail("exit 255 without Ctrl-Break", con);
        } else {
            fail("exit code " + std::to_string(e.code), con);
        }
    } catch (const ScriptEnd&) {}
    return 0;
}
