// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The elementary functions and the complex arithmetic of the field junction,
// in one place: every field_* source reaches sin, cos, exp, log, sqrt, asinh
// and the complex products through this header alone, so that the functions
// behind them can be exchanged here without touching the formulas.
//
// The complex operations are written out in real arithmetic (no library
// complex type): each rounds exactly as its formula reads, on every machine.
#include <cmath>

#include "maths/maths.h"

namespace coaxleak::field {

// The real functions: the project's own maths (the same bits on every
// build), and the correctly rounded square root and absolute value.
inline double f_sin(double x) { return maths::sin(x); }
inline double f_cos(double x) { return maths::cos(x); }
inline double f_exp(double x) { return maths::exp(x); }
inline double f_log(double x) { return maths::log(x); }
inline double f_sqrt(double x) { return std::sqrt(x); }
inline double f_asinh(double x) { return maths::asinh(x); }
inline double f_abs(double x) { return std::fabs(x); }
inline double f_hypot(double x, double y) { return maths::hypot(x, y); }
// sin x and cos x from one reduction of x: the bits of f_sin(x) and f_cos(x).
inline maths::SinCos f_sincos(double x) { return maths::sincos(x); }

// A complex number re + j im.
struct Cx {
    double re = 0;
    double im = 0;
};

inline Cx operator+(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
inline Cx operator-(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
inline Cx operator-(Cx a) { return {-a.re, -a.im}; }
// Products and quotients as their textbook formulas.
inline Cx mul(Cx a, Cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline Cx mul(Cx a, double s) { return {a.re * s, a.im * s}; }
inline Cx div(Cx a, Cx b) {
    const double d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}
inline Cx inv(Cx b) {
    const double d = b.re * b.re + b.im * b.im;
    return {b.re / d, -b.im / d};
}
inline Cx conj(Cx a) { return {a.re, -a.im}; }
// |a|^2 and |a|.
inline double norm(Cx a) { return a.re * a.re + a.im * a.im; }
inline double mag(Cx a) { return f_hypot(a.re, a.im); }
// e^(x + jy), with cos y and sin y from one reduction of y (the bits of
// f_cos(y) and f_sin(y)).
inline Cx cexp(double x, double y) {
    const double g = f_exp(x);
    const maths::SinCos t = f_sincos(y);
    return {g * t.cos, g * t.sin};
}
// e^(jy).
inline Cx cis(double y) {
    const maths::SinCos t = f_sincos(y);
    return {t.cos, t.sin};
}

}  // namespace coaxleak::field
