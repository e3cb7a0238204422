// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comparing model figures with published ones to the digits they show.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace coaxleak::testing {

// x written with `digits` significant digits.
inline std::string sig(double x, int digits = 9) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, x);
    return buf;
}

// A published figure ("12.9696750", "-21.2286578") in the same form, so that
// trailing zeros of the printed table do not matter.
inline std::string sig(const char* published, int digits = 9) { return sig(std::strtod(published, nullptr), digits); }

}  // namespace coaxleak::testing
