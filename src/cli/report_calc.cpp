// SPDX-License-Identifier: GPL-3.0-or-later
// calc: every figure of the results panel and every model field for one case.
#include <cmath>

#include "cli/reports.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

namespace {

// Works out one case through route_case and writes it as a JSON object or as a results panel
// followed by the list of figures. run_calc first raises the inputs to their minima and checks the
// route, then places the choke, computes, and replaces the SWR if another feedline was given. The
// same calc_record serves the JSON and the full list, while panel_record holds the panel's
// wording. The SWR must be replaced before anything is printed, since both outputs read it from
// the case.
struct CalcArgs {
    CaseData cd;
    RouteArgs route;
    bool json = false;
    Impedance z0 = PROGRAM_Z0;
    // Kept apart from z0, which holds the program's own feedline by default, so that asking for
    // that same value still counts as given.
    bool z0_given = false;
    ChokeOptions choke;
};

// The figures of calc: the case's, and with a choke its heat and share.
Record<CaseRow> calc_figures(const Impedance* z0, bool choke) {
    // The choke's two columns are appended only when a choke was asked for, so a run without one
    // has no such keys in its JSON.
    Record<CaseRow> r = case_figures(z0);
    if (choke) {
        r.number("P_CHOKE", "W", "power dissipated in the choke, per 1 A source current",
                 [](const CaseRow& c) { return c.rc.braid.P_CHOKE; });
        r.number("CHOKE_SHARE", "%", "the choke's share of the power fed, 100 P_CHOKE / R5",
                 [](const CaseRow& c) { return choke_share_percent(c.rc); });
    }
    return r;
}

// A figure that is not a finite number, apart from those the field junction
// leaves undefined.
bool any_non_finite(const RoutedCase& rc, const RouteArgs& route) {
    const Record<CaseRow> figures = case_figures();
    // With the field junction P1, P2, P3, U1 and U2 are expected to be undefined and must not
    // raise the warning; U3 and the rest are still tested.
    const bool field = route.junction_given && route.junction == Junction::field;
    for (const Column<CaseRow>& c : figures.columns()) {
        if (field && (c.name == "P1" || c.name == "P2" || c.name == "P3" || c.name == "U1" || c.name == "U2")) continue;
        if (!std::isfinite(c.value(CaseRow(rc)))) return true;
    }
    return false;
}

// Every figure, and a junction's own where one was asked for.
Record<CaseRow> calc_record(const CalcArgs& a) {
    Record<CaseRow> r = calc_figures(a.z0_given ? &a.z0 : nullptr, a.choke.given());
    r.add(junction_columns(a.route));
    return r;
}

// The results panel of the interactive program, in its words.
Record<RoutedCase> panel_record(const std::string& line) {
    Record<RoutedCase> r;
    const auto field = [&](const char* label, double CaseData::*f, const char* unit) {
        r.number(label, unit, "", [f](const RoutedCase& c) { return c.cd.*f; });
    };
    // Lengths are shown as a fraction of the wavelength: 20 m at a wavelength of 40 m reads 0.5.
    r.number("Dipole length", "waves", "", [](const RoutedCase& c) { return c.cd.L / c.cd.LAMBDA; });
    r.number("Coax braid length", "waves", "", [](const RoutedCase& c) { return c.coax / c.cd.LAMBDA; });
    field("Half-dipole input R, from dipole centre", &CaseData::RIN1, "ohms");
    field("Half-dipole input jX, from dipole centre", &CaseData::XIN1, "ohms");
    field("Coaxial braid input R, at its top end", &CaseData::RCOAX, "ohms");
    field("Coaxial braid input jX, at its top end", &CaseData::XCOAX, "ohms");
    field("Braid plus right half-dipole R", &CaseData::R4, "ohms");
    field("Braid plus right half-dipole jX", &CaseData::X4, "ohms");
    // Cuts the last five characters, " ohms", so "75 - j2 ohms" becomes "SWR on 75 - j2 ohm
    // feedline". The caller's text must end that way, or the label loses part of the number.
    field(("SWR on " + line.substr(0, line.size() - 5) + " ohm feedline, antenna end").c_str(), &CaseData::SWR, ":1");
    field("Left half-dipole share of power radiated", &CaseData::U1, "%");
    field("Right half-dipole share of power radiated", &CaseData::U2, "%");
    field("Coaxial braid share of power radiated", &CaseData::U3, "%");
    r.number("Braid notional transmitting loss", "dB", "",
             [](const RoutedCase& c) { return notional_losses(c.cd.U3).tx_db; });
    r.number("Braid notional receiving loss", "S-units", "",
             [](const RoutedCase& c) { return notional_losses(c.cd.U3).rx_s; });
    return r;
}

// The route line above the results panel, where the height is apart from
// the coax length.
void write_route_line(const RouteArgs& r, double coax, bool feet, std::string& o) {
    if (!r.height_given()) return;
    std::string line = "Route ";
    line += route_name(r.route);
    line += ": antenna height " + length_text(r.height, feet) + ", coax length " + length_text(coax, feet);
    if (r.route == BraidRoute::ground) line += ", run along the ground at " + length_text(r.run_height, feet);
    append_wrapped(o, line, 80);
}

void write_calc_table(const RoutedCase& rc, const CalcArgs& a, bool feet, std::string& o) {
    // The fixed text needs the same ending as z0_text gives, because panel_record cuts it off.
    const std::string line = a.z0_given ? z0_text(a.z0) : "75 - j2 ohms";
    append_wrapped(o, "Results panel (currents and powers per 1 A source; SWR against " + line + ")", 80);
    panel_record(line).table(o, {&rc}, 43, {16});
    o += "\nAll figures\n";
    lengths_for(calc_record(a), feet, false).listing(o, CaseRow(rc), 11, 15, 7);
}

void run_calc(CalcArgs& a, RunContext& ctx) {
    apply_minima(a.cd, ctx.notices);
    note_many_waves(a.cd.L, a.cd.F, ctx.notices);
    check_route(a.route, a.cd.H, a.cd.H, a.cd.DIA2, ctx.notices);
    // The choke is placed on the coax length after the minima were applied. The optional stays in
    // this scope so that the pointer passed to route_case remains valid during the call.
    const std::optional<BraidChoke> choke = a.choke.on_braid(a.cd.H);
    RoutedCase rc = route_case(a.cd, a.route, choke ? &*choke : nullptr);
    if (a.z0_given) {
        // The feed-point impedance R5 + jX5 does not depend on the feedline, so only the SWR is
        // worked out again for the given one.
        rc.cd.SWR = feed_swr(rc.cd.R5, rc.cd.X5, a.z0).SWR;
        note_z0(ctx.notices, a.z0);
    }
    if (any_non_finite(rc, a.route)) {
        // This is a notice, not an error: the figures are still written, and JSON shows the bad
        // ones as null.
        note(ctx.notices, "some figures are not finite numbers: the inputs are outside the model's range");
    }
    caution_slope_u3(a.route, ctx.notices);
    // Only the text output is given the choice of feet; the JSON record goes out without a length
    // conversion.
    if (a.json) {
        write_json(ctx, calc_record(a), CaseRow(rc));
    } else {
        write_route_line(a.route, rc.coax, ctx.feet, ctx.out.text());
        write_calc_table(rc, a, ctx.feet, ctx.out.text());
    }
}

}  // namespace

void setup_calc(CLI::App& sub, RunContext& ctx) {
    // The callback's copy of this pointer keeps the option targets alive until the command runs.
    auto args = std::make_shared<CalcArgs>();
    add_case_options(sub, args->cd);
    add_route_options(sub, args->route);
    sub.add_flag("--json", args->json,
                 "one JSON object: the figure names as keys (L ... SWR, TX_LOSS_DB, RX_LOSS_S, I3MAX, S_I3MAX, "
                 "I_SHACK; with a choke P_CHOKE and CHOKE_SHARE; with --junction, JUNCTION and U3_FIELD), numbers in "
                 "the shortest form that reads back "
                 "exactly; a figure that is not a finite number is null");
    add_z0_option(&sub, args->z0, args->z0_given);
    add_choke_options(sub, args->choke);
    sub.footer(example(sub, " --freq-mhz 7.1") +
               "\nLengths in m, diameters in mm, resistances and reactances in ohms, frequency in MHz; currents in A\n"
               "and powers in W per 1 A source current; SWR against 75 - j2 ohms.\n");
    sub.callback([args, &ctx] { run_calc(*args, ctx); });
}

}  // namespace coaxleak::cli
