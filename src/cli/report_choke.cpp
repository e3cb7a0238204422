// SPDX-License-Identifier: GPL-3.0-or-later
// choke: a common-mode choke R + jX in series with the braid, at its top end
// or at one or more places down it.
#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/choke.h"
#include "analysis/choke_table.h"
#include "cli/reports.h"
#include "cmdline/rows.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

namespace {

// Works out what a choke on the braid does to the antenna's figures, for one point, a range of
// frequencies or a range of places. plan_choke checks the options and completes the ChokeRun held
// here; run_choke then either prints one point with and without the choke, or streams rows
// computed in parallel. The row layouts are built from shared column groups, so the table, CSV and
// JSON take their figures from the same definitions. NaN marks a number that was not given, which
// lets a given zero be told from an absent option. Output may start only after plan_choke returns,
// since it raises the errors and refuses runs that are too long.
struct ChokeArgs {
    ChokeRun run;  // the case, its route and feedline as given; plan_choke sets the rest
    std::string freq;
    double rch = NOT_A_NUMBER, xch = NOT_A_NUMBER;  // --choke-r, --choke-x; not given: NaN (0)
    double target = NOT_A_NUMBER, target_i3 = NOT_A_NUMBER, target_ishack = NOT_A_NUMBER;  // --target-*
    double power_w = NOT_A_NUMBER;  // --power-w; not given: no watts columns
    bool json = false, csv = false, extrapolate = false, z0_given = false, quiet = false;
    std::optional<Range> at;  // --choke-at-m; not given: 0, the top
    std::string at_text;      // as given
    std::string table;        // --choke-table: rows F:R:X, or a file of them
    double max_seconds = DEFAULT_MAX_SECONDS;
    unsigned threads = 0;
    std::string target_option;  // the target's option (plan_choke), empty for none
    // What the records show: the SWR's feedline (null: the program's), the
    // watts at a power fed.
    const Impedance* z0_shown() const { return z0_given ? &run.z0 : nullptr; }
    // A given power counts here whatever its value; plan_choke is what rejects zero, negative and
    // infinite ones.
    bool watts() const { return !std::isnan(power_w); }
};

// The choke's heat: the columns NAMES of P_CHOKE (W per 1 A fed) and, at
// POWER_W fed, CHOKE_SHARE, P_CHOKE_W, RG_SHARE and P_RG_W.
Record<ChokeSide> heat_columns(std::initializer_list<const char*> names, double power_w) {
    // Defines the five columns once in all, then copies the wanted ones to r. Without a power,
    // power_w is NaN and so would be the watts columns; callers ask for those only when watts()
    // holds.
    Record<ChokeSide> all, r;
    all.number("P_CHOKE", "W", "power dissipated in the choke, per 1 A source current",
               [](const ChokeSide& s) { return s.p_choke; });
    all.number("CHOKE_SHARE", "%", "the choke's share of the power fed, 100 P_CHOKE / R5", choke_share);
    // P_CHOKE / R5 is the part of the fed power lost in the choke, because 1 A into R5 feeds R5
    // watts. With P_CHOKE 2, R5 50 and 100 W fed, the result is 100 * 2 / 50 = 4 W.
    all.number("P_CHOKE_W", "W", "watts dissipated in the choke at --power-w fed, W P_CHOKE / R5",
               [power_w](const ChokeSide& s) { return (power_w * s.p_choke) / s.rc.cd.R5; });
    all.number("RG_SHARE", "%", "the ground resistance's share of the power fed, 100 RG I_SHACK^2 / R5", ground_share);
    all.number("P_RG_W", "W", "watts dissipated in the ground resistance at --power-w fed, W RG I_SHACK^2 / R5",
               [power_w](const ChokeSide& s) { return (power_w * ground_power(s)) / s.rc.cd.R5; });
    // The outer loop runs over the names, so the columns come out in the caller's order and not in
    // the order defined above. A name that matches none of them adds nothing and raises no error.
    for (const char* n : names) {
        for (const Column<ChokeSide>& c : all.columns())
            if (c.name == n) r.number(c.name, c.unit, c.meaning, c.value);
    }
    return r;
}

// These two adapters let column groups be reused on larger rows: CASE_ROW applies the case's
// columns to one side, and WITH applies a side's columns to the side that has the choke. WITH
// names a reference as its return type to avoid copying that side.
const auto CASE_ROW = [](const ChokeSide& s) { return CaseRow(s.rc); };
const auto WITH = [](const ChokeRow& c) -> const ChokeSide& { return c.with; };

// The figures of either side, labelled for the table.
Record<ChokeSide> side_record(const ChokeArgs& s) {
    // Builds the columns in three groups and then labels them by position. Adding, removing or
    // moving a column means doing the same in the label list.
    Record<ChokeSide> r;
    r.add(case_columns({"I2", "I3", "P1", "P2", "P3", "U1", "U2", "U3"}, s.z0_shown()), CASE_ROW);
    if (s.watts()) {
        r.add(heat_columns({"P_CHOKE", "CHOKE_SHARE", "P_CHOKE_W", "RG_SHARE", "P_RG_W"}, s.power_w));
    } else {
        r.add(heat_columns({"P_CHOKE"}, s.power_w));
    }
    r.add(case_columns({"R5", "X5", "SWR", "TX_LOSS_DB", "RX_LOSS_S", "I3MAX", "S_I3MAX", "I_SHACK"}, s.z0_shown()),
          CASE_ROW);
    const std::string swr = s.z0_shown() != nullptr ? "SWR on " + z0_line(*s.z0_shown()) + " feedline (SWR_Z0)"
                                                    : std::string("SWR on 75 - j2 ohm feedline");
    // Serves both the choke and the ground resistance. The label list stores pointers into this
    // string and into swr, so both must stay alive and unchanged until the labels have been
    // applied.
    const std::string choke_w = "  in watts, at " + (s.watts() ? shortest_text(s.power_w) : "") + " W fed";
    std::vector<const char*> labels = {
        "Right half-dipole current I2",         "Braid current I3",         "Power radiated, left half-dipole P1",
        "Power radiated, right half-dipole P2", "Power radiated, braid P3", "Left half-dipole share U1",
        "Right half-dipole share U2",           "Braid share U3",           "Power dissipated in the choke"};
    if (s.watts()) {
        labels.insert(labels.end(), {"  the choke's share of the power fed", choke_w.c_str(),
                                     "Share of the power fed heating RG", choke_w.c_str()});
    }
    labels.insert(labels.end(),
                  {"Feed-point resistance R5", "Feed-point reactance X5", swr.c_str(),
                   "Braid notional transmitting loss", "Braid notional receiving loss", "Largest braid current I3MAX",
                   "  where, down the braid S_I3MAX", "Braid current at the shack end I_SHACK"});
    // The counts must agree: 8 + 1 + 8 = 17 columns and labels without a power, and 8 + 5 + 8 = 21
    // with one. The junction's columns are added after this loop, so they keep their own names.
    for (std::size_t k = 0; k < labels.size(); ++k) r.label(k, labels[k]);
    r.add(junction_columns(s.run.route), CASE_ROW);
    return r;
}

// The choke of a row: its frequency, and the choke's resistance and
// reactance (as given, or the least that meets the target).
void add_choke_columns(Record<ChokeRow>& r, bool f, bool rch, bool xch, bool u3_without = false) {
    if (f) r.number("F", "MHz", "frequency", [](const ChokeRow& c) { return c.F; });
    if (u3_without) {
        r.number("U3_NO_CHOKE", "%", "braid share of the radiated power without the choke",
                 [](const ChokeRow& c) { return c.U3_NO_CHOKE; });
    }
    if (rch) {
        r.number("R_CHOKE", "ohms", "choke resistance (given, or the least that meets the target)",
                 [](const ChokeRow& c) { return c.R_CHOKE; });
    }
    if (xch) r.number("X_CHOKE", "ohms", "choke reactance", [](const ChokeRow& c) { return c.X_CHOKE; });
}

// A row of a range of frequencies: the choke, then the figures with it.
Record<ChokeRow> row_record(const ChokeArgs& s) {
    Record<ChokeRow> r;
    // Here the U3 without the choke is a column of its own, because the side record that follows
    // holds only the figures with it.
    add_choke_columns(r, true, true, true, true);
    r.add(side_record(s), WITH);
    return r;
}

// One frequency as one JSON object: the choke, and the figures without and
// with it.
Record<ChokeRow> point_record(const ChokeArgs& s) {
    Record<ChokeRow> r;
    add_choke_columns(r, true, true, true);
    // The shared description mentions a target, but run_choke uses this record only for a choke
    // given outright. The column was added just above, so the lookup finds it.
    r.find("R_CHOKE")->meaning = "choke resistance";
    const Record<ChokeSide> side = side_record(s);
    // Each side becomes a nested object written by the same side record. The getters hold their
    // own copies of that record, because they are called after this function has returned.
    r.raw(
        "without", "the figures without the choke",
        [side](std::string& o, const ChokeRow& c) { side.json_object(o, c.without); }, side.schema());
    r.raw(
        "with", "the figures with the choke",
        [side](std::string& o, const ChokeRow& c) { side.json_object(o, c.with); }, side.schema());
    return r;
}

// A row of a range of places: where the choke is and what it does there.
// As a TABLE (lengths in feet when FEET), only the columns that change from
// place to place, aligned: the heading of each frequency gives the rest.
Record<ChokeRow> place_record(const ChokeArgs& s, bool table, bool feet = false) {
    Record<ChokeRow> r;
    r.number("AT_M", "m", "the choke's place: its distance down the braid from the feed point",
             [](const ChokeRow& c) { return c.AT; });
    // In a table the frequency and the given choke are the same for a whole block and stand in its
    // heading. The resistance gets a column only when a target is set, since it then differs from
    // place to place.
    add_choke_columns(r, !table, !table || !s.target_option.empty(), !table);
    Record<CaseRow> figures = case_columns({"I3", "I3MAX", "I_SHACK", "U3"}, s.z0_shown());
    const Record<CaseRow> junction = junction_columns(s.run.route);
    // The junction may bring both a numeric and a text column. A table takes only the number; CSV
    // and JSON take both.
    for (const Column<CaseRow>& c : junction.columns()) {
        if (c.value) figures.number(c.name, c.unit, c.meaning, c.value);  // in a table, not the junction's name
        if (!table && c.text) figures.text(c.name, c.meaning, c.text);
    }
    r.add(figures, [](const ChokeRow& c) { return CaseRow(c.with.rc); });
    if (!table) r.add(heat_columns({"P_CHOKE"}, s.power_w), WITH);
    r.add(heat_columns({"CHOKE_SHARE"}, s.power_w), WITH);
    if (s.watts()) r.add(heat_columns({"P_CHOKE_W"}, s.power_w), WITH);
    if (!table) {
        // CSV and JSON rows have no block heading, so the figures without the choke are repeated
        // on each row. This branch returns before the cell layout, and its caller converts the
        // lengths.
        r.number("U3_NO_CHOKE", "%", "braid share of the radiated power without the choke",
                 [](const ChokeRow& c) { return c.U3_NO_CHOKE; });
        r.number("I3_NO_CHOKE", "A", "braid current at its top end without the choke, per 1 A source current",
                 [](const ChokeRow& c) { return c.without.rc.cd.I3; });
        return r;
    }
    // The R_CHOKE column is 14 wide without decimals because the search for a target may go up to
    // 1e12 ohms, which takes 13 digits.
    const struct {
        const char* name;
        const char* heading;
        std::size_t width;
        int decimals;
    } cells[] = {{"AT_M", feet ? "at ft" : "at m", 7, 2},
                 {"R_CHOKE", "R_CHOKE", 14, 0},
                 {"I3", "I3", 8, 4},
                 {"I3MAX", "I3MAX", 8, 4},
                 {"I_SHACK", "I_SHACK", 9, 4},
                 {"U3", "U3 %", 7, 2},
                 {"U3_FIELD", "U3_FIELD", 10, 2},
                 {"CHOKE_SHARE", "heat %", 8, 1},
                 {"P_CHOKE_W", "heat W", 8, 1}};
    for (const auto& c : cells) {
        // The list covers columns that may be absent, such as R_CHOKE without a target, U3_FIELD
        // without a junction or P_CHOKE_W without a power, so a failed lookup is passed over.
        if (Column<ChokeRow>* col = r.find(c.name)) col->cell = {"", c.heading, c.width, false, c.decimals};
    }
    // Converts the lengths by the same flag that chose the "at ft" heading, so the heading and the
    // numbers agree.
    return lengths_for(std::move(r), feet, false);
}

// The choke of a row in words: "500 + j0 ohms".
std::string choke_text(const ChokeRow& row) {
    // The sign is written by hand and the magnitude taken separately, so 500 ohms with a reactance
    // of -20 reads "500 - j20 ohms" and not "500 + j-20 ohms".
    return shortest_text(row.R_CHOKE) + (row.X_CHOKE < 0 ? " - j" : " + j") + shortest_text(std::abs(row.X_CHOKE)) +
           " ohms";
}

// The table of one frequency without and with the choke.
void write_point_table(const ChokeRow& row, const ChokeArgs& s, bool feet, std::string& o) {
    const std::string where =
        row.AT > 0 ? length_text(row.AT, feet) + " down from the feed point" : std::string("at its top end");
    append_wrapped(
        o,
        "Choke of " + choke_text(row) + " in series with the braid " + where + ", at " + shortest_text(row.F) + " MHz",
        80);
    append_wrapped(o, "(currents and powers per 1 A source current; the choke's power is dissipated, not radiated)",
                   80);
    // The two headings end at characters 56 and 71, 15 apart, which matches the width given for
    // the second column below. Change them together.
    o += '\n' + std::string(43, ' ') + "without choke     with choke\n";
    lengths_for(side_record(s), feet, false).table(o, {&row.without, &row.with}, 38, {16, 15});
}

// The heading of a frequency's block of the table of places: the choke, the
// frequency, the figures without a choke (as the columns round them) and,
// above the first, what the columns hold.
void write_places_heading(const ChokeRow& row, const ChokeArgs& s, bool first, std::string& o) {
    // A given choke is the same at each place and can be quoted in full. With a target the
    // resistance varies by place, so the heading states only the reactance and the goal.
    const std::string choke = s.target_option.empty()
                                  ? "Choke of " + choke_text(row)
                                  : "The least choke resistance R_CHOKE (reactance " + shortest_text(row.X_CHOKE) +
                                        " ohms) meeting " + s.target_option + " " + shortest_text(s.run.target);
    if (!first) o += '\n';
    append_wrapped(o, choke + " at each place down the braid, at " + shortest_text(row.F) + " MHz", 80);
    // Both variants close the bracket opened in the sentence below.
    const std::string watts = s.watts() ? " and its watts at " + shortest_text(s.power_w) + " W fed)" : ")";
    if (first)
        append_wrapped(o, "(currents per 1 A source current; heat: the choke's share of the power fed" + watts, 80);
    const RoutedCase& w = row.without.rc;
    // The same 4 and 2 decimals as in the columns, so that these figures can be compared directly
    // with the rows underneath.
    append_wrapped(o,
                   "No choke: I3 " + fixed_fig(w.cd.I3, 4) + ", I3MAX " + fixed_fig(w.braid.I3MAX, 4) + ", I_SHACK " +
                       fixed_fig(w.braid.I_SHACK, 4) + " A, U3 " + fixed_fig(w.cd.U3, 2) + " %" +
                       (s.run.route.junction_given ? ", U3_FIELD " + fixed_fig(w.U3_FIELD, 2) + " %" : ""),
                   80);
    o += '\n';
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

// Picks the one target that was given and checks it against --choke-r and its own range. A given
// reactance is allowed, because the search changes only the resistance.
Target chosen_target(const ChokeArgs& a) {
    const Target all[] = {{"--target-u3", ChokeAim::u3, a.target},
                          {"--target-i3", ChokeAim::i3, a.target_i3},
                          {"--target-ishack", ChokeAim::i_shack, a.target_ishack}};
    Target t;
    // The first target found is kept, and a second one raises the error, so the message names both
    // options in the order of the list.
    for (const Target& c : all) {
        if (std::isnan(c.value)) continue;
        if (!t.option.empty()) throw CliError{t.option + " and " + c.option + " do not go together: give one target"};
        t = c;
    }
    // Must come before the range tests: the value is NaN when no target was given, and NaN would
    // fail them.
    if (t.option.empty()) return t;
    if (!std::isnan(a.rch)) {
        throw CliError{"--choke-r and " + t.option + " do not go together: " + t.option +
                       " finds the resistance itself"};
    }
    // A share of exactly 100 % passes and 0 is refused. The currents below have no upper limit
    // except that they must be finite.
    if (t.aim == ChokeAim::u3 && !(t.value > 0 && t.value <= 100)) {
        throw CliError{"--target-u3: must be above 0 and at most 100 (%)"};
    }
    if (t.aim != ChokeAim::u3 && !(t.value > 0 && std::isfinite(t.value))) {
        throw CliError{t.option + ": must be a current above 0 (A per 1 A fed)"};
    }
    return t;
}

// The choke of --choke-table TEXT: rows F:R:X, or where TEXT holds no colon
// the name of a file of them.
ChokeTable parse_choke_table(const std::string& text) {
    std::string rows = text;
    if (text.find(':') == std::string::npos) {
        std::ifstream in(text);
        if (!in)
            throw CliError{"--choke-table: cannot read " + quote_arg(text) + " (give rows F:R:X or a file of them)"};
        // The file is read whole and turned into the same row text as the option takes, so both
        // forms go through one parser and give the same kind of fault message.
        std::ostringstream all;
        all << in.rdbuf();
        rows = choke_table_file_rows(all.str());
    }
    ChokeTableText t = read_choke_table(rows);
    if (!t.table) throw CliError{"--choke-table: " + t.fault};
    return std::move(*t.table);
}

// Checks the run, sets A's run and target for it and writes its notices:
// what it costs.
RunCost plan_choke(ChokeArgs& a, RunContext& ctx) {
    // The cheap checks of the options come first, then the case is adjusted, then the places are
    // checked against the adjusted braid, and last the cost is estimated. Later steps rely on
    // values set by earlier ones.
    ChokeRun& run = a.run;
    run.freq = parse_range("--freq-mhz", a.freq);
    const Range& fr = run.freq;
    if (fr.count > 1'000'000) throw CliError{"choke: --freq-mhz has more than 1000000 points"};
    // The defaults go into locals while the fields keep their NaN, because the checks below still
    // need to know whether each option was given.
    const double rch = std::isnan(a.rch) ? 0 : a.rch + 0.0, xch = std::isnan(a.xch) ? 0 : a.xch;  // -0 is 0
    if (!(rch >= 0)) throw CliError{"--choke-r: a choke's resistance cannot be negative"};
    // Chosen before the table is looked at, since a table and a target exclude each other and the
    // message needs the target's name.
    const Target target = chosen_target(a);
    if (!a.table.empty()) {
        if (!std::isnan(a.rch) || !std::isnan(a.xch)) {
            // If both options were given, the message names --choke-r.
            throw CliError{std::string(!std::isnan(a.rch) ? "--choke-r" : "--choke-x") +
                           " and --choke-table do not go together: the table gives the choke"};
        }
        if (!target.option.empty()) {
            throw CliError{target.option + " and --choke-table do not go together: " + target.option +
                           " finds the resistance itself"};
        }
        // The table is stored in the run itself, so it stays available when the rows are computed
        // later.
        const ChokeTable& table = run.table.emplace(parse_choke_table(a.table));
        // Points under the minimum are later raised to it, so the ends are raised here too before
        // the comparison. With a minimum of 1 MHz, a range of 0.5 to 30 is tested as 1 to 30, and
        // a table starting at 1 is not refused for the 0.5.
        const double out = table.outside(std::max(fr.lowest(), MIN_F), std::max(fr.highest(), MIN_F));
        // NaN from outside() means the range lies within the table; otherwise it is the frequency
        // to name in the message. Extrapolation skips the refusal.
        if (!a.extrapolate && !std::isnan(out)) {
            throw CliError{"--freq-mhz: the range reaches " + shortest_text(out) + ", outside the choke table's " +
                           shortest_text(table.lowest()) + " to " + shortest_text(table.highest()) +
                           " MHz (--choke-table-extrapolate holds its end rows beyond)"};
        }
    } else if (a.extrapolate) {
        throw CliError{"--choke-table-extrapolate: no --choke-table to extend"};
    }
    if (!std::isnan(a.power_w) && !(a.power_w > 0 && std::isfinite(a.power_w))) {
        throw CliError{"--power-w: must be a power above 0 (W fed)"};
    }
    if (a.csv && a.json) throw CliError{"--csv and --json do not go together: give one"};
    refuse_below_minimum(fr, MIN_F, "--freq-mhz");
    // The real frequencies are in run.freq, so the case only needs a valid one while apply_minima
    // looks at it.
    run.cd.F = MIN_F;
    apply_minima(run.cd, ctx.notices);
    // The highest frequency has the shortest wavelength, and so the most waves along the wire.
    note_many_waves(run.cd.L, fr.highest(), ctx.notices);
    check_route(run.route, run.cd.H, run.cd.H, run.cd.DIA2, ctx.notices);
    // Every place on the braid: a range's ends, or the one place (the top
    // when none is given).
    const double braid = braid_length(route_path(run.route, run.cd.H), route_height(run.route, run.cd.H));
    if (a.at && a.at->swept()) {
        // The places of a range lie between its two ends, so testing those is enough. On a braid
        // of 15 m, the range 0:20:0.5 is refused because of its end at 20.
        for (const double end : {a.at->lowest(), a.at->highest()}) {
            if (end >= 0 && end <= braid) continue;
            throw CliError{"--choke-at-m " + quote_arg(a.at_text) + " reaches " + shortest_text(end) +
                           ": the choke must sit on the braid, 0 to " + shortest_text(braid) +
                           " m from the feed point"};
        }
        run.at = *a.at;
    } else {
        // A single place is wrapped as a range of one, so the rest of the run need not tell the
        // two cases apart. NaN tells check_choke that no place was given.
        run.at = single_value(check_choke(a.at ? a.at->at(0) : NOT_A_NUMBER, rch, xch, braid).at_m);
    }
    // Each range may be within its limit while the product is not: 2000 frequencies at 600 places
    // make 1200000 rows. The product is taken in double so that it cannot wrap around.
    if (static_cast<double>(fr.count) * static_cast<double>(run.at.count) > 1e6) {
        throw CliError{"choke: --freq-mhz and --choke-at-m make more than 1000000 rows"};
    }
    caution_slope_u3(run.route, ctx.notices);
    if (fr.lowest() < MIN_F)
        note(ctx.notices, "--freq-mhz points below the minimum " + shortest_text(MIN_F) + " are raised to it");
    // The cost is known before anything is written (and before the slow
    // search for a target): refused above --max-seconds.
    const RunCost cost = choke_cost(run.cd, fr, !target.option.empty(), run.route, run.at.count);
    refuse_if_too_long("choke", cost, a.threads, a.max_seconds, "evaluations");
    if (a.z0_given) note_z0(ctx.notices, run.z0);
    // Stored once the checks have passed, because run_choke and the record builders read the choke
    // and the target from these fields.
    run.r = rch, run.x = xch;
    run.target = target.value, run.aim = target.aim;
    a.target_option = target.option;
    return cost;
}

// A single given choke at one frequency and place is computed at once and printed with both sides.
// A range, a target or --csv goes to the streamed rows instead.
void run_choke(ChokeArgs& a, RunContext& ctx) {
    const RunCost cost = plan_choke(a, ctx);
    const ChokeRun& run = a.run;
    const bool places = run.at.swept();
    if (!places && !run.freq.swept() && !run.targeting() && !a.csv) {
        const ChokeRow row = run.row(0);
        if (a.json) return write_json(ctx, point_record(a), row);
        return write_point_table(row, a, ctx.feet, ctx.out.text());
    }
    // One row per frequency (and place), worked out in chunks on every core
    // and written in order as they finish (the bisection of a target costs
    // some hundred steps a row).
    const bool table = places && !a.csv && !a.json, csv_feet = ctx.feet && !a.json;
    // Places get either the aligned table or their own CSV and JSON columns, while a range of
    // frequencies alone uses row_record. JSON lengths stay in metres because csv_feet is false for
    // JSON.
    const Record<ChokeRow> record = table    ? place_record(a, true, ctx.feet)
                                    : places ? lengths_for(place_record(a, false), csv_feet, true)
                                             : lengths_for(row_record(a), csv_feet, true);
    note_record(ctx, record);
    // JSON lines need no header, and the table writes its own above each block of places.
    if (!a.json && !table) record.csv_header(ctx.out.text());
    // Atomic because rows are computed on several threads that may clear it at once. It only goes
    // from true to false, so their order does not matter.
    std::atomic<bool> reached = true;
    Progress progress(ctx.live, ctx.control.progress_terminal && !a.quiet, cost.seconds(a.threads),
                      static_cast<double>(run.rows()), places ? "rows" : "frequencies");
    stream_rows(ctx.out, ctx.control, progress, run.rows(), CHOKE_CHUNK, a.threads,
                [&](std::size_t i, std::string& text) {
                    const ChokeRow row = run.row(i);
                    if (!row.reached) reached = false;
                    if (!table) return record.line(text, row, a.json);
                    // The places run fastest in the row index, so a multiple of the number of
                    // places starts a new frequency. With 41 places, the headings come at rows 0,
                    // 41 and 82. Each heading goes into the text of its own row, which keeps it in
                    // place although the chunks finish in varying order.
                    if (i % run.at.count == 0) {
                        write_places_heading(row, a, i == 0, text);
                        record.grid_header(text);
                    }
                    record.grid_row(text, row);
                });
    // The result is not used: rows already streamed stay written, and the notice below still
    // applies to the ones that were computed.
    stopped(ctx, progress);
    if (!reached) note(ctx.notices, UNREACHED);
}

}  // namespace

void setup_choke(CLI::App& sub, RunContext& ctx) {
    auto args = std::make_shared<ChokeArgs>();
    // A short name for binding the options; the callback at the end holds the shared pointer that
    // keeps these fields alive after this function returns.
    ChokeArgs& ck = *args;
    for (const char* o : {"--length-m", "--wire-mm", "--coax-m", "--braid-mm", "--ground-ohm"}) {
        add_case_option(sub, ck.run.cd, o);
    }
    sub.add_option("--freq-mhz", ck.freq, "F: frequency, MHz (minimum 1): a value or start:stop:step")
        ->required()
        ->type_name("NUM|RANGE");
    // Gives each numeric option its own word for the value in the help, such as PCT or A.
    const auto number = [&sub](const char* name, double& value, const char* type, const char* meaning) {
        add_number_option(&sub, name, value, meaning);
        sub.get_option(name)->type_name(type);
    };
    number("--choke-r", ck.rch, "NUM", "choke resistance, ohms (default 0)");
    number("--choke-x", ck.xch, "NUM", "choke reactance, ohms (default 0)");
    sub.add_option("--choke-table", ck.table,
                   "the choke by its impedance at listed frequencies: rows F:R:X (MHz, ohms, ohms) separated by "
                   "commas, or a file of them; smooth and monotone in log frequency between them")
        ->type_name("ROWS|FILE");
    sub.add_flag("--choke-table-extrapolate", ck.extrapolate,
                 "beyond the table's frequencies, hold its first or last row (refused otherwise)");
    const std::string least = "find, at each frequency, the least choke resistance ";
    number("--target-u3", ck.target, "PCT", (least + "(reactance --choke-x) that brings U3 to PCT %").c_str());
    number("--target-i3", ck.target_i3, "A",
           (least + "that brings the braid current at its top end I3 to A (per 1 A fed)").c_str());
    number("--target-ishack", ck.target_ishack, "A",
           (least + "that brings the braid current at the shack end I_SHACK to A (per 1 A fed)").c_str());
    number("--power-w", ck.power_w, "W",
           "the transmitter's power fed, W: adds the choke's and RG's shares of it and their watts");
    add_z0_option(&sub, ck.run.z0, ck.z0_given);
    sub.add_flag("--json", ck.json, "JSON (one object, or one per frequency) instead of the table or CSV");
    sub.add_flag("--csv", ck.csv,
                 "CSV rows instead of a table (of one frequency, or of the places of a --choke-at-m range)");
    // The text is parsed while the command line is read, so a malformed range fails there. The
    // original text is kept because plan_choke quotes it when a place lies off the braid.
    sub.add_option_function<std::string>(
           "--choke-at-m",
           [&ck](const std::string& t) {
               ck.at = parse_range("--choke-at-m", t);
               ck.at_text = t;
           },
           "distance of the choke down the braid from the feed point, m (default 0, at the top; at most the coax "
           "length); a range start:stop:step or a list gives a table of what the choke does at each place")
        ->type_name("NUM|RANGE");
    add_route_options(sub, ck.run.route);
    add_threads_option(&sub, ck.threads);
    add_cost_options(&sub, ck.quiet, ck.max_seconds);
    // A throwaway set of arguments with a power given, so that the column lists in the help
    // include the watts columns. Its value is not used in any calculation.
    ChokeArgs fed;
    fed.power_w = 1;
    sub.footer(example(sub, " --freq-mhz 7.1 --choke-r 500") +
               "\nOne frequency gives a table with and without the choke; a range or a target gives CSV rows\n"
               "(JSON lines with --json) of these columns, the figures after X_CHOKE with the choke:\n" +
               row_record(fed).help() + "With --junction, after them: JUNCTION and U3_FIELD.\n" +
               "Currents and powers per 1 A source current; the choke's power P_CHOKE is dissipated, not radiated.\n"
               "CHOKE_SHARE, P_CHOKE_W, RG_SHARE and P_RG_W only with --power-w.\n"
               "A range of places (--choke-at-m 0:20:0.5) gives, at each frequency, a table of them (CSV rows\n"
               "with --csv, JSON lines with --json) of these columns, the figures with the choke there:\n" +
               place_record(fed, false).help() +
               "JUNCTION and U3_FIELD after U3 with --junction, P_CHOKE_W only with --power-w; a target\n"
               "finds the least resistance at each place.\n");
    sub.callback([args, &ctx] { run_choke(*args, ctx); });
}

}  // namespace coaxleak::cli
