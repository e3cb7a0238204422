// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shortest text that reads back as exactly the same double: every number
// of the command-line output (CSV, JSON) and of the pictures goes through it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <version>

namespace coaxleak {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// Shortest text that reads back as exactly V (std::to_chars); "nan" (whatever
// its sign bit), "inf", "-inf" for values that are not finite.
inline void append_shortest(std::string& out, double v) {
    if (std::isnan(v)) {  // to_chars would write "-nan" for a negative one
        out += "nan";
        return;
    }
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<std::size_t>(res.ptr - buf));
}
#else
// A standard library without floating-point to_chars (the WebAssembly
// build's): the fewest significant digits of the C library's exact "%.*e"
// that read back as V, laid out as to_chars lays them out: the plain decimal
// form unless the exponent form is shorter.
inline void append_shortest(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "nan";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-inf" : "inf";
        return;
    }
    // The digits of "%.*e" for p = 0, 1, ... until they read back as V. Next
    // to a power of two the values above V reach further than those below,
    // so where the nearest p-digit decimal (which printf gives) falls short
    // below, the one a unit higher may still read back.
    std::string digits;
    int exp10 = 0;
    const bool negative = std::signbit(v);
    const auto reads_back = [&](const std::string& d, int e) {
        std::string t = d.substr(0, 1) + "." + d.substr(1) + "e" + std::to_string(e);
        return std::strtod(t.c_str(), nullptr) == std::fabs(v);
    };
    for (int p = 0; p <= 16; ++p) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*e", p, std::fabs(v));
        // buf: d[.ddd]e(+|-)xx[x]
        digits.clear();
        const char* c = buf;
        for (; *c != 'e'; ++c) {
            if (*c != '.') digits += *c;
        }
        exp10 = std::atoi(c + 1);
        if (reads_back(digits, exp10)) break;
        std::string up = digits;
        std::size_t i = up.size();
        while (i > 0 && up[i - 1] == '9') up[--i] = '0';
        int up_exp = exp10;
        if (i == 0) {
            up.insert(up.begin(), '1');
            up.pop_back();
            ++up_exp;
        } else {
            ++up[i - 1];
        }
        if (reads_back(up, up_exp)) {
            digits = up;
            exp10 = up_exp;
            break;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int nd = static_cast<int>(digits.size());
    // The exponent form: d[.ddd]e(+|-)xx, at least two exponent digits.
    std::string sci = digits.substr(0, 1);
    if (nd > 1) sci += "." + digits.substr(1);
    char ebuf[8];
    std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
    sci += ebuf;
    // The plain form.
    std::string fixed;
    if (digits == "0") {
        fixed = "0";
    } else if (exp10 < 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-exp10 - 1), '0') + digits;
    } else if (exp10 + 1 >= nd) {
        // A whole number: to_chars writes all its digits exactly (as "%.0f"
        // does), not the shortest digits padded with zeros.
        char whole[320];  // up to 309 digits
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(v));
        fixed = whole;
    } else {
        fixed = digits.substr(0, static_cast<std::size_t>(exp10 + 1)) + "." +
                digits.substr(static_cast<std::size_t>(exp10 + 1));
    }
    if (negative) out += '-';
    out += fixed.size() <= sci.size() ? fixed : sci;
}
#endif

// V's shortest text, as append_shortest writes it.
inline std::string shortest_text(double v) {
    std::string s;
    append_shortest(s, v);
    return s;
}

// A JSON number for V: its shortest text, or null when V is not finite.
inline void append_json_number(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    append_shortest(out, v);
}

}  // namespace coaxleak
