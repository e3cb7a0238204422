// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small writers of the command-line output: the figures of aligned
// tables ("%.9g"), their padding, and JSON objects written key by key; every
// number of CSV and JSON is written by append_shortest (text/shortest.h).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "text/printf.h"
#include "text/shortest.h"

namespace coaxleak::cli {

inline constexpr double INF = std::numeric_limits<double>::infinity();
inline constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// "%.9g", or "n/a" for a figure that is not a number and "inf", "-inf".
inline std::string fig(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "n/a" : (v > 0 ? "inf" : "-inf");
    std::string s;
    append_printf(s, "%.9g", v);
    return s;
}

// V with DECIMALS decimals ("%.*f"), or what fig() writes for a figure that
// is not finite: a table never shows the library's "nan" or "-nan".
inline std::string fixed_fig(double v, int decimals) {
    if (!std::isfinite(v)) return fig(v);
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return std::string(buf, n > 0 ? std::min(static_cast<std::size_t>(n), sizeof buf - 1) : 0);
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
    // "KEY":V, V in its shortest form (null when not finite).
    void number(const char* k, double v) { append_json_number(key(k), v); }
    void close() { out_ += '}'; }

private:
    std::string& out_;
    bool first_ = true;
};

}  // namespace coaxleak::cli
