// SPDX-License-Identifier: GPL-3.0-or-later
// The NEC-2 cross-check's pure parts: the deck read back card by card, the
// solver's printed output read back (a synthetic printout in the solver's
// layout; real printouts are read in tests/platform/posix/nec_runner_test),
// the SWR rule and the comparison with the model.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nec/compare.h"
#include "nec/deck.h"
#include "nec/printout.h"
#include "nec/solver_run.h"
#include "nec/deck_cases.h"
#include "support/expect_error.h"
#include "model/model.h"

using namespace coaxleak::nec;

namespace coaxleak {
namespace {

// ------------------------------------------------------------ deck reader

struct Card {
    std::string name;
    std::vector<double> f;  // the numeric fields, in order
    std::string text;       // the rest of a comment card
};

std::vector<Card> read_deck(const std::string& deck) {
    std::vector<Card> cards;
    std::istringstream in(deck);
    std::string line;
    while (std::getline(in, line)) {
        Card c;
        c.name = line.substr(0, 2);
        if (c.name == "CM" || c.name == "CE") {
            c.text = line.size() > 3 ? line.substr(3) : "";
        } else {
            std::istringstream fields(line.substr(2));
            std::string t;
            while (fields >> t) {
                std::size_t used = 0;
                c.f.push_back(std::stod(t, &used));
                EXPECT_EQ(used, t.size()) << line;
            }
        }
        cards.push_back(c);
    }
    return cards;
}

struct Wire {
    int tag, segs;
    double x1, y1, z1, x2, y2, z2, radius;
};

struct Deck {
    std::vector<Card> cards;
    std::vector<Wire> wires;
    std::vector<Card> of(const std::string& name) const {
        std::vector<Card> out;
        for (const Card& c : cards) {
            if (c.name == name) out.push_back(c);
        }
        return out;
    }
};

Deck parse_deck(const std::string& text) {
    Deck d;
    d.cards = read_deck(text);
    for (const Card& c : d.of("GW")) {
        EXPECT_EQ(c.f.size(), 9u);
        if (c.f.size() != 9) continue;
        d.wires.push_back({static_cast<int>(c.f[0]), static_cast<int>(c.f[1]), c.f[2], c.f[3], c.f[4], c.f[5], c.f[6],
                           c.f[7], c.f[8]});
    }
    return d;
}

TEST(NecDeck, GeometryLoadsSourceAndFrequenciesReadBack) {
    for (const DeckCase& dc : DECK_CASES) {
        SCOPED_TRACE(dc.name);
        const analysis::Range& freq = dc.freq;
        const std::vector<double> fs = nec_frequencies(freq);
        const double highest = highest_of(fs);
        const NecLayout lay = nec_layout(dc.cd, highest);
        const Deck d = parse_deck(nec_deck(dc.cd, lay, freq));
        const CaseData& cd = dc.cd;

        // Comments first, ended by CE, naming every wire; EN last.
        ASSERT_GE(d.cards.size(), 4u);
        std::size_t k = 0;
        std::string comments;
        while (k < d.cards.size() && d.cards[k].name == "CM") comments += d.cards[k++].text + "\n";
        ASSERT_LT(k, d.cards.size());
        EXPECT_EQ(d.cards[k].name, "CE");
        for (const char* w : {"wire 1: left half-dipole", "wire 2: right half-dipole", "wire 3: braid"}) {
            EXPECT_NE(comments.find(w), std::string::npos) << w;
        }
        EXPECT_EQ(d.cards.back().name, "EN");
        EXPECT_EQ(d.of("XQ").size(), 1u);

        // Three wires: the halves along x at height H meeting at the centre,
        // the braid from the centre down to the ground plane.
        ASSERT_EQ(d.wires.size(), 3u);
        const Wire& l = d.wires[0];
        const Wire& r = d.wires[1];
        const Wire& b = d.wires[2];
        EXPECT_EQ(l.tag, NEC_TAG_LEFT);
        EXPECT_EQ(r.tag, NEC_TAG_RIGHT);
        EXPECT_EQ(b.tag, NEC_TAG_BRAID);
        const double e = 1e-9;
        EXPECT_NEAR(l.x1, -cd.L / 2, e);
        EXPECT_NEAR(l.x2, 0, e);
        EXPECT_NEAR(r.x1, 0, e);
        EXPECT_NEAR(r.x2, cd.L / 2, e);
        for (const Wire* w : {&l, &r}) {
            EXPECT_EQ(w->y1, 0);
            EXPECT_EQ(w->y2, 0);
            EXPECT_NEAR(w->z1, cd.H, e);
            EXPECT_NEAR(w->z2, cd.H, e);
            EXPECT_NEAR(w->radius, cd.DIA / 2000, 1e-12);
        }
        EXPECT_EQ(b.x1, 0);
        EXPECT_EQ(b.x2, 0);
        EXPECT_EQ(b.y1, 0);
        EXPECT_EQ(b.y2, 0);
        EXPECT_NEAR(b.z1, cd.H, e);
        EXPECT_EQ(b.z2, 0);
        EXPECT_NEAR(b.radius, cd.DIA2 / 2000, 1e-12);

        // Segments: the fewest of at most a 160th of the shortest wavelength,
        // never fewer than the floor; both halves alike.
        const double target = 300 / highest / 160;
        EXPECT_EQ(l.segs, r.segs);
        EXPECT_EQ(l.segs, lay.seg_half);
        EXPECT_EQ(b.segs, lay.seg_braid);
        const std::pair<int, double> wires[] = {{l.segs, cd.L / 2}, {b.segs, cd.H}};
        for (const auto& [n, length] : wires) {
            EXPECT_GE(n, NEC_MIN_SEGMENTS);
            EXPECT_LE(length / n, target * (1 + 1e-9));
            if (n > NEC_MIN_SEGMENTS) {
                EXPECT_GT(length / (n - 1), target);
            }
        }

        // Perfect ground with the image-joined foot; copper everywhere; RG
        // on the braid's foot segment; the source on the left half's last
        // segment, next to the junction.
        ASSERT_EQ(d.of("GE").size(), 1u);
        EXPECT_EQ(d.of("GE")[0].f.at(0), 1);
        ASSERT_EQ(d.of("GN").size(), 1u);
        EXPECT_EQ(d.of("GN")[0].f.at(0), 1);
        const std::vector<Card> loads = d.of("LD");
        ASSERT_EQ(loads.size(), 2u);
        const std::vector<double> copper{5, 0, 0, 0, 5.8e7};
        EXPECT_EQ(loads[0].f, copper);
        ASSERT_GE(loads[1].f.size(), 5u);
        EXPECT_EQ(loads[1].f[0], 0);
        EXPECT_EQ(loads[1].f[1], NEC_TAG_BRAID);
        EXPECT_EQ(loads[1].f[2], b.segs);
        EXPECT_EQ(loads[1].f[3], b.segs);
        EXPECT_NEAR(loads[1].f[4], cd.RG, cd.RG * 1e-9);
        for (std::size_t i = 5; i < loads[1].f.size(); ++i) EXPECT_EQ(loads[1].f[i], 0);
        const std::vector<Card> ex = d.of("EX");
        ASSERT_EQ(ex.size(), 1u);
        const std::vector<double> source{0, NEC_TAG_LEFT, static_cast<double>(l.segs), 0, 1, 0};
        EXPECT_EQ(ex[0].f, source);

        // One FR card: every frequency asked for.
        const std::vector<Card> fr = d.of("FR");
        ASSERT_EQ(fr.size(), 1u);
        ASSERT_EQ(fr[0].f.size(), 6u);
        EXPECT_EQ(fr[0].f[0], 0);
        EXPECT_EQ(fr[0].f[1], static_cast<double>(fs.size()));
        for (std::size_t i = 0; i < fs.size(); ++i) {
            EXPECT_NEAR(fr[0].f[4] + static_cast<double>(i) * fr[0].f[5], fs[i], 1e-9 * fs[i]);
        }
    }
}

// A spot list: one FR card of one frequency and an XQ card after it for each
// frequency, in the order given; the rest of the deck as for its highest
// frequency alone.
TEST(NecDeck, ASpotListGivesOneFrAndXqPerFrequencyInOrder) {
    const CaseData cd = case_inputs(20, 2, 10, 6.4, 10, 0);
    const analysis::Range spots = analysis::spot_values({7.1, 3.6, 14.2});
    const std::vector<double> fs = nec_frequencies(spots);
    EXPECT_EQ(fs, spots.list);
    const NecLayout lay = nec_layout(cd, 14.2);
    const std::string deck = nec_deck(cd, lay, spots);
    const std::vector<Card> cards = read_deck(deck);
    ASSERT_GE(cards.size(), 7u);
    // The tail: FR XQ FR XQ FR XQ EN, each FR a single frequency.
    const std::size_t tail = cards.size() - 7;
    for (std::size_t i = 0; i < 3; ++i) {
        const Card& fr = cards[tail + 2 * i];
        ASSERT_EQ(fr.name, "FR");
        EXPECT_EQ(fr.f, (std::vector<double>{0, 1, 0, 0, spots.list[i], 0}));
        EXPECT_EQ(cards[tail + 2 * i + 1].name, "XQ");
    }
    EXPECT_EQ(cards.back().name, "EN");
    // Everything before the first FR card is the deck of the highest
    // frequency alone.
    const std::string single = nec_deck(cd, lay, analysis::single_value(14.2));
    const std::size_t cut = single.find("FR ");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(deck.substr(0, cut), single.substr(0, cut));

    // A list reaching below the minimum is refused, not raised.
    const analysis::Range low = analysis::spot_values({7.1, 0.5});
    testing::expect_error<NecInputError>([&] { nec_frequencies(low); }, "a list must stay at or above 1");
}

TEST(NecDeck, RefusesWhatTheSolverCannotTakeWhole) {
    struct Case {
        const char* name;
        CaseData cd;
        analysis::Range freq;
        const char* message;
    };
    const Case cases[] = {
        {"segments beyond the limit", case_inputs(300, 2, 60, 7, 10, 0), analysis::single_value(29),
         "needs 5568 segments at 29 MHz, more than the 2400"},
        // Each half alone needs more than the limit: the count said is still
        // the structure's own, not one capped at the limit.
        {"far beyond the limit", case_inputs(1000, 2, 60, 7, 10, 0), analysis::single_value(29),
         "needs 16396 segments"},
        {"beyond any int", case_inputs(1e300, 2, 60, 7, 10, 0), analysis::single_value(29), "needs 1.55e+301 segments"},
        {"sweep reaching below 1 MHz", case_inputs(20, 2, 10, 6.4, 10, 0), sweep(0.5, 3, 0.5), "at or above 1"},
        {"too many frequencies", case_inputs(20, 2, 10, 6.4, 10, 0), sweep(1, 30, 0.01), "2901 frequencies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::expect_error<NecInputError>(
            [&] {
                const std::vector<double> fs = nec_frequencies(c.freq);
                nec_layout(c.cd, fs.back());
            },
            c.message);
    }
    // Fat wire on short segments: the thinness falls with the braid's
    // segment length over its radius.
    const NecLayout thin = nec_layout(case_inputs(20, 2, 10, 6.4, 10, 0), 7.1);
    EXPECT_NEAR(nec_thinness(thin), (10.0 / thin.seg_braid) / 0.0032, 1e-9);
    EXPECT_GT(nec_thinness(thin), NEC_THIN_WIRE_RATIO);
    const NecLayout fat = nec_layout(case_inputs(20, 2, 10, 60, 10, 0), 28);
    EXPECT_NEAR(nec_thinness(fat), (10.0 / fat.seg_braid) / 0.03, 1e-9);
    EXPECT_LT(nec_thinness(fat), NEC_THIN_WIRE_RATIO);

    // A single frequency below the minimum is raised, not refused.
    const std::vector<double> one = nec_frequencies(analysis::single_value(0.2));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], MIN_F);
}

TEST(NecDeck, TheSolversTimeGrowsWithTheDeckAndLeavesRoom) {
    NecLayout lay;
    lay.seg_half = 5;
    lay.seg_braid = 5;
    // A small deck: half a minute, whatever the solver's start-up costs.
    EXPECT_EQ(nec_time_limit(lay, 1), std::chrono::seconds(31));
    // The largest deck took 8.2 s a frequency here: about ten times that.
    lay.seg_half = 800;
    lay.seg_braid = 800;
    EXPECT_EQ(nec_time_limit(lay, 1), std::chrono::seconds(30 + 79));
    EXPECT_EQ(nec_time_limit(lay, 10), std::chrono::seconds(30 + 784));
    // 1152 segments took 0.7 s: at least ten times that.
    lay.seg_half = 384;
    lay.seg_braid = 384;
    EXPECT_GE(nec_time_limit(lay, 1), std::chrono::seconds(30 + 7));
    // The most frequencies of the largest deck: within a few days, not for ever.
    lay.seg_half = 800;
    lay.seg_braid = 800;
    EXPECT_LT(nec_time_limit(lay, NEC_MAX_FREQUENCIES), std::chrono::hours(24 * 7));
}

// ---------------------------------------------------- a synthetic printout

// One line of the junction table as the solver prints it: the junction's
// number in 8 columns, the first segment in 11, every other one in 5 (so
// that four-digit numbers run into each other).
std::string junction_row(int number, const std::vector<int>& segs) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8d", number);
    std::string row = buf;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%11d" : "%5d", segs[i]);
        row += buf;
    }
    return row + "\n";
}

// A printout in the solver's layout for LAY: junction table, and for each
// frequency the feed line and the current table, with the current of
// segment s equal to (s + j*s/10) mA. MUTATE edits it before it is joined.
std::string printout(const NecLayout& lay, const std::vector<double>& freqs, int source_seg = 0, int total = 0,
                     const std::string* junction = nullptr) {
    char buf[256];
    std::string o = "\n     TOTAL SEGMENTS USED: " + std::to_string(total != 0 ? total : lay.total_segments()) +
                    "   SEGMENTS IN A SYMMETRIC CELL: 3   SYMMETRY FLAG: 0\n\n";
    o += "    ---------- MULTIPLE WIRE JUNCTIONS ----------\n";
    o += "    JUNCTION  SEGMENTS (- FOR END 1, + FOR END 2)\n";
    if (junction != nullptr) {
        o += *junction;
    } else {
        o += junction_row(1, {lay.source_segment(), -lay.right_junction_segment(), -lay.braid_top_segment()});
    }
    o += "\n\n";
    for (double f : freqs) {
        std::snprintf(buf, sizeof buf, "                                FREQUENCY : %.4E MHz\n", f);
        o += "                               --------- FREQUENCY --------\n";
        o += buf;
        o += "                        --------- ANTENNA INPUT PARAMETERS ---------\n";
        o += "  TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)         IMPEDANCE (OHMS)  ...\n";
        o += "  No:   No:     REAL      IMAGINARY     REAL      IMAGINARY     REAL      IMAGINARY ...\n";
        std::snprintf(
            buf, sizeof buf,
            "    1 %5d  1.0000E+00  0.0000E+00  1.2000E-02  1.6000E-03  %.4E %.4E  1.0E-02  1.0E-03  6.0E-03\n",
            source_seg != 0 ? source_seg : lay.source_segment(), 70 + f, -(10 + f));
        o += buf;
        o += "\n\n                           -------- CURRENTS AND LOCATION --------\n";
        o += "                                  DISTANCES IN WAVELENGTHS\n\n";
        o += "   SEG  TAG    COORDINATES OF SEGM CENTER     SEGM    ------------- CURRENT (AMPS) -------------\n";
        o += "   No:  No:       X         Y         Z      LENGTH     REAL      IMAGINARY    MAGN        PHASE\n";
        for (int s = 1; s <= lay.total_segments(); ++s) {
            const int tag = s <= lay.seg_half ? 1 : s <= 2 * lay.seg_half ? 2 : 3;
            const double re = s * 1e-3;
            const double im = s * 1e-4;
            std::snprintf(buf, sizeof buf, "%6d %4d   -0.2312    0.0000    0.2368   0.01128  %.4E %.4E %.4E %9.3f\n", s,
                          tag, re, im, std::hypot(re, im), 5.7);
            o += buf;
        }
        o += "\n\n                               ---------- POWER BUDGET ---------\n";
    }
    return o;
}

NecLayout small_layout() {
    NecLayout lay;
    lay.half = 10;
    lay.height = 10;
    lay.wire_radius = 0.001;
    lay.braid_radius = 0.0032;
    lay.seg_half = 5;
    lay.seg_braid = 6;
    return lay;
}

TEST(NecOutput, ReadsFeedAndJunctionCurrentsFromTheRightColumns) {
    const NecLayout lay = small_layout();
    const NecReport rep = parse_nec_output(printout(lay, {7.0, 7.1}), lay);
    EXPECT_EQ(rep.total_segments, 16);
    ASSERT_EQ(rep.solutions.size(), 2u);
    EXPECT_TRUE(has_three_wire_junction(rep, lay));
    const double fs[] = {7.0, 7.1};
    for (std::size_t i = 0; i < 2; ++i) {
        const NecSolution& s = rep.solutions[i];
        EXPECT_DOUBLE_EQ(s.freq_mhz, fs[i]);
        EXPECT_NEAR(s.z_feed.real(), 70 + fs[i], 1e-9);
        EXPECT_NEAR(s.z_feed.imag(), -(10 + fs[i]), 1e-9);
        EXPECT_EQ(s.i_feed, std::complex<double>(1.2e-2, 1.6e-3));
        // Segment s carries (s + j s/10) mA: the right half's first is 6,
        // the braid's first 11 and its foot 16.
        EXPECT_NEAR(s.i_right.real(), 6e-3, 1e-12);
        EXPECT_NEAR(s.i_right.imag(), 6e-4, 1e-12);
        EXPECT_NEAR(s.i_braid_top.real(), 11e-3, 1e-12);
        EXPECT_NEAR(s.i_braid_foot.real(), 16e-3, 1e-12);
        EXPECT_NEAR(s.i_braid_foot.imag(), 16e-4, 1e-12);
        // The largest braid current is the foot's; the halves' are not counted.
        EXPECT_EQ(s.braid_max_segment, 16);
        EXPECT_NEAR(s.i_braid_max, std::hypot(16e-3, 16e-4), 1e-9);
    }
}

TEST(NecOutput, RefusesPrintoutsThatDoNotMatchTheDeck) {
    const NecLayout lay = small_layout();
    const std::string good = printout(lay, {7.1});
    auto without = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const std::size_t a = s.find(from);
        const std::size_t b = s.find(to, a);
        return s.erase(a, b - a);
    };
    std::string bad_number = good;
    bad_number.replace(bad_number.find("7.7100E+01"), 10, "**********");
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "no segment count"},
        {"other segment count", printout(lay, {7.1}, 0, 17), "17 segments"},
        {"source elsewhere", printout(lay, {7.1}, 4), "source"},
        {"no currents", without("-------- CURRENTS", "---------- POWER"), "no currents"},
        {"no feed", without("--------- ANTENNA", "-------- CURRENTS"), "no feed"},
        {"no frequency", good.substr(0, good.find("--------- FREQUENCY")), "no frequency"},
        {"feed impedance not a number", bad_number, "not a number"},
        {"a missing segment", without("    11    3", "    12    3"), "segment 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::expect_error<NecOutputError>([&] { parse_nec_output(c.text, lay); }, c.message);
    }
}

TEST(NecOutput, JunctionMustJoinSourceRightHalfAndBraid) {
    const NecLayout lay = small_layout();
    struct Case {
        const char* name;
        std::string table;
        bool ok;
    };
    const Case cases[] = {
        {"in another order", junction_row(1, {-11, -6, 5}), true},
        {"none", "", false},
        {"braid's far end", junction_row(1, {5, -6, 16}), false},
        {"two wires only", junction_row(1, {5, -6}), false},
        {"a second junction", junction_row(1, {5, -6, -11}) + junction_row(2, {10, -12}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NecReport rep = parse_nec_output(printout(lay, {7.1}, 0, 0, &c.table), lay);
        EXPECT_EQ(has_three_wire_junction(rep, lay), c.ok);
    }
}

TEST(NecOutput, ReadsTheJunctionTableByItsColumns) {
    // From segment 1000 on, the solver's numbers touch: "-505-1009" is two.
    NecLayout lay = small_layout();
    lay.seg_half = 504;
    lay.seg_braid = 160;
    struct Case {
        const char* name;
        std::string row;
        std::vector<int> segs;  // empty: refused
    };
    const Case cases[] = {
        {"as printed for 63 m at 30 MHz", "       1        504 -505-1009\n", {504, -505, -1009}},
        {"spaced", "       1          5   -6  -11\n", {5, -6, -11}},
        {"four digits throughout", "       1       1200-1201-2401\n", {1200, -1201, -2401}},
        {"trailing blanks and a carriage return", "       1        504 -505-1009   \r\n", {504, -505, -1009}},
        {"no segments", "       1\n", {}},
        {"a field that is not a number", "       1        504 -5x5-1009\n", {}},
        {"a cut field", "       1        504 -505-10\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const NecReport rep = parse_nec_output(printout(lay, {7.1}, 0, 0, &c.row), lay);
            ASSERT_EQ(rep.junctions.size(), 1u);
            EXPECT_EQ(rep.junctions[0], c.segs);
            EXPECT_FALSE(c.segs.empty()) << "accepted";
        } catch (const NecOutputError& e) {
            EXPECT_TRUE(c.segs.empty()) << e.message;
            EXPECT_NE(e.message.find("junction line"), std::string::npos) << e.message;
        }
    }
}

TEST(NecOutput, AStreamReadsAsTheStringAndLongLinesAreCut) {
    const NecLayout lay = small_layout();
    std::string text = printout(lay, {7.0, 7.1});
    // A line far longer than any of the solver's, between two sections.
    text.insert(text.find("    ---------- MULTIPLE"), std::string(1 << 20, 'x') + "\n");
    std::istringstream in(text);
    const NecReport a = parse_nec_output(in, lay);
    const NecReport b = parse_nec_output(text, lay);
    ASSERT_EQ(a.solutions.size(), 2u);
    ASSERT_EQ(b.solutions.size(), 2u);
    EXPECT_EQ(a.solutions[1].z_feed, b.solutions[1].z_feed);
    EXPECT_EQ(a.junctions, b.junctions);

    std::vector<std::size_t> lengths;
    std::istringstream lines("short\r\n" + std::string(NEC_MAX_LINE + 10, 'y') + "\n\nlast, no newline");
    for_each_line(lines, [&](std::string_view l) { lengths.push_back(l.size()); });
    EXPECT_EQ(lengths, (std::vector<std::size_t>{5, NEC_MAX_LINE, 0, 16}));

    // Lines that straddle the reader's 64 KiB blocks come out whole, CR LF
    // ones included.
    std::vector<std::string> want;
    std::string many;
    for (int k = 0; k < 3000; ++k) {
        want.push_back("line " + std::to_string(k) + std::string(static_cast<std::size_t>(k % 97), '.'));
        many += want.back() + (k % 3 == 0 ? "\r\n" : "\n");
    }
    std::istringstream blocks(many);
    std::vector<std::string> got;
    for_each_line(blocks, [&](std::string_view l) { got.emplace_back(l); });
    EXPECT_EQ(got, want);
}

TEST(SolverRun, TheLastLineSaidIsTheLastThatIsNotBlankTrimmedAndCut) {
    const std::string longest(NEC_RUN_SAID_MAX, 'x');
    const struct {
        const char* what;
        std::string text, said;
    } cases[] = {
        {"nothing", "", ""},
        {"blank lines only", "\n  \t\n\r\n", ""},
        {"the last of several", "first\nERROR: NO SEGMENT HAS AN ITAG OF 9\n", "ERROR: NO SEGMENT HAS AN ITAG OF 9"},
        {"blank lines after it", "said\n\n   \n", "said"},
        {"blanks, tabs and CRs around it", "\t  said, twice \r\r\n", "said, twice"},
        {"no newline at the end", "one\ntwo", "two"},
        {"cut to the most", "  " + longest + "yyy\n", longest},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        EXPECT_EQ(last_said_line(in), c.said) << c.what;
    }
    EXPECT_EQ(seconds_text(std::chrono::milliseconds(31000)), "31 s");
    EXPECT_EQ(seconds_text(std::chrono::milliseconds(1500)), "1.5 s");
}

TEST(NecCompare, PairsEachSolutionWithTheModelAtTheFrequencyAskedFor) {
    const NecLayout lay = small_layout();
    const CaseData cd = case_inputs(20, 2, 10, 6.4, 10, 0);
    // The printout rounds 7.123456 to 7.1235; the model runs at the value asked for.
    const NecReport rep = parse_nec_output(printout(lay, {7.123456}), lay);
    const std::vector<NecComparison> rows = compare_with_model(cd, {7.123456}, rep);
    ASSERT_EQ(rows.size(), 1u);
    CaseData want = cd;
    want.F = 7.123456;
    CALCULATE(want);
    EXPECT_EQ(rows[0].model.F, 7.123456);
    EXPECT_EQ(rows[0].model.R5, want.R5);
    EXPECT_EQ(rows[0].model.I3, want.I3);
    const double i0 = std::abs(std::complex<double>(1.2e-2, 1.6e-3));
    EXPECT_NEAR(rows[0].nec_i2, std::hypot(6e-3, 6e-4) / i0, 1e-12);
    EXPECT_NEAR(rows[0].nec_i3, std::hypot(11e-3, 11e-4) / i0, 1e-12);
    EXPECT_NEAR(rows[0].nec_i3_foot, std::hypot(16e-3, 16e-4) / i0, 1e-12);
    EXPECT_EQ(rows[0].nec_swr, feed_swr(rows[0].nec.z_feed.real(), rows[0].nec.z_feed.imag()).SWR);
    EXPECT_THROW(compare_with_model(cd, {7.1, 7.2}, rep), NecOutputError);
}

}  // namespace
}  // namespace coaxleak
