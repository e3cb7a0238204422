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
// the screen and the record are checked:
//   - every input is at or above its minimum;
//   - the input panel's labels, the results panel's captions and the three
//     help lines are intact, except where a figure too wide for its field
//     has covered caption characters to its right (and past column 80, into
//     the next row) since the captions were last drawn;
//   - each input's value field shows its value, and each figure of the
//     results panel stands at its place, in its colour, as the number field
//     rules write it;
//   - the cursor rests after the menu line;
//   - a key outside the command set changed nothing on the screen, and "P"
//     handed over exactly the screen and left it as it was.
// The program may end only through Q (exit 0, empty grey screen), Ctrl-Break
// (255) or the end of the script. No key may take longer than KEY_LIMIT; the
// longest time one key took is printed whenever it grows beyond 10 ms.
//
// Time fence. The radiation integral costs six cosines per radian of a
// conductor's electrical length, strip by strip up to 3.6e8 radians (about
// 5.7e7 wavelengths, two billion cosines, tens of seconds a key); beyond that
// it has a closed form and is fast again. The program's keys answer at once
// only while the conductors are at most about 1e5 wavelengths long, so the
// script is ended before any key that could take the inputs into the slow
// band between. The candidates are every value the next pass may hold: the
// inputs now, what the key's vary step makes of them, every number waiting in
// the pending input and, at an Enter in an entry, every number of the line.
// Inputs far beyond the band (1e300 and the like) are still explored.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "console/KeySource.h"
#include "console/ScriptedKeys.h"
#include "console/numfield.h"
#include "program/dumpscreen.h"
#include "program/driver.h"
#include "program/printer.h"
#include "model/CaseData.h"
#include "model/model.h"

namespace {

using namespace coaxleak;
using Clock = std::chrono::steady_clock;

constexpr std::size_t MAX_KEYS = 4096;
constexpr double KEY_LIMIT = 1.0;                  // seconds; a sanitizer build
constexpr std::int64_t STRIP_BUDGET = 4'000'000;   // both integrals of one pass

// What the screen must show, written out here rather than taken from the
// program's own tables.
constexpr std::string_view MENU_LINE =
    " Hit A..F to change input data.    S(tart again),   P(rint),   Q(uit) ...  ";
constexpr std::string_view VARY_1 =
    " Vary length of dipole: 1,2       Coax length: 3,4       Braid diameter: 5,6";
constexpr std::string_view VARY_2 =
    " Vary ground loss ohms: 7,8        Slow Freq: 9,0           Fast Freq: -,=";
constexpr std::string_view INTRO_MENU = " E(nter data now),  F(urther notes),  Q(uit program) ....   ";
constexpr std::string_view NOTES_MENU = " E(nter data now),   B(egin again),   Q(uit program) ....   ";
constexpr std::string_view LABELS[3] = {
    " A. Overall dipole length, metres              D. Braid diameter, mm .. ",
    " B. Dipole wire diameter, mm ....              E. Ground loss, ohms ... ",
    " C. Length of coax line, metres .              F. Frequency, MHz ...... ",
};
// Results panel rows 1..17 (screen rows 4..20) and the text colour of each.
struct Caption {
    std::string_view text;
    int colour;
};
constexpr Caption CAPTIONS[17] = {
    {"", 0},
    {"    Dipole length         waves.          Coax braid length         waves.", 10},
    {"", 0},
    {"             INPUT IMPEDANCE:  R Ohms   jX Ohms", 11},
    {"                              --------  --------", 11},
    {"          of each half-dipole                    as seen from dipole centre.   ", 11},
    {"             of coaxial braid                    as seen at top end of braid.  ", 11},
    {"    of braid plus half-dipole                    Braid connected to right half.", 11},
    {"", 0},
    {"       SWR on 75-ohm feedline        : 1 at the antenna end of the line.", 11},
    {"", 0},
    {"        POWER RADIATED ->  Left-half-dipole   Right-half-dipole   Coaxial Braid", 10},
    {"                           ----------------   -----------------   -------------", 10},
    {" % of total power radiated ->          %                  %                 % ", 10},
    {"", 0},
    {"                                     Braid notional transmitting loss       dB", 10},
    {"                               Braid notional receiving loss, S-units         ", 10},
};
constexpr int PANEL_TOP = 4, PANEL_ROWS = 19;

[[noreturn]] void fail(const std::string& what, const Console& con) {
    std::fprintf(stderr, "INVARIANT FAILED: %s\nscreen:\n", what.c_str());
    for (int r = 1; r <= SCREEN_ROWS; ++r) std::fprintf(stderr, "%2d|%s|\n", r, con.row_text(r).c_str());
    std::abort();
}

std::string padded(std::string_view s) {
    std::string out(s);
    out.resize(SCREEN_COLS, ' ');
    return out;
}

bool in_command_set(char c) { return std::string_view("-0123456789=ABCDEFPQS").find(upcase(c)) != std::string_view::npos; }

// The character a key gives the command loop (a key without a character:
// its scan code, after the zero that is dropped).
char key_char(const Key& k) { return static_cast<char>(k.code); }

// ---------------------------------------------------------------------------
// The time fence.

constexpr double TWO_PI = 6.283185307179586;

// Strips of the half-dipole's and of the braid's integral, as CALCULATE forms
// their arguments.
std::int64_t dipole_strips(double l, double f) { return radohms_strips((TWO_PI / (300 / f) * l) / 2); }
std::int64_t braid_strips(double h, double f) { return radohms_strips((h * TWO_PI) / (300 / f)); }

// Every word of `text` that reads as a number, raised to the length and
// frequency minimum of 1.
void numbers_in(std::string_view text, std::vector<double>& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
        const std::size_t begin = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > 32) ++i;
        double v = 0;
        if (i > begin && parse_number(text.substr(begin, std::min<std::size_t>(i - begin, 64)), v))
            out.push_back(std::max(v, 1.0));
    }
}

// The line being typed in an entry, followed key by key as the console's line
// editor takes it.
class LineMirror {
public:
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

class RecordingPrinter : public PrintService {
public:
    void print(const std::string& text) override { copies.push_back(text); }
    std::vector<std::string> copies;
};

using Screen = std::array<Cell, SCREEN_COLS * SCREEN_ROWS>;

Screen snapshot(const Console& con) {
    Screen s;
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        for (int c = 1; c <= SCREEN_COLS; ++c) s[static_cast<std::size_t>((r - 1) * SCREEN_COLS + c - 1)] = con.cell(c, r);
    return s;
}

double max_key_seconds = 0;  // over the whole fuzzing run

// Reports the longest key when the fuzzing run ends normally.
struct LongestKeyReport {
    ~LongestKeyReport() { std::fprintf(stderr, "longest key: %.2f ms\n", max_key_seconds * 1e3); }
} longest_key_report;

class CheckingKeys : public KeySource {
public:
    CheckingKeys(std::vector<Key> keys, const CaseData& cd, const RecordingPrinter& printer)
        : keys_(std::move(keys)), cd_(cd), printer_(printer) {}

    Key wait_key(const Console& con) override {
        const auto now = Clock::now();
        if (next_ > 0) note_time(std::chrono::duration<double>(now - last_).count(), con);
        const std::string row25 = con.row_text(25);
        if (row25 == padded(INTRO_MENU) || row25 == padded(NOTES_MENU)) covered_.fill(false);
        const bool menu = row25 == padded(INTRO_MENU) || row25 == padded(NOTES_MENU);
        const bool in_loop = row25 == padded(MENU_LINE);
        if (owed_) check_after_key(con, in_loop);
        if (in_loop) check_command_loop(con);
        if (next_ == keys_.size()) throw ScriptEnd{};
        const Key k = keys_[next_];
        const bool closes_line = !menu && !in_loop && mirror_.key(k);
        if (too_slow_next(con, k, in_loop, closes_line)) throw ScriptEnd{};
        last_key_ = k;
        ++next_;
        owed_ = false;
        if (in_loop && last_key_.kind != Key::Kind::Break) {
            const char c = upcase(key_char(last_key_));
            if (c == 'P') {
                owed_ = true;
                expect_copy_ = screen_copy(con);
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
        last_ = Clock::now();
        return last_key_;
    }

    const Key& last_key() const { return last_key_; }
    std::size_t keys_played() const { return next_; }

private:
    // True when the pass after `k` could hold inputs in the slow band.
    bool too_slow_next(const Console& con, const Key& k, bool in_loop, bool closes_line) {
        std::vector<double> words;
        numbers_in(con.pending_rest(), words);
        if (closes_line) numbers_in(mirror_.closed, words);
        std::vector<double> ls{cd_.L, cd_.L + 0.1}, hs{cd_.H, cd_.H + 0.1}, fs{cd_.F};
        if (in_loop) {
            const char c = upcase(key_char(k));
            if (c == '0') fs.push_back(cd_.F * 1.0002);
            if (c == '=') fs.push_back(cd_.F * 1.01);
        }
        for (double w : words) {
            ls.push_back(w);
            hs.push_back(w);
            fs.push_back(w);
        }
        for (double& v : ls) v = std::max(v, 1.0);
        for (double& v : hs) v = std::max(v, 1.0);
        for (double& v : fs) v = std::max(v, 1.0);
        for (double f : fs) {
            std::int64_t dipole = 0, braid = 0;
            for (double l : ls) dipole = std::max(dipole, dipole_strips(l, f));
            for (double h : hs) braid = std::max(braid, braid_strips(h, f));
            if (dipole + braid > STRIP_BUDGET) return true;
        }
        return false;
    }

    void note_time(double seconds, const Console& con) {
        if (seconds > KEY_LIMIT) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "one key took %.2f s (L=%g H=%g F=%g)", seconds, cd_.L, cd_.H, cd_.F);
            fail(buf, con);
        }
        if (seconds > max_key_seconds) {
            max_key_seconds = seconds;
            if (seconds > 0.010)
                std::fprintf(stderr, "longest key so far: %.1f ms (L=%g DIA=%g H=%g DIA2=%g RG=%g F=%g)\n",
                             seconds * 1e3, cd_.L, cd_.DIA, cd_.H, cd_.DIA2, cd_.RG, cd_.F);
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
        if (print_key_ && printer_.copies.back() != expect_copy_) fail("P printed something else than the screen", con);
    }

    void check_command_loop(const Console& con) {
        const CaseData& cd = cd_;
        if (!(cd.L >= MIN_L && cd.DIA >= MIN_DIA && cd.H >= MIN_H && cd.DIA2 >= MIN_DIA2 && cd.RG >= MIN_RG &&
              cd.F >= MIN_F))
            fail("an input below its minimum", con);
        if (con.cursor_col() != static_cast<int>(MENU_LINE.size()) + 1 || con.cursor_row() != 25)
            fail("cursor not after the menu line", con);
        check_band(con, 23, VARY_1, LIGHTGRAY, BLUE);
        check_band(con, 24, VARY_2, LIGHTGRAY, BLUE);
        check_band(con, 25, MENU_LINE, YELLOW, RED);
        check_input_panel(con);
        check_results_panel(con);
    }

    static void check_band(const Console& con, int row, std::string_view text, int fg, int bg) {
        const std::string want = padded(text);
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            const Cell& cell = con.cell(c, row);
            if (cell.ch != want[static_cast<std::size_t>(c - 1)] || cell.bg != bg || (cell.ch != ' ' && cell.fg != fg))
                fail("row " + std::to_string(row) + " damaged at column " + std::to_string(c), con);
        }
    }

    void check_input_panel(const Console& con) const {
        struct Field {
            int col, row;
            double value;
            int decimals;
        };
        const Field fields[6] = {{34, 1, cd_.L, 2},    {34, 2, cd_.DIA, 2}, {34, 3, cd_.H, 2},
                                 {72, 1, cd_.DIA2, 1}, {72, 2, cd_.RG, 1},  {72, 3, cd_.F, 3}};
        for (int r = 1; r <= 3; ++r) {
            const std::string want = padded(LABELS[r - 1]);
            for (int c = 1; c <= SCREEN_COLS; ++c) {
                const Cell& cell = con.cell(c, r);
                if (cell.bg != BLUE) fail("input panel background at column " + std::to_string(c), con);
                const bool value_field = (c >= 34 && c <= 41) || (c >= 72 && c <= 79);
                if (!value_field && cell.ch != want[static_cast<std::size_t>(c - 1)])
                    fail("input label damaged at row " + std::to_string(r) + " column " + std::to_string(c), con);
            }
        }
        for (const Field& f : fields) {
            std::string text;
            for (int c = f.col; c < f.col + 8; ++c) text.push_back(con.cell(c, f.row).ch);
            char* end = nullptr;
            const double shown = std::strtod(text.c_str(), &end);
            const std::string where = "value field at column " + std::to_string(f.col) + " row " +
                                      std::to_string(f.row) + " '" + text + "'";
            if (end == text.c_str()) fail(where + " holds no number", con);
            const auto e = text.find('E');
            double tolerance;
            if (e != std::string::npos) {
                int digits = 0;
                for (std::size_t i = 0; i < e; ++i) digits += text[i] >= '0' && text[i] <= '9';
                tolerance = std::fabs(f.value) * 0.5 * std::pow(10.0, 1 - digits) * 1.0001;
            } else {
                tolerance = 0.5 * std::pow(10.0, -f.decimals) * (1 + 1e-9) + std::fabs(f.value) * 3e-16;
            }
            if (std::isinf(f.value) ? shown != f.value : !(std::fabs(shown - f.value) <= tolerance))
                fail(where + " does not show its value", con);
        }
    }

    void check_results_panel(const Console& con) {
        const CaseData& cd = cd_;
        const double ln_q = std::log(100.0 / cd.U3);
        struct Figure {
            int row, col, width, decimals;
            double value;
            bool j;
            int colour;
        };
        const Figure figures[14] = {
            {2, 18, 8, 3, cd.L / cd.LAMBDA, false, YELLOW},  {2, 60, 8, 3, cd.H / cd.LAMBDA, false, YELLOW},
            {6, 30, 7, 0, cd.RIN1, false, YELLOW},           {6, 40, 6, 0, cd.XIN1, true, YELLOW},
            {7, 30, 7, 0, cd.RCOAX, false, YELLOW},          {7, 40, 6, 0, cd.XCOAX, true, YELLOW},
            {8, 30, 7, 0, cd.R4, false, YELLOW},             {8, 40, 6, 0, cd.X4, true, YELLOW},
            {10, 30, 7, 1, cd.SWR, false, YELLOW},           {14, 33, 6, 1, cd.U1, false, LIGHTCYAN},
            {14, 52, 6, 1, cd.U2, false, LIGHTCYAN},         {14, 70, 6, 1, cd.U3, false, LIGHTCYAN},
            {16, 71, 5, 0, 4.343 * ln_q, false, LIGHTCYAN},  {17, 71, 5, 1, 0.721 * ln_q, false, LIGHTCYAN},
        };
        // Each figure is written whole at its place (its "j" after it), with
        // the console's wrap after column 80; a later one may overwrite an
        // earlier one's overflow. What a figure wrote and a later one did not
        // overwrite may stay until the captions are drawn again.
        std::array<char, SCREEN_COLS * PANEL_ROWS> want_ch{};
        std::array<int, SCREEN_COLS * PANEL_ROWS> want_fg{};
        want_fg.fill(-1);
        for (const Figure& f : figures) {
            std::string text = format_field(f.value, f.width, f.decimals);
            if (f.j) text.push_back('j');
            const std::size_t start = static_cast<std::size_t>((f.row - 1) * SCREEN_COLS + f.col - 1);
            if (start + text.size() > covered_.size()) fail("a figure would scroll the results panel", con);
            for (std::size_t i = 0; i < text.size(); ++i) {
                covered_[start + i] = true;
                want_ch[start + i] = text[i];
                want_fg[start + i] = f.colour;
            }
        }
        for (int r = 1; r <= PANEL_ROWS; ++r) {
            const Caption cap = r <= 17 ? CAPTIONS[r - 1] : Caption{"", 0};
            const std::string want = padded(cap.text);
            for (int c = 1; c <= SCREEN_COLS; ++c) {
                const auto at = static_cast<std::size_t>((r - 1) * SCREEN_COLS + c - 1);
                const Cell& cell = con.cell(c, PANEL_TOP + r - 1);
                const std::string where = " at panel row " + std::to_string(r) + " column " + std::to_string(c);
                if (want_fg[at] >= 0) {
                    if (cell.ch != want_ch[at] || cell.fg != want_fg[at] || cell.bg != BLACK)
                        fail("figure not shown as written" + where, con);
                    continue;
                }
                if (covered_[at]) continue;
                const char ch = want[static_cast<std::size_t>(c - 1)];
                if (cell.ch != ch || cell.bg != BLACK || (ch != ' ' && cell.fg != cap.colour))
                    fail("results caption damaged" + where, con);
            }
        }
    }

    std::vector<Key> keys_;
    LineMirror mirror_;
    std::size_t next_ = 0;
    const CaseData& cd_;
    const RecordingPrinter& printer_;
    Key last_key_{};
    Clock::time_point last_{};
    std::array<bool, SCREEN_COLS * PANEL_ROWS> covered_{};
    // What the last key read in the command loop must leave behind.
    bool owed_ = false, print_key_ = false;
    Screen before_{};
    int before_col_ = 0, before_row_ = 0;
    std::size_t copies_before_ = 0;
    std::string expect_copy_;
};


// Starts that take the fuzzer straight to the command loop.
constexpr std::string_view STARTS[] = {
    "",
    "e20\r2\r10\r6.4\r10\r7.1\r",              // worked example 1
    "e1\r.1\r1\r1\r0\r1\r",                    // every input at its minimum
    "E10.2 1.65 10.5 9.5 5 14.15\r",           // worked example 2, one line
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
                    if (cell.ch != ' ' || cell.fg != LIGHTGRAY || cell.bg != BLACK) fail("Q left the screen unclean", con);
                }
            if (con.cursor_col() != 1 || con.cursor_row() != 1) fail("Q left the cursor away from the top", con);
        } else if (e.code == 255) {
            if (keys.last_key().kind != Key::Kind::Break) fail("exit 255 without Ctrl-Break", con);
        } else {
            fail("exit code " + std::to_string(e.code), con);
        }
    } catch (const ScriptEnd&) {
    }
    return 0;
}
