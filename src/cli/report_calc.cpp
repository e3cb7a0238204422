// SPDX-License-Identifier: GPL-3.0-or-later
// calc: every figure of the results panel and every model field for one case.
#include <CLI/CLI.hpp>
#include <cmath>
#include <memory>

#include "cli/format.h"
#include "cli/options.h"
#include "cli/reports.h"
#include "cli/route.h"
#include "model/figures.h"
#include "model/model.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

namespace {

struct CalcArgs {
    CaseData cd;
    RouteArgs route;
    bool json = false;
    Impedance z0 = PROGRAM_Z0;
    bool z0_given = false;
};

// A figure's name, SWR_Z0 for the SWR against another feedline.
const char* figure_name(const FigureInfo& f, bool z0_given) {
    return z0_given && f.field == &CaseData::SWR ? "SWR_Z0" : f.name;
}

bool any_non_finite(const CaseData& cd) {
    for (const FigureInfo& f : all_figures()) {
        if (!std::isfinite(figure_value(f, cd))) return true;
    }
    return false;
}

// The route line above the results panel, where the height is apart from
// the coax length.
void write_route_line(const RouteArgs& r, double coax, std::string& o) {
    if (!r.height_given()) return;
    o += "Route ";
    o += route_name(r.route);
    o += ": antenna height ";
    append_short(o, r.height);
    o += " m, coax length ";
    append_short(o, coax);
    o += " m";
    if (r.route == BraidRoute::ground) {
        o += ", run along the ground at ";
        append_short(o, r.run_height);
        o += " m";
    }
    o += "\n";
}

void write_calc_table(const RoutedCase& rc, const CalcArgs& a, std::string& o) {
    const CaseData& cd = rc.cd;
    const NotionalLosses nl = notional_losses(cd.U3);
    const std::string line = a.z0_given ? z0_text(a.z0) : "75 - j2 ohms";
    o += "Results panel (currents and powers per 1 A source current; SWR against " + line + ")\n";
    const std::string swr_label = "SWR on " + line.substr(0, line.size() - 5) + " ohm feedline, antenna end";
    struct Row {
        const char* label;
        double v;
        const char* unit;
    };
    const Row rows[] = {
        {"Dipole length", cd.L / cd.LAMBDA, "waves"},
        {"Coax braid length", rc.coax / cd.LAMBDA, "waves"},
        {"Half-dipole input R, from dipole centre", cd.RIN1, "ohms"},
        {"Half-dipole input jX, from dipole centre", cd.XIN1, "ohms"},
        {"Coaxial braid input R, at its top end", cd.RCOAX, "ohms"},
        {"Coaxial braid input jX, at its top end", cd.XCOAX, "ohms"},
        {"Braid plus right half-dipole R", cd.R4, "ohms"},
        {"Braid plus right half-dipole jX", cd.X4, "ohms"},
        {swr_label.c_str(), cd.SWR, ":1"},
        {"Left half-dipole share of power radiated", cd.U1, "%"},
        {"Right half-dipole share of power radiated", cd.U2, "%"},
        {"Coaxial braid share of power radiated", cd.U3, "%"},
        {"Braid notional transmitting loss", nl.tx_db, "dB"},
        {"Braid notional receiving loss", nl.rx_s, "S-units"},
    };
    for (const Row& r : rows) o += "  " + pad(r.label, 43) + lpad(fig(r.v), 16) + "  " + r.unit + "\n";
    o += "\nAll figures\n";
    for (const FigureInfo& f : all_figures()) {
        const bool swr = a.z0_given && f.field == &CaseData::SWR;
        o += "  " + pad(figure_name(f, a.z0_given), 11) + lpad(fig(figure_value(f, cd)), 16) + "  " + pad(f.unit, 8) +
             "  " + (swr ? "SWR at the antenna end of a " + line + " feedline" : std::string(f.meaning)) + "\n";
    }
    for (const BraidFigureInfo& f : braid_figures()) {
        o +=
            "  " + pad(f.name, 11) + lpad(fig(rc.braid.*f.field), 16) + "  " + pad(f.unit, 8) + "  " + f.meaning + "\n";
    }
}

void write_calc_json(const RoutedCase& rc, const CalcArgs& a, std::string& o) {
    JsonObject obj(o);
    for (const FigureInfo& f : all_figures()) obj.number_short(figure_name(f, a.z0_given), figure_value(f, rc.cd));
    for (const BraidFigureInfo& f : braid_figures()) obj.number_short(f.name, rc.braid.*f.field);
    obj.close();
    o += '\n';
}

void run_calc(CalcArgs& a, RunContext& ctx) {
    apply_minima(a.cd, ctx.notices);
    check_route(a.route, a.cd.H, a.cd.H, a.cd.DIA2, ctx.notices);
    RoutedCase rc = route_case(a.cd, a.route);
    if (a.z0_given) {
        rc.cd.SWR = feed_swr(rc.cd.R5, rc.cd.X5, a.z0).SWR;
        note_z0(ctx.notices, a.z0);
    }
    if (any_non_finite(rc.cd)) {
        note(ctx.notices, "some figures are not finite numbers: the inputs are outside the model's range");
    }
    caution_slope_u3(a.route, ctx.notices);
    if (a.json) {
        write_calc_json(rc, a, ctx.out.text());
    } else {
        write_route_line(a.route, rc.coax, ctx.out.text());
        write_calc_table(rc, a, ctx.out.text());
    }
}

}  // namespace

void add_calc_command(CLI::App& app, RunContext& ctx) {
    auto args = std::make_shared<CalcArgs>();
    CLI::App* c = app.add_subcommand("calc", "Every figure of one case, as a table or JSON");
    add_case_options(*c, args->cd);
    add_route_options(*c, args->route);
    c->add_flag("--json", args->json,
                "one JSON object: the figure names as keys (L ... SWR, TX_LOSS_DB, RX_LOSS_S, I3MAX, S_I3MAX, "
                "I_SHACK), numbers in the shortest form that reads back exactly; a figure that is not a finite "
                "number is null");
    add_z0_option(c, args->z0, args->z0_given);
    c->footer(example("calc", " --freq-mhz 7.1") +
              "\nLengths in m, diameters in mm, resistances and reactances in ohms, frequency in MHz; currents in A\n"
              "and powers in W per 1 A source current; SWR against 75 - j2 ohms.\n");
    c->callback([args, &ctx] { run_calc(*args, ctx); });
}

}  // namespace coaxleak::cli
