// SPDX-License-Identifier: GPL-3.0-or-later
// choke: a common-mode choke R + jX in series with the braid at its top end.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/choke.h"
#include "analysis/choke_table.h"
#include "analysis/cost.h"
#include "analysis/parallel.h"
#include "cli/case_record.h"
#include "cli/lengths.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/reports.h"
#include "cli/route.h"
#include "model/figures.h"
#include "model/model.h"
#include "text/record.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

namespace {

struct ChokeArgs {
    CaseData cd;
    std::string freq;
    double rch = 0, xch = 0;
    double target = NOT_A_NUMBER;         // --target-u3
    double target_i3 = NOT_A_NUMBER;      // --target-i3
    double target_ishack = NOT_A_NUMBER;  // --target-ishack
    double power_w = NOT_A_NUMBER;        // --power-w; not given: no watts columns
    bool json = false;
    RouteArgs route;
    double at = NOT_A_NUMBER;  // --choke-at-m; not given: 0, the top
    bool rch_given = false;
    bool xch_given = false;
    std::string table;  // --choke-table: rows F:R:X, or a file of them
    bool extrapolate = false;
    Impedance z0 = PROGRAM_Z0;
    bool z0_given = false;
    double max_seconds = DEFAULT_MAX_SECONDS;
    bool quiet = false;
    unsigned threads = 0;
};

// One side of a choke point, without or with the choke: the case's figures
// (the choke's where they differ) and the power dissipated in the choke.
struct Side {
    RoutedCase rc;
    double p_choke = 0;
};

// One frequency of a choke run.
struct ChokeRow {
    double F, U3_NO_CHOKE, R_CHOKE, X_CHOKE;
    Side without, with;
};

ChokeRow choke_row(const ChokePoint& p, double xch) {
    ChokeRow r{p.cd.F,
               p.cd.U3,
               p.rch,
               xch,
               {{p.cd, p.braid_without, 0, p.u3_field_without}, 0},
               {{p.cd, p.braid_with, 0, p.u3_field_with}, p.ch.P_LOAD}};
    CaseData& w = r.with.rc.cd;
    const ChokeFigures& c = p.ch;
    w.R4 = c.R4, w.X4 = c.X4, w.R5 = c.R5, w.X5 = c.X5, w.I1 = c.I1, w.I2 = c.I2, w.I3 = c.I3;
    w.P1 = c.P1, w.P2 = c.P2, w.P3 = c.P3, w.U1 = c.U1, w.U2 = c.U2, w.U3 = c.U3, w.SWR = c.SWR;
    return r;
}

// The power dissipated in the ground resistance RG, W per 1 A source current.
double p_ground(const Side& s) { return s.rc.cd.RG * s.rc.braid.I_SHACK * s.rc.braid.I_SHACK; }

// The figures of either side, labelled for the table; with POWER_W a number,
// the choke's and RG's shares of the power fed and their watts at that power.
Record<Side> side_record(const Impedance* z0, double power_w, const RouteArgs& route = RouteArgs{}) {
    const auto rc = [](const Side& s) { return CaseRow(s.rc); };
    Record<Side> r;
    r.add(case_columns({"I2", "I3", "P1", "P2", "P3", "U1", "U2", "U3"}, z0), rc);
    r.number("P_CHOKE", "W", "power dissipated in the choke, per 1 A source current",
             [](const Side& s) { return s.p_choke; });
    const bool watts = !std::isnan(power_w);
    if (watts) {
        r.number("CHOKE_SHARE", "%", "the choke's share of the power fed, 100 P_CHOKE / R5",
                 [](const Side& s) { return (s.p_choke * 100) / s.rc.cd.R5; });
        r.number("P_CHOKE_W", "W", "watts dissipated in the choke at --power-w fed, W P_CHOKE / R5",
                 [power_w](const Side& s) { return (power_w * s.p_choke) / s.rc.cd.R5; });
        r.number("RG_SHARE", "%", "the ground resistance's share of the power fed, 100 RG I_SHACK^2 / R5",
                 [](const Side& s) { return (p_ground(s) * 100) / s.rc.cd.R5; });
        r.number("P_RG_W", "W",
                 "watts dissipated in the ground resistance at --power-w fed, W RG "
                 "I_SHACK^2 / R5",
                 [power_w](const Side& s) { return (power_w * p_ground(s)) / s.rc.cd.R5; });
    }
    r.add(case_columns({"R5", "X5", "SWR", "TX_LOSS_DB", "RX_LOSS_S", "I3MAX", "S_I3MAX", "I_SHACK"}, z0), rc);
    const std::string swr =
        z0 != nullptr ? "SWR on " + z0_line(*z0) + " feedline (SWR_Z0)" : std::string("SWR on 75 - j2 ohm feedline");
    std::string fed;
    if (watts) append_shortest(fed, power_w);
    const std::string choke_w = "  in watts, at " + fed + " W fed";
    std::vector<const char*> labels = {
        "Right half-dipole current I2",         "Braid current I3",         "Power radiated, left half-dipole P1",
        "Power radiated, right half-dipole P2", "Power radiated, braid P3", "Left half-dipole share U1",
        "Right half-dipole share U2",           "Braid share U3",           "Power dissipated in the choke"};
    if (watts) {
        labels.insert(labels.end(), {"  the choke's share of the power fed", choke_w.c_str(),
                                     "Share of the power fed heating RG", choke_w.c_str()});
    }
    labels.insert(labels.end(),
                  {"Feed-point resistance R5", "Feed-point reactance X5", swr.c_str(),
                   "Braid notional transmitting loss", "Braid notional receiving loss", "Largest braid current I3MAX",
                   "  where, down the braid S_I3MAX", "Braid current at the shack end I_SHACK"});
    for (std::size_t k = 0; k < labels.size(); ++k) r.label(k, labels[k]);
    r.add(junction_columns(route), rc);
    return r;
}

// The leading columns of every row of a range: frequency, U3 without the
// choke, the choke; then the figures with it.
Record<ChokeRow> row_record(const Impedance* z0, double power_w, const RouteArgs& route = RouteArgs{}) {
    Record<ChokeRow> r;
    r.number("F", "MHz", "frequency", [](const ChokeRow& c) { return c.F; });
    r.number("U3_NO_CHOKE", "%", "braid share of the radiated power without the choke",
             [](const ChokeRow& c) { return c.U3_NO_CHOKE; });
    r.number("R_CHOKE", "ohms", "choke resistance (given, or the least that meets the target)",
             [](const ChokeRow& c) { return c.R_CHOKE; });
    r.number("X_CHOKE", "ohms", "choke reactance", [](const ChokeRow& c) { return c.X_CHOKE; });
    r.add(side_record(z0, power_w, route), [](const ChokeRow& c) -> const Side& { return c.with; });
    return r;
}

// One frequency as one JSON object: the choke, and the figures without and with
// it.
Record<ChokeRow> point_record(const Impedance* z0, double power_w, const RouteArgs& route = RouteArgs{}) {
    Record<ChokeRow> r;
    r.number("F", "MHz", "frequency", [](const ChokeRow& c) { return c.F; });
    r.number("R_CHOKE", "ohms", "choke resistance", [](const ChokeRow& c) { return c.R_CHOKE; });
    r.number("X_CHOKE", "ohms", "choke reactance", [](const ChokeRow& c) { return c.X_CHOKE; });
    const Record<Side> side = side_record(z0, power_w, route);
    r.raw(
        "without", "the figures without the choke",
        [side](std::string& o, const ChokeRow& c) { side.json_object(o, c.without); }, side.schema());
    r.raw(
        "with", "the figures with the choke",
        [side](std::string& o, const ChokeRow& c) { side.json_object(o, c.with); }, side.schema());
    return r;
}

// The table of one frequency without and with the choke.
void write_point_table(const ChokeRow& row, double at, const Impedance* z0, double power_w, bool feet,
                       const RouteArgs& route, std::string& o) {
    std::string z;
    append_shortest(z, row.R_CHOKE);
    z += row.X_CHOKE < 0 ? " - j" : " + j";
    append_shortest(z, std::abs(row.X_CHOKE));
    std::string where = "at its top end";
    if (at > 0) {
        where = length_text(at, feet) + " down from the feed point";
    }
    std::string head = "Choke of " + z + " ohms in series with the braid " + where + ", at ";
    append_shortest(head, row.F);
    append_wrapped(o, head + " MHz", 80);
    append_wrapped(o, "(currents and powers per 1 A source current; the choke's power is dissipated, not radiated)",
                   80);
    o += '\n' + std::string(43, ' ') + "without choke     with choke\n";
    lengths_for(side_record(z0, power_w, route), feet, false).table(o, {&row.without, &row.with}, 38, {16, 15});
}

constexpr const char* UNREACHED =
    "at some frequencies no choke resistance up "
    "to 1e12 ohms reaches the target";

// The one target of --target-u3, --target-i3 and --target-ishack, checked:
// the option's name (empty for none), what it holds down and its value.
struct Target {
    std::string option;
    ChokeAim aim = ChokeAim::u3;
    double value = NOT_A_NUMBER;
};

Target chosen_target(const ChokeArgs& a) {
    const Target all[] = {{"--target-u3", ChokeAim::u3, a.target},
                          {"--target-i3", ChokeAim::i3, a.target_i3},
                          {"--target-ishack", ChokeAim::i_shack, a.target_ishack}};
    Target t;
    for (const Target& c : all) {
        if (std::isnan(c.value)) continue;
        if (!t.option.empty()) throw CliError{t.option + " and " + c.option + " do not go together: give one target"};
        t = c;
    }
    if (t.option.empty()) return t;
    if (a.rch_given) {
        throw CliError{"--choke-r and " + t.option + " do not go together: " + t.option +
                       " finds the resistance itself"};
    }
    if (t.aim == ChokeAim::u3 && !(t.value > 0 && t.value <= 100)) {
        throw CliError{"--target-u3: must be above 0 and at most 100 (%)"};
    }
    if (t.aim != ChokeAim::u3 && !(t.value > 0 && std::isfinite(t.value))) {
        throw CliError{t.option + ": must be a current above 0 (A per 1 A fed)"};
    }
    return t;
}

// The rows of --choke-table TEXT: F:R:X (MHz, ohms, ohms) separated by
// commas, or, where TEXT holds no colon, the name of a file of such rows, one
// or more a line (commas, spaces or line ends between them, # to the line's
// end a comment).
ChokeTable parse_choke_table(const std::string& text) {
    constexpr const char* OPT = "--choke-table";
    std::string rows = text;
    if (text.find(':') == std::string::npos) {
        std::ifstream in(text);
        if (!in)
            throw CliError{std::string(OPT) + ": cannot read " + quote_arg(text) +
                           " (give rows F:R:X or a file of them)"};
        std::ostringstream all;
        all << in.rdbuf();
        rows.clear();
        bool comment = false;
        for (const char c : all.str()) {
            if (c == '#') comment = true;
            if (c == '\n') comment = false;
            if (!comment) rows += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
        }
    }
    std::vector<ChokeTablePoint> points;
    std::string row;
    const auto take = [&] {
        if (row.empty()) return;
        const std::size_t a = row.find(':'), b = a == std::string::npos ? a : row.find(':', a + 1);
        if (b == std::string::npos || row.find(':', b + 1) != std::string::npos) {
            throw CliError{std::string(OPT) + ": " + quote_arg(row) + " is not a row F:R:X (MHz, ohms, ohms)"};
        }
        ChokeTablePoint p{parse_cli_number(OPT, row.substr(0, a)), parse_cli_number(OPT, row.substr(a + 1, b - a - 1)),
                          parse_cli_number(OPT, row.substr(b + 1))};
        if (!(p.f_mhz > 0))
            throw CliError{std::string(OPT) + ": a frequency must be above 0 MHz (" + quote_arg(row) + ")"};
        if (!(p.r >= 0))
            throw CliError{std::string(OPT) + ": a choke's resistance cannot be negative (" + quote_arg(row) + ")"};
        if (!points.empty() && !(p.f_mhz > points.back().f_mhz)) {
            throw CliError{std::string(OPT) + ": the frequencies must rise from row to row (" + quote_arg(row) + ")"};
        }
        p.r += 0.0;
        points.push_back(p);
        row.clear();
    };
    for (const char c : rows) {
        if (c == ',' || c == ' ') {
            take();
        } else {
            row += c;
        }
    }
    take();
    if (points.size() < 2) throw CliError{std::string(OPT) + ": needs at least two rows F:R:X"};
    return ChokeTable(std::move(points));
}

void run_choke(ChokeArgs& a, RunContext& ctx) {
    const Range fr = parse_range("--freq-mhz", a.freq);
    if (fr.count > 1'000'000) throw CliError{"choke: --freq-mhz has more than 1000000 points"};
    if (!(a.rch >= 0)) throw CliError{"--choke-r: a choke's resistance cannot be negative"};
    a.rch += 0.0;  // -0 is 0
    const Target target = chosen_target(a);
    const bool targeting = !target.option.empty();
    std::optional<ChokeTable> table;
    if (!a.table.empty()) {
        if (a.rch_given || a.xch_given) {
            throw CliError{std::string(a.rch_given ? "--choke-r" : "--choke-x") +
                           " and --choke-table do not go together: the table gives the choke"};
        }
        if (targeting) {
            throw CliError{target.option + " and --choke-table do not go together: " + target.option +
                           " finds the resistance itself"};
        }
        table.emplace(parse_choke_table(a.table));
        const double lo = std::max(fr.lowest(), MIN_F), hi = std::max(fr.highest(), MIN_F);
        if (!a.extrapolate && (lo < table->lowest() || hi > table->highest())) {
            std::string m = "--freq-mhz: the range reaches ";
            append_shortest(m, lo < table->lowest() ? lo : hi);
            m += ", outside the choke table's ";
            append_shortest(m, table->lowest());
            m += " to ";
            append_shortest(m, table->highest());
            m += " MHz (--choke-table-extrapolate holds its end rows beyond)";
            throw CliError{m};
        }
    } else if (a.extrapolate) {
        throw CliError{"--choke-table-extrapolate: no --choke-table to extend"};
    }
    if (!std::isnan(a.power_w) && !(a.power_w > 0 && std::isfinite(a.power_w))) {
        throw CliError{"--power-w: must be a power above 0 (W fed)"};
    }
    refuse_below_minimum(fr, MIN_F, "--freq-mhz");
    a.cd.F = MIN_F;
    apply_minima(a.cd, ctx.notices);
    note_many_waves(a.cd.L, fr.highest(), ctx.notices);
    check_route(a.route, a.cd.H, a.cd.H, a.cd.DIA2, ctx.notices);
    const double at =
        check_choke(a.at, a.rch, a.xch, braid_length(route_path(a.route, a.cd.H), route_height(a.route, a.cd.H))).at_m;
    caution_slope_u3(a.route, ctx.notices);
    if (fr.lowest() < MIN_F) {
        std::string m = "--freq-mhz points below the minimum ";
        append_shortest(m, MIN_F);
        m += " are raised to it";
        note(ctx.notices, m);
    }
    // The cost is known before anything is written (and before the slow
    // search for a target): refused above --max-seconds.
    const RunCost cost = choke_cost(a.cd, fr, targeting, a.route);
    refuse_if_too_long("choke", cost, a.threads, a.max_seconds, "evaluations");
    if (a.z0_given) note_z0(ctx.notices, a.z0);
    const Impedance* z0 = a.z0_given ? &a.z0 : nullptr;
    std::string& o = ctx.out.text();
    const auto point = [&](std::size_t i, bool& reached) {
        double rch = a.rch, xch = a.xch;
        if (table) {
            const ChokeTablePoint z = table->at(std::max(fr.at(i), MIN_F));
            rch = z.r, xch = z.x;
        }
        const ChokePoint p = choke_at(a.cd, fr.at(i), rch, xch, target.value, a.z0, a.route, at, target.aim);
        reached = reached && p.reached;
        return choke_row(p, xch);
    };
    bool reached = true;
    if (!fr.swept() && !targeting) {
        const ChokeRow row = point(0, reached);
        if (a.json) {
            point_record(z0, a.power_w, a.route).json_object(o, row);
            o += '\n';
        } else {
            write_point_table(row, at, z0, a.power_w, ctx.feet, a.route, o);
        }
        return;
    }
    // One row per frequency, worked out in chunks on every core and written
    // in order as they finish, so memory does not grow with the frequencies
    // (the bisection of a target costs some hundred steps a frequency).
    const Record<ChokeRow> record = lengths_for(row_record(z0, a.power_w, a.route), ctx.feet && !a.json, true);
    if (!a.json) record.csv_header(o);
    constexpr std::size_t CHUNK = CHOKE_CHUNK;
    struct Rows {
        std::string text;
        bool reached = true;
    };
    Progress progress(ctx.live, ctx.control.progress_terminal && !a.quiet, cost.seconds(a.threads),
                      static_cast<double>(fr.count), "frequencies");
    double done = 0;
    ordered_tasks((fr.count + CHUNK - 1) / CHUNK, a.threads, 2 * worker_count(a.threads),
                  [&](std::size_t t) {
                      Rows r;
                      for (std::size_t i = t * CHUNK; i < std::min(fr.count, (t + 1) * CHUNK); ++i) {
                          if (ctx.control.stop_requested()) break;
                          const ChokeRow row = point(i, r.reached);
                          if (a.json) {
                              record.json_object(r.text, row);
                              r.text += '\n';
                          } else {
                              record.csv_row(r.text, row);
                          }
                      }
                      return r;
                  },
                  [&](std::size_t t, Rows&& r) {
                      reached = reached && r.reached;
                      done += static_cast<double>(std::min(fr.count, (t + 1) * CHUNK) - t * CHUNK);
                      progress.update(done);
                      return ctx.out.emit(r.text);
                  },
                  [&] { return ctx.control.stop_requested(); });
    progress.clear();
    if (ctx.control.stop_requested()) ctx.interrupted = true;
    if (!reached) note(ctx.notices, UNREACHED);
}

}  // namespace

std::vector<OutputForm> choke_outputs() {
    const auto with = [](std::initializer_list<const char*> tail) {
        std::vector<std::string> v = case_args();
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    using K = OutputForm::Kind;
    RouteArgs asked;
    asked.junction_given = true;
    return {
        {K::json, with({"--freq-mhz", "7.1", "--choke-r", "500", "--json"}),
         point_record(nullptr, NOT_A_NUMBER).schema()},
        {K::json, with({"--freq-mhz", "7.1", "--choke-r", "500", "--z0", "50", "--json"}),
         point_record(&PROGRAM_Z0, NOT_A_NUMBER).schema()},
        {K::json_lines, with({"--freq-mhz", "7:7.2:0.1", "--choke-r", "300", "--json"}),
         row_record(nullptr, NOT_A_NUMBER).schema()},
        {K::json_lines, with({"--freq-mhz", "7.1", "--target-u3", "1", "--json"}),
         row_record(nullptr, NOT_A_NUMBER).schema()},
        {K::csv, with({"--freq-mhz", "7:7.2:0.1", "--target-u3", "1", "--z0", "50"}),
         row_record(&PROGRAM_Z0, NOT_A_NUMBER).schema()},
        {K::csv, with({"--freq-mhz", "7:7.2:0.1", "--target-ishack", "0.05"}),
         row_record(nullptr, NOT_A_NUMBER).schema()},
        {K::json, with({"--freq-mhz", "7.1", "--choke-r", "500", "--power-w", "100", "--json"}),
         point_record(nullptr, 100).schema()},
        {K::csv, with({"--freq-mhz", "7:7.2:0.1", "--choke-table", "1.8:40:120,7:400:600,14:1200:-300"}),
         row_record(nullptr, NOT_A_NUMBER).schema()},
        {K::csv, with({"--freq-mhz", "7:7.2:0.1", "--target-i3", "0.1", "--power-w", "100"}),
         row_record(nullptr, 100).schema()},
        {K::json, with({"--freq-mhz", "7.1", "--choke-r", "500", "--junction", "field", "--json"}),
         point_record(nullptr, NOT_A_NUMBER, asked).schema()},
        {K::csv, with({"--freq-mhz", "7:7.2:0.1", "--choke-r", "300", "--junction", "line"}),
         row_record(nullptr, NOT_A_NUMBER, asked).schema()},
    };
}

void setup_choke(CLI::App& sub, RunContext& ctx) {
    auto args = std::make_shared<ChokeArgs>();
    ChokeArgs& ck = *args;
    CLI::App* k = &sub;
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
    k->add_option_function<std::string>(
         "--choke-x",
         [&ck](const std::string& t) {
             ck.xch = parse_cli_number("--choke-x", t);
             ck.xch_given = true;
         },
         "choke reactance, ohms (default 0)")
        ->type_name("NUM");
    k->add_option("--choke-table", ck.table,
                  "the choke by its impedance at listed frequencies: rows F:R:X "
                  "(MHz, ohms, ohms) separated by "
                  "commas, or a file of them; smooth and monotone in log "
                  "frequency between them")
        ->type_name("ROWS|FILE");
    k->add_flag("--choke-table-extrapolate", ck.extrapolate,
                "beyond the table's frequencies, hold its first or last row "
                "(refused otherwise)");
    add_number_option(k, "--target-u3", ck.target,
                      "find, at each frequency, the least choke resistance "
                      "(reactance --choke-x) that brings U3 to PCT %");
    k->get_option("--target-u3")->type_name("PCT");
    add_number_option(k, "--target-i3", ck.target_i3,
                      "find, at each frequency, the least choke resistance that "
                      "brings the braid current at its top "
                      "end I3 to A (per 1 A fed)");
    k->get_option("--target-i3")->type_name("A");
    add_number_option(k, "--target-ishack", ck.target_ishack,
                      "find, at each frequency, the least choke resistance that "
                      "brings the braid current at the "
                      "shack end I_SHACK to A (per 1 A fed)");
    k->get_option("--target-ishack")->type_name("A");
    add_number_option(k, "--power-w", ck.power_w,
                      "the transmitter's power fed, W: adds the choke's and RG's "
                      "shares of it and their watts");
    k->get_option("--power-w")->type_name("W");
    add_z0_option(k, ck.z0, ck.z0_given);
    k->add_flag("--json", ck.json, "JSON (one object, or one per frequency) instead of the table or CSV");
    add_choke_at_option(*k, ck.at);
    add_route_options(*k, ck.route);
    add_threads_option(k, ck.threads);
    add_cost_options(k, ck.quiet, ck.max_seconds);
    k->footer(example(sub, " --freq-mhz 7.1 --choke-r 500") +
              "\nOne frequency gives a table with and without the choke; a range or a "
              "target gives CSV rows\n"
              "(JSON lines with --json) of these columns, the figures after X_CHOKE "
              "with the choke:\n" +
              row_record(nullptr, 1).help() + "With --junction, after them: JUNCTION and U3_FIELD.\n" +
              "Currents and powers per 1 A source current; the choke's power P_CHOKE "
              "is dissipated, not radiated.\n"
              "CHOKE_SHARE, P_CHOKE_W, RG_SHARE and P_RG_W only with --power-w.\n");

    k->callback([args, &ctx] { run_choke(*args, ctx); });
}

}  // namespace coaxleak::cli
