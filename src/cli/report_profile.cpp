// SPDX-License-Identifier: GPL-3.0-or-later
// profile: the current along the braid from the feed point to the shack end,
// at evenly spaced points, as CSV or JSON, and its picture.
#include <cmath>
#include <optional>

#include "analysis/profile.h"
#include "cli/reports.h"
#include "plot/profile.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

namespace {

struct ProfileArgs {
    CaseData cd;
    RouteArgs route;
    ChokeOptions choke;
    // Held as a double because the number option fills one; run_profile checks that it is whole
    // before converting it to a count.
    double points = static_cast<double>(PROFILE_POINTS);
    bool json = false;
    // Three states: empty for no picture, "-" for the picture alone on standard output, otherwise
    // a file name.
    std::optional<std::string> plot;
};

inline constexpr double MAX_PROFILE_POINTS = 1000000;

// The rows of a profile, and the JSON object of the whole.
Record<ProfilePoint> point_record() {
    Record<ProfilePoint> r;
    r.number("S_M", "m", "distance down the braid from the feed point", [](const ProfilePoint& q) { return q.s; });
    r.number("I_A", "A", "the braid current's magnitude, per 1 A source current",
             [](const ProfilePoint& q) { return q.current; });
    r.number("PHASE_DEG", "degrees", "its phase against the source current",
             [](const ProfilePoint& q) { return q.phase_deg; });
    return r;
}

// The braid's summary figures come first, then the list of points, then whatever columns the
// route's junction adds; with the default route the junction was not asked for.
Record<BraidProfile> profile_record(const RouteArgs& route = RouteArgs{}) {
    // Wraps the case inside the profile as a CaseRow, so the column definitions shared with other
    // reports can read it.
    const auto rc = [](const BraidProfile& p) { return CaseRow(p.rc); };
    Record<BraidProfile> r;
    r.add(case_columns({"I3MAX", "S_I3MAX", "I_SHACK"}), rc);
    r.list(
        "points", "the current along the braid", point_record(),
        [](const BraidProfile& p) -> const auto& { return p.points; });
    r.add(junction_columns(route), rc);
    return r;
}

void run_profile(ProfileArgs& a, RunContext& ctx) {
    if (a.plot) refuse_empty_path("--plot", *a.plot);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too; 2.5
    // passes the range but not the floor test. At least 2 points are needed to hold both ends: 201
    // points on 10 m of braid have 200 gaps of 0.05 m.
    if (!(a.points >= 2 && a.points <= MAX_PROFILE_POINTS) || a.points != std::floor(a.points)) {
        throw CliError{"--points: a whole number from 2 to 1000000"};
    }
    // Opened before the profile is computed, so a plot file that cannot be used is refused early.
    std::optional<OutputTarget> plot = open_plot(a.plot);
    apply_minima(a.cd, ctx.notices);
    note_many_waves(a.cd.L, a.cd.F, ctx.notices);
    check_route(a.route, a.cd.H, a.cd.H, a.cd.DIA2, ctx.notices);
    const std::optional<BraidChoke> choke = a.choke.on_braid(a.cd.H);
    // The cast is exact, as the check above leaves only whole numbers up to the limit.
    const BraidProfile p = braid_profile(a.cd, a.route, choke ? &*choke : nullptr, static_cast<std::size_t>(a.points));
    caution_slope_u3(a.route, ctx.notices);
    // An empty optional also compares unequal to "-", so the rows are printed both without --plot
    // and with a plot file.
    const bool rows = a.plot != "-";
    if (rows && a.json) {
        // JSON stays in metres; only the CSV below is converted for feet.
        write_json(ctx, profile_record(a.route), p);
    } else if (rows) {
        write_csv(ctx, lengths_for(point_record(), ctx.feet, true), p.points);
    }
    if (plot) plot->write(plot_profile_svg(profile_drawing(p)), ctx.out);
}

}  // namespace

void setup_profile(CLI::App& sub, RunContext& ctx) {
    auto args = std::make_shared<ProfileArgs>();
    add_case_options(sub, args->cd);
    add_route_options(sub, args->route);
    add_choke_options(sub, args->choke);
    add_number_option(&sub, "--points", args->points,
                      "how many points, evenly spaced from the feed point to the shack end, both included "
                      "(default 201)");
    sub.add_flag("--json", args->json,
                 "one JSON object: I3MAX, S_I3MAX, I_SHACK and the points, each {S_M, I_A, PHASE_DEG}");
    add_plot_option(
        sub, args->plot,
        "also draw the route to scale and |I| along the braid as SVG into FILE (- for stdout, the rows left out)",
        "FILE");
    // The column help is made from point_record, the same record that writes the CSV, so the two
    // cannot drift apart.
    sub.footer(example(sub, " --freq-mhz 7.1 --route ground --height-m 8 --plot current.svg") + "\nColumns:\n" +
               point_record().help());
    sub.callback([args, &ctx] { run_profile(*args, ctx); });
}

}  // namespace coaxleak::cli
