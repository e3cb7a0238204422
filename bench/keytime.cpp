// SPDX-License-Identifier: GPL-3.0-or-later
// The wall time of every vary key through the whole program (the command
// loop on the in-memory console: the key's command, limits, echo,
// CALCULATE, WRITERESULTS, the help lines), measured in-process with the
// system's finest clock, so that builds for different systems (the Windows
// build under wine among them) can be set side by side on the same case.
//
//   keytime [PRESSES [L DIA H DIA2 RG F]]
//
// Defaults: 40 presses of each of the twelve vary keys, in turns (down, up,
// ...) so that the case stays near where it started, on the long-conductor
// case (both conductors just below the length from which the radiation
// integral takes its closed form at twice 150 MHz). Writes one JSON object:
// per key the median and the largest time in milliseconds, the clock's
// resolution, and the inputs and the last figures (their bits in hexadecimal, so
// that two builds can be seen to have done the same arithmetic).
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "console/Console.h"
#include "console/KeySource.h"
#include "console/ScriptedKeys.h"
#include "model/CaseData.h"
#include "program/driver.h"
#include "program/printer.h"

namespace {

using namespace coaxleak;

// Seconds from an arbitrary start, from QueryPerformanceCounter on Windows
// (wine's is the host's monotonic clock) and CLOCK_MONOTONIC elsewhere.
class FineClock {
public:
    FineClock() {
#ifdef _WIN32
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        per_second_ = static_cast<double>(f.QuadPart);
#endif
    }
    double now() const {
#ifdef _WIN32
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        return static_cast<double>(t.QuadPart) / per_second_;
#else
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
#endif
    }
    // The smallest step seen between two readings.
    double resolution() const {
        double best = 1;
        for (int i = 0; i < 1000; ++i) {
            const double a = now();
            double b = now();
            while (b == a) b = now();
            best = std::min(best, b - a);
        }
        return best;
    }

private:
    double per_second_ = 1;
};

constexpr std::string_view VARY_KEYS = "1234567890-=";

struct Done {};

// "E", the six inputs, then the vary keys; each vary key timed from its
// hand-over to the next key read.
class TimedVaryKeys : public KeySource {
public:
    TimedVaryKeys(const std::array<std::string, 6>& inputs, int presses) : presses_(presses) {
        setup_.type("E");
        for (const std::string& v : inputs) setup_.line(v);
        ms_.resize(VARY_KEYS.size());
    }

    Key wait_key(const Console& screen) override {
        const double now = clock_.now();
        if (handed_ >= 0) ms_[static_cast<std::size_t>(handed_)].push_back((now - handed_at_) * 1e3);
        if (setup_.remaining() > 0) return setup_.wait_key(screen);
        if (next_ >= presses_ * static_cast<int>(VARY_KEYS.size())) throw Done{};
        handed_ = next_ % static_cast<int>(VARY_KEYS.size());
        ++next_;
        handed_at_ = clock_.now();
        return Key::ch(static_cast<unsigned char>(VARY_KEYS[static_cast<std::size_t>(handed_)]));
    }

    const std::vector<std::vector<double>>& ms() const { return ms_; }
    const FineClock& clock() const { return clock_; }

private:
    ScriptedKeys setup_;
    FineClock clock_;
    int presses_;
    int next_ = 0;
    int handed_ = -1;
    double handed_at_ = 0;
    std::vector<std::vector<double>> ms_;
};

class NoPrinter : public PrintService {
public:
    void print(const std::string&) override {}
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : (n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
    int presses = 40;
    std::array<std::string, 6> inputs = {"31830.98", "2", "15915.49", "6.4", "10", "150"};
    if (argc != 1 && argc != 2 && argc != 8) {
        std::fprintf(stderr, "usage: keytime [PRESSES [L DIA H DIA2 RG F]]\n");
        return 2;
    }
    if (argc >= 2) presses = std::max(1, std::atoi(argv[1]));
    if (argc == 8) {
        for (std::size_t i = 0; i < 6; ++i) inputs[i] = argv[i + 2];
    }
    TimedVaryKeys keys(inputs, presses);
    Console con(keys);
    CaseData cd;
    NoPrinter printer;
    try {
        run_program(con, cd, printer);
    } catch (const Done&) {
    } catch (const ProgramExit& e) {
        std::fprintf(stderr, "keytime: the program ended with %d\n", e.code);
        return 1;
    }
    std::printf("{\"presses\": %d, \"inputs\": [", presses);
    for (std::size_t i = 0; i < 6; ++i) std::printf("%s\"%s\"", i ? ", " : "", inputs[i].c_str());
    std::printf("], \"resolution_ms\": %.6g, \"keys\": {", keys.clock().resolution() * 1e3);
    for (std::size_t k = 0; k < VARY_KEYS.size(); ++k) {
        const std::vector<double>& v = keys.ms()[k];
        std::printf("%s\"%c\": {\"median_ms\": %.6g, \"max_ms\": %.6g}", k ? ", " : "", VARY_KEYS[k], median(v),
                    v.empty() ? 0 : *std::max_element(v.begin(), v.end()));
    }
    const auto bits = [](double v) {
        std::uint64_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    std::printf("}, \"last\": {\"L\": \"%016" PRIx64 "\", \"F\": \"%016" PRIx64 "\", \"R5\": \"%016" PRIx64
                "\", \"U3\": \"%016" PRIx64 "\"}}\n",
                bits(cd.L), bits(cd.F), bits(cd.R5), bits(cd.U3));
    return 0;
}
