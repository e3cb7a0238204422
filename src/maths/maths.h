// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The elementary functions of the model and the analyses, written here so
// that every build (Linux on any CPU, the browser's WebAssembly, Windows)
// gives the same result bits: only + - * / and sqrt (all correctly rounded
// by IEEE 754), no fused multiply-add, no library routine. Each result is
// within 1 ulp of the correctly rounded value (measured against MPFR:
// bench/maths_accuracy.cpp, figures in docs/model.md); NaN, infinities, zeros
// and the ends of the range come out as the C library's do.
//
// The argument reduction of cos and sin is exact for every double: a
// three-part pi/2 up to 2^20 and the bits of 2/pi beyond, so cos(1e300) is
// as good as cos(1).

namespace coaxleak::maths {

double exp(double x);
double log(double x);
double cos(double x);
double sin(double x);

struct SinCos {
    double sin;
    double cos;
};
// sin x and cos x with one reduction: the same bits as sin(x) and cos(x).
SinCos sincos(double x);

// The inverse hyperbolic sine, log(x + sqrt(x^2 + 1)).
double asinh(double x);

// The angle of (x, y) in (-pi, pi], with the C library's zeros and infinities.
double atan2(double y, double x);

// sqrt(x^2 + y^2) without overflow or underflow on the way.
double hypot(double x, double y);

}  // namespace coaxleak::maths
