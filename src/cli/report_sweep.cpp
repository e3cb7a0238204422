// SPDX-License-Identifier: GPL-3.0-or-later
// sweep: every point of a frequency and/or coax-length sweep as CSV or JSON
// lines, streamed in order as the chunks finish; optionally an SVG plot.
#include <algorithm>
#include <optional>

#include "analysis/bands.h"
#include "analysis/sweep.h"
#include "cli/reports.h"
#include "plot/plot.h"
#include "plot/sweep_picture.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

namespace {

struct SweepArgs {
    CaseData cd;
    std::string freq, coax;
    std::optional<std::string> plot;
    bool jsonl = false;
    bool quiet = false;
    double max_seconds = DEFAULT_MAX_SECONDS;
    Impedance z0 = PROGRAM_Z0;
    bool z0_given = false;
    double u3_max = 100;
    int region = 1;
    unsigned threads = 0;
    RouteArgs route;
};

// The swept coax column: H, the coax length that is also the height, or C
// where the height is apart.
const char* coax_column(const SweepPlan& s) { return s.route.height_given() ? "C" : "H"; }

// The columns of a sweep's rows: the swept inputs, then the figures.
Record<CaseRow> sweep_record(bool freq_swept, const char* coax_swept, const Impedance* z0,
                             const RouteArgs& route = RouteArgs{}) {
    Record<CaseRow> r;
    if (freq_swept) r.add(case_columns({"F"}));
    if (coax_swept != nullptr) {
        r.number(coax_swept, "m",
                 std::string(coax_swept) == "C" ? "coax length (C), the antenna height apart"
                                                : "coax line length = antenna height (C)",
                 [](const CaseRow& c) { return c.rc.coax; });
    }
    r.add(case_columns({"R5", "X5", "SWR", "RIN1", "XIN1", "RCOAX", "XCOAX", "R4", "X4", "I2", "I3", "U1", "U2", "U3",
                        "TX_LOSS_DB", "RX_LOSS_S", "I3MAX", "S_I3MAX", "I_SHACK"},
                       z0));
    r.add(junction_columns(route));
    return r;
}

// The columns --junction adds, as --help lists them.
std::string junction_record_help() {
    RouteArgs asked;
    asked.junction_given = true;
    return junction_columns(asked).help();
}

// The results of one run of consecutive points. The three vectors run in parallel, one entry per
// point, and stay empty without a plot. The points are counted apart from the text, because with
// --plot - there is no text.
struct Chunk {
    std::string text;
    std::vector<double> u3, swr, i3;  // for the plot
    std::size_t points = 0;
};

// The most points of one sweep. Memory no longer grows with the points (rows
// stream out, a plot keeps only what it draws), so the bound is the time a
// run takes (--max-seconds); this only keeps the counts far from overflow.
constexpr double MAX_SWEEP_POINTS = 1e10;

// The picture of the sweep S, with its titles and caption; a sweep with no
// finite U3 at all is refused.
std::string picture_svg(const SweepArgs& a, const SweepPlan& s, const std::vector<Band>& bands, SweepPicture& picture) {
    PlotOptions opt;
    if (a.z0_given) opt.swr_title = "SWR on " + z0_text(a.z0) + " feedline (log scale)";
    opt.u3_max = a.u3_max;
    std::string caption = case_caption(s.base, s.freq.swept(), s.coax.swept());
    if (s.route.height_given()) {
        // The axis says coax length, the caption the height apart.
        opt.coax_title = "Coax length (m)";
        caption += "; antenna ";
        append_shortest(caption, s.route.height);
        caption += " m up, coax along route ";
        caption += route_name(s.route.route);
    }
    const std::string svg = picture.svg(bands, caption, opt);
    if (svg.empty()) throw CliError{"--plot: no point of the sweep has a finite U3; nothing to draw"};
    return svg;
}

// The sweep the options ask for, checked: its ranges, the inputs that are
// not swept raised to their minima (with the notices), the route.
SweepPlan plan_of(SweepArgs& a, RunContext& ctx) {
    SweepPlan s;
    s.freq = parse_range("--freq-mhz", a.freq);
    s.coax = parse_range("--coax-m", a.coax);
    if (!s.freq.swept() && !s.coax.swept()) {
        throw CliError{"sweep: give --freq-mhz or --coax-m as a range start:stop:step or a list a,b,c"};
    }
    if (static_cast<double>(s.freq.count) * static_cast<double>(s.coax.count) > MAX_SWEEP_POINTS) {
        throw CliError{"sweep: more than 10000000000 points"};
    }
    refuse_below_minimum(s.freq, MIN_F, "--freq-mhz");
    refuse_below_minimum(s.coax, MIN_H, "--coax-m");
    if (!(a.u3_max > 0)) throw CliError{"--u3-max: must be above 0 (%)"};
    if (a.plot) refuse_empty_path("--plot", *a.plot);
    s.threads = a.threads;
    s.z0 = a.z0;
    a.cd.F = s.freq.start;
    a.cd.H = s.coax.start;
    // Inputs that are not swept: the usual minima and notices.
    CaseData fixed = a.cd;
    if (s.freq.swept()) fixed.F = MIN_F;
    if (s.coax.swept()) fixed.H = MIN_H;
    apply_minima(fixed, ctx.notices);
    s.base = fixed;
    if (!s.freq.swept()) s.freq = single_value(fixed.F);
    note_many_waves(fixed.L, s.freq.highest(), ctx.notices);
    if (!s.coax.swept()) s.coax = single_value(fixed.H);
    check_route(a.route, std::max(s.coax.lowest(), MIN_H), std::max(s.coax.highest(), MIN_H), fixed.DIA2, ctx.notices);
    s.route = a.route;
    return s;
}

void run_sweep(SweepArgs& a, RunContext& ctx) {
    const SweepPlan s = plan_of(a, ctx);
    const std::vector<Band> bands = amateur_bands(a.region);
    caution_slope_u3(a.route, ctx.notices);
    const RunCost cost = sweep_cost(s.base, s.freq, s.coax, s.route);
    refuse_if_too_long("sweep", cost, s.threads, a.max_seconds);
    if (a.z0_given) note_z0(ctx.notices, a.z0);

    const bool want_plot = a.plot.has_value();
    std::optional<OutputTarget> plot_file = open_plot(a.plot);
    const bool rows_out = !plot_file || !plot_file->to_stdout();  // --plot -: the picture alone on stdout

    // CSV in feet with --units ft; JSON lines keep metres.
    const Record<CaseRow> record = lengths_for(
        sweep_record(s.freq.swept(), s.coax.swept() ? coax_column(s) : nullptr, a.z0_given ? &a.z0 : nullptr, a.route),
        ctx.feet && !a.jsonl, true);
    note_record(ctx, record);
    if (!a.jsonl && rows_out) {
        std::string h;
        record.csv_header(h);
        ctx.out.emit(h);
    }
    // The picture keeps what it draws; the points go to it in order.
    std::optional<SweepPicture> picture;
    if (want_plot) picture.emplace(sweep_picture(s));
    const bool jsonl = a.jsonl;
    Progress progress(ctx.live, ctx.control.progress_terminal && !a.quiet, cost.seconds(s.threads), cost.points,
                      "points");
    double done = 0;
    std::size_t next_point = 0;
    bool write_failed = false;
    sweep_stream<Chunk>(
        s,
        [&](Chunk& c, std::size_t, const RoutedCase& rc) {
            ++c.points;
            if (rows_out) {
                if (c.text.empty()) c.text.reserve(SWEEP_CHUNK_POINTS * (jsonl ? 620 : 400));
                record.line(c.text, CaseRow(rc), jsonl);
            }
            if (want_plot) {
                c.u3.push_back(rc.cd.U3);
                c.swr.push_back(rc.cd.SWR);
                c.i3.push_back(rc.cd.I3);
            }
        },
        [&](Chunk&& c) {
            for (std::size_t k = 0; picture && k < c.u3.size(); ++k, ++next_point) {
                picture->add(sweep_x(s, next_point), c.u3[k], c.swr[k], c.i3[k]);
            }
            done += static_cast<double>(c.points);
            progress.update(done);
            if (rows_out && !ctx.out.emit(c.text)) {
                write_failed = true;
                return false;
            }
            return true;
        },
        [&] { return ctx.control.stop_requested(); });
    if (write_failed || stopped(ctx, progress)) return;  // main reports a write error
    if (want_plot) plot_file->write(picture_svg(a, s, bands, *picture), ctx.out);
}

}  // namespace

void setup_sweep(CLI::App& sub, RunContext& ctx) {
    auto args = std::make_shared<SweepArgs>();
    SweepArgs& sw = *args;
    add_case_options(sub, sw.cd, {"--length-m", "--wire-mm", "--braid-mm", "--ground-ohm"});
    sub.add_option("--freq-mhz", sw.freq, "F: frequency, MHz (minimum 1): a value, start:stop:step or a list a,b,c")
        ->required()
        ->type_name("NUM|RANGE");
    sub.add_option("--coax-m", sw.coax,
                   "C: coax line length = antenna height, m (minimum 1): a value, start:stop:step or a list a,b,c")
        ->required()
        ->type_name("NUM|RANGE");
    sub.add_flag("--jsonl", sw.jsonl, "one JSON object per point instead of CSV; non-finite numbers are null");
    add_plot_option(sub, sw.plot,
                    "also draw an SVG: U3, I3 and SWR against the swept input (amateur bands shaded), or a heat map "
                    "of U3 when both are swept; - writes the picture alone to standard output",
                    "FILE.svg");
    add_number_option(&sub, "--u3-max", sw.u3_max, "top of the heat map's colour scale, U3 % (default 100)");
    add_z0_option(&sub, sw.z0, sw.z0_given);
    add_cost_options(&sub, sw.quiet, sw.max_seconds);
    add_region_option(&sub, sw.region);
    add_threads_option(&sub, sw.threads);
    add_route_options(sub, sw.route);
    sub.footer(example(sub, " --freq-mhz 1:30:0.01 --plot sweep.svg") +
               "\nA range start:stop:step includes stop within half a step; the i-th point is start + i*step.\n"
               "Rows go by coax length, then frequency. Columns (the CSV header, the keys of JSON lines): the swept\n"
               "inputs, F and H (C, the coax length, when --height-m is given), then the figures:\n" +
               sweep_record(true, "H", nullptr).help() + "With --junction, after them:\n" + junction_record_help());
    sub.callback([args, &ctx] { run_sweep(*args, ctx); });
}

}  // namespace coaxleak::cli
