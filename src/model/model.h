// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The feedline radiation model: pure arithmetic on CaseData. No console, no
// I/O, no allocation, no exceptions.
#include <cstdint>

#include "model/CaseData.h"
#include "model/feed.h"  // the feed network, the SWR rule, the notional losses

namespace coaxleak {

// Largest argument that RADOHMS integrates strip by strip: it rounds to
// 357,913,940 whole radians, and 357,913,940 * 6 + 6 is the largest strip
// count a signed 32-bit integer holds. Larger magnitudes (and NaN) take the
// closed form of radohms_far instead (as does every argument above
// RADOHMS_STRIP_SUM_LIMIT, see below).
inline constexpr double RADOHMS_MAX_SAMPLED = 357913940.5;

// \brief Number of Simpson strips RADOHMS uses for RADIANS: six for every whole
// radian (rounded to nearest, a tie to even) plus six. The sign of RADIANS is
// ignored. Returns 0 when RADIANS is NaN or its magnitude exceeds
// RADOHMS_MAX_SAMPLED: no strip sum is formed there.
std::int32_t radohms_strips(double RADIANS);

// Largest argument for which RADOHMS forms the strip sum. Up to here one
// call costs at most about 10 ms (600,006 strips), so a key of the command
// loop, which integrates twice, stays within about 20 ms; a longer conductor
// (more than about 16,000 wavelengths) takes the closed form of radohms_far.
inline constexpr double RADOHMS_STRIP_SUM_LIMIT = 1e5;

// \brief Radiation resistance (ohms) of one straight conductor of electrical
// length RADIANS: 60 times a composite Simpson sum of
// (cos R - cos Rt)^2 / (1 - t^2) over t in 0..1, with radohms_strips(R) strips,
// for |RADIANS| up to RADOHMS_STRIP_SUM_LIMIT.
//
// The integrand is even in R, so a negative argument gives the result of its
// magnitude; a magnitude above RADOHMS_STRIP_SUM_LIMIT gives radohms_far (the
// exact integral, a few dozen operations instead of up to two billion
// cosines); NaN and infinite arguments give NaN. Never traps.
double RADOHMS(double RADIANS);

// \brief The strip sum alone, for every |RADIANS| up to RADOHMS_MAX_SAMPLED
// (NaN beyond it): what RADOHMS returns up to RADOHMS_STRIP_SUM_LIMIT, bit for
// bit. Its cost grows linearly with the argument, about 15 ns per strip; it
// is kept for the tests and measurements that compare it with radohms_far.
double radohms_strip_sum(double RADIANS);

// \brief The same integral in closed form, through the sine and cosine
// integrals at 2R and 4R, evaluated by their asymptotic series. Accurate to
// a few units in the last place for |R| >= 1000; below that the series loses
// accuracy and only the strip sum is meant. Negative R is mirrored; NaN and
// infinities give NaN.
double radohms_far(double RADIANS);

// The working values of CALCULATE that are not CaseData fields, as they stand
// when their step ends (each of A, B, C, D, E, J, Y is reused in later steps).
struct CalculateLocals {
    double ARG6 = 0;  // argument of RADOHMS for the half-dipole, step 6
    double A1 = 0;    // step 12
    double E15 = 0;   // step 15: real part of coth(A1 + jB1)
    double J16 = 0;   // step 16: imaginary part of coth(A1 + jB1)
    double A3 = 0;    // step 23
    double C28 = 0;   // step 28: reflection coefficient at the braid foot, real
    double D29 = 0;   // step 29: the same, imaginary
    double E31 = 0;   // step 31: braid input impedance over Z3, real
    double J32 = 0;   // step 32: the same, imaginary
    double Y53 = 0;   // step 53: reflection on the feedline
};

// \brief Derives every figure of CaseData from its six inputs, in 54 fixed steps.
void CALCULATE(CaseData& cd);

// \brief The same, also handing back the working values.
void CALCULATE(CaseData& cd, CalculateLocals& locals);

}  // namespace coaxleak
