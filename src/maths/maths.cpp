// SPDX-License-Identifier: GPL-3.0-or-later
#include "maths/maths.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "maths/tables.h"

// Every step must round to double exactly as written: the error bounds
// below count each rounding.
#if defined(__FAST_MATH__)
#error "the maths functions must not be compiled with -ffast-math"
#endif
static_assert(std::numeric_limits<double>::is_iec559, "the maths functions need IEEE doubles");

namespace coaxleak::maths {

namespace {

using namespace tables;
using u64 = std::uint64_t;
using i64 = std::int64_t;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double QNAN = std::numeric_limits<double>::quiet_NaN();
// Added to a double below 2^51 in magnitude, rounds it to an integer, which
// then sits in the low bits of the sum.
constexpr double SHIFT = 0x1.8p52;

// (memcpy rather than std::bit_cast, which not every build's C++ library has.)
inline u64 bits(double x) {
    u64 b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
inline double from_bits(u64 b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
inline double fabs_(double x) { return std::fabs(x); }
// 2^k for k in [-1022, 1023].
inline double pow2(int k) { return from_bits(static_cast<u64>(k + 1023) << 52); }

// a * b = p + e exactly (Dekker's product; no overflow for |a|, |b| < 2^995).
struct Pair {
    double hi;
    double lo;
};
inline void split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}
// The same halves (hi of 26 bits, |lo| of 27), cut by clearing bits: cheaper
// where the split is all that is needed.
inline void cut(double a, double& hi, double& lo) {
    hi = from_bits(bits(a) & ~((u64{1} << 27) - 1));
    lo = a - hi;
}
// a^2 - p, p = a * a rounded: h^2 and 2 h l are exact, and so is h^2 - p
// (within 2^-24 of each other); l^2 rounds, by less than 2^-106 a^2.
inline double square_error(double a, double p) {
    double h, l;
    cut(a, h, l);
    return ((h * h - p) + 2 * (h * l)) + l * l;
}
inline double product_error(double a, double b, double p) {
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}
// a + b = s + e exactly, whatever their sizes.
inline Pair two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// ---- cos and sin -----------------------------------------------------------

// x = n pi/2 + (hi + lo), |hi + lo| <= pi/4 (a hair more), n mod 4.
struct Reduced {
    double hi;
    double lo;
    unsigned n;
};

// The bits of 2/pi times x, for any finite |x| >= pi/4: frac(x 2/pi) to
// about 120 bits whatever the size of x.
Reduced reduce_far(double x) {
    const u64 ix = bits(x) & ~(u64{1} << 63);
    const int biased = static_cast<int>(ix >> 52);
    const u64 m = (ix & ((u64{1} << 52) - 1)) | (u64{1} << 52);  // x = m 2^e
    const int e = biased - 1075;
    // Words of 2/pi before `first` only add multiples of 4 to x 2/pi.
    const int first = e >= 2 ? (e - 2) / 32 : 0;
    constexpr int W = 7;
    // S = m times words first .. first + 6, as 9 little-endian 32-bit limbs.
    std::uint32_t s[9] = {};
    const std::uint32_t mq[2] = {static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(m >> 32)};
    for (int q = 0; q < 2; ++q) {
        u64 carry = 0;
        for (int p = 0; p < W; ++p) {
            const u64 t = static_cast<u64>(TWO_OVER_PI_WORDS[first + W - 1 - p]) * mq[q] + s[p + q] + carry;
            s[p + q] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        s[W + q] = static_cast<std::uint32_t>(carry);
    }
    // x 2/pi = S 2^-sh (mod 4).
    const int sh = 32 * (first + W) - e;
    auto bits32 = [&](int pos) -> std::uint32_t {  // S's bits pos .. pos + 31
        u64 v = 0;
        const int limb = pos >= 0 ? pos / 32 : -((31 - pos) / 32);
        const int off = pos - 32 * limb;
        for (int k = 1; k >= 0; --k) {
            const int l = limb + k;
            v = (v << 32) | (l >= 0 && l < 9 ? s[l] : 0u);
        }
        return static_cast<std::uint32_t>(v >> off);
    };
    auto bits64 = [&](int pos) { return (static_cast<u64>(bits32(pos + 32)) << 32) | bits32(pos); };
    unsigned n = bits32(sh) & 3u;
    u64 f[3] = {bits64(sh - 64), bits64(sh - 128), bits64(sh - 192)};  // the fraction, 192 bits
    bool negative = false;
    if ((f[0] >> 63) != 0) {
        // Round to the nearest quadrant: fraction - 1, as its magnitude.
        ++n;
        negative = true;
        f[2] = ~f[2] + 1;
        f[1] = ~f[1] + (f[2] == 0 ? 1 : 0);
        f[0] = ~f[0] + (f[2] == 0 && f[1] == 0 ? 1 : 0);
    }
    int scale = 0;
    for (int k = 0; k < 2 && f[0] == 0; ++k) {
        f[0] = f[1];
        f[1] = f[2];
        f[2] = 0;
        scale += 64;
    }
    if (f[0] == 0) return {0.0, 0.0, n & 3u};  // x 2/pi is never this near an integer
    const int lz = std::countl_zero(f[0]);
    if (lz > 0) {
        f[0] = (f[0] << lz) | (f[1] >> (64 - lz));
        f[1] = (f[1] << lz) | (f[2] >> (64 - lz));
    }
    scale += lz;
    // fraction = (f0 2^-64 + f1 2^-128) 2^-scale, as a pair of doubles.
    const double unit = pow2(-64 - scale);
    const double fh = static_cast<double>(f[0] >> 11) * 0x1p11 * unit;
    const double fl = (static_cast<double>(f[0] & 0x7ff) + static_cast<double>(f[1]) * 0x1p-64) * unit;
    // (fh + fl) pi/2.
    const double p = fh * PIO2_HI;
    const double q = product_error(fh, PIO2_HI, p) + (fh * PIO2_LO + fl * PIO2_HI);
    double hi = p + q;
    double lo = (p - hi) + q;
    if (negative) {
        hi = -hi;
        lo = -lo;
    }
    if (x < 0) {
        hi = -hi;
        lo = -lo;
        n = 0u - n;
    }
    return {hi, lo, n & 3u};
}

// |x| >= pi/4, finite.
inline Reduced reduce(double x) {
    if (fabs_(x) < 0x1p20) {
        double kd = x * TWO_OVER_PI + SHIFT;
        const auto n = static_cast<unsigned>(bits(kd));
        kd -= SHIFT;
        // kd PIO2_1 and kd PIO2_2 are exact (kd < 2^20), and so is t.
        const double t = x - kd * PIO2_1;
        const Pair r1 = two_sum(t, -(kd * PIO2_2));
        const double corr = r1.lo - kd * PIO2_3;
        const double hi = r1.hi + corr;
        const double lo = (r1.hi - hi) + corr;
        // Near a multiple of pi/2 the third part is not enough.
        if (fabs_(hi) > 0x1p-30) return {hi, lo, n & 3u};
    }
    return reduce_far(x);
}

// sin(hi + lo) and cos(hi + lo), |hi + lo| <= pi/4, |lo| <= ulp(hi).
inline double sin_kernel(double hi, double lo) {
    const double z = hi * hi;
    const double z2 = z * z;
    const double P =
        (SIN_POLY[0] + z * SIN_POLY[1]) + z2 * ((SIN_POLY[2] + z * SIN_POLY[3]) + z2 * (SIN_POLY[4] + z * SIN_POLY[5]));
    return hi + ((z * hi) * P + lo * (1 - 0.5 * z));
}
inline double cos_kernel(double hi, double lo) {
    const double z = hi * hi;
    const double z2 = z * z;
    const double Q =
        (COS_POLY[0] + z * COS_POLY[1]) + z2 * ((COS_POLY[2] + z * COS_POLY[3]) + z2 * (COS_POLY[4] + z * COS_POLY[5]));
    const double hz = 0.5 * z;
    const double w = 1 - hz;
    // w + ((1 - w) - hz) is 1 - hz exactly.
    return w + (((1 - w) - hz) + (z2 * Q - hi * lo));
}

}  // namespace

double sin(double x) {
    if (fabs_(x) < 0x1p-26) return x;  // x^3/6 is below half an ulp of x; keeps -0
    if (fabs_(x) <= PIO4_HI) return sin_kernel(x, 0);
    if (!(fabs_(x) < INF)) return x - x;  // NaN for infinities, NaN stays NaN
    const Reduced r = reduce(x);
    switch (r.n) {
        case 0: return sin_kernel(r.hi, r.lo);
        case 1: return cos_kernel(r.hi, r.lo);
        case 2: return -sin_kernel(r.hi, r.lo);
        default: return -cos_kernel(r.hi, r.lo);
    }
}

double cos(double x) {
    if (fabs_(x) <= PIO4_HI) return cos_kernel(x, 0);
    if (!(fabs_(x) < INF)) return x - x;
    const Reduced r = reduce(x);
    switch (r.n) {
        case 0: return cos_kernel(r.hi, r.lo);
        case 1: return -sin_kernel(r.hi, r.lo);
        case 2: return -cos_kernel(r.hi, r.lo);
        default: return sin_kernel(r.hi, r.lo);
    }
}

SinCos sincos(double x) {
    if (fabs_(x) < 0x1p-26) return {x, 1.0};
    if (fabs_(x) <= PIO4_HI) return {sin_kernel(x, 0), cos_kernel(x, 0)};
    if (!(fabs_(x) < INF)) return {x - x, x - x};
    const Reduced r = reduce(x);
    const double s = sin_kernel(r.hi, r.lo);
    const double c = cos_kernel(r.hi, r.lo);
    switch (r.n) {
        case 0: return {s, c};
        case 1: return {c, -s};
        case 2: return {-s, -c};
        default: return {-c, s};
    }
}

// ---- exp -------------------------------------------------------------------

double exp(double x) {
    // One test on the bits for the common case, 2^-54 <= |x| < 704.
    const u64 ia = bits(x) & ~(u64{1} << 63);
    constexpr u64 NEAR0 = 0x3c90000000000000ULL;  // 2^-54
    constexpr u64 FAR = 0x4086000000000000ULL;    // 704
    const bool far = ia - NEAR0 >= FAR - NEAR0;
    if (far) [[unlikely]] {
        if (ia < NEAR0) return 1 + x;
        if (x != x) return x + x;
        if (x > 0x1.62e42fefa39efp9) return INF;   // above ln(largest double)
        if (x < -0x1.74910d52d3052p9) return 0.0;  // below ln(half the least subnormal)
    }
    // x = (128 k + j) ln2 / 128 + r.
    double kd = x * EXP_INV_LN2N + SHIFT;
    const auto ki = static_cast<i64>(bits(kd) - bits(SHIFT));
    kd -= SHIFT;
    const double r = (x - kd * EXP_LN2N_HI) - kd * EXP_LN2N_LO;  // the first step exact
    const auto j = static_cast<unsigned>(ki & ((1 << EXP_BITS) - 1));
    const auto k = static_cast<int>(ki >> EXP_BITS);
    const double r2 = r * r;
    const double p = r + r2 * ((EXP_POLY[0] + r * EXP_POLY[1]) + r2 * (EXP_POLY[2] + r * EXP_POLY[3]));
    const double t = EXP_T_HI[j];
    const double y = t + (EXP_T_LO[j] + t * p);  // 2^(j/128) e^r, in [1, 2.01)
    if (!far) return y * pow2(k);
    // Near the ends of the range 2^k is not a double: two steps, the second
    // rounding once into the subnormals (or overflowing).
    const int k1 = k / 2;
    return (y * pow2(k1)) * pow2(k - k1);
}

// ---- log -------------------------------------------------------------------

namespace {

// log(2^extra (x + tail)) = hi + lo (before their last rounding) for the
// bits IX of a positive normal x and a TAIL below half an ulp of x.
template <bool TAIL>
inline Pair log_parts(u64 ix, int extra, double tail = 0) {
    const u64 tmp = ix - LOG_OFF;
    const auto i = static_cast<unsigned>((tmp >> (52 - LOG_BITS)) & ((1u << LOG_BITS) - 1));
    const auto k = static_cast<i64>(tmp) >> 52;
    const double z = from_bits(ix - (tmp & (u64{0xfff} << 52)));
    // z - chi is exact (chi is within a factor 2 of z); the product rounds
    // once, by at most 2^-62 (|r| < 2^-8 where chi is not 1), and where chi
    // is 1, next to x = 1, r = z - 1 is exact.
    const double r = (z - LOG_CHI[i]) * LOG_INVC[i];
    const auto kd = static_cast<double>(k + extra);
    const double w = kd * LOG_LN2_HI + LOG_LOGC_HI[i];  // exact: multiples of 2^-42 below 2^10
    // hi + (w - hi) + r = w + r exactly: |w| > |r| wherever w is not 0.
    const double hi = w + r;
    double lo = ((w - hi) + r) + (kd * LOG_LN2_LO + LOG_LOGC_LO[i]);
    // The tail, scaled as z is, adds t / (1 + r), t = tail 2^-k invc, to the
    // logarithm: t (1 - r) leaves out t r^2, below 2^-60 of the result (which
    // is at least r where r is not small against 1).
    if constexpr (TAIL) {
        const double t = (tail * pow2(static_cast<int>(-k))) * LOG_INVC[i];
        lo += t - t * r;
    }
    const double r2 = r * r;
    const double q = (LOG_POLY[0] + r * LOG_POLY[1]) + r2 * ((LOG_POLY[2] + r * LOG_POLY[3]) + r2 * LOG_POLY[4]);
    const double p = r2 * (r * q - 0.5);
    return {hi, lo + p};
}

}  // namespace

double log(double x) {
    u64 ix = bits(x);
    if (ix - 0x0010000000000000ULL >= 0x7ff0000000000000ULL - 0x0010000000000000ULL) {
        // Zero, subnormal, negative, infinity or NaN.
        if (x == 0) return -INF;
        if (x != x) return x + x;
        if (x < 0) return QNAN;
        if (x == INF) return x;
        ix = bits(x * 0x1p52) - (u64{52} << 52);  // a subnormal, made normal
    }
    const Pair l = log_parts<false>(ix, 0);
    return l.hi + l.lo;
}

// ---- asinh -----------------------------------------------------------------

double asinh(double x) {
    const double ax = fabs_(x);
    if (!(ax < INF)) return x + x;  // infinities keep their sign, NaN stays NaN
    double r;
    if (ax >= ASINH_MID) {
        // log 2x + log((1 + sqrt(1 + u)) / 2), u = 1 / x^2: the second part,
        // at most 1/16, needs no more than u's own few roundings.
        const double w = 1 / ax;
        const double u = w * w;
        const double u2 = u * u;
        double g;
        if (ax >= ASINH_BIG) {
            g = u * ((ASINH_POLY[0] + u * ASINH_POLY[1]) +
                     u2 * ((ASINH_POLY[2] + u * ASINH_POLY[3]) + u2 * (ASINH_POLY[4] + u * ASINH_POLY[5])));
        } else {
            const double* c = ASINH_MID_POLY;
            const double u4 = u2 * u2;
            const double a = (c[0] + u * c[1]) + u2 * (c[2] + u * c[3]);
            const double b = (c[4] + u * c[5]) + u2 * (c[6] + u * c[7]);
            const double d = ((c[8] + u * c[9]) + u2 * (c[10] + u * c[11])) + u4 * c[12];
            g = u * (a + u4 * (b + u4 * d));
        }
        const Pair l = log_parts<false>(bits(ax), 1);
        r = l.hi + (l.lo + g);
    } else if (ax < ASINH_SMALL) {
        if (ax < 0x1p-26) return x;  // x^3/6 is below half an ulp of x; keeps -0
        // x + x^3 P(x^2): the second part at most x/24, its few roundings
        // below 2^-57 of x.
        const double* c = ASINH_SMALL_POLY;
        const double z = ax * ax;
        const double z2 = z * z;
        const double z4 = z2 * z2;
        const double a = (c[0] + z * c[1]) + z2 * (c[2] + z * c[3]);
        const double b = (c[4] + z * c[5]) + z2 * (c[6] + z * c[7]);
        const double d = (c[8] + z * c[9]) + z2 * (c[10] + z * c[11]);
        r = ax + (ax * z) * (a + z4 * (b + z4 * d));
    } else {
        // v = ax + sqrt(ax^2 + 1) as a pair, its low part joining the
        // logarithm's reduced argument: the pair carries what rounding v would
        // lose where v is near 1.
        const double p = ax * ax;
        const double big = p > 1 ? p : 1.0, small = p > 1 ? 1.0 : p;
        const double s = big + small;
        const double s_lo = (small - (s - big)) + square_error(ax, p);
        const double q = std::sqrt(s);
        const double inv_s = 1 / s;  // beside the square root: q / s is 1 / q
        const double qq = q * q;
        const double q_lo = (((s - qq) - square_error(q, qq)) + s_lo) * (0.5 * (q * inv_s));
        const double v = q + ax;  // q > ax
        const double v_lo = (ax - (v - q)) + q_lo;
        const Pair l = log_parts<true>(bits(v), 0, v_lo);
        r = l.hi + l.lo;
    }
    return x < 0 ? -r : r;
}

// ---- atan2 -----------------------------------------------------------------

namespace {

// The angle of (den, num) turned into quadrant k: base_k + sign_k atan(num /
// den) for 0 <= num <= den, 2^-900 <= num, den <= 2^900.
inline double atan_quadrant(double num, double den, unsigned k) {
    const double sign = ATAN2_SIGN[k];
    // atan(num / den) = atan(c) + atan(t), c = j/16 (5 bits) the nearest to
    // num / den, t = (num - c den) / (den + c num) = N / D: each part of N and
    // D exact, t + t_lo = N / D to about 2^-100.
    double cd = (num / den) * ATAN_STEPS + SHIFT;
    const auto j = static_cast<unsigned>(bits(cd) - bits(SHIFT));
    cd -= SHIFT;
    const double c = cd * (1.0 / ATAN_STEPS);
    double nh, nl, dh, dl;
    cut(num, nh, nl);
    cut(den, dh, dl);
    const double p = c * den;
    const double Nh = num - p;  // exact: num / den is within 1/32 of c
    const double Nl = (p - c * dh) - c * dl;
    const double q = c * num;
    const double Dh = den + q;
    const double Dl = ((den - Dh) + q) + ((c * nh - q) + c * nl);
    // t = t1 + t2: t1 the quotient's first 26 bits, so that t1 times each
    // half of Dh is exact and Nh - t1 Dh_hi too (the two are within 2^-25);
    // t2 the rest, to the quotient's rounding.
    const double invD = 1 / Dh;
    double t1, t1_rest, Dhh, Dhl;
    cut(Nh * invD, t1, t1_rest);
    cut(Dh, Dhh, Dhl);
    const double t2 = (((Nh - t1 * Dhh) - t1 * Dhl) + (Nl - t1 * Dl)) * invD;
    const double t = t1 + t2;  // for the polynomial alone
    const double z = t * t;
    const double z2 = z * z;
    const double P = (ATAN_POLY[0] + z * ATAN_POLY[1]) + z2 * (ATAN_POLY[2] + z * ATAN_POLY[3]);
    const unsigned at = k * (ATAN_STEPS + 1) + j;
    // |base| > 1/16 > |t1| but where base is 0 (k and j 0): the sum's error
    // is (t1 - (s - base)) either way.
    const double base = ATAN2_HI[at];
    const double st = sign * t1;
    const double s = base + st;
    const double s_lo = st - (s - base);
    return s + (s_lo + (ATAN2_LO[at] + sign * (t2 + (t * z) * P)));
}

constexpr u64 ABS_MASK = ~(u64{1} << 63);

}  // namespace

double atan2(double y, double x) {
    const u64 ix = bits(x) & ABS_MASK, iy = bits(y) & ABS_MASK;
    double ax = from_bits(ix), ay = from_bits(iy);
    // Both in [2^-450, 2^450]: neither zero, infinite nor NaN, and no
    // product below under- or overflows.
    constexpr u64 LOW = 0x23d0000000000000ULL;         // 2^-450
    constexpr u64 SPAN = 0x5c10000000000000ULL - LOW;  // to 2^450
    if (ix - LOW > SPAN || iy - LOW > SPAN) [[unlikely]] {
        const bool ny = std::signbit(y), nx = std::signbit(x);
        double r;
        if (!(ax > 0 && ay > 0 && ax < INF && ay < INF)) {
            // NaN, a zero or an infinity.
            if (x != x || y != y) return x + y;
            if (ay == 0) {
                r = nx ? PI_HI : 0.0;
            } else if (ax == 0) {
                r = PIO2_HI;
            } else if (ay == INF && ax == INF) {
                r = nx ? 3 * PIO4_HI : PIO4_HI;
            } else if (ay == INF) {
                r = PIO2_HI;
            } else {
                r = nx ? PI_HI : 0.0;
            }
            return ny ? -r : r;
        }
        // Scaled so that the products below neither overflow nor lose bits to
        // underflow; the ratio is the same.
        const double big = ax > ay ? ax : ay, small = ax > ay ? ay : ax;
        if (big > 0x1p900 || small < 0x1p-900) {
            if (big > 0x1p900) {
                ax *= 0x1p-600;
                ay *= 0x1p-600;
            } else if (big < 0x1p300) {
                ax *= 0x1p600;
                ay *= 0x1p600;
            }
        }
        const bool steep = ay > ax;
        const double num = steep ? ax : ay, den = steep ? ay : ax;
        const unsigned k = (nx ? 2u : 0u) | (steep ? 1u : 0u);
        if (num < 0x1p-900) {
            // Still below 2^-900: the ratio is below 2^-1200, or num is den's
            // equal and so far too: zero or the quotient's own rounding.
            r = ATAN2_HI[k * (ATAN_STEPS + 1)] + ATAN2_SIGN[k] * (num / den);
        } else {
            r = atan_quadrant(num, den, k);
        }
        return ny ? -r : r;
    }
    const bool steep = iy > ix;
    const double r = atan_quadrant(from_bits(steep ? ix : iy), from_bits(steep ? iy : ix),
                                   static_cast<unsigned>(bits(x) >> 62 & 2) | (steep ? 1u : 0u));
    return static_cast<i64>(bits(y)) < 0 ? -r : r;
}

// ---- hypot -----------------------------------------------------------------

double hypot(double x, double y) {
    const u64 ix = bits(x) & ~(u64{1} << 63), iy = bits(y) & ~(u64{1} << 63);
    double ax = from_bits(ix < iy ? iy : ix);  // the larger (no branch on which)
    double ay = from_bits(ix < iy ? ix : iy);
    double unscale = 1;
    // One test on the bits for the common case: both in [2^-500, 2^500] and
    // within 2^60 of each other, where nothing needs scaling.
    constexpr u64 LOW = 0x20b0000000000000ULL;         // 2^-500
    constexpr u64 SPAN = 0x5f30000000000000ULL - LOW;  // to 2^500
    if (ix - LOW > SPAN || iy - LOW > SPAN || ax > 0x1p60 * ay) [[unlikely]] {
        if (ax == INF) return INF;
        if (ax != ax) return ay == INF ? INF : from_bits(ix) + from_bits(iy);  // NaN
        if (ay == 0) return ax;
        if (ax > 0x1p60 * ay) return ax + ay;  // ay^2 is below half an ulp of ax^2
        if (ax > 0x1p500) {
            ax *= 0x1p-600;
            ay *= 0x1p-600;
            unscale = 0x1p600;
        } else if (ay < 0x1p-500) {
            ax *= 0x1p600;
            ay *= 0x1p600;
            unscale = 0x1p-600;
        }
    }
    // ax^2 exact (Dekker's square) plus ay^2 rounded (at most half as large):
    // their sum is within 1.5 units of its last place, its square root within
    // 0.75 before its own rounding, and the result within 1 ulp of the
    // correctly rounded one.
    double ah, al;
    split(ax, ah, al);
    const double aa = ax * ax, bb = ay * ay;
    const double ea = ((ah * ah - aa) + 2 * (ah * al)) + al * al;
    const double s = aa + bb;
    const double es = ((aa - s) + bb) + ea;  // aa >= bb
    return std::sqrt(s + es) * unscale;
}

}  // namespace coaxleak::maths
