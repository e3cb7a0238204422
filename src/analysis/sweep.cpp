#include "analysis/sweep.h"

#include <algorithm>

#include "model/model.h"

namespace coaxleak {

CaseData sweep_point(const SweepPlan& s, std::size_t row, std::size_t col) {
    CaseData cd = s.base;
    cd.H = std::max(s.coax.at(row), MIN_H);
    cd.F = std::max(s.freq.at(col), MIN_F);
    CALCULATE(cd);
    cd.SWR = feed_swr(cd.R5, cd.X5, s.z0).SWR;  // the model's own with the default z0
    return cd;
}

}  // namespace coaxleak
