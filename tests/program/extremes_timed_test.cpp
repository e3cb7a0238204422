// SPDX-License-Identifier: GPL-3.0-or-later
// Extreme inputs through the whole program: each input at its minimum, typical,
// 1e6, 1e36 and 1e300, alone and all together, and the inputs at which the
// model's arithmetic has no value (ROT or RO3 at 0, the feedline reflection
// at 1). For each: no crash, no hang (every key of the command loop answers
// within KEY_BUDGET), the whole working screen as it must be (the fixed texts
// intact, every figure within its field as the number-field rules write it,
// NAN, INF, -INF included) and every input at or above its minimum. Then the
// keys of very long conductors, which must answer within a fraction of that.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/numfield.h"
#include "program/driver.h"
#include "program/entry.h"
#include "model/model.h"
#include "support/golden.h"

namespace coaxleak::testing {
namespace {

// The processor time of this thread, in milliseconds: what a key costs the
// program itself, whatever else the machine is busy with while tests run in
// parallel.
double thread_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A key of the command loop must answer within this, wherever the conductors
// are at most 1e5 wavelengths long (and far beyond, where the integral has a
// closed form). Every case of this file lies there. The budget is the
// optimised program's; instrumented or unoptimised builds do the same
// arithmetic about 1.5 times slower and get three times the budget.
#if defined(__SANITIZE_ADDRESS__)
#define COAXLEAK_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COAXLEAK_INSTRUMENTED 1
#endif
#endif
//
// The Windows build (under wine, whose thread clock moves in steps of 10 ms)
// does the same arithmetic as fast as the Linux build (bench/windows_keys.py);
// its optimised budgets are 1.5 times these, the most it may take beside the
// Linux build.
#if defined(_WIN32)
constexpr double WINDOWS_SLACK = 1.5;
#else
constexpr double WINDOWS_SLACK = 1;
#endif
#if defined(NDEBUG) && !defined(COAXLEAK_INSTRUMENTED)
constexpr double KEY_BUDGET_MS = 100 * WINDOWS_SLACK;
#else
constexpr double KEY_BUDGET_MS = 300;
#endif

// Passes of the command loop timed per case.
constexpr int TIMED_PASSES = 7;

// Keys from a script, each timed from its hand-over to the next key read;
// at every read while the command loop waits the screen is checked.
class TimedKeys : public ScriptedKeys {
public:
    Key wait_key(const Console& con) override {
        const double now = thread_ms();
        if (handed_) key_ms.push_back(now - handed_at_);
        if (on_read) on_read(con);
        const Key k = ScriptedKeys::wait_key(con);  // throws ScriptEnd at the end
        handed_ = true;
        handed_at_ = thread_ms();
        return k;
    }
    std::function<void(const Console&)> on_read;
    std::vector<double> key_ms;  // one per key after the first

private:
    bool handed_ = false;
    double handed_at_ = 0;
};

// Checks the whole working screen at every key read while the command loop
// waits, and keeps the figures' texts of the last pass.
class ScreenChecker {
public:
    explicit ScreenChecker(const CaseData& cd) : cd_(cd) {}

    void operator()(const Console& con) {
        if (con.row_text(25) != padded(MENU_LINE)) return;
        ++passes;
        for (const std::string& fault : working_screen_faults(con, cd_)) ADD_FAILURE() << fault;
        for (int f = 0; f < FIGURES; ++f) shown[static_cast<std::size_t>(f)] = figure_text(con, static_cast<Figure>(f));
    }

    int passes = 0;
    std::array<std::string, FIGURES> shown;  // the figures' texts at the last pass

private:
    const CaseData& cd_;
};

struct Extreme {
    std::string name;
    std::array<std::string, 6> typed;  // A to F
    // Figures whose text must read exactly so (blanks trimmed) at the end.
    std::vector<std::pair<Figure, std::string>> expect = {};
    // When nonzero: the SWR at least this large in magnitude, its figure
    // too wide for the fixed form and shown in the exponent form that fits.
    double huge_swr = 0;
};
void PrintTo(const Extreme& e, std::ostream* os) { *os << e.name; }

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b);
}

std::array<std::string, 6> typed(const WorkedCase& c) {
    std::array<std::string, 6> out;
    for (std::size_t i = 0; i < 6; ++i) out[i] = std::string(c.typed[i]);
    return out;
}
// Typical values: the first worked example.
const std::array<std::string, 6> TYPICAL = typed(EXAMPLE_1);

// The first worked example with input `index` (0 for A .. 5 for F) typed as `value`.
std::array<std::string, 6> example1_with(std::size_t index, std::string value) {
    std::array<std::string, 6> t = TYPICAL;
    t[index] = std::move(value);
    return t;
}
constexpr const char* INPUT_NAMES[6] = {"L", "DIA", "H", "DIA2", "RG", "F"};

std::string exact(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The dipole diameter at which ROT changes sign, for L = H = 1 (about
// 1151.5 mm): the first double at which CALCULATE gives ROT <= 0.
double dia_at_rot_zero() {
    auto rot = [](double dia) {
        CaseData cd = case_inputs(1, dia, 1, 6.4, 10, 7.1);
        CALCULATE(cd);
        return cd.ROT;
    };
    double lo = 1000, hi = 1300;  // ROT > 0 at lo, < 0 at hi
    while (std::nextafter(lo, hi) < hi) {
        const double mid = lo + (hi - lo) / 2;
        (rot(mid) > 0 ? lo : hi) = mid;
    }
    return hi;
}

std::vector<Extreme> extremes() {
    std::vector<Extreme> out;
    const std::array<std::pair<const char*, std::array<std::string, 6>>, 5> levels = {{
        {"minimum", typed(MINIMA)},
        {"typical", TYPICAL},
        {"1e6", {"1e6", "1e6", "1e6", "1e6", "1e6", "1e6"}},
        {"1e36", {"1e36", "1e36", "1e36", "1e36", "1e36", "1e36"}},
        {"1e300", {"1e300", "1e300", "1e300", "1e300", "1e300", "1e300"}},
    }};
    for (const auto& [level, values] : levels) out.push_back({std::string("all_") + level, values});
    // Beyond the range of the arithmetic: the wavelengths overflow to
    // infinity, every impedance has no value.
    out[4].expect = {{DIPOLE_WAVES, "INF"}, {BRAID_WAVES, "INF"}, {RIN1, "NAN"},    {XCOAX, "NAN"},
                     {SWR, "NAN"},          {U3, "NAN"},          {TX_LOSS, "NAN"}, {RX_LOSS, "NAN"}};
    for (int i = 0; i < 6; ++i)
        for (const auto& [level, values] : levels) {
            if (std::string_view(level) == "typical") continue;
            Extreme e{std::string(INPUT_NAMES[i]) + "_" + level, TYPICAL};
            e.typed[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i)];
            out.push_back(e);
        }
    // Both conductors 1e5 wavelengths long (a wavelength of 1 m): the
    // longest for which a key must answer within the budget.
    out.push_back({"conductors_1e5_waves", {"1e5", "2", "1e5", "6.4", "10", "300"}});
    // Below every minimum, as far as a double goes: all raised to the minima.
    out.push_back({"all_below_minimum", {"-1e300", "-1e300", "-1e300", "-1e300", "-1e300", "-1e300"}});
    // ROT at 0: step 8 divides by it.
    // The half-dipole has no impedance; the braid's, which does not depend
    // on it, is still shown.
    out.push_back({"ROT_at_zero",
                   {"1", exact(dia_at_rot_zero()), "1", "6.4", "10", "7.1"},
                   {{RIN1, "NAN"}, {XIN1, "NAN"}, {RCOAX, "10"}, {XCOAX, "43"}, {SWR, "NAN"}, {U1, "NAN"}}});
    // RO3 at 0: DIA2 = 2000 H / e, step 23 divides by it.
    // The braid has no impedance; the half-dipole's (steps without DIA2)
    // is that of the first worked example.
    out.push_back({"RO3_at_zero",
                   example1_with(3, exact(2000 * 10 / std::exp(1.0))),
                   {{RIN1, "30"}, {XIN1, "-47"}, {RCOAX, "NAN"}, {R4, "NAN"}, {U3, "NAN"}, {TX_LOSS, "NAN"}}});
    // The reflection on the feedline at 1 (2 X5 = 75 R5), step 54 divides by
    // 1 - Y: found by bisection on a path of inputs, with ROT small.
    out.push_back({"Y_at_one",
                   {"1.3223679199542164", "1521.7682874200918", "1.3415078264334337", "464.27826202630854",
                    "0.0019064072250942516", "2.6612174915845066"},
                   {},
                   1e12});
    return out;
}

// Plays "E", the six typed values and TIMED_PASSES prints (each a whole pass
// of the command loop with the inputs unchanged), checking the working screen
// at every key read; returns the fastest of the timed keys in milliseconds,
// what a pass costs the program itself (a busy host only makes a pass look
// slower).
struct TimedRun {
    CaseData cd;
    TimedKeys keys;
    Console con{keys};
    RecordingPrinter printer;
    ScreenChecker check{cd};
    double fastest_ms = 0;

    explicit TimedRun(const std::array<std::string, 6>& typed) {
        keys.type("E");
        for (const auto& v : typed) keys.line(v);
        keys.type(std::string(static_cast<std::size_t>(TIMED_PASSES), 'P'));
        keys.on_read = [this](const Console& c) { check(c); };
        bool ended = false;
        try {
            run_program(con, cd, printer);
        } catch (const ScriptEnd&) {
            ended = true;
        } catch (const ProgramExit& x) {
            ADD_FAILURE() << "the program ended with " << x.code;
        }
        EXPECT_TRUE(ended);
        EXPECT_EQ(check.passes, TIMED_PASSES + 1) << "the command loop should wait after every print";
        if (keys.key_ms.size() >= static_cast<std::size_t>(TIMED_PASSES))
            fastest_ms = *std::min_element(keys.key_ms.end() - TIMED_PASSES, keys.key_ms.end());
        else
            ADD_FAILURE() << "fewer keys than passes";
    }
};

class ExtremeInputs : public ::testing::TestWithParam<Extreme> {};

TEST_P(ExtremeInputs, WholeProgramStaysWithinItsScreens) {
    const Extreme& e = GetParam();
    TimedRun run(e.typed);
    const CaseData& cd = run.cd;
    const Console& con = run.con;
    const ScreenChecker& check = run.check;
    const double fastest = run.fastest_ms;
    EXPECT_LE(fastest, KEY_BUDGET_MS) << "fastest of " << TIMED_PASSES << " command keys, ms (L=" << cd.L
                                      << " H=" << cd.H << " F=" << cd.F << ")";

    for (const auto& [figure, text] : e.expect) EXPECT_EQ(trimmed(check.shown[figure]), text) << "figure " << figure;
    if (e.huge_swr > 0) {
        EXPECT_GE(std::fabs(cd.SWR), e.huge_swr);
        EXPECT_NE(check.shown[SWR].find('E'), std::string::npos) << check.shown[SWR];
        // Its caption, ": 1 at the" from column 38 of panel row 10, is intact.
        EXPECT_EQ(con.row_text(13).substr(29), padded(CAPTIONS[9].text).substr(29).replace(0, 7, check.shown[SWR]));
    }
    if (std::getenv("COAXLEAK_SHOW_EXTREMES")) {
        std::string rows;
        for (int r = 1; r <= SCREEN_ROWS; ++r) rows += con.row_text(r) + "\n";
        std::printf("%s (fastest key %.2f ms)\n%s", e.name.c_str(), fastest, rows.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Program, ExtremeInputs, ::testing::ValuesIn(extremes()),
                         [](const auto& tp) { return tp.param.name; });

// Conductors many wavelengths long: the frequency typed in hertz by mistake,
// and far beyond; and both conductors just short of the length from which the
// radiation integral takes its closed form, the most work a key can ask of the
// strip sum. Each key must answer within FAST_KEY_MS (instrumented builds:
// three times that), where the strip sum used to take up to two minutes.
#if defined(NDEBUG) && !defined(COAXLEAK_INSTRUMENTED)
constexpr double FAST_KEY_MS = 25 * WINDOWS_SLACK;
#else
constexpr double FAST_KEY_MS = 75;
#endif

struct LongConductors {
    const char* name;
    std::array<std::string, 6> typed;
};
void PrintTo(const LongConductors& c, std::ostream* os) { *os << c.name; }

std::array<std::string, 6> example1_at(const char* f) { return example1_with(5, f); }

class LongConductorKeys : public ::testing::TestWithParam<LongConductors> {};

TEST_P(LongConductorKeys, AnswerAtOnce) {
    TimedRun run(GetParam().typed);
    EXPECT_LE(run.fastest_ms, FAST_KEY_MS) << "fastest of " << TIMED_PASSES << " command keys, ms (L=" << run.cd.L
                                           << " H=" << run.cd.H << " F=" << run.cd.F << ")";
    if (std::getenv("COAXLEAK_SHOW_EXTREMES"))
        std::printf("%s: fastest key %.3f ms\n", GetParam().name, run.fastest_ms);
}

INSTANTIATE_TEST_SUITE_P(
    Program, LongConductorKeys,
    ::testing::Values(LongConductors{"F_1698241327", example1_at("1698241327")},
                      LongConductors{"F_5e8", example1_at("5e8")}, LongConductors{"F_1e8", example1_at("1e8")},
                      LongConductors{"F_7100000_hertz", example1_at("7100000")},
                      LongConductors{"F_1e12", example1_at("1e12")},
                      // F = 300 MHz: a wavelength of 1 m; the half-dipole's argument
                      // pi L and the braid's 2 pi H both just below 1e5 radians.
                      LongConductors{"both_just_below_the_switch", {"31830.98", "2", "15915.49", "6.4", "10", "300"}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(LongConductorKeys, TheLongestCaseIsJustBelowTheSwitch) {
    CaseData cd = case_inputs(31830.98, 2, 15915.49, 6.4, 10, 300);
    CalculateLocals l;
    CALCULATE(cd, l);
    for (double R : {l.ARG6, cd.B3}) {
        EXPECT_LE(R, RADOHMS_STRIP_SUM_LIMIT);
        EXPECT_GT(R, 0.9999 * RADOHMS_STRIP_SUM_LIMIT);
    }
}

}  // namespace
}  // namespace coaxleak::testing
