// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/key_table.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace coaxleak::testing {

namespace {

// "sNNN", "cNNN", "brk", "none" or ".".
KeyCell parse_cell(const std::string& s) {
    // A default KeyCell has listed false and no key, so "." returns it untouched. "none" returns
    // it with listed set and the key still empty, which lets callers tell "not specified" from "no
    // code exists".
    KeyCell c;
    if (s == ".") return c;
    c.listed = true;
    if (s == "none") return c;
    if (s == "brk") {
        c.key = Key::brk();
        return c;
    }
    // At least one digit must follow the letter and nothing but digits may, so "s" and "c-5" are
    // refused here and never reach stoi.
    if (s.size() < 2 || (s[0] != 's' && s[0] != 'c') || s.find_first_not_of("0123456789", 1) != std::string::npos)
        throw std::runtime_error("not a key code: " + s);
    const int code = std::stoi(s.substr(1));
    // The range check must come before the cast, which would turn 256 into 0.
    if (code > 255) throw std::runtime_error("not a key code: " + s);
    const auto u = static_cast<unsigned char>(code);
    c.key = s[0] == 's' ? Key::scan(u) : Key::ch(u);
    return c;
}

// A form with its escapes (\e \t \r \b \xNN) turned into bytes.
std::string parse_bytes(const std::string& form) {
    std::string out;
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] != '\\') {
            out += form[i];
            continue;
        }
        if (i + 1 >= form.size()) throw std::runtime_error("a form ends in a backslash: " + form);
        const char e = form[++i];
        if (e == 'e')
            out += '\033';
        else if (e == 't')
            out += '\t';
        else if (e == 'r')
            out += '\r';
        else if (e == 'b')
            out += '\b';
        else if (e == 'x' && i + 2 < form.size() && std::isxdigit(static_cast<unsigned char>(form[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(form[i + 2]))) {
            // With i on the x of \x1b, the two digits "1b" give byte 27. Adding 2 leaves i on the
            // last digit, and the loop's own step moves past it.
            out += static_cast<char>(std::stoi(form.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            throw std::runtime_error("unknown escape in: " + form);
        }
    }
    return out;
}

// The first bad row ends the whole read: an error raised while a row is parsed is caught below and
// thrown again with the path and line number in front.
std::vector<KeyRow> read_table() {
    const auto path = std::filesystem::path(COAXLEAK_SOURCE_DIR) / "tests" / "golden" / "keys.txt";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    std::vector<KeyRow> rows;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (text.empty() || text[0] == '#') continue;
        try {
            std::vector<std::string> fields;
            std::stringstream ss(text);
            // getline yields no field after a trailing tab, so a row whose sixth field is empty
            // counts as five and is refused.
            for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
            if (fields.size() != 6) throw std::runtime_error("expected six fields separated by tabs");
            KeyRow row;
            row.line = line;
            row.name = fields[0];
            for (std::size_t i = 0; i < 4; ++i) row.cells[i] = parse_cell(fields[i + 1]);
            std::stringstream forms(fields[5]);
            // Forms are split at white space, so a space inside one has to be written \x20.
            for (std::string f; forms >> f;) {
                if (f.rfind("shift:", 0) == 0)
                    row.shift.push_back(parse_bytes(f.substr(6)));
                else if (f.rfind("ctrl:", 0) == 0)
                    row.ctrl.push_back(parse_bytes(f.substr(5)));
                else if (f.rfind("mod:", 0) == 0)
                    row.modified.push_back(parse_bytes(f.substr(4)));
                else
                    row.alone.push_back(parse_bytes(f));
            }
            if (row.alone.empty()) throw std::runtime_error("no bytes for the key alone");
            rows.push_back(std::move(row));
        } catch (const std::exception& e) {
            throw std::runtime_error(path.string() + ":" + std::to_string(line) + ": " + e.what());
        }
    }
    return rows;
}

}  // namespace

const std::vector<KeyRow>& key_table() {
    // The file is read on the first call and kept until the program ends, so references to rows
    // stay valid. If reading throws, the next call tries again.
    static const std::vector<KeyRow> rows = read_table();
    return rows;
}

const KeyRow* key_row(const std::string& name) {
    for (const KeyRow& r : key_table())
        if (r.name == name) return &r;
    return nullptr;
}

// Replaces the first {m} only: "a{m}b" with 5 gives "a5b". A form without the mark comes back
// unchanged.
std::string with_modifier(const std::string& form, int m) {
    const auto at = form.find("{m}");
    if (at == std::string::npos) return form;
    return form.substr(0, at) + std::to_string(m) + form.substr(at + 3);
}

}  // namespace coaxleak::testing
