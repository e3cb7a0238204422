// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the number fields: writing any double in every width and
// number of decimals the program uses, and reading numbers from arbitrary
// text, both directly and through typed lines of the console.
//
// Input: byte 0 picks a decimal scale, bytes 1..8 are a double's bits, the
// rest is text. Every check aborts with a message naming the input and what
// was expected, so a finding reads without a debugger.
//
// The reader's verdict is compared with an independent statement of the
// grammar (a regular expression, not the hand-written scanner the program
// uses) and its value with the C library's strtod on the same number.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "console/ScriptedKeys.h"
#include "console/numfield.h"

namespace {

using namespace coaxleak;

constexpr std::size_t RUN_LIMIT = 64;    // characters of a typed number that count
constexpr std::size_t LINE_LIMIT = 126;  // longest typed line
constexpr long EXP_LIMIT = 4999;

std::string printable(std::string_view s) {
    std::string out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 32 && c < 127 && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "INVARIANT FAILED: %s: %s\n", what, detail.c_str());
    std::abort();
}

// ---------------------------------------------------------------------------
// The reading grammar, stated independently of the program's scanner.

const std::regex& number_grammar() {
    // sign, mantissa with a digit or the point, then an optional exponent
    // written in decimal or, after "$", in hexadecimal.
    static const std::regex re(R"(([+-]?)([0-9]*)(\.?)([0-9]*)(?:([Ee])([+-]?)(\$?)([0-9A-Fa-f]*))?)",
                               std::regex::ECMAScript | std::regex::optimize);
    return re;
}

struct Expected {
    bool accept = false;
    double value = 0;
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Expected expected_read(std::string_view run) {
    Expected out;
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(run.begin(), run.end(), m, number_grammar())) return out;
    const std::string sign = m[1].str(), ints = m[2].str(), point = m[3].str(), frac = m[4].str();
    if (ints.empty() && point.empty()) return out;  // neither a digit nor the point
    long exponent = 0;
    if (m[5].matched) {
        const std::string exp_sign = m[6].str(), dollar = m[7].str(), digits = m[8].str();
        if (digits.empty()) return out;
        const int base = dollar.empty() ? 10 : 16;
        for (char c : digits) {
            const int v = hex_digit(c);
            if (v >= base) return out;  // a hexadecimal digit without the "$"
            if (exponent < 1000000) exponent = exponent * base + v;
        }
        if (exponent >= EXP_LIMIT) return out;
        if (exp_sign == "-") exponent = -exponent;
    }
    std::string text = sign == "-" ? "-" : "";
    text += ints.empty() ? "0" : ints;
    text += '.';
    text += frac.empty() ? "0" : frac;
    text += 'e';
    text += std::to_string(exponent);
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) fail("oracle", "strtod did not take " + text);
    if (errno == ERANGE && std::isinf(v)) return out;  // too large: refused
    out.accept = true;
    out.value = v;  // an underflow comes back as 0 (or the nearest subnormal)
    return out;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string show(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

void check_parse(std::string_view run) {
    double got = 12345;  // must be overwritten on success
    const bool ok = parse_number(run, got);
    const Expected want = expected_read(run);
    if (ok != want.accept) fail("parse_number verdict", "'" + printable(run) + "' gave " + (ok ? "accept" : "refuse"));
    if (ok && !same_bits(got, want.value))
        fail("parse_number value", "'" + printable(run) + "' gave " + show(got) + ", strtod " + show(want.value));
}

// ---------------------------------------------------------------------------
// Typed lines through the console: the same verdicts, word by word.

void check_typed(std::string_view text) {
    ScriptedKeys keys;
    std::vector<std::string> lines(1);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 13) {
            keys.key(Key::ch(13));
            lines.emplace_back();
        } else if (c >= 32 && c != 127) {
            keys.key(Key::ch(c));
            if (lines.back().size() < LINE_LIMIT) lines.back().push_back(static_cast<char>(c));
        }
        // Other bytes are editing or ignored keys; they are not typed here.
    }
    lines.pop_back();  // a line without its Enter never becomes pending input
    std::vector<std::string> words;
    for (const auto& line : lines) {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && static_cast<unsigned char>(line[i]) <= 32) ++i;
            const std::size_t begin = i;
            while (i < line.size() && static_cast<unsigned char>(line[i]) > 32) ++i;
            if (i > begin) words.push_back(line.substr(begin, i - begin));
        }
    }

    Console con(keys);
    std::size_t read = 0;
    try {
        for (;;) {
            double v = 12345;
            read_number(con, v);
            const int io = con.IORESULT();
            if (read >= words.size()) fail("typed lines", "a number was read after the last word");
            const std::string& word = words[read];
            const Expected want = expected_read(std::string_view(word).substr(0, RUN_LIMIT));
            if ((io == 0) != want.accept)
                fail("read_number verdict", "'" + printable(word) + "' I/O result " + std::to_string(io));
            if (io != 0 && (io != IO_BAD_NUMBER || v != 0))
                fail("read_number failure",
                     "'" + printable(word) + "' I/O result " + std::to_string(io) + " value " + show(v));
            if (io == 0 && !same_bits(v, want.value))
                fail("read_number value", "'" + printable(word) + "' gave " + show(v));
            ++read;
        }
    } catch (const ScriptEnd&) {}
    if (read != words.size())
        fail("typed lines", std::to_string(read) + " numbers read of " + std::to_string(words.size()) + " words");
}

// ---------------------------------------------------------------------------
// Writing.

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

void check_format(double v, int w, int d) {
    const std::string s = format_field(v, w, d);
    const std::string where = show(v) + " at " + std::to_string(w) + ":" + std::to_string(d) + " -> '" + s + "'";
    if (s.size() < static_cast<std::size_t>(w)) fail("format_field shorter than its width", where);
    // Right-aligned: the text proper starts after the padding; only a short
    // text is padded, and the exponent form's own leading blank is not padding.
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) fail("format_field blank", where);
    std::string_view t(s);
    t.remove_prefix(first);
    if (t.find(' ') != std::string_view::npos) fail("format_field blank inside", where);

    if (std::isnan(v)) {
        if (t != "NAN") fail("format_field NaN", where);
        return;
    }
    if (std::isinf(v)) {
        if (t != (v < 0 ? "-INF" : "INF")) fail("format_field infinity", where);
        return;
    }
    const double mag = std::fabs(v);
    const bool exp_form = t.find('E') != std::string_view::npos;
    if (mag >= 1e36 && !exp_form) fail("format_field: 1e36 and above take the exponent form", where);
    if (mag < 9.999999999999999e35 && exp_form) fail("format_field: exponent form below 1e36", where);

    std::string_view body = t;
    if (exp_form) {
        // [blank|-] d . 17 digits E + 4 digits: 26 characters, never padded.
        const std::string_view full(s);
        if (full.size() != 26 || !(full[0] == ' ' || full[0] == '-') || (full[0] == '-') != (v < 0) ||
            !all_digits(full.substr(1, 1)) || full[2] != '.' || !all_digits(full.substr(3, 17)) ||
            full.substr(20, 2) != "E+" || !all_digits(full.substr(22, 4)))
            fail("format_field exponent form", where);
    } else {
        if ((body.front() == '-') != (v < 0)) fail("format_field sign", where);
        if (body.front() == '-') body.remove_prefix(1);
        const std::size_t point = body.find('.');
        const std::string_view ints = body.substr(0, point);
        if (!all_digits(ints) || (ints.size() > 1 && ints.front() == '0')) fail("format_field integer digits", where);
        if (d == 0) {
            if (point != std::string_view::npos) fail("format_field point with 0 decimals", where);
        } else if (point == std::string_view::npos || body.size() - point - 1 != static_cast<std::size_t>(d) ||
                   !all_digits(body.substr(point + 1))) {
            fail("format_field decimals", where);
        }
    }
    // Reads back to the value rounded to d decimals, within half a unit of
    // the last place (and the 18-digit and read-back roundings).
    const std::string text(t);
    const double back = std::strtod(exp_form ? s.c_str() : text.c_str(), nullptr);
    const double half_unit = exp_form ? 0 : 0.5 * std::pow(10.0, -d);
    const double slack = mag * 3e-16 + 1e-300;
    if (!(std::fabs(back - v) <= half_unit + slack)) fail("format_field reads back wrong", where);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 9) {
        double v;
        std::memcpy(&v, data + 1, sizeof v);
        std::int64_t k;
        std::memcpy(&k, data + 1, sizeof k);
        // Also a decimal fraction with few digits, where halves and carries lie.
        const double scaled = static_cast<double>(k % 100000000000LL) / std::pow(10.0, data[0] % 12);
        for (int w = 5; w <= 8; ++w)
            for (int d = 0; d <= 3; ++d) {
                check_format(v, w, d);
                check_format(scaled, w, d);
            }
    }
    const std::size_t skip = size >= 9 ? 9 : size;
    const std::string_view text(reinterpret_cast<const char*>(data) + skip, size - skip);
    check_parse(text.substr(0, RUN_LIMIT));
    check_typed(text);
    return 0;
}
