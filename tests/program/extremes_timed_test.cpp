// Extreme inputs through the whole program: each input at its minimum, typical,
// 1e6, 1e36 and 1e300, alone and all together, and the inputs at which the
// model's arithmetic has no value (ROT or RO3 at 0, the feedline reflection
// at 1). For each: no crash, no hang (every key of the command loop answers
// within KEY_BUDGET), the fixed texts intact except where a figure too wide
// for its field covers caption text to its right, every figure written by
// the number-field rules (NAN, INF, -INF included) and every input at or above
// its minimum.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/numfield.h"
#include "program/driver.h"
#include "program/entry.h"
#include "model/model.h"
#include "program/session_support.h"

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
#if defined(NDEBUG) && !defined(COAXLEAK_INSTRUMENTED)
constexpr double KEY_BUDGET_MS = 100;
#else
constexpr double KEY_BUDGET_MS = 300;
#endif

// Passes of the command loop timed per case.
constexpr int TIMED_PASSES = 7;

constexpr std::string_view MENU_LINE =
    " Hit A..F to change input data.    S(tart again),   P(rint),   Q(uit) ...  ";
constexpr std::string_view VARY_1 =
    " Vary length of dipole: 1,2       Coax length: 3,4       Braid diameter: 5,6";
constexpr std::string_view VARY_2 =
    " Vary ground loss ohms: 7,8        Slow Freq: 9,0           Fast Freq: -,=";
constexpr std::string_view LABELS[3] = {
    " A. Overall dipole length, metres              D. Braid diameter, mm .. ",
    " B. Dipole wire diameter, mm ....              E. Ground loss, ohms ... ",
    " C. Length of coax line, metres .              F. Frequency, MHz ...... ",
};
constexpr std::string_view CAPTIONS[17] = {
    "",
    "    Dipole length         waves.          Coax braid length         waves.",
    "",
    "             INPUT IMPEDANCE:  R Ohms   jX Ohms",
    "                              --------  --------",
    "          of each half-dipole                    as seen from dipole centre.   ",
    "             of coaxial braid                    as seen at top end of braid.  ",
    "    of braid plus half-dipole                    Braid connected to right half.",
    "",
    "       SWR on 75-ohm feedline        : 1 at the antenna end of the line.",
    "",
    "        POWER RADIATED ->  Left-half-dipole   Right-half-dipole   Coaxial Braid",
    "                           ----------------   -----------------   -------------",
    " % of total power radiated ->          %                  %                 % ",
    "",
    "                                     Braid notional transmitting loss       dB",
    "                               Braid notional receiving loss, S-units         ",
};

// The fourteen figures of the results panel.
enum Figure { DIPOLE_WAVES, BRAID_WAVES, RIN1, XIN1, RCOAX, XCOAX, R4, X4, SWR, U1, U2, U3, TX_LOSS, RX_LOSS };
struct FigurePlace {
    int row, col, width, decimals;  // panel row, screen column
    bool j;
};
constexpr FigurePlace PLACES[14] = {
    {2, 18, 8, 3, false}, {2, 60, 8, 3, false}, {6, 30, 7, 0, false},  {6, 40, 6, 0, true},
    {7, 30, 7, 0, false}, {7, 40, 6, 0, true},  {8, 30, 7, 0, false},  {8, 40, 6, 0, true},
    {10, 30, 7, 1, false}, {14, 33, 6, 1, false}, {14, 52, 6, 1, false}, {14, 70, 6, 1, false},
    {16, 71, 5, 0, false}, {17, 71, 5, 1, false},
};

std::array<double, 14> figure_values(const CaseData& cd) {
    const double ln_q = std::log(100.0 / cd.U3);
    return {cd.L / cd.LAMBDA, cd.H / cd.LAMBDA, cd.RIN1, cd.XIN1, cd.RCOAX, cd.XCOAX, cd.R4,
            cd.X4, cd.SWR, cd.U1, cd.U2, cd.U3, 4.343 * ln_q, 0.721 * ln_q};
}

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

// Checks the working screen while the command loop waits. Captions covered by
// an earlier, wider figure may stay covered until the captions are drawn
// again, which no case here does.
class ScreenChecker {
public:
    explicit ScreenChecker(const CaseData& cd) : cd_(cd) {}

    void operator()(const Console& con) {
        if (con.row_text(25) != padded(MENU_LINE)) return;
        ++passes;
        const CaseData& cd = cd_;
        EXPECT_TRUE(cd.L >= MIN_L && cd.DIA >= MIN_DIA && cd.H >= MIN_H && cd.DIA2 >= MIN_DIA2 && cd.RG >= MIN_RG &&
                    cd.F >= MIN_F)
            << "an input below its minimum";
        EXPECT_EQ(con.row_text(23), padded(VARY_1));
        EXPECT_EQ(con.row_text(24), padded(VARY_2));
        // Input panel: labels intact, each value in its 8 columns.
        const std::array<std::string, 3> left = {value_field_text(cd.L, 2), value_field_text(cd.DIA, 2),
                                                 value_field_text(cd.H, 2)};
        const std::array<std::string, 3> right = {value_field_text(cd.DIA2, 1), value_field_text(cd.RG, 1),
                                                  value_field_text(cd.F, 3)};
        for (int r = 1; r <= 3; ++r) {
            std::string want = padded(LABELS[r - 1]);
            want.replace(33, 8, left[static_cast<std::size_t>(r - 1)]);
            want.replace(71, 8, right[static_cast<std::size_t>(r - 1)]);
            EXPECT_EQ(con.row_text(r), want) << "input panel row " << r;
        }
        // Results panel: the captions with each figure written over them at
        // its place, as wide as its text, wrapping after column 80.
        std::array<std::string, 19> want;
        for (int r = 1; r <= 19; ++r) want[static_cast<std::size_t>(r - 1)] = padded(r <= 17 ? CAPTIONS[r - 1] : "");
        const auto values = figure_values(cd);
        shown.fill("");
        for (int f = 0; f < 14; ++f) {
            const FigurePlace& p = PLACES[f];
            std::string text = format_field(values[static_cast<std::size_t>(f)], p.width, p.decimals);
            shown[static_cast<std::size_t>(f)] = text;
            if (p.j) text.push_back('j');
            auto at = static_cast<std::size_t>((p.row - 1) * SCREEN_COLS + p.col - 1);
            for (char ch : text) {
                ASSERT_LT(at, std::size_t{19 * SCREEN_COLS}) << "figure " << f << " would scroll the panel";
                covered_[at] = true;
                want[at / SCREEN_COLS][at % SCREEN_COLS] = ch;
                ++at;
            }
        }
        for (int r = 1; r <= 19; ++r) {
            const std::string got = con.row_text(r + 3);
            const std::string& w = want[static_cast<std::size_t>(r - 1)];
            for (std::size_t c = 0; c < SCREEN_COLS; ++c) {
                const bool old_figure = covered_[static_cast<std::size_t>(r - 1) * SCREEN_COLS + c];
                if (got[c] != w[c] && !old_figure) {
                    ADD_FAILURE() << "results panel row " << r << " column " << c + 1 << ":\n  expected |" << w
                                  << "|\n  actual   |" << got << "|";
                    break;
                }
            }
        }
    }

    int passes = 0;
    std::array<std::string, 14> shown;  // the figures' texts at the last pass

private:
    const CaseData& cd_;
    std::array<bool, 19 * SCREEN_COLS> covered_{};
};

struct Extreme {
    std::string name;
    std::array<std::string, 6> typed;  // A to F
    // Figures whose text must read exactly so (blanks trimmed) at the end.
    std::vector<std::pair<Figure, std::string>> expect = {};
    // When nonzero: the SWR at least this large in magnitude, its figure
    // wider than its field and running over the caption to its right.
    double huge_swr = 0;
};
void PrintTo(const Extreme& e, std::ostream* os) { *os << e.name; }

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b);
}

// Typical values: the first worked example.
const std::array<std::string, 6> TYPICAL = {"20", "2", "10", "6.4", "10", "7.1"};
const std::array<std::string, 6> MINIMA = {"1", "0.1", "1", "1", "0.001", "1"};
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
        {"minimum", MINIMA},
        {"typical", TYPICAL},
        {"1e6", {"1e6", "1e6", "1e6", "1e6", "1e6", "1e6"}},
        {"1e36", {"1e36", "1e36", "1e36", "1e36", "1e36", "1e36"}},
        {"1e300", {"1e300", "1e300", "1e300", "1e300", "1e300", "1e300"}},
    }};
    for (const auto& [level, values] : levels) out.push_back({std::string("all_") + level, values});
    // Beyond the range of the arithmetic: the wavelengths overflow to
    // infinity, every impedance has no value.
    out[4].expect = {{DIPOLE_WAVES, "INF"}, {BRAID_WAVES, "INF"}, {RIN1, "NAN"}, {XCOAX, "NAN"},
                     {SWR, "NAN"}, {U3, "NAN"}, {TX_LOSS, "NAN"}, {RX_LOSS, "NAN"}};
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
                   {"20", "2", "10", exact(2000 * 10 / std::exp(1.0)), "10", "7.1"},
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

class ExtremeInputs : public ::testing::TestWithParam<Extreme> {};

TEST_P(ExtremeInputs, WholeProgramStaysWithinItsScreens) {
    const Extreme& e = GetParam();
    TimedKeys keys;
    keys.type("E");
    for (const auto& v : e.typed) keys.line(v);
    // Seven prints: each a whole pass of the command loop with the inputs
    // unchanged, each timed.
    keys.type(std::string(static_cast<std::size_t>(TIMED_PASSES), 'P'));
    Console con(keys);
    CaseData cd;
    RecordingPrinter printer;
    ScreenChecker check(cd);
    keys.on_read = [&](const Console& c) { check(c); };
    bool ended = false;
    try {
        run_program(con, cd, printer);
    } catch (const ScriptEnd&) {
        ended = true;
    } catch (const ProgramExit& x) {
        ADD_FAILURE() << "the program ended with " << x.code;
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(check.passes, TIMED_PASSES + 1) << "the command loop should wait after every print";

    // The keys of the command loop, the fastest of them: what a pass costs the
    // program itself. A busy host only ever makes a pass look slower.
    ASSERT_GE(keys.key_ms.size(), static_cast<std::size_t>(TIMED_PASSES));
    const double fastest = *std::min_element(keys.key_ms.end() - TIMED_PASSES, keys.key_ms.end());
    EXPECT_LE(fastest, KEY_BUDGET_MS) << "fastest of " << TIMED_PASSES << " command keys, ms (L=" << cd.L
                                      << " H=" << cd.H << " F=" << cd.F << ")";

    for (const auto& [figure, text] : e.expect)
        EXPECT_EQ(trimmed(check.shown[figure]), text) << "figure " << figure;
    if (e.huge_swr > 0) {
        EXPECT_GE(std::fabs(cd.SWR), e.huge_swr);
        EXPECT_GT(check.shown[SWR].size(), 7u);
        // Written whole from column 30 over ": 1 at the" (panel row 10).
        EXPECT_EQ(con.row_text(13).substr(29, check.shown[SWR].size()), check.shown[SWR]);
    }
    if (std::getenv("COAXLEAK_SHOW_EXTREMES")) {
        std::string rows;
        for (int r = 1; r <= SCREEN_ROWS; ++r) rows += con.row_text(r) + "\n";
        std::printf("%s (fastest key %.2f ms)\n%s", e.name.c_str(), fastest, rows.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Program, ExtremeInputs, ::testing::ValuesIn(extremes()),
                         [](const auto& tp) { return tp.param.name; });

}  // namespace
}  // namespace coaxleak::testing
