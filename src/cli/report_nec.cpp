// SPDX-License-Identifier: GPL-3.0-or-later
// nec: the case as a NEC-2 card deck, or nec2c run on it and its figures set
// beside the model's.

#include <algorithm>
#include <limits>
#include <cmath>
#include <optional>

#include "cli/reports.h"
#include "nec/comparison_table.h"
#include "nec/printout.h"
#include "nec/solver.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;
using namespace coaxleak::nec;

namespace {

// The parser fills these fields by reference, and run_nec_command then alters the case in place,
// so one object serves a single run of the command.
struct NecArgs {
    CaseData cd;
    std::string freq_text;
    std::string out_file;
    bool out_given = false;
    bool run = false;
    bool csv = false;
    Impedance z0 = PROGRAM_Z0;
    // The value of z0 alone cannot tell a typed --z0 from the default; this flag decides whether
    // the SWRs are worked out again and which column names they get.
    bool z0_given = false;
    RouteArgs route;
    ChokeOptions choke;
};

constexpr const char* SOLVER = "nec2c";

// The CSV columns of `nec --run`: each figure of the model beside the solver's.
Record<NecComparison> comparison_record(bool z0_given, const CaseRoute* route = nullptr) {
    Record<NecComparison> r;
    using C = NecComparison;
    // The getter is taken as auto because each lambda below has its own type; r.number gets it
    // unchanged.
    const auto col = [&](const char* name, const char* unit, const char* meaning, auto get) {
        r.number(name, unit, meaning, get);
    };
    col("F", "MHz", "frequency", [](const C& c) { return c.model.F; });
    col("MODEL_R5", "ohms", "the model's feed-point resistance", [](const C& c) { return c.model.R5; });
    col("MODEL_X5", "ohms", "the model's feed-point reactance", [](const C& c) { return c.model.X5; });
    col("NEC_R", "ohms", "the solver's feed resistance", [](const C& c) { return c.nec.z_feed.real(); });
    col("NEC_X", "ohms", "the solver's feed reactance", [](const C& c) { return c.nec.z_feed.imag(); });
    // The name changes with the feedline, so a reader of the CSV cannot take an SWR on the --z0
    // line for one on the default line.
    col(z0_given ? "MODEL_SWR_Z0" : "MODEL_SWR", ":1", "the model's SWR", [](const C& c) { return c.model.SWR; });
    col(z0_given ? "NEC_SWR_Z0" : "NEC_SWR", ":1", "the solver's SWR", [](const C& c) { return c.nec_swr; });
    col("MODEL_I2", "A", "the model's right half-dipole current", [](const C& c) { return c.model.I2; });
    col("NEC_I2", "A", "the solver's, next to the junction", [](const C& c) { return c.nec_i2; });
    col("MODEL_I3", "A", "the model's braid current at the feed point", [](const C& c) { return c.model.I3; });
    col("NEC_I3", "A", "the solver's, next to the junction", [](const C& c) { return c.nec_i3; });
    col("NEC_I3_FOOT", "A", "the solver's braid current at its foot", [](const C& c) { return c.nec_i3_foot; });
    col("MODEL_I3MAX", "A", "the model's largest braid current", [](const C& c) { return c.braid.I3MAX; });
    col("NEC_I3MAX", "A", "the solver's largest braid segment current", [](const C& c) { return c.nec_i3max; });
    // Kept in metres here, like NEC_S_I3MAX; callers pass the whole record through lengths_for
    // when feet are wanted.
    col("MODEL_S_I3MAX", "m", "where the model's flows, down the braid", [](const C& c) { return c.braid.S_I3MAX; });
    col("NEC_S_I3MAX", "m", "where the solver's flows", [](const C& c) { return c.nec_s_i3max; });
    col("MODEL_I_SHACK", "A", "the model's braid current at the shack end", [](const C& c) { return c.braid.I_SHACK; });
    // Reads the same field as NEC_I3_FOOT: the foot of the braid is its shack end, and this column
    // puts the figure beside MODEL_I_SHACK.
    col("NEC_I_SHACK", "A", "the solver's, at the foot", [](const C& c) { return c.nec_i3_foot; });
    // Without a route, or without --junction, these columns are absent, so the header and the rows
    // must come from records built with the same route.
    if (route != nullptr && route->junction_given) {
        r.add(junction_key<C>(*route));
        r.number("U3_FIELD", "%", "the model's braid share from the far field of its currents",
                 [](const C& c) { return c.u3_field; });
    }
    return r;
}

// Changes a.cd as it goes: F becomes the first frequency and may be raised, while H starts as the
// coax length and ends as the antenna height. The layout, the deck and the model's figures all
// read that final case, so they describe the same antenna.
void run_nec_command(NecArgs& a, RunContext& ctx) {
    Output& out = ctx.out;
    std::ostream& err = ctx.notices;
    if (a.z0_given) note_z0(ctx.notices, a.z0);
    // The deck's file: a name that cannot take it is refused before any work.
    std::optional<OutputTarget> deck_file;
    if (a.out_given) {
        deck_file.emplace(a.out_file, "nec: cannot write the deck to");
        // Without --run, "-o -" is allowed, since the deck is then the only text for standard
        // output; with it, deck and comparison would run together in one stream.
        if (deck_file->names_stdout() && a.run) {
            throw CliError{"-o: " + quote_arg(a.out_file) + " is standard output, where the comparison goes"};
        }
    }
    Range freq = parse_range("--freq-mhz", a.freq_text);
    // A sweep passes its own checks before any notice is written.
    std::vector<double> freqs;
    if (freq.swept()) freqs = nec_frequencies(freq);
    a.cd.F = freq.start;
    apply_minima(a.cd, err);
    // With 0.5 MHz typed and a minimum of 1, apply_minima leaves cd.F at 1; copying it back makes
    // the deck's frequency range and the list given to the model both 1 MHz.
    if (!freq.swept()) {
        // A single frequency is raised to its minimum like the other inputs.
        freq.start = a.cd.F;
        freqs = nec_frequencies(freq);
    }
    // The shortest wave sets the segment length, and max_element finds it whatever order a list
    // was typed in. At 30 MHz a wave is about 10 m and 1/160 of it 0.0625 m; at 7.5 MHz the same
    // segment is only 1/640 of a wave. The list must not be empty, as the result is dereferenced.
    const double highest = *std::max_element(freqs.begin(), freqs.end());
    note_many_waves(a.cd.L, highest, err);
    // The case along its route: H the antenna height, the coax length apart.
    const double coax = a.cd.H;
    // The two lengths are the shortest and longest coax of a run; here there is just one, so it is
    // passed twice.
    check_route(a.route, coax, coax, a.cd.DIA2, err);
    const BraidPath path = route_path(a.route, coax);
    // From here on H is the height, no longer the coax length; the route's path has to be worked
    // out from coax, saved above.
    a.cd.H = route_height(a.route, coax);
    // Needs the new H, because the length of the braid is taken from the path and the antenna
    // height together.
    const std::optional<BraidChoke> on_braid = a.choke.on_braid(braid_length(path, a.cd.H));
    // Points into on_braid, which lives to the end of the function, so the deck and the later
    // comparison can both use it; null means no choke.
    const BraidChoke* choke = on_braid ? &*on_braid : nullptr;
    // A deck that is only written may be of any size; the solver's run is
    // refused above NEC_MAX_SEGMENTS.
    const NecLayout lay = nec_layout(a.cd, highest, path, a.run ? NEC_MAX_SEGMENTS : std::numeric_limits<int>::max());
    // Reached with a larger count only when the deck is just written, since nec_layout was given
    // the limit itself for a run.
    if (lay.total_segments() > NEC_MAX_SEGMENTS) {
        err << "coaxleak-cli: note: the deck has " << lay.total_segments() << " segments, more than the "
            << NEC_MAX_SEGMENTS << " that nec --run takes (nec2c's matrix grows with the square of them)\n";
    }
    const std::string deck = nec_deck(a.cd, lay, freq, choke);
    if (nec_thinness(lay) < NEC_THIN_WIRE_RATIO) {
        err << "coaxleak-cli: note: some segments are shorter than " << NEC_THIN_WIRE_RATIO
            << " wire radii; the solver's thin-wire figures lose accuracy there\n";
    }

    // No -o and "-o -" both give false and differ only in what was typed; "-o deck.nec" gives
    // true.
    const bool to_file = deck_file && !deck_file->to_stdout();  // -o -: standard output
    // Written before the solver is looked for, so the user still has the deck when nec2c is not
    // installed or its run fails.
    if (to_file) deck_file->write(deck, out);
    if (!a.run) {
        if (!to_file) out.text() += deck;
        return;
    }

    const std::optional<std::string> exe = find_solver(SOLVER);
    if (!exe) {
        throw CliError{std::string("nec: nec2c is not installed (not found on PATH); ") + SOLVER_INSTALL_HINT};
    }
    // Filled inside the try block but added to the output only after it, so a failed or
    // interrupted run prints no part of a comparison.
    std::string report;
    try {
        const NecReport rep = solve_deck(*exe, deck, lay, freqs.size());
        // Takes the same case, layout, path and choke as the deck, so differences between the
        // columns come from the two methods and not from the inputs.
        std::vector<NecComparison> rows = compare_with_model(a.cd, freqs, rep, lay, path, choke,
                                                             a.route.junction_given ? &a.route.junction : nullptr);
        // Must come before the formatting, which only labels the SWRs with the feedline and does
        // not compute them.
        if (a.z0_given) swr_against(rows, a.z0);
        report = format_comparison(rows, lay, a.csv, a.z0_given ? &a.z0 : nullptr, ctx.feet, &a.route);
        // Built with the same arguments as the record in format_comparison, so the columns noted
        // are those of the printed CSV, feet included.
        if (a.csv) note_record(ctx, lengths_for(comparison_record(a.z0_given, &a.route), ctx.feet, true));
    } catch (const NecRunError& e) {
        if (e.signal == SIGNAL_INTERRUPT) {
            // Ctrl-C caught by the program: it ends as a stopped sweep does.
            ctx.interrupted = true;
            return;
        }
        // The solver's own words follow the message after a colon, or are left out with the colon
        // when there are none; both go through printable as they may hold text from outside the
        // program.
        throw CliError{text::printable(e.message) + (e.said.empty() ? "" : ": " + text::printable(e.said))};
    } catch (const NecOutputError& e) {
        throw CliError{"nec: " + text::printable(e.message)};
    }
    out.text() += report;
}

}  // namespace

// Turns finished rows into CSV or a table. A non-null z0 changes only names and the feedline line,
// so the caller must already have set the SWRs for it. Rows are expected in metres; both branches
// convert to feet themselves.
std::string format_comparison(const std::vector<NecComparison>& rows, const NecLayout& lay, bool csv,
                              const Impedance* z0, bool feet, const CaseRoute* route) {
    std::string o;
    if (csv) {
        const Record<NecComparison> record = lengths_for(comparison_record(z0 != nullptr, route), feet, true);
        record.csv_header(o);
        for (const NecComparison& c : rows) record.csv_row(o, c);
        return o;
    }
    std::vector<NecComparison> shown = rows;  // the distances down the braid in the table's unit
    for (NecComparison& c : shown) {
        // Only the two distances are converted; the other figures are ohms, amperes or ratios,
        // which do not depend on the unit of length.
        c.braid.S_I3MAX = length_in(c.braid.S_I3MAX, feet);
        c.nec_s_i3max = length_in(c.nec_s_i3max, feet);
    }
    return comparison_table(shown, lay, z0 != nullptr ? z0_line(*z0) : std::string("75 - j2 ohm"), feet,
                            route != nullptr && route->junction_given ? junction_name(route->junction) : nullptr);
}

// The callback runs after this function has returned, so it holds a shared_ptr to the arguments
// that the options write into. ctx is captured by reference and must outlive the parser's run.
void setup_nec(CLI::App& sub, RunContext& ctx) {
    auto args = std::make_shared<NecArgs>();
    // --freq-mhz is left out of the shared case options because here it is text that may be a
    // range or a list, parsed later.
    add_case_options(sub, args->cd, {"--length-m", "--wire-mm", "--coax-m", "--braid-mm", "--ground-ohm"});
    sub.add_option("--freq-mhz", args->freq_text,
                   "F: frequency, MHz (minimum 1): a value, start:stop:step or a list a,b,... (the segments suit the "
                   "highest)")
        ->required()
        ->type_name("NUM|RANGE");
    // A function rather than a plain string, so that the path is checked and out_given set in one
    // step.
    sub.add_option_function<std::string>(
           "-o,--output",
           [args](const std::string& p) {
               refuse_empty_path("-o", p);
               args->out_file = p;
               args->out_given = true;
           },
           "write the deck to FILE (default, or -: standard output)")
        ->type_name("FILE");
    sub.add_flag("--run", args->run,
                 "run nec2c (found on PATH) on the deck and print its feed impedance, SWR and currents beside the "
                 "model's");
    sub.add_flag("--csv", args->csv, "with --run: CSV rows instead of the table");
    add_z0_option(&sub, args->z0, args->z0_given,
                  "with --run: the feedline of both SWRs, R, R+jX or R-jX ohms (default 75-j2); the columns are "
                  "then MODEL_SWR_Z0 and NEC_SWR_Z0");
    add_route_options(sub, args->route);
    add_choke_options(sub, args->choke);
    sub.footer(
        "\nExample:\n  coaxleak-cli nec --length-m 20 --wire-mm 2 --coax-m 10 --braid-mm 6.4 --ground-ohm 10 "
        "--freq-mhz 7.1 --run\n"
        "\nThe deck: wire 1 the left half-dipole (source on its segment next to the centre), wire 2 the right\n"
        "half, wire 3 the braid from the centre down to a perfect ground, RG in series on its foot segment,\n"
        "copper on every wire, segments of about 1/160 wavelength at the highest frequency.\n"
        "With --run the columns are: F, feed impedance R + jX (model R5 + jX5, NEC's source segment), SWR on\n"
        "75 - j2 ohms, I2 and I3 relative to the source current (NEC: the segments next to the junction), and\n"
        "NEC's braid current at its foot. CSV columns: F MODEL_R5 MODEL_X5 NEC_R NEC_X MODEL_SWR NEC_SWR\n"
        "MODEL_I2 NEC_I2 MODEL_I3 NEC_I3 NEC_I3_FOOT. A missing nec2c is an error (exit code 2).\n");
    sub.callback([args, &ctx] {
        // Checked here and not while parsing, so the order in which --csv and --run are typed does
        // not matter.
        if (args->csv && !args->run) throw CliError{"--csv: only with --run"};
        if (args->z0_given && !args->run) throw CliError{"--z0: only with --run (the deck has no feedline)"};
        try {
            run_nec_command(*args, ctx);
        } catch (const NecInputError& e) {
            throw CliError{e.message};
        }
    });
}

}  // namespace coaxleak::cli
