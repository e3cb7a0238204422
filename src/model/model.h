#pragma once
// The feedline radiation model: pure arithmetic on CaseData. No console, no
// I/O, no allocation.
#include "model/CaseData.h"

namespace coaxleak {

// \brief Radiation resistance (ohms) of one straight conductor of electrical
// length RADIANS, by a composite Simpson sum of (cos R - cos Rt)^2 / (1 - t^2)
// over 0..1, six strips per whole radian plus six.
double RADOHMS(double RADIANS);

// \brief Derives every figure of CaseData from its six inputs, in 54 fixed steps.
void CALCULATE(CaseData& cd);

}  // namespace coaxleak
