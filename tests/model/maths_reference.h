// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The maths functions against MPFR: each result's distance from the
// correctly rounded value, in ulps, over sampled arguments. Shared by the
// test (a sample) and bench/maths_accuracy.cpp (the full measurement).
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "maths/maths.h"

namespace coaxleak::maths_reference {

// splitmix64, so that a run is repeatable.
struct Rng {
    std::uint64_t s;
    // The state moves on by an odd constant, so it takes every 64-bit value before it repeats; the
    // shifts and multiplications then mix it. Unsigned arithmetic wraps, which the method relies
    // on.
    std::uint64_t next() {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // The top 53 bits convert to a double exactly, and the scaling by 2^-53 puts them in [0, 1):
    // the largest result is 1 - 2^-53.
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // |x| spread evenly over the binades from lo to hi (both > 0).
    double log_uniform(double lo, double hi) { return std::exp2(uniform(std::log2(lo), std::log2(hi))); }
    // Any double in [lo, hi] by its bit pattern (for ranges of one sign).
    double bits_between(double lo, double hi) {
        // For doubles that are not negative, a larger bit pattern means a larger value, so a whole
        // number from a to b is a double from lo to hi. The + 1 lets hi itself be drawn. lo must
        // not exceed hi, or b - a wraps. Each full binade is equally likely, however small its
        // numbers.
        const auto a = std::bit_cast<std::uint64_t>(lo), b = std::bit_cast<std::uint64_t>(hi);
        return std::bit_cast<double>(a + next() % (b - a + 1));
    }
};

// One argument range of one function.
struct Range {
    std::string name;
    std::function<void(Rng&, double& x, double& y)> draw;  // y only for two arguments
};

// One function in three forms: ours, the C library's and MPFR's. All take two arguments so that
// measure() can call them alike; those of one argument ignore the second. The arguments keep the
// function's own order, so for atan2 the first is y, in the draws too.
struct Function {
    std::string name;
    int arity;
    double (*own)(double, double);
    double (*libc)(double, double);
    int (*reference)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr);  // correctly rounded to its precision
    std::vector<Range> ranges;
};

// The distance of `got` from the correctly rounded value `want`, in ulps of
// `want` (a count of doubles between them); 0 when both are the same NaN or
// infinity, a large number when one is NaN and the other not.
inline double ulps(double got, double want) {
    if (std::isnan(got) || std::isnan(want)) return std::isnan(got) && std::isnan(want) ? 0 : 1e300;
    // Zeros of opposite sign compare equal, so the sign bit is checked as well: -0 for +0 counts
    // as a plain mismatch.
    if (got == want) return std::signbit(got) == std::signbit(want) ? 0 : 1e300;
    if (std::isinf(got) || std::isinf(want)) {
        // One ulp beyond the largest double is infinity.
        const double fin = std::isinf(got) ? want : got;
        return std::fabs(fin) == std::numeric_limits<double>::max() ? 1 : 1e300;
    }
    // Turns the sign-and-magnitude bits into an integer that rises with the value, so neighbouring
    // doubles differ by 1. Both zeros map to 0 and the least subnormals to 1 and -1, which puts
    // those two 2 ulps apart.
    auto order = [](double v) {
        const auto b = std::bit_cast<std::int64_t>(v);
        return b < 0 ? -(b & 0x7fffffffffffffff) : b;
    };
    const std::int64_t d = order(got) - order(want);
    return static_cast<double>(d < 0 ? -d : d);
}

// The correctly rounded double of f(x, y), with the subnormals rounded as
// doubles are.
class Reference {
public:
    // 53 bits is the precision of a normal double. The null pointer ends the variable argument
    // list and needs its cast to be passed as a pointer of the right type.
    Reference() {
        mpfr_inits2(53, x_, y_, r_, static_cast<mpfr_ptr>(nullptr));
        // MPFR takes the significand in [0.5, 1), so the least subnormal, 2^-1074, is 0.5 *
        // 2^-1073 and has exponent -1073; the largest double has exponent 1024. These limits
        // belong to the library, not to this object, and stay set after it is destroyed.
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
    }
    ~Reference() { mpfr_clears(x_, y_, r_, static_cast<mpfr_ptr>(nullptr)); }
    // An mpfr_t points to storage it owns, so a copied object would clear the same storage twice.
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    double operator()(const Function& f, double x, double y) {
        mpfr_set_d(x_, x, MPFR_RNDN);
        mpfr_set_d(y_, y, MPFR_RNDN);
        // The value returned tells on which side of the exact result r_ was rounded.
        // mpfr_subnormalize needs it to round to a subnormal's fewer bits as if only once; without
        // it a result could be rounded twice and be one ulp off. Normal results pass through
        // unchanged.
        const int t = f.reference(r_, x_, y_);
        mpfr_subnormalize(r_, t, MPFR_RNDN);
        return mpfr_get_d(r_, MPFR_RNDN);
    }

private:
    mpfr_t x_, y_, r_;
};

// The functions, each with the ranges the model uses and the ends of its domain.
inline std::vector<Function> functions() {
    using R = Rng;
    // The accuracy test picks functions by position, 0 to 6, so an eighth entry also needs its
    // range of indices extended. It uses each name as a test name too, so names must be unique and
    // made of letters and digits.
    std::vector<Function> fs;
    const double pi = 3.141592653589793;
    const std::vector<Range> trig = {
        {"[0, 2pi]", [=](R& g, double& x, double&) { x = g.uniform(0, 2 * pi); }},
        {"-1e-3 < x < 1e-3", [](R& g, double& x, double&) { x = g.uniform(-1e-3, 1e-3); }},
        {"strip sum [0, 1e5]", [](R& g, double& x, double&) { x = g.uniform(0, 1e5); }},
        {"near n pi/2, n < 1e5",
         [=](R& g, double& x, double&) {
             // The product is a double close to a multiple of pi/2, and nextafter moves it one
             // double down or up. Sine or cosine is nearly zero there, so an error in the
             // reduction shows up large in ulps. For n = 0 the draw is 0 or the least subnormal.
             x = std::nextafter(static_cast<double>(g.next() % 100000) * (pi / 2), g.next() % 2 ? 0.0 : 1e6);
         }},
        {"[1e5, 2^20] (reduction limit)", [](R& g, double& x, double&) { x = g.uniform(1e5, 0x1p20 * 1.01); }},
        {"far: 2^20 .. largest, log-uniform",
         [](R& g, double& x, double&) {
             x = g.log_uniform(0x1p20, std::numeric_limits<double>::max()) * (g.next() % 2 ? 1 : -1);
         }},
        {"any finite double",
         [](R& g, double& x, double&) {
             // bits_between handles one sign only, so the sign is drawn apart. About half of these
             // arguments are smaller than 1 in size, as about half of the exponents are.
             x = g.bits_between(0, std::numeric_limits<double>::max()) * (g.next() % 2 ? 1 : -1);
         }},
    };
    fs.push_back({"cos", 1, [](double x, double) { return coaxleak::maths::cos(x); },
                  [](double x, double) { return std::cos(x); },
                  [](mpfr_ptr r, mpfr_srcptr x, mpfr_srcptr) { return mpfr_cos(r, x, MPFR_RNDN); }, trig});
    fs.push_back({"sin", 1, [](double x, double) { return coaxleak::maths::sin(x); },
                  [](double x, double) { return std::sin(x); },
                  [](mpfr_ptr r, mpfr_srcptr x, mpfr_srcptr) { return mpfr_sin(r, x, MPFR_RNDN); }, trig});
    // The whole range runs a little past both ends: exp overflows above about 709.78 and rounds to
    // zero below about -745.13. The draws therefore also cover the change to infinity and to zero.
    fs.push_back(
        {"exp",
         1,
         [](double x, double) { return coaxleak::maths::exp(x); },
         [](double x, double) { return std::exp(x); },
         [](mpfr_ptr r, mpfr_srcptr x, mpfr_srcptr) { return mpfr_exp(r, x, MPFR_RNDN); },
         {
             {"[-50, 50] (attenuation)", [](R& g, double& x, double&) { x = g.uniform(-50, 50); }},
             {"-1e-3 < x < 1e-3", [](R& g, double& x, double&) { x = g.uniform(-1e-3, 1e-3); }},
             {"[-746, 710] (whole range)", [](R& g, double& x, double&) { x = g.uniform(-746, 710); }},
             {"[-745.2, -708] (subnormal results)", [](R& g, double& x, double&) { x = g.uniform(-745.2, -708); }},
             {"[700, 709.8] (near overflow)", [](R& g, double& x, double&) { x = g.uniform(700, 709.8); }},
         }});
    fs.push_back(
        {"log",
         1,
         [](double x, double) { return coaxleak::maths::log(x); },
         [](double x, double) { return std::log(x); },
         [](mpfr_ptr r, mpfr_srcptr x, mpfr_srcptr) { return mpfr_log(r, x, MPFR_RNDN); },
         {
             {"[1e-6, 1e9] log-uniform (the model's)", [](R& g, double& x, double&) { x = g.log_uniform(1e-6, 1e9); }},
             {"[0.99, 1.01] (near 1)", [](R& g, double& x, double&) { x = g.uniform(0.99, 1.01); }},
             {"[0.5, 2]", [](R& g, double& x, double&) { x = g.uniform(0.5, 2); }},
             {"any positive double",
              [](R& g, double& x, double&) {
                  // Starting at the least subnormal rather than 0 keeps out the argument whose
                  // logarithm is minus infinity.
                  x = g.bits_between(std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max());
              }},
             {"subnormals",
              [](R& g, double& x, double&) {
                  x = g.bits_between(std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min());
              }},
         }});
    // log_uniform needs positive bounds, so the sign is drawn apart and zero never comes up. The
    // ranges below capture this by copy because they outlive the call to functions().
    auto signed_log = [](R& g, double lo, double hi) { return g.log_uniform(lo, hi) * (g.next() % 2 ? 1 : -1); };
    fs.push_back(
        {"asinh",
         1,
         [](double x, double) { return coaxleak::maths::asinh(x); },
         [](double x, double) { return std::asinh(x); },
         [](mpfr_ptr r, mpfr_srcptr x, mpfr_srcptr) { return mpfr_asinh(r, x, MPFR_RNDN); },
         {
             {"[0, 1e4] (lengths over a wire's radius)", [](R& g, double& x, double&) { x = g.uniform(0, 1e4); }},
             {"-1 < x < 1", [](R& g, double& x, double&) { x = g.uniform(-1, 1); }},
             {"[1, 8] (the square root, the middle series)", [](R& g, double& x, double&) { x = g.uniform(1, 8); }},
             {"abs(x) in [1e-10, 1e10] log-uniform", [=](R& g, double& x, double&) { x = signed_log(g, 1e-10, 1e10); }},
             {"any finite double",
              [](R& g, double& x, double&) {
                  x = g.bits_between(0, std::numeric_limits<double>::max()) * (g.next() % 2 ? 1 : -1);
              }},
         }});
    fs.push_back({"atan2",
                  2,
                  [](double y, double x) { return coaxleak::maths::atan2(y, x); },
                  [](double y, double x) { return std::atan2(y, x); },
                  [](mpfr_ptr r, mpfr_srcptr y, mpfr_srcptr x) { return mpfr_atan2(r, y, x, MPFR_RNDN); },
                  {
                      {"y, x in +-[1e-30, 1e30] (products of currents)",
                       [=](R& g, double& y, double& x) {
                           y = signed_log(g, 1e-30, 1e30);
                           x = signed_log(g, 1e-30, 1e30);
                       }},
                      {"y, x in +-[1, 2] (near the diagonals)",
                       [=](R& g, double& y, double& x) {
                           // Sizes between 1 and 2 keep the ratio of y to x between 1/2 and 2,
                           // around the diagonals of all four quadrants.
                           y = signed_log(g, 1, 2);
                           x = signed_log(g, 1, 2);
                       }},
                      {"y, x any magnitude",
                       [=](R& g, double& y, double& x) {
                           // 1e-320 is itself subnormal. The quotient y/x can overflow or
                           // underflow here although both arguments are finite and nonzero.
                           y = signed_log(g, 1e-320, 1e308);
                           x = signed_log(g, 1e-320, 1e308);
                       }},
                  }});
    fs.push_back({"hypot",
                  2,
                  [](double x, double y) { return coaxleak::maths::hypot(x, y); },
                  [](double x, double y) { return std::hypot(x, y); },
                  [](mpfr_ptr r, mpfr_srcptr x, mpfr_srcptr y) { return mpfr_hypot(r, x, y, MPFR_RNDN); },
                  {
                      {"x, y in +-[1e-30, 1e30] (currents, impedances)",
                       [=](R& g, double& x, double& y) {
                           x = signed_log(g, 1e-30, 1e30);
                           y = signed_log(g, 1e-30, 1e30);
                       }},
                      {"x, y in [0.5, 2] (similar sizes)",
                       [](R& g, double& x, double& y) {
                           x = g.uniform(0.5, 2);
                           y = g.uniform(0.5, 2);
                       }},
                      {"x, y any magnitude",
                       [=](R& g, double& x, double& y) {
                           // The squares of such arguments can overflow or vanish, yet the true
                           // result stays finite: at most about 1.41e308, below the largest
                           // double, about 1.80e308.
                           x = signed_log(g, 1e-320, 1e308);
                           y = signed_log(g, 1e-320, 1e308);
                       }},
                  }});
    return fs;
}

// The worst distance from the correctly rounded value over N draws of one
// range, of our function and of the C library's, and the share of our
// results that are correctly rounded.
struct Measure {
    double worst_own = 0, worst_libc = 0;
    // Both stay 0 when every result of ours was exact, so they mean something only if worst_own is
    // above 0.
    double at_x = 0, at_y = 0;  // where worst_own is
    long exact_own = 0, exact_libc = 0, count = 0;
};

inline Measure measure(const Function& f, const Range& r, long n, std::uint64_t seed) {
    // Constructing this sets MPFR's exponent limits, so it must come before the first reference
    // value is computed.
    Reference ref;
    Rng g{seed};
    Measure m;
    for (long i = 0; i < n; ++i) {
        // Reset on each turn, so that a draw for one argument leaves y at 0.
        double x = 0, y = 0;
        r.draw(g, x, y);
        const double want = ref(f, x, y);
        const double own = ulps(f.own(x, y), want);
        const double lib = ulps(f.libc(x, y), want);
        // The strict comparison keeps the first argument pair that reached the worst distance, not
        // the last.
        if (own > m.worst_own) {
            m.worst_own = own;
            m.at_x = x;
            m.at_y = y;
        }
        if (lib > m.worst_libc) m.worst_libc = lib;
        // Adds 1 when the distance is 0. The share of exact results is this over count, which is 0
        // if n is not positive.
        m.exact_own += own == 0;
        m.exact_libc += lib == 0;
        ++m.count;
    }
    return m;
}

}  // namespace coaxleak::maths_reference
