#pragma once
// Number formatting for the command-line output: fast shortest round-trip
// digits for CSV and JSON lines, full %.17g for single-case JSON.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace coaxleak {

inline constexpr double INF = std::numeric_limits<double>::infinity();
inline constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// Shortest text that reads back as exactly V (std::to_chars); "nan", "inf",
// "-inf" for values that are not finite.
inline void append_short(std::string& out, double v) {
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

// V with printf FMT (one double conversion), e.g. "%.9g".
inline void append_printf(std::string& out, const char* fmt, double v) {
    char buf[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(buf, sizeof buf, fmt, v);
#pragma GCC diagnostic pop
    if (n > 0) out.append(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

}  // namespace coaxleak
