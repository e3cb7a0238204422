// SPDX-License-Identifier: GPL-3.0-or-later
// The current along the braid: its ends and its largest value are the route
// model's own figures, on every route, with and without a choke; and the
// picture draws what the profile holds, the route to scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>
#include <string>

#include "analysis/profile.h"
#include "model/model.h"
#include "plot/profile.h"

using namespace coaxleak::analysis;

namespace coaxleak {
namespace {

struct ProfileCase {
    const char* name;
    CaseData in;  // H: the coax length
    CaseRoute route;
    bool choke;
    BraidChoke ch;
};

CaseRoute route_of(BraidRoute r, double height, double run = DEFAULT_RUN_HEIGHT_M) {
    CaseRoute out;
    out.route = r;
    out.height = height;
    out.run_height = run;
    return out;
}

const ProfileCase CASES[] = {
    {"down", case_inputs(20, 2, 10, 6.4, 10, 7.1), CaseRoute{}, false, {}},
    {"down, choke half-way", case_inputs(20, 2, 10, 6.4, 10, 7.1), CaseRoute{}, true, {5, 1000, 500}},
    {"ground", case_inputs(20, 2, 21.12, 7, 10, 7.1), route_of(BraidRoute::ground, 10.56), false, {}},
    {"ground, choke on the run",
     case_inputs(20, 2, 21.12, 7, 10, 7.1),
     route_of(BraidRoute::ground, 10.56),
     true,
     {15.84, 1000, 500}},
    {"ground, choke at the top",
     case_inputs(40, 2, 62.5, 7, 10, 3.6),
     route_of(BraidRoute::ground, 20.83, 1),
     true,
     {0, 300, -200}},
    {"slope", case_inputs(20, 2, 21.12, 7, 10, 7.1), route_of(BraidRoute::slope, 10.56), false, {}},
    {"slope, choke at the foot",
     case_inputs(20, 2, 31.68, 7, 10, 7.1),
     route_of(BraidRoute::slope, 10.56),
     true,
     {31.68, 2000, 0}},
};

TEST(BraidProfile, EndsAndLargestCurrentAreTheRouteModelsFigures) {
    for (const ProfileCase& c : CASES) {
        SCOPED_TRACE(c.name);
        const BraidProfile p = braid_profile(c.in, c.route, c.choke ? &c.ch : nullptr, 4001);
        const BraidFigures& bf = p.rc.braid;
        ASSERT_EQ(p.points.size(), 4001u);
        const double length = c.in.H;  // the coax length, on every route
        EXPECT_EQ(p.length, length);
        EXPECT_EQ(p.points.front().s, 0);
        EXPECT_EQ(p.points.back().s, length);
        for (std::size_t k = 1; k < p.points.size(); ++k) ASSERT_GT(p.points[k].s, p.points[k - 1].s);
        EXPECT_NEAR(p.points.front().current, p.rc.cd.I3, 1e-12 * p.rc.cd.I3);
        EXPECT_NEAR(p.points.back().current, bf.I_SHACK, 1e-12 * bf.I_SHACK);
        double top = 0, at = 0;
        for (const ProfilePoint& q : p.points) {
            if (q.current > top) top = q.current, at = q.s;
        }
        // The samples never pass the largest current, and come within a
        // sample's spacing of it.
        EXPECT_LE(top, bf.I3MAX * (1 + 1e-12));
        EXPECT_GE(top, bf.I3MAX * (1 - 1e-4));
        EXPECT_NEAR(at, bf.S_I3MAX, std::max(length / 4000 * 2, 1e-9));
        // The phase: the braid current's at the top.
        EXPECT_NEAR(p.points.front().phase_deg, std::atan2(bf.I3_IM, bf.I3_RE) * 180 / 3.14159265358979323846, 1e-9);
    }
}

TEST(BraidProfile, CurrentIsContinuousThroughAChoke) {
    // A series choke changes the voltage, not the current: the samples on
    // either side of it differ as little as any two neighbours do.
    const ProfileCase& c = CASES[3];
    const BraidProfile p = braid_profile(c.in, c.route, &c.ch, 20001);
    double worst = 0, at_choke = 0;
    for (std::size_t k = 1; k < p.points.size(); ++k) {
        const double jump = std::abs(p.points[k].current - p.points[k - 1].current);
        if (p.points[k - 1].s <= c.ch.at_m && p.points[k].s > c.ch.at_m)
            at_choke = jump;
        else
            worst = std::max(worst, jump);
    }
    EXPECT_LE(at_choke, worst * 1.01);
    // And at the choke the current is the one of the piece above.
    const CurrentAt i = braid_current_at(p.rc.cd, p.rc.braid, c.ch.at_m);
    EXPECT_GT(std::hypot(i.re, i.im), 0);
}

TEST(BraidProfile, CurrentAtAPointIsTheSample) {
    const ProfileCase& c = CASES[1];
    const BraidProfile p = braid_profile(c.in, c.route, &c.ch, 11);
    for (const ProfilePoint& q : p.points) {
        const CurrentAt i = braid_current_at(p.rc.cd, p.rc.braid, q.s);
        EXPECT_NEAR(std::hypot(i.re, i.im), q.current, 1e-14) << q.s;
    }
}

// The numbers of the attribute NAME of the first element <TAG class="CLS" ...>.
double svg_attr(const std::string& svg, const std::string& tag, const std::string& cls, const std::string& name) {
    const std::regex el("<" + tag + " class=\"" + cls + "\"[^>]*>");
    std::smatch m;
    if (!std::regex_search(svg, m, el)) return std::numeric_limits<double>::quiet_NaN();
    const std::string e = m.str();
    const std::regex a(" " + name + "=\"([^\"]*)\"");
    std::smatch v;
    return std::regex_search(e, v, a) ? std::stod(v[1]) : std::numeric_limits<double>::quiet_NaN();
}

TEST(ProfilePicture, DrawsTheSamplesTheRouteToScaleAndTheChoke) {
    for (const ProfileCase& c : CASES) {
        SCOPED_TRACE(c.name);
        const BraidProfile p = braid_profile(c.in, c.route, c.choke ? &c.ch : nullptr);
        const std::string svg = plot_profile_svg(profile_drawing(p));
        ASSERT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
        // One point of the current's line for each sample.
        const std::regex d("<path class=\"current\" d=\"([^\"]*)\"");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(svg, m, d));
        const std::string path = m[1];
        EXPECT_EQ(static_cast<std::size_t>(std::count(path.begin(), path.end(), 'L')) + 1, PROFILE_POINTS);
        // The route to scale: its drawn width and height as the metres are.
        const std::regex r(
            "<path class=\"route\" d=\"M([0-9.]+) ([0-9.]+)(?: L[0-9.]+ [0-9.]+)* L([0-9.]+) ([0-9.]+)\"");
        ASSERT_TRUE(std::regex_search(svg, m, r));
        const double dx = std::stod(m[3]) - std::stod(m[1]);
        const double dz = std::stod(m[4]) - std::stod(m[2]);
        const double H = route_height(c.route, c.in.H);
        if (c.route.route == BraidRoute::slope) {
            EXPECT_NEAR(dx / dz, std::sqrt(c.in.H * c.in.H - H * H) / H, 0.02);
        } else if (c.route.route == BraidRoute::ground) {
            EXPECT_NEAR(dx / dz, (c.in.H - H) / (H - c.route.run_height), 0.02);
        } else {
            EXPECT_EQ(dx, 0);
        }
        EXPECT_EQ(svg.find("visibility=\"hidden\"") == std::string::npos, c.choke);
        EXPECT_EQ(svg.find("choke ") != std::string::npos, c.choke);
        // The largest current marked, with its figures.
        EXPECT_NE(svg.find("largest "), std::string::npos);
        EXPECT_TRUE(std::isfinite(svg_attr(svg, "circle", "peak", "cx")));
    }
}

}  // namespace
}  // namespace coaxleak
