// SPDX-License-Identifier: GPL-3.0-or-later
// One half of the number-field differential: the same pseudo-random values
// written and the same pseudo-random strings read, one result a line, by
// the native build and by the WebAssembly build (whose C++ library lacks
// floating-point <charconv> and takes the C library's printf and strtod);
// numfield_diff.py compares the two outputs line by line.
//
//   numfield_diff COUNT SEED OUTPUT
//
// For each of COUNT rounds: "w" and format_field() of a double at a width
// and decimals, "f" and fitted_field() of it in a narrower field, every tenth round "s" and the shortest round-trip text of
// the double (the plot captions'), "r", a string and the bits parse_number() reads from it (or
// "bad").
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/numfield.h"
#include "plot/plot.h"
#include "text/shortest.h"

namespace {

std::uint64_t state = 0;

std::uint64_t next() {  // splitmix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }

double bits_to_double(std::uint64_t b) {
    double v = 0;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

std::uint64_t double_to_bits(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Half any bit pattern (every exponent, subnormals, infinities, NaN), half
// values as people type them: a few digits, a power of ten, halves and ties.
double random_double() {
    switch (below(4)) {
        case 0:
        case 1: return bits_to_double(next());
        case 2: {
            const double digits = static_cast<double>(next() % 100000000);
            const int e = static_cast<int>(below(40)) - 20;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.0fe%d", digits, e);
            return std::strtod(buf, nullptr) * (below(2) ? -1 : 1);
        }
        default: {
            // k / 2^j: exact binary values, many of them decimal ties.
            const double k = static_cast<double>(next() % 2000001) - 1000000;
            return std::ldexp(k, -static_cast<int>(below(40)));
        }
    }
}

void append_digits(std::string& s, unsigned n) {
    for (unsigned i = 0; i < n; ++i) s += static_cast<char>('0' + below(10));
}

// Strings near the grammar of a typed number, and some that break it.
std::string random_string() {
    std::string s;
    if (below(3) == 0) s += below(2) ? '-' : '+';
    append_digits(s, below(4) == 0 ? below(40) : below(8));
    if (below(2)) {
        s += '.';
        append_digits(s, below(4) == 0 ? below(40) : below(8));
    }
    if (below(2)) {
        s += below(2) ? 'e' : 'E';
        if (below(2)) s += below(2) ? '-' : '+';
        if (below(6) == 0) {
            s += '$';
            for (unsigned i = below(4); i > 0; --i) s += "0123456789abcdefABCDEF"[below(22)];
        } else {
            unsigned e = below(3) == 0 ? below(5000) : below(330);
            s += std::to_string(e);
        }
    }
    if (below(20) == 0 && !s.empty()) s[below(static_cast<unsigned>(s.size()))] = "x.e-+ $9"[below(8)];
    if (s.size() > 64) s.resize(64);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: numfield_diff COUNT SEED OUTPUT\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[3], "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "numfield_diff: cannot write %s\n", argv[3]);
        return 2;
    }
    const long count = std::atol(argv[1]);
    state = std::strtoull(argv[2], nullptr, 10);
    std::string out;
    for (long i = 0; i < count; ++i) {
        const double v = random_double();
        const int width = static_cast<int>(below(30));
        const int decimals = static_cast<int>(below(72)) - 4;
        out += "w ";
        out += coaxleak::format_field(v, width, decimals);
        out += "\nf ";
        out += coaxleak::fitted_field(v, width % 12, decimals % 8);
        out += '\n';
        if (i % 10 == 0) {
            out += "s ";
            coaxleak::append_shortest(out, v);
            out += '\n';
        }
        const std::string text = random_string();
        double r = 0;
        char bits[24];
        if (coaxleak::parse_number(text, r)) {
            std::snprintf(bits, sizeof bits, "%016" PRIx64, double_to_bits(r));
        } else {
            std::snprintf(bits, sizeof bits, "bad");
        }
        out += "r " + text + " " + bits + "\n";
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), f);
    return std::fclose(f) == 0 ? 0 : 1;
}
