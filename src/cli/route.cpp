// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/route.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "text/record.h"

namespace coaxleak::cli {

// Registers the options for the feedline's route, its junction and a choke on the braid, and
// checks their values against the rest of the case. The work has two stages: the add functions tie
// options to the caller's variables, which are filled during parsing, and the check functions run
// afterwards, once the coax length and braid diameter are known. check_route may change the height
// it is given, so code that uses the height should run after it. Conflicting input ends in a
// CliError, while notes and cautions go to the stream passed in.
const char* route_name(BraidRoute r) {
    switch (r) {
        case BraidRoute::down: return "down";
        case BraidRoute::slope: return "slope";
        case BraidRoute::ground: return "ground";
    }
    return "down";
}

void add_route_options(CLI::App& sub, RouteArgs& r) {
    RouteArgs* target = &r;
    add_number_option(&sub, "--height-m", r.height,
                      "antenna height, m (minimum 1; default: the coax length, the braid running straight down)");
    add_choice_option(
        sub, "--route", {"down", "ground", "slope"},
        [target](std::size_t k) {
            // Must keep the order of the words given to add_choice_option, since k is a position
            // in that list: "ground" is word 1 and picks the second entry here.
            const BraidRoute routes[] = {BraidRoute::down, BraidRoute::ground, BraidRoute::slope};
            target->route = routes[k];
        },
        "a route (down, ground or slope)",
        "how the coax runs from the feed point: down (straight down, coax length = height; the default), "
        "ground (down, then along the ground at --run-height-m) or slope (straight to a point on the ground)")
        ->type_name("ROUTE");
    add_number_option(&sub, "--run-height-m", r.run_height,
                      "route ground: height of the run along the ground, m (default 0.3)");
    add_choice_option(
        sub, "--junction", {"line", "field"},
        [target](std::size_t k) {
            target->junction = k == 0 ? Junction::line : Junction::field;
            // Tells an explicit --junction line from no option at all; both leave the junction at
            // line, but only the first asks for the added outputs.
            target->junction_given = true;
        },
        "a junction (line or field)",
        "how the feed point's current divides between the right half-dipole and the braid: line (the line "
        "model, the program's own figures; the default) or field (both impedances from the fields of the "
        "currents over a perfect ground: feed impedance, SWR and braid currents close to a full-wave "
        "solver's; U3 is then its far-field share U3_FIELD, P1-P3, U1 and U2 are not defined). Given, the "
        "outputs add JUNCTION and U3_FIELD, the braid's far-field share of that junction's currents");
}

const char* junction_name(Junction j) { return j == Junction::field ? "field" : "line"; }

namespace {

// The one-line note of what --junction field changes (nothing for line or
// none given).
void note_junction(const RouteArgs& r, std::ostream& err) {
    if (!r.junction_given || r.junction != Junction::field) return;
    err << "coaxleak-cli: note: --junction field: the feed impedance, SWR, I2, I3, I3MAX, S_I3MAX and I_SHACK are "
           "the field junction's, for a perfectly conducting ground; U3 is its far-field share U3_FIELD (the "
           "losses follow from it); P1, P2, P3, U1 and U2 are not defined (NaN, null in JSON)\n";
}

}  // namespace

void check_route(RouteArgs& r, double coax_lo, double coax_hi, double DIA2, std::ostream& err) {
    // Comes before the early returns below, so the note does not depend on which route is chosen.
    note_junction(r, err);
    if (r.height_given() && r.height < MIN_H) {
        err << "coaxleak-cli: note: --height-m " << shortest_text(r.height) << " is below its minimum, raised to "
            << shortest_text(MIN_H) << '\n';
        // Raised before the comparisons below, which therefore use the new value: with a minimum
        // of 1, a height of 0.5 and a coax of 1 m pass as a straight drop.
        r.height = MIN_H;
    }
    if (!r.height_given()) return;  // the height follows the coax length: every route meets down
    if (r.route == BraidRoute::down) {
        // An exact comparison of both ends, so a swept length cannot pass: height 10 with coax 10
        // to 12 is refused.
        if (coax_lo != r.height || coax_hi != r.height) {
            throw CliError{
                "--route down: the coax runs straight down, so its length is the height; give --route "
                "ground or slope for a coax longer than --height-m"};
        }
        return;
    }
    // The shortest length decides, as longer ones reach the ground too. A coax equal to the height
    // is accepted.
    if (coax_lo < r.height) {
        throw CliError{"--coax-m " + shortest_text(coax_lo) + " is shorter than --height-m " + shortest_text(r.height) +
                       ": the coax must reach the ground"};
    }
    if (r.route == BraidRoute::ground) {
        // Metres times 2000 gives twice the height in mm, comparable with the diameter. For a 5 mm
        // braid, 0.0025 m gives 5 and is refused, while 0.3 m gives 600 and passes. The negated
        // test also refuses NaN.
        if (!(r.run_height * 2000 > DIA2)) {
            throw CliError{"--run-height-m " + shortest_text(r.run_height) +
                           " is not above the braid's radius: the run must stand clear of the ground"};
        }
        if (r.run_height > r.height) {
            throw CliError{"--run-height-m " + shortest_text(r.run_height) + " is above --height-m " +
                           shortest_text(r.height)};
        }
    }
}

void add_choke_at_option(CLI::App& sub, double& at) {
    add_number_option(&sub, "--choke-at-m", at,
                      "distance of the choke down the braid from the feed point, m (default 0, at the top; at most "
                      "the coax length)");
}

// Options not given leave their fields at NaN, which is how ChokeOptions::given tells whether a
// choke was asked for.
void add_choke_options(CLI::App& sub, ChokeOptions& choke) {
    add_choke_at_option(sub, choke.at);
    add_number_option(&sub, "--choke-r", choke.r,
                      "a choke on the braid: its resistance, ohms (default 0; any choke option puts one in the deck)");
    add_number_option(&sub, "--choke-x", choke.x, "the choke's reactance, ohms (default 0)");
}

BraidChoke check_choke(double at, double r, double x, double C) {
    // Defaults are filled in one by one: with only a resistance of 500 given, the choke is 500 +
    // j0 ohms at 0 m.
    BraidChoke ch{std::isnan(at) ? 0 : at, std::isnan(r) ? 0 : r, std::isnan(x) ? 0 : x};
    // Both ends are allowed: on a 20 m braid, 0 and 20 pass and 20.1 is refused.
    if (!(ch.at_m >= 0 && ch.at_m <= C)) {
        throw CliError{"--choke-at-m " + shortest_text(ch.at_m) + ": the choke must sit on the braid, 0 to " +
                       shortest_text(C) + " m from the feed point"};
    }
    // Only the resistance has a sign limit; a reactance may be negative (capacitive) or positive
    // (inductive).
    if (!(ch.R >= 0)) throw CliError{"--choke-r: a choke's resistance cannot be negative"};
    return ch;
}

void caution_slope_u3(const RouteArgs& r, std::ostream& err) {
    // Without a height, check_route treats any route as a straight drop, so there is no slope to
    // caution about.
    if (r.route != BraidRoute::slope || !r.height_given()) return;
    err << "coaxleak-cli: caution: U3 of a sloping braid can be far off (a low slope's ground image cancels much "
           "of its radiation, which the model does not see); its currents hold better, see docs/validation.md\n";
}

}  // namespace coaxleak::cli
