// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small writers of the command-line output: numbers (shortest
// round-trip digits for CSV and JSON, full %.17g, printf forms) and the
// padding of aligned tables.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "text/printf.h"

namespace coaxleak::cli {

inline constexpr double INF = std::numeric_limits<double>::infinity();
inline constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// Shortest text that reads back as exactly V (std::to_chars); "nan", "inf",
// "-inf" for values that are not finite.
inline void append_short(std::string& out, double v) {
    if (std::isnan(v)) {  // whatever its sign bit: to_chars would write "-nan"
        out += "nan";
        return;
    }
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// A JSON number for V: shortest round-trip digits, or null when V is not finite.
inline void append_json_short(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    append_short(out, v);
}

// A JSON number for V at full precision ("%.17g"), or null when not finite.
inline void append_json_full(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "%.17g", v);
    out.append(buf, static_cast<std::size_t>(n));
}

// "%.9g", or "n/a" for a figure that is not a number and "inf", "-inf".
inline std::string fig(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "n/a" : (v > 0 ? "inf" : "-inf");
    std::string s;
    append_printf(s, "%.9g", v);
    return s;
}

// S padded with blanks on the right (pad) or the left (lpad) to W columns.
inline std::string pad(std::string s, std::size_t w) {
    if (s.size() < w) s.append(w - s.size(), ' ');
    return s;
}
inline std::string lpad(std::string s, std::size_t w) {
    if (s.size() < w) s.insert(0, w - s.size(), ' ');
    return s;
}

// One JSON object written key by key: {"A":1,"B":null}.
class JsonObject {
public:
    explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
    // "KEY": followed by the value the caller appends.
    std::string& key(const char* k) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += k;
        out_ += "\":";
        return out_;
    }
    void number_full(const char* k, double v) { append_json_full(key(k), v); }
    void number_short(const char* k, double v) { append_json_short(key(k), v); }
    void close() { out_ += '}'; }

private:
    std::string& out_;
    bool first_ = true;
};

}  // namespace coaxleak::cli
