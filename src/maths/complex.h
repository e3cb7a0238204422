// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Complex numbers for the model, in plain real arithmetic: a product is the
// four products and two sums, a quotient Smith's (the smaller part of the
// divisor divided by the larger first, so that no square of it can
// overflow), |z| and arg z the maths library's hypot and atan2. Written
// out here so that no compiler helper routine (whose steps differ between
// CPUs) is called, and every build gives the same bits.
#include "maths/maths.h"

namespace coaxleak::maths {

struct Complex {
    double re = 0;
    double im = 0;

    constexpr Complex() = default;
    constexpr Complex(double r, double i = 0) : re(r), im(i) {}  // NOLINT: a real is a complex
    constexpr double real() const { return re; }
    constexpr double imag() const { return im; }

    constexpr Complex& operator+=(Complex b) {
        re += b.re;
        im += b.im;
        return *this;
    }
    constexpr Complex& operator-=(Complex b) {
        re -= b.re;
        im -= b.im;
        return *this;
    }
};

constexpr Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
constexpr Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
constexpr Complex operator-(Complex a) { return {-a.re, -a.im}; }
constexpr Complex operator*(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
constexpr Complex operator*(double s, Complex a) { return {s * a.re, s * a.im}; }
constexpr Complex operator*(Complex a, double s) { return {a.re * s, a.im * s}; }
constexpr Complex operator/(Complex a, double s) { return {a.re / s, a.im / s}; }
constexpr Complex operator/(Complex a, Complex b) {
    const double abs_re = b.re < 0 ? -b.re : b.re;
    const double abs_im = b.im < 0 ? -b.im : b.im;
    if (abs_re >= abs_im) {
        const double r = b.im / b.re;
        const double d = b.re + b.im * r;
        return {(a.re + a.im * r) / d, (a.im - a.re * r) / d};
    }
    const double r = b.re / b.im;
    const double d = b.re * r + b.im;
    return {(a.re * r + a.im) / d, (a.im * r - a.re) / d};
}

constexpr Complex conj(Complex a) { return {a.re, -a.im}; }
constexpr double norm(Complex a) { return a.re * a.re + a.im * a.im; }
inline double abs(Complex a) { return hypot(a.re, a.im); }
inline double arg(Complex a) { return atan2(a.im, a.re); }

}  // namespace coaxleak::maths
