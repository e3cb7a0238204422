// calc: every figure of the results panel and every model field for one case.
#include <CLI/CLI.hpp>
#include <cmath>
#include <memory>

#include "cli/format.h"
#include "cli/options.h"
#include "cli/reports.h"
#include "model/figures.h"
#include "model/model.h"

namespace coaxleak {

namespace {

struct CalcArgs {
    CaseData cd;
    bool json = false;
};

bool any_non_finite(const CaseData& cd) {
    for (const FigureInfo& f : all_figures()) {
        if (!std::isfinite(figure_value(f, cd))) return true;
    }
    return false;
}

void write_calc_table(const CaseData& cd, std::string& o) {
    const NotionalLosses nl = notional_losses(cd.U3);
    o += "Results panel (currents and powers per 1 A source current; SWR against 75 - j2 ohms)\n";
    struct Row {
        const char* label;
        double v;
        const char* unit;
    };
    const Row rows[] = {
        {"Dipole length", cd.L / cd.LAMBDA, "waves"},
        {"Coax braid length", cd.H / cd.LAMBDA, "waves"},
        {"Half-dipole input R, from dipole centre", cd.RIN1, "ohms"},
        {"Half-dipole input jX, from dipole centre", cd.XIN1, "ohms"},
        {"Coaxial braid input R, at its top end", cd.RCOAX, "ohms"},
        {"Coaxial braid input jX, at its top end", cd.XCOAX, "ohms"},
        {"Braid plus right half-dipole R", cd.R4, "ohms"},
        {"Braid plus right half-dipole jX", cd.X4, "ohms"},
        {"SWR on 75 - j2 ohm feedline, antenna end", cd.SWR, ":1"},
        {"Left half-dipole share of power radiated", cd.U1, "%"},
        {"Right half-dipole share of power radiated", cd.U2, "%"},
        {"Coaxial braid share of power radiated", cd.U3, "%"},
        {"Braid notional transmitting loss", nl.tx_db, "dB"},
        {"Braid notional receiving loss", nl.rx_s, "S-units"},
    };
    for (const Row& r : rows) o += "  " + pad(r.label, 43) + lpad(fig(r.v), 16) + "  " + r.unit + "\n";
    o += "\nAll figures\n";
    for (const FigureInfo& f : all_figures()) {
        o += "  " + pad(f.name, 11) + lpad(fig(figure_value(f, cd)), 16) + "  " + pad(f.unit, 8) + "  " +
             f.meaning + "\n";
    }
}

void write_calc_json(const CaseData& cd, std::string& o) {
    JsonObject obj(o);
    for (const FigureInfo& f : all_figures()) obj.number_full(f.name, figure_value(f, cd));
    obj.close();
    o += '\n';
}

void run_calc(CalcArgs& a, RunContext& ctx) {
    apply_minima(a.cd, ctx.notices);
    CALCULATE(a.cd);
    if (any_non_finite(a.cd)) {
        note(ctx.notices, "some figures are not finite numbers: the inputs are outside the model's range");
    }
    if (a.json) {
        write_calc_json(a.cd, ctx.out.text());
    } else {
        write_calc_table(a.cd, ctx.out.text());
    }
}

}  // namespace

void add_calc_command(CLI::App& app, RunContext& ctx) {
    auto args = std::make_shared<CalcArgs>();
    CLI::App* c = app.add_subcommand("calc", "Every figure of one case, as a table or JSON");
    add_case_options(*c, args->cd);
    c->add_flag("--json", args->json,
                "one JSON object: the figure names as keys (L ... SWR, TX_LOSS_DB, RX_LOSS_S), numbers at full "
                "precision (%.17g); a figure that is not a finite number is null");
    c->footer(example("calc", " --freq-mhz 7.1") +
              "\nLengths in m, diameters in mm, resistances and reactances in ohms, frequency in MHz; currents in A\n"
              "and powers in W per 1 A source current; SWR against 75 - j2 ohms.\n");
    c->callback([args, &ctx] { run_calc(*args, ctx); });
}

}  // namespace coaxleak
