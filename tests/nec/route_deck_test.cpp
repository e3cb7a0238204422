// SPDX-License-Identifier: GPL-3.0-or-later
// The deck along each route of the braid: the wires from the feed point to
// the ground, end to end, their lengths and directions, RG on the last
// segment, a choke on the segment that holds its distance, and the straight
// braid's deck unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model/braid_line.h"
#include "nec/deck.h"

using namespace coaxleak::nec;

namespace coaxleak {
namespace {

struct Gw {
    int tag, segs;
    double x1, y1, z1, x2, y2, z2, r;
    double length() const { return std::hypot(x2 - x1, y2 - y1, z2 - z1); }
};

struct Ld {
    int type, tag, from, to;
    double a, b;
};

struct Cards {
    std::vector<Gw> wires;
    std::vector<Ld> loads;
};

Cards cards(const std::string& deck) {
    Cards c;
    std::istringstream in(deck);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line.substr(2));
        if (line.rfind("GW", 0) == 0) {
            Gw w{};
            f >> w.tag >> w.segs >> w.x1 >> w.y1 >> w.z1 >> w.x2 >> w.y2 >> w.z2 >> w.r;
            c.wires.push_back(w);
        } else if (line.rfind("LD", 0) == 0) {
            Ld l{};
            f >> l.type >> l.tag >> l.from >> l.to >> l.a >> l.b;
            c.loads.push_back(l);
        }
    }
    return c;
}

const CaseData kCase = case_inputs(20.07, 2, 10.56, 7, 10, 7.1);  // H = antenna height
const analysis::Range kFreq = analysis::single_value(7.1);

std::string deck(const BraidPath& p, const BraidChoke* ch = nullptr) {
    return nec_deck(kCase, nec_layout(kCase, 7.1, p), kFreq, ch);
}

TEST(NecRouteDeck, EachRouteRunsEndToEndFromTheFeedPointToTheGround) {
    struct Case {
        const char* what;
        BraidPath path;
        std::size_t braid_wires;
    };
    const Case cases[] = {
        {"down", {BraidRoute::down, 0, 0.3}, 1},
        {"slope, C = 2H", {BraidRoute::slope, 21.12, 0.3}, 1},
        {"ground, C = 2H", {BraidRoute::ground, 21.12, 0.3}, 3},
        {"ground, C = 3H, low run", {BraidRoute::ground, 31.68, 0.05}, 3},
    };
    const double target = 300 / 7.1 / 160;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NecLayout lay = nec_layout(kCase, 7.1, c.path);
        const Cards d = cards(nec_deck(kCase, lay, kFreq, nullptr));
        ASSERT_EQ(d.wires.size(), 2 + c.braid_wires);
        const double C = braid_length(c.path, kCase.H);
        double x = 0, y = 0, z = kCase.H, total = 0;  // the braid starts at the feed point
        int segs = 0;
        for (std::size_t k = 2; k < d.wires.size(); ++k) {
            const Gw& w = d.wires[k];
            EXPECT_EQ(w.tag, NEC_TAG_BRAID + static_cast<int>(k - 2));
            EXPECT_NEAR(w.x1, x, 1e-9);
            EXPECT_NEAR(w.y1, y, 1e-9);
            EXPECT_NEAR(w.z1, z, 1e-9);
            EXPECT_EQ(w.x2, 0);  // every braid wire stands broadside to the dipole (x)
            EXPECT_NEAR(w.r, kCase.DIA2 / 2000, 1e-12);
            EXPECT_LE(w.length() / w.segs, target * (1 + 1e-9));
            x = w.x2;
            y = w.y2;
            z = w.z2;
            total += w.length();
            segs += w.segs;
        }
        EXPECT_EQ(z, 0);  // on the ground
        EXPECT_NEAR(total, C, 1e-6);
        EXPECT_EQ(segs, lay.seg_braid);
        EXPECT_EQ(lay.total_segments(), 2 * lay.seg_half + segs);
        if (c.path.route == BraidRoute::ground) {
            // Down to h0, along y at h0 for C - H, down h0.
            EXPECT_NEAR(d.wires[2].z2, c.path.run_height_m, 1e-9);
            EXPECT_NEAR(d.wires[3].y2, C - kCase.H, 1e-9);
            EXPECT_NEAR(d.wires[3].z2, c.path.run_height_m, 1e-9);
            EXPECT_NEAR(d.wires[4].length(), c.path.run_height_m, 1e-9);
        }
        if (c.path.route == BraidRoute::slope) {
            EXPECT_NEAR(d.wires[2].y2, std::sqrt(C * C - kCase.H * kCase.H), 1e-6);
        }
        // RG in series on the last segment of the last braid wire.
        ASSERT_EQ(d.loads.size(), 2u);
        EXPECT_EQ(d.loads[1].type, 0);
        EXPECT_EQ(d.loads[1].tag, d.wires.back().tag);
        EXPECT_EQ(d.loads[1].from, d.wires.back().segs);
        EXPECT_EQ(d.loads[1].to, d.wires.back().segs);
        EXPECT_EQ(d.loads[1].a, kCase.RG);
        // The braid's segments by distance: the first starts at the feed point, the last ends on the ground.
        const double first = lay.braid_distance(lay.braid_top_segment());
        const double last = lay.braid_distance(lay.braid_foot_segment());
        EXPECT_NEAR(first, d.wires[2].length() / d.wires[2].segs / 2, 1e-9);
        EXPECT_NEAR(last, C - d.wires.back().length() / d.wires.back().segs / 2, 1e-9);
    }
}

TEST(NecRouteDeck, RoutesAtCoaxEqualHeightAndTheDefaultAreTodaysDeck) {
    const std::string today = nec_deck(kCase, nec_layout(kCase, 7.1), kFreq);
    EXPECT_EQ(deck({BraidRoute::down, 0, 0.3}), today);
    EXPECT_EQ(deck({BraidRoute::ground, kCase.H, 0.3}), today);
    EXPECT_EQ(deck({BraidRoute::slope, kCase.H, 0.3}), today);
}

TEST(NecRouteDeck, ChokeSitsOnTheSegmentHoldingItsDistance) {
    const BraidPath path{BraidRoute::ground, 21.12, 0.3};
    const NecLayout lay = nec_layout(kCase, 7.1, path);
    for (const double d : {0.0, 3.0, 10.26, 10.27, 15.0, 20.82, 20.9, 21.12}) {
        SCOPED_TRACE(d);
        const BraidChoke ch{d, 1000, -500};
        const Cards c = cards(nec_deck(kCase, lay, kFreq, &ch));
        ASSERT_EQ(c.loads.size(), 3u);
        const Ld& l = c.loads[2];
        EXPECT_EQ(l.type, 4);  // a fixed impedance, the same at every frequency
        EXPECT_EQ(l.from, l.to);
        EXPECT_EQ(l.a, 1000);
        EXPECT_EQ(l.b, -500);
        // Where that segment lies along the braid.
        double start = 0;
        bool found = false;
        for (std::size_t k = 2; k < c.wires.size(); ++k) {
            const Gw& w = c.wires[k];
            if (w.tag == l.tag) {
                const double seg = w.length() / w.segs;
                EXPECT_LE(start + (l.from - 1) * seg, d + 1e-9);
                EXPECT_GE(start + l.from * seg, d - 1e-9);
                found = true;
            }
            start += w.length();
        }
        EXPECT_TRUE(found) << "tag " << l.tag;
    }
}

}  // namespace
}  // namespace coaxleak
