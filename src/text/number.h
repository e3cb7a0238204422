// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A finite decimal number as a command line or a table of rows takes it.
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace coaxleak {

// TEXT as a finite decimal number (from_chars grammar, an optional leading
// '+') into V; false for anything else: empty text, a second sign, trailing
// characters, nan, inf and numbers beyond the doubles. A number too small
// for a double (1e-400) reads as zero, as 1e-320 rounds to a tiny one.
inline bool read_number(std::string_view text, double& v) {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    v = 0;
    const char* last = t.data() + t.size();
    auto [ptr, ec] = std::from_chars(t.data(), last, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range && ptr == last && !t.empty()) {
        const std::size_t e = t.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < t.size() && t[e + 1] == '-') {
            v = t.front() == '-' ? -0.0 : 0.0;
            ec = std::errc();
        }
    }
    const bool second_sign = t.size() != text.size() && !t.empty() && (t.front() == '-' || t.front() == '+');
    return !t.empty() && !second_sign && ec == std::errc() && ptr == last && std::isfinite(v);
}

}  // namespace coaxleak
