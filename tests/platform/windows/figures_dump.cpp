// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the six inputs and every figure CALCULATE derives for N random
// cases, each double as a hexadecimal float (exact), one case per line.
// Built for Linux and for Windows, so that scripts/compare-windows-figures
// can measure how far the two builds' maths libraries take the figures apart.
//
//   figures_dump [N] [SEED]      (defaults 100000 and 1)
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "model/CaseData.h"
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
// whose results could themselves differ between the builds.
double between(std::uint64_t& s, double lo, double hi) { return lo + (hi - lo) * unit(s) * unit(s); }

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    for (long i = 0; i < n; ++i) {
        // The inputs a user types: dipoles of 1 to 100 m, 1 to 60 MHz (up to
        // 20 wavelengths), every input from its minimum up.
        coaxleak::CaseData cd =
            coaxleak::case_inputs(between(seed, 1, 100), between(seed, 0.1, 10), between(seed, 1, 100),
                                  between(seed, 1, 25), between(seed, 0.001, 100), between(seed, 1, 60));
        coaxleak::CALCULATE(cd);
        const double fields[] = {cd.L,     cd.DIA,   cd.H,    cd.DIA2, cd.RG, cd.F,   cd.OMEGA, cd.LAMBDA,
                                 cd.ROT,   cd.RWIRE, cd.BT,   cd.RRT,  cd.RT, cd.AT,  cd.XOT,   cd.L1,
                                 cd.B1,    cd.RIN1,  cd.XIN1, cd.RO3,  cd.B3, cd.RR3, cd.R3,    cd.XO3,
                                 cd.RCOAX, cd.XCOAX, cd.R4,   cd.X4,   cd.R5, cd.X5,  cd.I1,    cd.I2,
                                 cd.I3,    cd.P1,    cd.P2,   cd.P3,   cd.U1, cd.U2,  cd.U3,    cd.SWR};
        for (std::size_t f = 0; f < sizeof fields / sizeof fields[0]; ++f)
            std::printf(f == 0 ? "%a" : " %a", fields[f]);
        std::printf("\n");
    }
    return 0;
}
