// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the inputs and every figure the model derives for N random cases,
// each double as its 64-bit pattern in hexadecimal (exact, and written the
// same by every C library; every NaN as one), one case per line after a
// line naming the columns. Built for every target (Linux on any CPU, the browser's
// WebAssembly under node, Windows under wine), so that scripts/compare-figures
// can check that each gives the same bits as this machine's build.
//
//   figures_dump [N] [SEED]          (defaults 100000 and 1)
//   figures_dump --maths [N] [SEED]  the maths functions alone, on arguments
//                                    over their whole ranges
//
// Each case: the six inputs and the 34 figures of CALCULATE; then a braid
// route (down, slope or along the ground), a coax length and a choke or
// none, and the figures of calculate_route: CaseData's again and the braid
// line's own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "maths/maths.h"
#include "model/CaseData.h"
#include "model/braid_line.h"
#include "model/model.h"

namespace {

// splitmix64: the same numbers on every platform and standard library.
std::uint64_t next(std::uint64_t& s) {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Uniform in [0, 1), from the top 53 bits.
double unit(std::uint64_t& s) { return static_cast<double>(next(s) >> 11) * 0x1p-53; }

// Between lo and hi, the low end more often (u squared): no pow() or exp(),
// whose results could themselves differ between the builds. Each call is
// one statement of its own, so the draws come in one order everywhere.
double between(std::uint64_t& s, double lo, double hi) {
    const double u = unit(s);
    const double v = unit(s);
    return lo + (hi - lo) * u * v;
}

std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A NaN is written as one pattern: its sign and payload are the CPU's (x86
// makes Inf - Inf a negative NaN, ARM a positive one), and no output of the
// program shows them.
void put(double v, bool first = false) {
    const std::uint64_t b = v != v ? 0x7ff8000000000000ULL : bits(v);
    std::printf(first ? "%016llx" : " %016llx", static_cast<unsigned long long>(b));
}

struct Column {
    const char* name;
    double coaxleak::CaseData::*field;
};
#define COLUMN(f) \
    { #f, &coaxleak::CaseData::f }
// The figures CALCULATE derives, in step order.
constexpr Column kCaseFigures[] = {
    COLUMN(OMEGA), COLUMN(LAMBDA), COLUMN(ROT), COLUMN(RWIRE), COLUMN(BT),    COLUMN(RRT),   COLUMN(RT),
    COLUMN(AT),    COLUMN(XOT),    COLUMN(L1),  COLUMN(B1),    COLUMN(RIN1),  COLUMN(XIN1),  COLUMN(RO3),
    COLUMN(B3),    COLUMN(RR3),    COLUMN(R3),  COLUMN(XO3),   COLUMN(RCOAX), COLUMN(XCOAX), COLUMN(R4),
    COLUMN(X4),    COLUMN(R5),     COLUMN(X5),  COLUMN(I1),    COLUMN(I2),    COLUMN(I3),    COLUMN(P1),
    COLUMN(P2),    COLUMN(P3),     COLUMN(U1),  COLUMN(U2),    COLUMN(U3),    COLUMN(SWR),
};
#undef COLUMN
struct BraidColumn {
    const char* name;
    double coaxleak::BraidFigures::*field;
};
#define COLUMN(f) \
    { #f, &coaxleak::BraidFigures::f }
constexpr BraidColumn kBraidFigures[] = {
    COLUMN(I3MAX),   COLUMN(S_I3MAX), COLUMN(I_SHACK), COLUMN(P_CHOKE),
    COLUMN(ZFEED_R), COLUMN(ZFEED_X), COLUMN(I3_RE),   COLUMN(I3_IM),
};
#undef COLUMN

void dump_cases(long n, std::uint64_t seed) {
    std::printf("L DIA H DIA2 RG F");
    for (const Column& c : kCaseFigures) std::printf(" %s", c.name);
    std::printf(" route C h0 choke_at choke_R choke_X");
    for (const Column& c : kCaseFigures) std::printf(" route.%s", c.name);
    for (const BraidColumn& c : kBraidFigures) std::printf(" %s", c.name);
    std::printf("\n");
    for (long i = 0; i < n; ++i) {
        // The inputs a user types: dipoles of 1 to 100 m, 1 to 60 MHz (up to
        // 20 wavelengths), every input from its minimum up; one case in a
        // hundred much longer and higher in frequency (up to millions of
        // radians: the integral's closed form, long strip sums).
        const bool wide = next(seed) % 100 == 0;
        const double L = between(seed, 1, wide ? 1e5 : 100);
        const double DIA = between(seed, 0.1, 10);
        const double H = between(seed, 1, 100);
        const double DIA2 = between(seed, 1, 25);
        const double RG = between(seed, 0.001, 100);
        const double F = between(seed, 1, wide ? 3000 : 60);
        coaxleak::CaseData cd = coaxleak::case_inputs(L, DIA, H, DIA2, RG, F);
        coaxleak::CALCULATE(cd);
        put(cd.L, true);
        put(cd.DIA);
        put(cd.H);
        put(cd.DIA2);
        put(cd.RG);
        put(cd.F);
        for (const Column& c : kCaseFigures) put(cd.*c.field);

        // The braid's route, and a choke in half the cases.
        const auto route = static_cast<coaxleak::BraidRoute>(next(seed) % 3);
        const double C = between(seed, H, 3 * H);
        const double h0 = between(seed, 0.05, 1);
        const bool with_choke = next(seed) % 2 == 0;
        const double at = between(seed, 0, route == coaxleak::BraidRoute::down ? H : C);
        const double R = between(seed, 0, 2000);
        const double X = between(seed, -1000, 1000);
        const coaxleak::BraidPath path{route, C, h0};
        const coaxleak::BraidChoke choke{at, R, X};
        coaxleak::BraidFigures bf;
        coaxleak::CaseData rd = coaxleak::case_inputs(L, DIA, H, DIA2, RG, F);
        coaxleak::calculate_route(rd, path, with_choke ? &choke : nullptr, bf);
        put(static_cast<double>(route));
        put(C);
        put(h0);
        put(with_choke ? at : std::numeric_limits<double>::quiet_NaN());
        put(R);
        put(X);
        for (const Column& c : kCaseFigures) put(rd.*c.field);
        for (const BraidColumn& c : kBraidFigures) put(bf.*c.field);
        std::printf("\n");
    }
}

// Any finite double of either sign, by its bits.
double any_double(std::uint64_t& s) {
    double v;
    do {
        const std::uint64_t b = next(s);
        std::memcpy(&v, &b, sizeof v);
    } while (v != v || v - v != 0);
    return v;
}

void dump_maths(long n, std::uint64_t seed) {
    std::printf("x cos sin sincos.sin sincos.cos asinh t cos(t) y exp z log a b atan2 hypot\n");
    for (long i = 0; i < n; ++i) {
        const double x = any_double(seed);
        const double t = between(seed, -2e5, 2e5);  // where the strip sum takes its cosines
        const double y = between(seed, -746, 710);
        const double z = any_double(seed);
        const double a = any_double(seed);
        const double b = any_double(seed);
        const coaxleak::maths::SinCos sc = coaxleak::maths::sincos(x);
        const double zz = z < 0 ? -z : z;
        const double row[] = {x,
                              coaxleak::maths::cos(x),
                              coaxleak::maths::sin(x),
                              sc.sin,
                              sc.cos,
                              coaxleak::maths::asinh(x),
                              t,
                              coaxleak::maths::cos(t),
                              y,
                              coaxleak::maths::exp(y),
                              zz,
                              coaxleak::maths::log(zz),
                              a,
                              b,
                              coaxleak::maths::atan2(a, b),
                              coaxleak::maths::hypot(a, b)};
        for (std::size_t k = 0; k < sizeof row / sizeof row[0]; ++k) put(row[k], k == 0);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    const bool maths = argc > 1 && std::strcmp(argv[1], "--maths") == 0;
    if (maths) ++arg;
    const long n = argc > arg ? std::strtol(argv[arg], nullptr, 10) : 100000;
    const std::uint64_t seed = argc > arg + 1 ? std::strtoull(argv[arg + 1], nullptr, 10) : 1;
    if (maths) {
        dump_maths(n, seed);
    } else {
        dump_cases(n, seed);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
