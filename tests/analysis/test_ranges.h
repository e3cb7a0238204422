// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// start:stop:step as a range, for the analysis tests.
#include <gtest/gtest.h>

#include "analysis/range.h"

namespace coaxleak::testing {

inline analysis::Range rng(double start, double stop, double step) {
    analysis::Range r;
    EXPECT_EQ(analysis::make_range(start, stop, step, r), analysis::RangeFault::None);
    return r;
}

}  // namespace coaxleak::testing
