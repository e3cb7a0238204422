// SPDX-License-Identifier: GPL-3.0-or-later
// The maths functions against MPFR on a sample of each argument range the
// model uses, and the ends of each domain: no result more than 1 ulp from
// the correctly rounded value. (bench/maths_accuracy.cpp measures the same
// over 10^7 arguments per function, for docs/model.md.)
#include <gtest/gtest.h>

#include "model/maths_reference.h"

namespace coaxleak {
namespace {

using namespace maths_reference;

class Accuracy : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Accuracy, WithinOneUlpOfTheCorrectlyRoundedValue) {
    const std::vector<Function> fs = functions();
    const Function& f = fs[GetParam()];
    std::uint64_t seed = 77;
    for (const Range& r : f.ranges) {
        SCOPED_TRACE(f.name + " over " + r.name);
        const Measure m = measure(f, r, 20000, seed++);
        EXPECT_LE(m.worst_own, 1) << std::hexfloat << "at " << m.at_x << ", " << m.at_y;
    }
}

INSTANTIATE_TEST_SUITE_P(Maths, Accuracy, ::testing::Range<std::size_t>(0, 7),
                         [](const ::testing::TestParamInfo<std::size_t>& p) { return functions()[p.param].name; });

}  // namespace
}  // namespace coaxleak
