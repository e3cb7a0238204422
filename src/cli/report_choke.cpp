// SPDX-License-Identifier: GPL-3.0-or-later
// choke: a common-mode choke R + jX in series with the braid at its top end.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "analysis/choke.h"
#include "analysis/cost.h"
#include "analysis/parallel.h"
#include "cli/format.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/reports.h"
#include "cli/route.h"
#include "model/model.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

namespace {

struct ChokeArgs {
    CaseData cd;
    std::string freq;
    double rch = 0, xch = 0;
    double target = NOT_A_NUMBER;
    bool json = false;
    RouteArgs route;
    double at = NOT_A_NUMBER;  // --choke-at-m; not given: 0, the top
    bool rch_given = false;
    Impedance z0 = PROGRAM_Z0;
    bool z0_given = false;
    double max_seconds = DEFAULT_MAX_SECONDS;
    bool quiet = false;
    unsigned threads = 0;
};

struct ChokeCol {
    const char* name;
    double ChokeFigures::*field;
};
constexpr ChokeCol CHOKE_COLS[] = {
    {"I2", &ChokeFigures::I2}, {"I3", &ChokeFigures::I3}, {"P1", &ChokeFigures::P1},
    {"P2", &ChokeFigures::P2}, {"P3", &ChokeFigures::P3}, {"U1", &ChokeFigures::U1},
    {"U2", &ChokeFigures::U2}, {"U3", &ChokeFigures::U3}, {"P_CHOKE", &ChokeFigures::P_LOAD},
    {"R5", &ChokeFigures::R5}, {"X5", &ChokeFigures::X5}, {"SWR", &ChokeFigures::SWR},
};

// The leading columns of every row: frequency, U3 without the choke, the choke.
constexpr const char* CHOKE_LEAD[] = {"F", "U3_NO_CHOKE", "R_CHOKE", "X_CHOKE"};

void run_choke(ChokeArgs& a, RunContext& ctx) {
    const Range fr = parse_range("--freq-mhz", a.freq);
    const bool swept = fr.swept();
    const bool targeting = !std::isnan(a.target);
    if (fr.count > 1'000'000) throw CliError{"choke: --freq-mhz has more than 1000000 points"};
    if (!(a.rch >= 0)) throw CliError{"--choke-r: a choke's resistance cannot be negative"};
    a.rch += 0.0;  // -0 is 0
    if (targeting && a.rch_given) {
        throw CliError{"--choke-r and --target-u3 do not go together: --target-u3 finds the resistance itself"};
    }
    refuse_below_minimum(fr, MIN_F, "--freq-mhz");
    if (targeting && !(a.target > 0 && a.target <= 100)) {
        throw CliError{"--target-u3: must be above 0 and at most 100 (%)"};
    }
    a.cd.F = MIN_F;
    apply_minima(a.cd, ctx.notices);
    check_route(a.route, a.cd.H, a.cd.H, a.cd.DIA2, ctx.notices);
    const double at =
        check_choke(a.at, a.rch, a.xch, braid_length(route_path(a.route, a.cd.H), route_height(a.route, a.cd.H))).at_m;
    caution_slope_u3(a.route, ctx.notices);
    if (fr.lowest() < MIN_F) {
        std::string m = "--freq-mhz points below the minimum ";
        append_short(m, MIN_F);
        m += " are raised to it";
        note(ctx.notices, m);
    }
    // The cost is known before anything is written (and before the slow
    // search for a target): refused above --max-seconds.
    const RunCost cost = choke_cost(a.cd, fr, targeting, a.route);
    refuse_if_too_long("choke", cost, a.threads, a.max_seconds, "evaluations");
    std::string& o = ctx.out.text();

    if (a.z0_given) note_z0(ctx.notices, a.z0);
    // Each frequency is worked out as its row is written, so memory does not
    // grow with the number of frequencies.
    bool unreachable = false;
    const auto point = [&](std::size_t i) {
        ChokePoint p = choke_at(a.cd, fr.at(i), a.rch, a.xch, a.target, a.z0, a.route, at);
        unreachable = unreachable || !p.reached;
        return p;
    };
    const char* swr_name = a.z0_given ? "SWR_Z0" : "SWR";
    const auto col_name = [&](const ChokeCol& c) { return c.field == &ChokeFigures::SWR ? swr_name : c.name; };

    if (!swept && !targeting) {
        const ChokePoint p = point(0);
        if (unreachable)
            note(ctx.notices, "at some frequencies no choke resistance up to 1e12 ohms reaches the target");
        const NotionalLosses before = notional_losses(p.cd.U3), after = notional_losses(p.ch.U3);
        if (a.json) {
            o += "{\"F\":";
            append_json_short(o, p.cd.F);
            o += ",\"R_CHOKE\":";
            append_json_short(o, p.rch);
            o += ",\"X_CHOKE\":";
            append_json_short(o, a.xch);
            o += ",\"without\":{";
            const double before_v[] = {p.cd.I2, p.cd.I3, p.cd.P1, p.cd.P2, p.cd.P3, p.cd.U1,
                                       p.cd.U2, p.cd.U3, 0,       p.cd.R5, p.cd.X5, p.cd.SWR};
            for (std::size_t k = 0; k < std::size(CHOKE_COLS); ++k) {
                o += k != 0 ? ",\"" : "\"";
                o += col_name(CHOKE_COLS[k]);
                o += "\":";
                append_json_short(o, before_v[k]);
            }
            o += ",\"TX_LOSS_DB\":";
            append_json_short(o, before.tx_db);
            o += ",\"RX_LOSS_S\":";
            append_json_short(o, before.rx_s);
            for (const BraidFigureInfo& b : braid_figures()) {
                o += ",\"";
                o += b.name;
                o += "\":";
                append_json_short(o, p.braid_without.*b.field);
            }
            o += "},\"with\":{";
            for (std::size_t k = 0; k < std::size(CHOKE_COLS); ++k) {
                o += k != 0 ? ",\"" : "\"";
                o += col_name(CHOKE_COLS[k]);
                o += "\":";
                append_json_short(o, p.ch.*CHOKE_COLS[k].field);
            }
            o += ",\"TX_LOSS_DB\":";
            append_json_short(o, after.tx_db);
            o += ",\"RX_LOSS_S\":";
            append_json_short(o, after.rx_s);
            for (const BraidFigureInfo& b : braid_figures()) {
                o += ",\"";
                o += b.name;
                o += "\":";
                append_json_short(o, p.braid_with.*b.field);
            }
            o += "}}\n";
            return;
        }
        std::string z;
        append_short(z, p.rch);
        z += a.xch < 0 ? " - j" : " + j";
        append_short(z, std::abs(a.xch));
        std::string f;
        append_short(f, p.cd.F);
        std::string where = "at its top end";
        if (at > 0) {
            where.clear();
            append_short(where, at);
            where += " m down from the feed point";
        }
        o += "Choke of " + z + " ohms in series with the braid " + where + ", at " + f + " MHz\n";
        o += "(currents and powers per 1 A source current; the choke's power is dissipated, not radiated)\n\n";
        o += "                                               without choke      with choke\n";
        struct Row {
            const char* label;
            double before;
            double after;
            const char* unit;
        };
        const std::string swr_label =
            a.z0_given ? "SWR on " + z0_text(a.z0).substr(0, z0_text(a.z0).size() - 5) + " ohm feedline (SWR_Z0)"
                       : std::string("SWR on 75 - j2 ohm feedline");
        const Row rows[] = {
            {"Right half-dipole current I2", p.cd.I2, p.ch.I2, "A"},
            {"Braid current I3", p.cd.I3, p.ch.I3, "A"},
            {"Power radiated, left half-dipole P1", p.cd.P1, p.ch.P1, "W"},
            {"Power radiated, right half-dipole P2", p.cd.P2, p.ch.P2, "W"},
            {"Power radiated, braid P3", p.cd.P3, p.ch.P3, "W"},
            {"Left half-dipole share U1", p.cd.U1, p.ch.U1, "%"},
            {"Right half-dipole share U2", p.cd.U2, p.ch.U2, "%"},
            {"Braid share U3", p.cd.U3, p.ch.U3, "%"},
            {"Power dissipated in the choke", 0, p.ch.P_LOAD, "W"},
            {"Feed-point resistance R5", p.cd.R5, p.ch.R5, "ohms"},
            {"Feed-point reactance X5", p.cd.X5, p.ch.X5, "ohms"},
            {swr_label.c_str(), p.cd.SWR, p.ch.SWR, ":1"},
            {"Braid notional transmitting loss", before.tx_db, after.tx_db, "dB"},
            {"Braid notional receiving loss", before.rx_s, after.rx_s, "S-units"},
        };
        for (const Row& r : rows) {
            o += "  " + pad(r.label, 40) + lpad(fig(r.before), 17) + lpad(fig(r.after), 16) + "  " + r.unit + "\n";
        }
        const Row braid_rows[] = {
            {"Largest braid current I3MAX", p.braid_without.I3MAX, p.braid_with.I3MAX, "A"},
            {"  where, down the braid S_I3MAX", p.braid_without.S_I3MAX, p.braid_with.S_I3MAX, "m"},
            {"Braid current at the shack end I_SHACK", p.braid_without.I_SHACK, p.braid_with.I_SHACK, "A"},
        };
        for (const Row& r : braid_rows) {
            o += "  " + pad(r.label, 40) + lpad(fig(r.before), 17) + lpad(fig(r.after), 16) + "  " + r.unit + "\n";
        }
        return;
    }
    // One row per frequency.
    if (!a.json) {
        for (std::size_t k = 0; k < std::size(CHOKE_LEAD); ++k) {
            if (k != 0) o += ',';
            o += CHOKE_LEAD[k];
        }
        for (const ChokeCol& c : CHOKE_COLS) {
            o += ',';
            o += col_name(c);
        }
        o += ",TX_LOSS_DB,RX_LOSS_S";
        for (const BraidFigureInfo& b : braid_figures()) {
            o += ',';
            o += b.name;
        }
        o += '\n';
    }
    // One row of P, appended to ROW.
    const auto append_row = [&](std::string& row, const ChokePoint& p) {
        const NotionalLosses nl = notional_losses(p.ch.U3);
        const double lead[std::size(CHOKE_LEAD)] = {p.cd.F, p.cd.U3, p.rch, a.xch};
        if (a.json) {
            row += '{';
            for (std::size_t k = 0; k < std::size(lead); ++k) {
                row += k != 0 ? ",\"" : "\"";
                row += CHOKE_LEAD[k];
                row += "\":";
                append_json_short(row, lead[k]);
            }
            for (const ChokeCol& c : CHOKE_COLS) {
                row += ",\"";
                row += col_name(c);
                row += "\":";
                append_json_short(row, p.ch.*c.field);
            }
            row += ",\"TX_LOSS_DB\":";
            append_json_short(row, nl.tx_db);
            row += ",\"RX_LOSS_S\":";
            append_json_short(row, nl.rx_s);
            for (const BraidFigureInfo& b : braid_figures()) {
                row += ",\"";
                row += b.name;
                row += "\":";
                append_json_short(row, p.braid_with.*b.field);
            }
            row += "}\n";
        } else {
            for (std::size_t k = 0; k < std::size(lead); ++k) {
                if (k != 0) row += ',';
                append_short(row, lead[k]);
            }
            for (const ChokeCol& c : CHOKE_COLS) {
                row += ',';
                append_short(row, p.ch.*c.field);
            }
            row += ',';
            append_short(row, nl.tx_db);
            row += ',';
            append_short(row, nl.rx_s);
            for (const BraidFigureInfo& b : braid_figures()) {
                row += ',';
                append_short(row, p.braid_with.*b.field);
            }
            row += '\n';
        }
    };
    // Chunks of frequencies worked out on every core and written in order
    // as they finish (the bisection of --target-u3 costs some hundred steps
    // a frequency).
    constexpr std::size_t CHUNK = 512;
    struct Rows {
        std::string text;
        bool unreached = false;
    };
    const std::size_t chunks = (fr.count + CHUNK - 1) / CHUNK;
    Progress progress(ctx.live, ctx.control.progress_terminal && !a.quiet, cost.seconds(a.threads),
                      static_cast<double>(fr.count), "frequencies");
    double done = 0;
    ordered_tasks(
        chunks, a.threads, 2 * worker_count(a.threads),
        [&](std::size_t t) {
            Rows r;
            for (std::size_t i = t * CHUNK; i < std::min(fr.count, (t + 1) * CHUNK); ++i) {
                if (ctx.control.stop_requested()) break;
                const ChokePoint p = choke_at(a.cd, fr.at(i), a.rch, a.xch, a.target, a.z0, a.route, at);
                r.unreached = r.unreached || !p.reached;
                append_row(r.text, p);
            }
            return r;
        },
        [&](std::size_t t, Rows&& r) {
            unreachable = unreachable || r.unreached;
            done += static_cast<double>(std::min(fr.count, (t + 1) * CHUNK) - t * CHUNK);
            progress.update(done);
            return ctx.out.emit(r.text);
        },
        [&] { return ctx.control.stop_requested(); });
    progress.clear();
    if (ctx.control.stop_requested()) ctx.interrupted = true;
    if (unreachable) note(ctx.notices, "at some frequencies no choke resistance up to 1e12 ohms reaches the target");
}

}  // namespace

void add_choke_command(CLI::App& app, RunContext& ctx) {
    auto args = std::make_shared<ChokeArgs>();
    ChokeArgs& ck = *args;
    CLI::App* k =
        app.add_subcommand("choke", "A common-mode choke R + jX in series with the braid, at its top or further down");
    for (const char* o : {"--length-m", "--wire-mm", "--coax-m", "--braid-mm", "--ground-ohm"}) {
        add_case_option(*k, ck.cd, o);
    }
    k->add_option("--freq-mhz", ck.freq, "F: frequency, MHz (minimum 1): a value or start:stop:step")
        ->required()
        ->type_name("NUM|RANGE");
    k->add_option_function<std::string>(
         "--choke-r",
         [&ck](const std::string& t) {
             ck.rch = parse_cli_number("--choke-r", t);
             ck.rch_given = true;
         },
         "choke resistance, ohms (default 0)")
        ->type_name("NUM");
    add_number_option(k, "--choke-x", ck.xch, "choke reactance, ohms (default 0)");
    add_number_option(
        k, "--target-u3", ck.target,
        "find, at each frequency, the least choke resistance (reactance --choke-x) that brings U3 to PCT %");
    k->get_option("--target-u3")->type_name("PCT");
    add_z0_option(k, ck.z0, ck.z0_given);
    k->add_flag("--json", ck.json, "JSON (one object, or one per frequency) instead of the table or CSV");
    add_choke_at_option(*k, ck.at);
    add_route_options(*k, ck.route);
    add_threads_option(k, ck.threads);
    add_cost_options(k, ck.quiet, ck.max_seconds);
    k->footer(example("choke", " --freq-mhz 7.1 --choke-r 500") +
              "\nOne frequency gives a table with and without the choke; a range or --target-u3 gives CSV rows:\n"
              "F U3_NO_CHOKE R_CHOKE X_CHOKE I2 I3 P1 P2 P3 U1 U2 U3 P_CHOKE R5 X5 SWR TX_LOSS_DB RX_LOSS_S I3MAX\n"
              "S_I3MAX I_SHACK (the last three with the choke).\n"
              "Currents and powers per 1 A source current; the choke's power P_CHOKE is dissipated, not radiated.\n");

    k->callback([args, &ctx] { run_choke(*args, ctx); });
}

}  // namespace coaxleak::cli
