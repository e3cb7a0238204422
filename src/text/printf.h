// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One number written with a printf form: shared by the command-line writers
// and the SVG pictures, so it depends on nothing but the C library.
#include <cstdio>
#include <string>

namespace coaxleak {

// V with printf FMT (one double conversion), e.g. "%.9g"; a result longer
// than 63 characters is cut there.
inline void append_printf(std::string& out, const char* fmt, double v) {
    char buf[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(buf, sizeof buf, fmt, v);
#pragma GCC diagnostic pop
    if (n > 0) out.append(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

}  // namespace coaxleak
