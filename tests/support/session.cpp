// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/session.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "program/driver.h"

namespace coaxleak::testing {

namespace {

// Colour digits are compared as text with the golden files, so the letters must stay lower case.
constexpr char HEX[] = "0123456789abcdef";

std::filesystem::path golden_path(std::string_view name) {
    return std::filesystem::path(COAXLEAK_SOURCE_DIR) / "tests" / "golden" / (std::string(name) + ".txt");
}

// A screen in the form the comparison works on, whether taken from a console or read from a file.
// Index 0 of each vector is screen row 1, and cursor holds the whole first line, such as "cursor
// 5,25".
struct Layers {
    std::string cursor;
    std::vector<std::string> text, fg, bg;
};

Layers layers_of(const Console& con) {
    Layers l;
    l.cursor = "cursor " + std::to_string(con.cursor_col()) + "," + std::to_string(con.cursor_row());
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        std::string t, f, b;
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            const Cell& cell = con.cell(c, r);
            t.push_back(cell.ch);
            // The masks keep the index inside HEX: 16 text colours, 8 backgrounds. Higher bits are
            // dropped, so a background of 9 is recorded as 1.
            f.push_back(HEX[cell.fg & 15]);
            b.push_back(HEX[cell.bg & 7]);
        }
        l.text.push_back(t);
        l.fg.push_back(f);
        l.bg.push_back(b);
    }
    return l;
}

// Must stay the exact counterpart of parse(): the same titles, the same order and bars around the
// text rows only. Otherwise a golden written in update mode would not read back.
std::string render(const Layers& l) {
    std::string out = l.cursor + "\ntext\n";
    for (const auto& row : l.text) out += "|" + row + "|\n";
    out += "fg\n";
    for (const auto& row : l.fg) out += row + "\n";
    out += "bg\n";
    for (const auto& row : l.bg) out += row + "\n";
    return out;
}

// Reads a golden file back into layers; returns an error text, or "" when it parsed.
std::string parse(const std::string& content, Layers& l) {
    std::istringstream in(content);
    std::string line;
    if (!std::getline(in, l.cursor)) return "empty file";
    // Each call reads on from where the last one stopped, through the shared stream and line
    // buffer, so the sections must be asked for in file order.
    auto section = [&](const char* title, std::vector<std::string>& rows, bool barred) -> std::string {
        if (!std::getline(in, line) || line != title) return std::string("missing section '") + title + "'";
        for (int r = 0; r < SCREEN_ROWS; ++r) {
            if (!std::getline(in, line)) return std::string("section '") + title + "' ends early";
            if (barred) {
                // A text row is 82 characters with its bars. The file is opened in binary, so a
                // carriage return before the line end would make it 83 and be refused.
                if (line.size() != SCREEN_COLS + 2 || line.front() != '|' || line.back() != '|')
                    return "text row " + std::to_string(r + 1) + " is not 80 characters between bars";
                line = line.substr(1, SCREEN_COLS);
            } else if (line.size() != SCREEN_COLS) {
                return std::string(title) + " row " + std::to_string(r + 1) + " is not 80 digits";
            }
            rows.push_back(line);
        }
        return "";
    };
    // A braced list is evaluated from left to right, which keeps the reads in file order. All
    // three sections are read before the first error is looked for.
    for (auto err : {section("text", l.text, true), section("fg", l.fg, false), section("bg", l.bg, false)})
        if (!err.empty()) return err;
    return "";
}

// Needs both sides to have the same number of rows and equal row lengths, as parse() and
// layers_of() give them. Only the first differing cell of a layer is reported.
std::string first_difference(const char* layer, const std::vector<std::string>& want,
                             const std::vector<std::string>& got) {
    for (std::size_t r = 0; r < want.size(); ++r) {
        if (want[r] == got[r]) continue;
        // The scan needs no bound: the rows are equally long and known to differ, so it stops at a
        // differing cell.
        std::size_t c = 0;
        while (want[r][c] == got[r][c]) ++c;
        std::ostringstream msg;
        msg << layer << " layer differs at row " << r + 1 << ", column " << c + 1 << ": expected '" << want[r][c]
            << "', got '" << got[r][c] << "'\n  expected |" << want[r] << "|\n  actual   |" << got[r] << "|\n";
        return msg.str();
    }
    return "";
}

}  // namespace

Script& Script::six(std::string_view l, std::string_view dia, std::string_view h, std::string_view dia2,
                    std::string_view rg, std::string_view f) {
    for (auto v : {l, dia, h, dia2, rg, f}) keys.line(v);
    return *this;
}

// The console is given the member keys, not script.keys, because it keeps the reference and the
// parameter is gone once the constructor returns.
Session::Session(Script script) : keys(std::move(script.keys)), con(keys) {}

Session& Session::run() {
    return run([](Console& c, CaseData& d, PrintService& p) { run_program(c, d, p); });
}

// Only the two expected endings are caught; another exception passes through to the caller.
// Neither exit_code nor script_ended is reset here, so a second run on the same Session still
// shows the result of the first.
Session& Session::run(const std::function<void(Console&, CaseData&, PrintService&)>& body) {
    try {
        body(con, cd, printer);
    } catch (const ProgramExit& e) {
        exit_code = e.code;
    } catch (const ScriptEnd&) {
        script_ended = true;
    }
    return *this;
}

void litter(Console& con) {
    // The full window comes first, since the marks and GOTOXY work within the current window. The
    // window and both colours stay set on return.
    con.WINDOW(1, 1, SCREEN_COLS, SCREEN_ROWS);
    con.TEXTCOLOR(LIGHTRED);
    con.TEXTBACKGROUND(MAGENTA);
    con.GOTOXY(1, 1);
    for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS - 1; ++i) con.write('#');
}

std::vector<GoldenScript> golden_scripts() {
    const auto path = std::filesystem::path(COAXLEAK_SOURCE_DIR) / "tests" / "golden" / "scripts.txt";
    std::ifstream in(path, std::ios::binary);
    std::vector<GoldenScript> out;
    // Errors become entries with an empty golden name instead of exceptions, so one bad line does
    // not hide the scripts after it.
    auto bad = [&](int line, const std::string& why) {
        GoldenScript g;
        g.line = line;
        g.written = path.string() + ":" + std::to_string(line) + ": " + why;
        out.push_back(g);
    };
    if (!in) {
        bad(0, "cannot be read");
        return out;
    }
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (text.empty() || text[0] == '#') continue;
        const auto tab1 = text.find('\t');
        const auto tab2 = tab1 == std::string::npos ? tab1 : text.find('\t', tab1 + 1);
        GoldenScript g;
        g.line = line;
        g.golden = text.substr(0, tab1);
        // For "a", tab, "waits", tab, keys, the tabs are at 1 and 7, so the ending has 7 - 1 - 1 =
        // 5 characters. Without a second tab it runs to the end of the line.
        const std::string ending =
            tab1 == std::string::npos ? "" : text.substr(tab1 + 1, tab2 == std::string::npos ? tab2 : tab2 - tab1 - 1);
        // A line without a second tab is accepted as a script with no keys. Tabs after the second
        // belong to the keys and are typed as characters.
        g.written = tab2 == std::string::npos ? "" : text.substr(tab2 + 1);
        if (g.golden.empty() || (ending != "waits" && ending != "quits")) {
            bad(line, "expected a golden name, a tab, then \"waits\" or \"quits\"");
            continue;
        }
        g.quits = ending == "quits";
        bool ok = true;
        const std::string& w = g.written;
        for (std::size_t i = 0; i < w.size() && ok; ++i) {
            if (w[i] != '\\') {
                g.keys.push_back(Key::ch(static_cast<unsigned char>(w[i])));
            } else if (i + 1 < w.size() && w[i + 1] == 'r') {
                g.keys.push_back(Key::ch(13));
                ++i;
            } else if (i + 1 < w.size() && w[i + 1] == '\\') {
                g.keys.push_back(Key::ch('\\'));
                ++i;
            } else if (i + 4 < w.size() && w[i + 1] == 's' && std::isdigit(static_cast<unsigned char>(w[i + 2])) &&
                       std::isdigit(static_cast<unsigned char>(w[i + 3])) &&
                       std::isdigit(static_cast<unsigned char>(w[i + 4]))) {
                // Exactly three digits are taken, so "\s0721" is scan code 72 followed by the
                // character 1. Adding 4 leaves i on the last digit for the loop to step past.
                const int code = std::stoi(w.substr(i + 2, 3));
                // Three digits reach 999. A code above 255 still pushes a key, but that script is
                // dropped below and replaced by an error entry.
                ok = code <= 255;
                g.keys.push_back(Key::scan(static_cast<unsigned char>(code)));
                i += 4;
            } else {
                ok = false;
            }
        }
        if (!ok) {
            bad(line, "a backslash that is not \\r, \\\\ or \\sNNN (NNN up to 255)");
            continue;
        }
        out.push_back(std::move(g));
    }
    return out;
}

std::string golden_dump(const Console& con) { return render(layers_of(con)); }

std::string screen_rows(const Console& con) {
    std::string out;
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        if (r > 1) out.push_back('\n');
        out += con.row_text(r);
    }
    return out;
}

// Works in three steps: take the console's layers, read the golden into the same form, then
// compare cursor and layers. In update mode it stops after the first step and writes the file.
std::string golden_difference(const Console& con, std::string_view name) {
    const Layers actual = layers_of(con);
    const auto path = golden_path(name);
    const char* update = std::getenv("COAXLEAK_UPDATE_GOLDEN");
    // Only the exact value "1" turns rewriting on. Nothing is compared then, so the result is ""
    // whatever the screen shows.
    if (update != nullptr && std::string_view(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << render(actual);
        return "";
    }

    std::ifstream in(path, std::ios::binary);
    // An absent golden is reported as a difference, with the screen in the message, and is not
    // created.
    if (!in) return "no golden screen " + path.string() + "\nactual:\n" + render(actual);
    std::stringstream content;
    content << in.rdbuf();
    Layers want;
    if (auto err = parse(content.str(), want); !err.empty()) return path.string() + ": " + err;

    std::string diff;
    // Cursor and layers are all checked, so one message can name up to four differences.
    if (want.cursor != actual.cursor) diff += "expected " + want.cursor + ", got " + actual.cursor + "\n";
    diff += first_difference("text", want.text, actual.text);
    diff += first_difference("text colour", want.fg, actual.fg);
    diff += first_difference("background", want.bg, actual.bg);
    if (diff.empty()) return "";

    // Leave the actual screen beside the build for a side-by-side look.
    const auto out = std::filesystem::path(COAXLEAK_BINARY_DIR) / "golden-actual" / (std::string(name) + ".txt");
    std::filesystem::create_directories(out.parent_path());
    std::ofstream(out, std::ios::binary) << render(actual);
    return "screen differs from golden '" + std::string(name) + "':\n" + diff + "(actual screen written to " +
           out.string() + ")";
}

}  // namespace coaxleak::testing
