// The NEC-2 cross-check: the deck read back card by card, the solver's
// printed output read back (a synthetic printout in the solver's layout, and
// real runs of nec2c when it is installed), the SWR rule, the program search
// and the running of the solver in a private directory.
#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/nec.h"
#include "model/model.h"

namespace coaxleak {
namespace {

// ------------------------------------------------------------ deck reader

struct Card {
    std::string name;
    std::vector<double> f;  // the numeric fields, in order
    std::string text;       // the rest of a comment card
};

// Splits a deck into cards without judging their order, which the tests check themselves. Numeric
// fields are separated by blanks.
std::vector<Card> read_deck(const std::string& deck) {
    std::vector<Card> cards;
    std::istringstream in(deck);
    std::string line;
    while (std::getline(in, line)) {
        Card c;
        // The first two characters name the card. A bare EN leaves an empty rest and no fields,
        // while a line of fewer than two characters makes the later substr(2) throw and fail the
        // test.
        c.name = line.substr(0, 2);
        if (c.name == "CM" || c.name == "CE") {
            // Position 2 is the separator, so text starts at 3; a comment card with nothing after
            // it gets an empty text.
            c.text = line.size() > 3 ? line.substr(3) : "";
        } else {
            std::istringstream fields(line.substr(2));
            std::string t;
            while (fields >> t) {
                std::size_t used = 0;
                c.f.push_back(std::stod(t, &used));
                // stod stops quietly at the first bad character: "12abc" would give 12 with 2
                // characters used out of 5. Comparing the lengths catches that.
                EXPECT_EQ(used, t.size()) << line;
            }
        }
        cards.push_back(c);
    }
    return cards;
}

struct Wire {
    // The members follow the field order of a GW card, because parse_deck fills them by position.
    int tag, segs;
    double x1, y1, z1, x2, y2, z2, radius;
};

struct Deck {
    std::vector<Card> cards;
    std::vector<Wire> wires;
    // Returns copies in deck order, and an empty vector when the card is absent, so callers check
    // the size before they index.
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
        // A card with the wrong number of fields is already a failure; skipping it keeps the
        // indices up to 8 in range, and the missing wire then shows in the wire count.
        if (c.f.size() != 9) continue;
        d.wires.push_back({static_cast<int>(c.f[0]), static_cast<int>(c.f[1]), c.f[2], c.f[3], c.f[4], c.f[5], c.f[6],
                           c.f[7], c.f[8]});
    }
    return d;
}

struct DeckCase {
    const char* name;
    // F is left at 0 in these cases, as the frequencies come from the range text beside it.
    CaseData cd;
    const char* freq;
};

// The cases cover single frequencies and sweeps in both directions, because the highest frequency
// sets the segment length and lies at opposite ends of the two sweeps.
const DeckCase DECK_CASES[] = {
    {"example 1", case_inputs(20, 2, 10, 6.4, 10, 0), "7.1"},
    {"example 2", case_inputs(10.2, 1.65, 10.5, 9.5, 5, 0), "14.15"},
    {"full wave", case_inputs(40, 2.07, 20.5, 9.5, 3, 0), "7.05"},
    {"all at minima", case_inputs(1, 0.1, 1, 1, 0.001, 0), "1"},
    {"upward sweep", case_inputs(41, 2, 16, 7, 10, 0), "3.5:29.7:0.1"},
    {"downward sweep", case_inputs(10.4, 2, 7.5, 7, 10, 0), "30:14:-0.5"},
};

TEST(NecDeck, GeometryLoadsSourceAndFrequenciesReadBack) {
    for (const DeckCase& dc : DECK_CASES) {
        SCOPED_TRACE(dc.name);
        const Range freq = parse_range("--freq-mhz", dc.freq);
        const std::vector<double> fs = nec_frequencies(freq);
        double highest = 0;
        // Taking the last entry would be wrong for 30:14:-0.5, whose highest frequency is its
        // first.
        for (double f : fs) highest = std::max(highest, f);
        const NecLayout lay = nec_layout(dc.cd, highest);
        const Deck d = parse_deck(nec_deck(dc.cd, lay, freq));
        const CaseData& cd = dc.cd;

        // Comments first, ended by CE, naming every wire; EN last.
        ASSERT_GE(d.cards.size(), 4u);
        std::size_t k = 0;
        std::string comments;
        while (k < d.cards.size() && d.cards[k].name == "CM") comments += d.cards[k++].text + "\n";
        // Without a card after the comments the next line would index past the end.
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
            // DIA is a diameter in millimetres and the deck wants a radius in metres: 2 mm becomes
            // 0.001.
            EXPECT_NEAR(w->radius, cd.DIA / 2000, 1e-12);
        }
        EXPECT_EQ(b.x1, 0);
        EXPECT_EQ(b.x2, 0);
        EXPECT_EQ(b.y1, 0);
        EXPECT_EQ(b.y2, 0);
        EXPECT_NEAR(b.z1, cd.H, e);
        // The foot must lie at exactly zero, with no tolerance, since the braid is joined to its
        // image only where it touches the ground plane.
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
            // At the floor one segment fewer might still be short enough, so the check for the
            // fewest applies only above it.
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
        // The zero tag and zero segment range make the conductivity apply to the whole structure
        // rather than to one wire.
        const std::vector<double> copper{5, 0, 0, 0, 5.8e7};
        EXPECT_EQ(loads[0].f, copper);
        ASSERT_GE(loads[1].f.size(), 5u);
        EXPECT_EQ(loads[1].f[0], 0);
        EXPECT_EQ(loads[1].f[1], NEC_TAG_BRAID);
        EXPECT_EQ(loads[1].f[2], b.segs);
        EXPECT_EQ(loads[1].f[3], b.segs);
        // The tolerance is relative because the cases take RG down to 0.001 ohm, where a fixed one
        // could hide a wrong value.
        EXPECT_NEAR(loads[1].f[4], cd.RG, cd.RG * 1e-9);
        // Further fields may be left out or given as zero; anything else would add a reactive part
        // to the ground resistance.
        for (std::size_t i = 5; i < loads[1].f.size(); ++i) EXPECT_EQ(loads[1].f[i], 0);
        const std::vector<Card> ex = d.of("EX");
        ASSERT_EQ(ex.size(), 1u);
        // Segments are counted within the tag, so l.segs is the left wire's last one. That wire
        // runs towards x = 0, which puts the source beside the junction. The drive is 1 + j0
        // volts.
        const std::vector<double> source{0, NEC_TAG_LEFT, static_cast<double>(l.segs), 0, 1, 0};
        EXPECT_EQ(ex[0].f, source);

        // One FR card: every frequency asked for.
        const std::vector<Card> fr = d.of("FR");
        ASSERT_EQ(fr.size(), 1u);
        ASSERT_EQ(fr[0].f.size(), 6u);
        EXPECT_EQ(fr[0].f[0], 0);
        EXPECT_EQ(fr[0].f[1], static_cast<double>(fs.size()));
        for (std::size_t i = 0; i < fs.size(); ++i) {
            // Fields 4 and 5 are the start and the step, so frequency i must come out as start
            // plus i steps. For the downward sweep, 30 - 32 * 0.5 gives 14 MHz as the 33rd.
            EXPECT_NEAR(fr[0].f[4] + static_cast<double>(i) * fr[0].f[5], fs[i], 1e-9 * fs[i]);
        }
    }
}

TEST(NecDeck, RefusesWhatTheSolverCannotTakeWhole) {
    struct Case {
        const char* name;
        CaseData cd;
        const char* freq;
        const char* message;
    };
    // At 29 MHz the segment limit is 300 / 29 / 160 m, so the 300 m dipole needs 2320 segments in
    // each half and the 60 m braid 928, 5568 together. The last case asks for 2901 frequencies.
    const Case cases[] = {
        {"segments beyond the limit", case_inputs(300, 2, 60, 7, 10, 0), "29", "segments"},
        {"sweep reaching below 1 MHz", case_inputs(20, 2, 10, 6.4, 10, 0), "0.5:3:0.5", "at or above 1"},
        {"too many frequencies", case_inputs(20, 2, 10, 6.4, 10, 0), "1:30:0.01", "frequencies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Range freq = parse_range("--freq-mhz", c.freq);
            const std::vector<double> fs = nec_frequencies(freq);
            // The last frequency is the highest here because none of these ranges runs downwards.
            // The refusal may come from this call or an earlier one; the message text tells which
            // rule was applied.
            nec_layout(c.cd, fs.back());
            ADD_FAILURE() << "accepted";
        } catch (const CliError& e) {
            EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
        }
    }
    // Fat wire on short segments: the thinness falls with the braid's
    // segment length over its radius.
    const NecLayout thin = nec_layout(case_inputs(20, 2, 10, 6.4, 10, 0), 7.1);
    // A 6.4 mm braid has a radius of 0.0032 m. With 38 segments on 10 m the ratio is about 82.
    EXPECT_NEAR(nec_thinness(thin), (10.0 / thin.seg_braid) / 0.0032, 1e-9);
    EXPECT_GT(nec_thinness(thin), NEC_THIN_WIRE_RATIO);
    // A 60 mm braid at 28 MHz takes 150 segments of 0.067 m against a radius of 0.03 m, a ratio of
    // only about 2.2.
    const NecLayout fat = nec_layout(case_inputs(20, 2, 10, 60, 10, 0), 28);
    EXPECT_NEAR(nec_thinness(fat), (10.0 / fat.seg_braid) / 0.03, 1e-9);
    EXPECT_LT(nec_thinness(fat), NEC_THIN_WIRE_RATIO);

    // A single frequency below the minimum is raised, not refused.
    const std::vector<double> one = nec_frequencies(parse_range("--freq-mhz", "0.2"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], MIN_F);
}

// ---------------------------------------------------- a synthetic printout

// A printout in the solver's layout for LAY: junction table, and for each
// frequency the feed line and the current table, with the current of
// segment s equal to (s + j*s/10) mA. MUTATE edits it before it is joined.
std::string printout(const NecLayout& lay, const std::vector<double>& freqs, int source_seg = 0, int total = 0,
                     const char* junction = nullptr) {
    char buf[256];
    // Segments are numbered from 1, so 0 is free to mean the layout's own value, for the total
    // here and for the source segment below.
    std::string o = "\n     TOTAL SEGMENTS USED: " + std::to_string(total != 0 ? total : lay.total_segments()) +
                    "   SEGMENTS IN A SYMMETRIC CELL: 3   SYMMETRY FLAG: 0\n\n";
    o += "    ---------- MULTIPLE WIRE JUNCTIONS ----------\n";
    o += "    JUNCTION  SEGMENTS (- FOR END 1, + FOR END 2)\n";
    // A null pointer asks for the correct junction, while an empty string prints a table with no
    // rows; the junction test needs both.
    if (junction != nullptr) {
        o += junction;
    } else {
        // The sign tells which end of a segment meets the junction. For small_layout the row reads
        // 5, -6, -11: the left half arrives with its second end, the other two wires leave with
        // their first.
        std::snprintf(buf, sizeof buf, "       1 %9d %5d %5d\n", lay.source_segment(), -lay.right_junction_segment(),
                      -lay.braid_top_segment());
        o += buf;
    }
    o += "\n\n";
    for (double f : freqs) {
        // Five significant digits are printed, so 7.123456 comes out as 7.1235E+00 and a reader
        // cannot recover the frequency that was asked for.
        std::snprintf(buf, sizeof buf, "                                FREQUENCY : %.4E MHz\n", f);
        o += "                               --------- FREQUENCY --------\n";
        o += buf;
        o += "                        --------- ANTENNA INPUT PARAMETERS ---------\n";
        o += "  TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)         IMPEDANCE (OHMS)  ...\n";
        o += "  No:   No:     REAL      IMAGINARY     REAL      IMAGINARY     REAL      IMAGINARY ...\n";
        // The impedance depends on the frequency, 77.1 - j17.1 at 7.1 MHz, so a block paired with
        // the wrong frequency gives a wrong figure. The feed current is the same in each block.
        std::snprintf(buf, sizeof buf,
                      "    1 %5d  1.0000E+00  0.0000E+00  1.2000E-02  1.6000E-03  %.4E %.4E  1.0E-02  1.0E-03  6.0E-03\n",
                      source_seg != 0 ? source_seg : lay.source_segment(), 70 + f, -(10 + f));
        o += buf;
        o += "\n\n                           -------- CURRENTS AND LOCATION --------\n";
        o += "                                  DISTANCES IN WAVELENGTHS\n\n";
        o += "   SEG  TAG    COORDINATES OF SEGM CENTER     SEGM    ------------- CURRENT (AMPS) -------------\n";
        o += "   No:  No:       X         Y         Z      LENGTH     REAL      IMAGINARY    MAGN        PHASE\n";
        for (int s = 1; s <= lay.total_segments(); ++s) {
            // With 5 segments per half and 6 on the braid, segments 1 to 5 get tag 1, 6 to 10 tag
            // 2 and 11 to 16 tag 3.
            const int tag = s <= lay.seg_half ? 1 : s <= 2 * lay.seg_half ? 2 : 3;
            // The current grows with the segment number and the imaginary part is a tenth of the
            // real one, so a neighbouring row or a swapped column cannot pass for the right value.
            const double re = s * 1e-3;
            const double im = s * 1e-4;
            std::snprintf(buf, sizeof buf, "%6d %4d   -0.2312    0.0000    0.2368   0.01128  %.4E %.4E %.4E %9.3f\n", s,
                          tag, re, im, std::hypot(re, im), 5.7);
            o += buf;
        }
        // This heading follows the current table and is also the end mark for the case that cuts
        // the currents out.
        o += "\n\n                               ---------- POWER BUDGET ---------\n";
    }
    return o;
}

// Small enough to follow by hand: 16 segments in all, with the source on 5, the right half
// starting at 6, the braid at 11 and its foot at 16.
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
    // The loop below indexes two solutions, so a different count has to end the test here.
    ASSERT_EQ(rep.solutions.size(), 2u);
    EXPECT_TRUE(has_three_wire_junction(rep, lay));
    const double fs[] = {7.0, 7.1};
    for (std::size_t i = 0; i < 2; ++i) {
        const NecSolution& s = rep.solutions[i];
        EXPECT_DOUBLE_EQ(s.freq_mhz, fs[i]);
        EXPECT_NEAR(s.z_feed.real(), 70 + fs[i], 1e-9);
        EXPECT_NEAR(s.z_feed.imag(), -(10 + fs[i]), 1e-9);
        // Exact comparison is possible because the printed 1.2000E-02 and 1.6000E-03 read back as
        // the same doubles as these literals.
        EXPECT_EQ(s.i_feed, std::complex<double>(1.2e-2, 1.6e-3));
        // Segment s carries (s + j s/10) mA: the right half's first is 6,
        // the braid's first 11 and its foot 16.
        EXPECT_NEAR(s.i_right.real(), 6e-3, 1e-12);
        EXPECT_NEAR(s.i_right.imag(), 6e-4, 1e-12);
        EXPECT_NEAR(s.i_braid_top.real(), 11e-3, 1e-12);
        EXPECT_NEAR(s.i_braid_foot.real(), 16e-3, 1e-12);
        EXPECT_NEAR(s.i_braid_foot.imag(), 16e-4, 1e-12);
    }
}

TEST(NecOutput, RefusesPrintoutsThatDoNotMatchTheDeck) {
    const NecLayout lay = small_layout();
    const std::string good = printout(lay, {7.1});
    // Cuts from the first mark up to, but not including, the second, which is looked for only
    // after the first. A first mark that is not in the printout makes erase throw, so a case
    // cannot silently test the unchanged text.
    auto without = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const std::size_t a = s.find(from);
        const std::size_t b = s.find(to, a);
        return s.erase(a, b - a);
    };
    std::string bad_number = good;
    // The real part of the impedance, 70 + 7.1, is printed as these ten characters; ten asterisks
    // replace it so that the later columns keep their places.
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
        try {
            // The report is thrown away, as only the exception matters: returning at all is the
            // failure.
            parse_nec_output(c.text, lay);
            ADD_FAILURE() << "accepted";
        } catch (const NecOutputError& e) {
            EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
        }
    }
}

TEST(NecOutput, JunctionMustJoinSourceRightHalfAndBraid) {
    const NecLayout lay = small_layout();
    struct Case {
        const char* name;
        const char* table;
        bool ok;
    };
    // The order of the entries does not matter, but the ends do: 16 is the braid's foot, not its
    // top. A second junction is refused even when the first is correct, since it means other wires
    // have been joined.
    const Case cases[] = {
        {"in another order", "       1   -11    -6     5\n", true},
        {"none", "", false},
        {"braid's far end", "       1     5    -6    16\n", false},
        {"two wires only", "       1     5    -6\n", false},
        {"a second junction", "       1     5    -6   -11\n       2    10   -12\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two zeros keep the layout's own source segment and total, so the junction table is
        // all that varies between the cases.
        const NecReport rep = parse_nec_output(printout(lay, {7.1}, 0, 0, c.table), lay);
        EXPECT_EQ(has_three_wire_junction(rep, lay), c.ok);
    }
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
    // Exact equality tells the two frequencies apart: the rounded 7.1235 from the printout would
    // fail.
    EXPECT_EQ(rows[0].model.F, 7.123456);
    EXPECT_EQ(rows[0].model.R5, want.R5);
    EXPECT_EQ(rows[0].model.I3, want.I3);
    // The solver's currents are compared as ratios to the magnitude of its feed current, about
    // 0.01211 A. That makes nec_i2 about 0.498, nec_i3 about 0.913 and the foot about 1.33.
    const double i0 = std::abs(std::complex<double>(1.2e-2, 1.6e-3));
    EXPECT_NEAR(rows[0].nec_i2, std::hypot(6e-3, 6e-4) / i0, 1e-12);
    EXPECT_NEAR(rows[0].nec_i3, std::hypot(11e-3, 11e-4) / i0, 1e-12);
    EXPECT_NEAR(rows[0].nec_i3_foot, std::hypot(16e-3, 16e-4) / i0, 1e-12);
    EXPECT_EQ(rows[0].nec_swr, feed_swr(rows[0].nec.z_feed.real(), rows[0].nec.z_feed.imag()).SWR);
    // Two frequencies against a report with one solution must be refused, as pairing by position
    // would leave one without a partner.
    EXPECT_THROW(compare_with_model(cd, {7.1, 7.2}, rep), NecOutputError);

    // CSV: a header and one row of twelve numbers, the model's first.
    const std::string csv = format_comparison(rows, lay, true);
    std::istringstream in(csv);
    std::string header, row, rest;
    std::getline(in, header);
    std::getline(in, row);
    EXPECT_FALSE(std::getline(in, rest));
    EXPECT_EQ(header, "F,MODEL_R5,MODEL_X5,NEC_R,NEC_X,MODEL_SWR,NEC_SWR,MODEL_I2,NEC_I2,MODEL_I3,NEC_I3,NEC_I3_FOOT");
    std::vector<double> v;
    std::istringstream cells(row);
    std::string cell;
    while (std::getline(cells, cell, ',')) v.push_back(std::stod(cell));
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[1], want.R5);
    EXPECT_NEAR(v[3], 77.123, 1e-9);  // as printed, to five digits
}

// ------------------------------------------------------------- processes

// A fresh directory under the build tree, removed with its files at the end.
class Scratch {
public:
    Scratch() {
        std::string t = std::string(COAXLEAK_BINARY_DIR) + "/nec-test-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so it needs a writable copy that
        // ends in a null character.
        std::vector<char> b(t.begin(), t.end());
        b.push_back('\0');
        // The destructor does not run when the constructor throws, and at this point there is no
        // directory to remove.
        if (::mkdtemp(b.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path = b.data();
    }
    // The walk goes depth first because remove fails on a directory that still has entries, and it
    // does not follow symbolic links, so nothing outside the tree is deleted through one.
    ~Scratch() {
        ::nftw(
            path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    // The object owns its directory; a copy would remove it while the other still used it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // The name may contain a subdirectory, which must exist already, since opening the file does
    // not create it.
    std::string write(const std::string& name, const std::string& text, mode_t mode) const {
        const std::string p = path + "/" + name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. A script still open for writing could not be executed afterwards.
        std::ofstream(p) << text;
        ::chmod(p.c_str(), mode);
        return p;
    }
    std::vector<std::string> entries(const std::string& sub) const {
        // A directory that cannot be opened gives the same empty list as one without entries, so
        // the tests create it before they rely on emptiness.
        std::vector<std::string> out;
        DIR* d = ::opendir((path + "/" + sub).c_str());
        if (d == nullptr) return out;
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") out.push_back(n);
        }
        ::closedir(d);
        return out;
    }
    std::string path;
};

TEST(FindProgram, TakesTheFirstExecutableFileOnThePath) {
    Scratch s;
    ::mkdir((s.path + "/a").c_str(), 0700);
    ::mkdir((s.path + "/b").c_str(), 0700);
    ::mkdir((s.path + "/c").c_str(), 0700);
    ::mkdir((s.path + "/a/solver").c_str(), 0700);  // a directory is no program
    // Neither a nor b offers an executable solver, so a search by name has to go on to c.
    s.write("b/solver", "#!/bin/sh\n", 0600);       // nor is a file without x
    s.write("c/solver", "#!/bin/sh\n", 0700);
    s.write("b/other", "#!/bin/sh\n", 0700);
    const std::string a = s.path + "/a", b = s.path + "/b", c = s.path + "/c";
    // The found member is empty where the search must fail, which lets one comparison cover
    // success and failure.
    struct Case {
        const char* name;
        std::string prog;
        std::string path_list;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"skips a directory and a plain file", "solver", a + ":" + b + ":" + c, c + "/solver"},
        {"first of two", "other", b + ":" + c + ":" + b, b + "/other"},
        {"not there", "solver", a + ":" + b, std::nullopt},
        {"empty path list", "solver", "", std::nullopt},
        {"a path is taken as it stands", c + "/solver", a, c + "/solver"},
        {"a path to a plain file", b + "/solver", c, std::nullopt},
        {"empty name", "", c, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(find_program(k.prog, k.path_list), k.found);
    }
    // From inside b, the relative entry "../c" would reach c/solver, and an
    // empty entry or "." would reach b/other: none of them is searched.
    char* cwd = ::getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    ASSERT_EQ(::chdir(b.c_str()), 0);
    // The list holds two empty entries, then ".", "../c" and "c". From inside b, "../c" leads to
    // an executable solver, so an empty result shows that relative entries are passed over.
    const std::optional<std::string> relative = find_program("solver", "::.:../c:c");
    const std::optional<std::string> here = find_program("other", ":.");
    // Going back comes before the results are checked and before Scratch deletes b, which would
    // otherwise still be the working directory.
    EXPECT_EQ(::chdir(cwd), 0);
    std::free(cwd);
    EXPECT_EQ(relative, std::nullopt);
    EXPECT_EQ(here, std::nullopt);
}

// TMPDIR set to a directory for the length of one test.
class TmpDirFor {
public:
    explicit TmpDirFor(const std::string& dir) {
        const char* old = std::getenv("TMPDIR");
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (old != nullptr) old_ = old;
        // This keeps an unset variable apart from one set to an empty string, so the destructor
        // can restore either state.
        had_ = old != nullptr;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TmpDirFor() {
        if (had_) {
            ::setenv("TMPDIR", old_.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    TmpDirFor(const TmpDirFor&) = delete;
    TmpDirFor& operator=(const TmpDirFor&) = delete;

private:
    std::string old_;
    bool had_ = false;
};

TEST(RunSolver, RunsWithoutAShellAndAlwaysCleansUp) {
    Scratch s;
    ::mkdir((s.path + "/tmp").c_str(), 0700);
    // Declared after s and so destroyed before it: TMPDIR is restored while the directory it names
    // still exists.
    const TmpDirFor tmp(s.path + "/tmp");
    // Stand-ins for the solver: they get "-iDECK" and "-oOUT" as two words.
    const std::string echoes = s.write("echoes",
                                       "#!/bin/sh\n"
                                       "in=${1#-i}; out=${2#-o}\n"
                                       "[ $# -eq 2 ] || exit 9\n"
                                       "{ echo \"read $(wc -l < \"$in\") lines\"; cat \"$in\"; } > \"$out\"\n",
                                       0700);
    // The error text has an indented last line without a newline. The expected message holds just
    // that line, without the indent, after the exit status.
    const std::string fails = s.write("fails",
                                      "#!/bin/sh\n"
                                      "out=${2#-o}\n"
                                      "printf 'CARD ERROR\\n  NO SEGMENT HAS AN ITAG OF 9' > \"$out\"\nexit 255\n",
                                      0700);
    // This one leaves no output file, so the reason for the failure has to come from its standard
    // error.
    const std::string complains = s.write("complains", "#!/bin/sh\necho 'cannot open it' >&2\nexit 1\n", 0700);
    // A zero exit status is not enough: without an output file the run still counts as failed.
    const std::string silent = s.write("silent", "#!/bin/sh\nexit 0\n", 0700);
    const std::string killed = s.write("killed", "#!/bin/sh\nkill -9 $$\n", 0700);

    // The quotes, the variable and the backticks would be altered if a shell ever read this text.
    const std::string deck = "CM a; rm -rf \"$HOME\" `x`\nCE\nEN\n";
    // The script reports three line ends and then copies its input, so equality shows that the
    // deck reached the solver byte for byte.
    EXPECT_EQ(run_nec2c(echoes, deck), "read 3 lines\n" + deck);
    // TMPDIR points here, so an empty directory shows that the run removed its working files after
    // success.
    EXPECT_TRUE(s.entries("tmp").empty());

    struct Case {
        const char* name;
        std::string exe;
        const char* message;
    };
    const Case cases[] = {
        {"exit status and the solver's last line", fails, "failed (exit status 255): NO SEGMENT HAS AN ITAG OF 9"},
        {"its complaint on stderr", complains, "failed (exit status 1): cannot open it"},
        {"no output file", silent, "wrote no output file"},
        {"a signal", killed, "signal 9"},
        {"no such program", s.path + "/nowhere", "cannot run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            run_nec2c(c.exe, deck);
            ADD_FAILURE() << "succeeded";
        } catch (const NecRunError& e) {
            EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
        }
        // The same holds after each failure, including the case where the program could not be
        // started.
        EXPECT_TRUE(s.entries("tmp").empty());
    }
}

// ------------------------------------------------ the real solver, if there

std::optional<std::string> solver() {
    const char* p = std::getenv("PATH");
    // An unset PATH is passed as an empty list, which finds nothing, so the tests that need the
    // solver are skipped.
    return find_program("nec2c", p != nullptr ? p : "");
}

TEST(RealSolver, JoinsTheThreeWiresAndKeepsKirchhoffAtTheJunction) {
    const std::optional<std::string> exe = solver();
    // The skip returns from the test, so exe can be dereferenced from here on.
    if (!exe) GTEST_SKIP() << "nec2c is not installed";
    for (const DeckCase& dc : DECK_CASES) {
        SCOPED_TRACE(dc.name);
        const Range freq = parse_range("--freq-mhz", dc.freq);
        const std::vector<double> fs = nec_frequencies(freq);
        // The upward sweep has 263 frequencies and is left out; the downward one has 33 and is
        // run.
        if (fs.size() > 40) continue;  // the long sweep is read by the next test
        double highest = 0;
        for (double f : fs) highest = std::max(highest, f);
        CaseData cd = dc.cd;
        cd.F = fs[0];
        // One layout serves the deck and the reading of its output, because the parser looks for
        // the segment numbers that the layout gives.
        const NecLayout lay = nec_layout(cd, highest);
        const std::string out = run_nec2c(*exe, nec_deck(cd, lay, freq));
        const NecReport rep = parse_nec_output(out, lay);
        EXPECT_TRUE(has_three_wire_junction(rep, lay));
        // The braid's foot meets its image in the ground plane.
        EXPECT_NE(out.find("PERFECT GROUND"), std::string::npos);
        EXPECT_NE(out.find("LOADED TWICE"), std::string::npos);  // RG on top of the copper
        ASSERT_EQ(rep.solutions.size(), fs.size());
        for (std::size_t i = 0; i < fs.size(); ++i) {
            const NecSolution& s = rep.solutions[i];
            // The printed frequency carries five significant digits, so it can differ from the one
            // asked for by up to about 5 parts in 100000.
            EXPECT_NEAR(s.freq_mhz, fs[i], 1e-4 * fs[i]);
            // The source current leaves the junction through the right half
            // and the braid; the three segment centres lie half a segment
            // from it, so the sum holds to a few per cent.
            // Near a full-wave feed the source current is a deep minimum
            // that changes fast over half a segment: no check there.
            const double i0 = std::abs(s.i_feed);
            if (std::abs(s.z_feed) < 500) {
                // The difference is taken between complex currents, so phases count as well as
                // sizes; magnitudes alone need not add up.
                EXPECT_LT(std::abs(s.i_feed - s.i_right - s.i_braid_top), 0.05 * i0) << fs[i] << " MHz";
            }
            // A passive antenna takes power from the source, so its input resistance has to be
            // positive.
            EXPECT_GT(s.z_feed.real(), 0);
            EXPECT_GT(std::abs(s.i_braid_foot), 0);
        }
    }
}

TEST(RealSolver, ASweepGivesOneSolutionPerFrequency) {
    const std::optional<std::string> exe = solver();
    if (!exe) GTEST_SKIP() << "nec2c is not installed";
    const CaseData cd = case_inputs(20, 2, 10, 6.4, 10, 7);
    const Range freq = parse_range("--freq-mhz", "7:7.3:0.05");
    const std::vector<double> fs = nec_frequencies(freq);
    // The range runs upwards, so the last frequency is the highest and sets the segment length for
    // the whole sweep.
    const NecLayout lay = nec_layout(cd, fs.back());
    const NecReport rep = parse_nec_output(run_nec2c(*exe, nec_deck(cd, lay, freq)), lay);
    const std::vector<NecComparison> rows = compare_with_model(cd, fs, rep);
    // From 7 to 7.3 MHz in steps of 0.05 there are six steps and therefore seven rows, with both
    // ends included.
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Four decimals are printed at these frequencies, so rounding stays within half of this
        // tolerance.
        EXPECT_NEAR(rows[i].nec.freq_mhz, 7 + 0.05 * static_cast<double>(i), 1e-4);
        if (i > 0) {  // the reactance rises through resonance
            EXPECT_GT(rows[i].nec.z_feed.imag(), rows[i - 1].nec.z_feed.imag());
        }
    }
}

}  // namespace
}  // namespace coaxleak
