// SPDX-License-Identifier: GPL-3.0-or-later
// The route options: what they accept and refuse, and the case they make.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cli/route.h"
#include "model/model.h"

using namespace coaxleak::analysis;
using namespace coaxleak::cli;

namespace coaxleak {
namespace {

// Drives the route options through a real CLI11 app, then through check_route, route_case and
// caution_slope_u3, and compares the outcome with the model. parse builds a new app for each call,
// so nothing carries over between command lines, and it reverses the words because CLI11's vector
// overload takes them from the back. The tests of the later steps skip the parser and fill a
// RouteArgs by hand, so each can set up a case directly.
RouteArgs parse(std::vector<std::string> args) {
    CLI::App app;
    RouteArgs r;
    add_route_options(app, r);
    std::vector<std::string> rev(args.rbegin(), args.rend());
    app.parse(rev);
    return r;
}

TEST(RouteOptions, ParseRoutesAndDefaults) {
    const RouteArgs none = parse({});
    EXPECT_EQ(none.route, BraidRoute::down);
    EXPECT_FALSE(none.height_given());
    EXPECT_EQ(none.run_height, 0.3);
    const RouteArgs g = parse({"--route", "ground", "--height-m", "8", "--run-height-m", "0.05"});
    EXPECT_EQ(g.route, BraidRoute::ground);
    EXPECT_EQ(g.height, 8);
    EXPECT_EQ(g.run_height, 0.05);
    EXPECT_EQ(parse({"--route", "slope"}).route, BraidRoute::slope);
    // A word outside the known routes and a height that is not a number must both surface as
    // CliError, the type whose message the next test reads.
    EXPECT_THROW(parse({"--route", "sideways"}), CliError);
    EXPECT_THROW(parse({"--height-m", "ten"}), CliError);
}

TEST(RouteOptions, ChecksRefuseWithOneLine) {
    struct Case {
        const char* what;
        BraidRoute route;
        double height, run, coax_lo, coax_hi;
        bool ok;
    };
    const double N = RouteArgs::NOT_GIVEN;
    // For down, the height must equal the coax length: 10 with 10 passes, 10 with 12 does not. The
    // other routes need the shortest coax to reach the height, so 9.99 fails against 10 although
    // the range goes on to 40.
    const Case cases[] = {
        {"down, no height", BraidRoute::down, N, 0.3, 5, 30, true},
        {"down, height = coax", BraidRoute::down, 10, 0.3, 10, 10, true},
        {"down, height apart", BraidRoute::down, 10, 0.3, 12, 12, false},
        {"ground, coax longer", BraidRoute::ground, 10, 0.3, 10, 40, true},
        {"ground, coax shorter", BraidRoute::ground, 10, 0.3, 9.99, 40, false},
        {"slope, coax shorter", BraidRoute::slope, 10, 0.3, 5, 5, false},
        {"ground, run on the ground", BraidRoute::ground, 10, 0.003, 20, 20, false},
        {"ground, run above the antenna", BraidRoute::ground, 10, 11, 20, 20, false},
        {"slope ignores the run height", BraidRoute::slope, 10, 11, 20, 20, true},
        {"ground, no height: C = H", BraidRoute::ground, N, 0.001, 3, 40, true},
    };
    for (const Case& c : cases) {
        RouteArgs r;
        r.route = c.route;
        r.height = c.height;
        r.run_height = c.run;
        std::ostringstream err;
        try {
            check_route(r, c.coax_lo, c.coax_hi, 7, err);
            // Reached only when check_route returned, so each case tests ok once, here or in the
            // handler.
            EXPECT_TRUE(c.ok) << c.what << ": accepted";
        } catch (const CliError& e) {
            EXPECT_FALSE(c.ok) << c.what << ": " << e.message;
            EXPECT_EQ(e.message.find('\n'), std::string::npos) << c.what;
        }
    }
}

TEST(RouteOptions, LowHeightIsRaisedWithANotice) {
    RouteArgs r;
    r.route = BraidRoute::ground;
    r.height = 0.5;
    std::ostringstream err;
    check_route(r, 3, 3, 7, err);
    // check_route writes the raised height back into r.
    EXPECT_EQ(r.height, MIN_H);
    EXPECT_NE(err.str().find("--height-m 0.5 is below its minimum, raised to 1"), std::string::npos) << err.str();
}

TEST(RouteOptions, CaseTakesTheCoaxFromHAndTheHeightFromTheOption) {
    const CaseData in = case_inputs(20, 2, 21, 6.4, 10, 7.1);  // --coax-m 21
    RouteArgs r;
    r.route = BraidRoute::ground;
    r.height = 10;
    const RoutedCase rc = route_case(in, r);
    EXPECT_EQ(rc.cd.H, 10);
    // One wavelength is 300 / 7.1 = 42.25 m, so 21 m of coax is about 3.12 radians. Using the
    // height of 10 would give about 1.49.
    EXPECT_DOUBLE_EQ(rc.cd.B3, 21 * 2 * std::numbers::pi / (300 / 7.1));
    EXPECT_EQ(rc.braid.piece_count, 2u);
    // Without a height the coax length is the height: today's case.
    CaseData today = in;
    CALCULATE(today);
    const RoutedCase plain = route_case(in, RouteArgs{});
    EXPECT_EQ(plain.cd.U3, today.U3);
    EXPECT_EQ(plain.cd.H, 21);
}

TEST(RouteOptions, SlopeCautionOnlyForASlope) {
    RouteArgs r;
    std::ostringstream quiet, loud;
    // r still has its default route here, down, which must print nothing.
    caution_slope_u3(r, quiet);
    r.route = BraidRoute::slope;
    r.height = 8;
    caution_slope_u3(r, loud);
    EXPECT_EQ(quiet.str(), "");
    const std::string line = loud.str();
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    EXPECT_NE(line.find("caution: U3"), std::string::npos);
}

}  // namespace
}  // namespace coaxleak
