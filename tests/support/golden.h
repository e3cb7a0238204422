// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Golden screens as a GoogleTest assertion, for the test programs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "support/session.h"

namespace coaxleak::testing {

// Compares the console with tests/golden/<name>.txt (or rewrites it with
// COAXLEAK_UPDATE_GOLDEN=1), naming the first layer, row and column that differ.
inline ::testing::AssertionResult matches_golden(const Console& con, std::string_view name) {
    const std::string diff = golden_difference(con, name);
    if (diff.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << diff;
}

inline void PrintTo(const GoldenScript& g, std::ostream* os) {
    *os << g.golden << " (scripts.txt line " << g.line << ")";
}

}  // namespace coaxleak::testing
