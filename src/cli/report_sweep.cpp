// sweep: every point of a frequency and/or coax-length sweep as CSV or JSON
// lines, streamed in order as the chunks finish; optionally an SVG plot.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "analysis/bands.h"
#include "analysis/sweep.h"
#include "cli/format.h"
#include "cli/options.h"
#include "cli/reports.h"
#include "cli/route.h"
#include "model/model.h"
#include "plot/plot.h"

namespace coaxleak {

namespace {

struct SweepArgs {
    CaseData cd;
    std::string freq, coax, plot;
    bool jsonl = false;
    int region = 1;
    unsigned threads = 0;
    RouteArgs route;
};

struct Column {
    const char* name;
    double CaseData::*field;
};

// The figures of every point after the swept inputs, in column order; the two
// notional losses follow them.
constexpr std::array<Column, 14> FIELD_COLUMNS{{{"R5", &CaseData::R5},
                                                {"X5", &CaseData::X5},
                                                {"SWR", &CaseData::SWR},
                                                {"RIN1", &CaseData::RIN1},
                                                {"XIN1", &CaseData::XIN1},
                                                {"RCOAX", &CaseData::RCOAX},
                                                {"XCOAX", &CaseData::XCOAX},
                                                {"R4", &CaseData::R4},
                                                {"X4", &CaseData::X4},
                                                {"I2", &CaseData::I2},
                                                {"I3", &CaseData::I3},
                                                {"U1", &CaseData::U1},
                                                {"U2", &CaseData::U2},
                                                {"U3", &CaseData::U3}}};

// The swept coax column: H, the coax length that is also the height, or C
// where the height is apart.
const char* coax_column(const SweepPlan& s) { return s.route.height_given() ? "C" : "H"; }

void append_point(std::string& line, const SweepPlan& s, const RoutedCase& rc, bool jsonl) {
    const CaseData& cd = rc.cd;
    const NotionalLosses nl = notional_losses(cd.U3);
    if (!jsonl) {
        if (s.freq.swept()) {
            append_short(line, cd.F);
            line += ',';
        }
        if (s.coax.swept()) {
            append_short(line, rc.coax);
            line += ',';
        }
        for (const Column& c : FIELD_COLUMNS) {
            append_short(line, cd.*c.field);
            line += ',';
        }
        append_short(line, nl.tx_db);
        line += ',';
        append_short(line, nl.rx_s);
        for (const BraidFigureInfo& b : braid_figures()) {
            line += ',';
            append_short(line, rc.braid.*b.field);
        }
        line += '\n';
        return;
    }
    line += '{';
    if (s.freq.swept()) {
        line += "\"F\":";
        append_json_short(line, cd.F);
        line += ',';
    }
    if (s.coax.swept()) {
        line += '"';
        line += coax_column(s);
        line += "\":";
        append_json_short(line, rc.coax);
        line += ',';
    }
    for (const Column& c : FIELD_COLUMNS) {
        line += '"';
        line += c.name;
        line += "\":";
        append_json_short(line, cd.*c.field);
        line += ',';
    }
    line += "\"TX_LOSS_DB\":";
    append_json_short(line, nl.tx_db);
    line += ",\"RX_LOSS_S\":";
    append_json_short(line, nl.rx_s);
    for (const BraidFigureInfo& b : braid_figures()) {
        line += ",\"";
        line += b.name;
        line += "\":";
        append_json_short(line, rc.braid.*b.field);
    }
    line += "}\n";
}

// Raises the points of a range below MINIMUM (each point is raised where it
// is used), with one notice.
void note_range_minimum(const Range& r, double minimum, const char* option, std::ostream& err) {
    if (r.lowest() < minimum) {
        std::string m = std::string(option) + " points below the minimum ";
        append_short(m, minimum);
        m += " are raised to it";
        note(err, m);
    }
}

// A file opened before the run, so that a path that cannot be written is bad
// input before any row goes out.
struct PlotFile {
    std::FILE* f = nullptr;
    std::string path;
    ~PlotFile() {
        if (f != nullptr) std::fclose(f);
    }
    void open(const std::string& p) {
        path = p;
        errno = 0;
        f = std::fopen(p.c_str(), "wb");
        if (f == nullptr) throw CliError{"--plot: cannot write " + quote_arg(p) + ": " + std::strerror(errno)};
    }
    void write(const std::string& body) {
        errno = 0;
        const bool ok = std::fwrite(body.data(), 1, body.size(), f) == body.size();
        const int why = errno;
        const bool closed = std::fclose(f) == 0;
        f = nullptr;
        if (!ok || !closed) {
            throw CliError{"--plot: cannot write " + quote_arg(path) + ": " + std::strerror(ok ? errno : why)};
        }
    }
};

struct Chunk {
    std::string text;
    std::vector<double> u3, swr;  // for the plot
};

void run_sweep(SweepArgs& a, RunContext& ctx) {
    SweepPlan s;
    s.freq = parse_range("--freq-mhz", a.freq);
    s.coax = parse_range("--coax-m", a.coax);
    if (!s.freq.swept() && !s.coax.swept()) {
        throw CliError{"sweep: give --freq-mhz or --coax-m as a range start:stop:step"};
    }
    // The output is held in memory until the run succeeds: about 320 bytes a point.
    if (static_cast<double>(s.freq.count) * static_cast<double>(s.coax.count) > 1e7) {
        throw CliError{"sweep: more than 10000000 points"};
    }
    const std::vector<Band> bands = amateur_bands(a.region);
    s.threads = a.threads;
    a.cd.F = s.freq.start;
    a.cd.H = s.coax.start;
    // Inputs that are not swept: the usual minima and notices.
    CaseData fixed = a.cd;
    if (s.freq.swept()) fixed.F = MIN_F;
    if (s.coax.swept()) fixed.H = MIN_H;
    apply_minima(fixed, ctx.notices);
    if (s.freq.swept()) note_range_minimum(s.freq, MIN_F, "--freq-mhz", ctx.notices);
    if (s.coax.swept()) note_range_minimum(s.coax, MIN_H, "--coax-m", ctx.notices);
    s.base = fixed;
    if (!s.freq.swept()) s.freq = single_value(fixed.F);
    if (!s.coax.swept()) s.coax = single_value(fixed.H);
    check_route(a.route, std::max(s.coax.lowest(), MIN_H), std::max(s.coax.highest(), MIN_H), fixed.DIA2,
                ctx.notices);
    s.route = a.route;
    caution_slope_u3(a.route, ctx.notices);

    const bool want_plot = !a.plot.empty();
    PlotFile plot_file;
    if (want_plot) plot_file.open(a.plot);

    if (!a.jsonl) {
        std::string h;
        if (s.freq.swept()) h += "F,";
        if (s.coax.swept()) {
            h += coax_column(s);
            h += ',';
        }
        for (const Column& c : FIELD_COLUMNS) {
            h += c.name;
            h += ',';
        }
        h += "TX_LOSS_DB,RX_LOSS_S";
        for (const BraidFigureInfo& b : braid_figures()) {
            h += ',';
            h += b.name;
        }
        h += '\n';
        ctx.out.emit(h);
    }
    SweepGrid grid;
    if (want_plot) {
        grid.freq.resize(s.freq.count);
        grid.coax.resize(s.coax.count);
        for (std::size_t j = 0; j < s.freq.count; ++j) grid.freq[j] = std::max(s.freq.at(j), MIN_F);
        for (std::size_t i = 0; i < s.coax.count; ++i) grid.coax[i] = std::max(s.coax.at(i), MIN_H);
        grid.u3.reserve(s.points());
        grid.swr.reserve(s.points());
    }
    const bool jsonl = a.jsonl;
    sweep_stream<Chunk>(
        s,
        [&](Chunk& c, std::size_t, const RoutedCase& rc) {
            if (c.text.empty()) c.text.reserve(SWEEP_CHUNK_POINTS * (jsonl ? 620 : 400));
            append_point(c.text, s, rc, jsonl);
            if (want_plot) {
                c.u3.push_back(rc.cd.U3);
                c.swr.push_back(rc.cd.SWR);
            }
        },
        [&](Chunk&& c) {
            if (want_plot) {
                grid.u3.insert(grid.u3.end(), c.u3.begin(), c.u3.end());
                grid.swr.insert(grid.swr.end(), c.swr.begin(), c.swr.end());
            }
            return ctx.out.emit(c.text);
        },
        [&] { return ctx.control.stop_requested(); });
    if (ctx.control.stop_requested()) {
        ctx.interrupted = true;
        return;
    }
    if (want_plot) {
        std::string caption = case_caption(s.base, s.freq.swept(), s.coax.swept());
        if (s.route.height_given()) {
            // The axis says coax length = antenna height: here the height is apart.
            caption += "; antenna ";
            append_short(caption, s.route.height);
            caption += " m up, coax along route ";
            caption += route_name(s.route.route);
        }
        plot_file.write(s.freq.swept() && s.coax.swept() ? plot_heatmap_svg(grid, bands, caption)
                                                         : plot_line_svg(grid, s.freq.swept(), bands, caption));
    }
}

}  // namespace

void add_sweep_command(CLI::App& app, RunContext& ctx) {
    auto args = std::make_shared<SweepArgs>();
    SweepArgs& sw = *args;
    CLI::App* s = app.add_subcommand("sweep", "Sweep frequency and/or coax length; CSV, JSON lines, SVG plot");
    for (const char* o : {"--length-m", "--wire-mm", "--braid-mm", "--ground-ohm"}) add_case_option(*s, sw.cd, o);
    s->add_option("--freq-mhz", sw.freq, "F: frequency, MHz (minimum 1): a value or start:stop:step")
        ->required()
        ->type_name("NUM|RANGE");
    s->add_option("--coax-m", sw.coax,
                  "C: coax line length = antenna height, m (minimum 1): a value or start:stop:step")
        ->required()
        ->type_name("NUM|RANGE");
    s->add_flag("--jsonl", sw.jsonl, "one JSON object per point instead of CSV; non-finite numbers are null");
    s->add_option("--plot", sw.plot,
                  "also draw an SVG: U3 and SWR against the swept input (amateur bands shaded), or a heat map of U3 "
                  "when both are swept")
        ->type_name("FILE.svg");
    add_region_option(s, sw.region);
    add_threads_option(s, sw.threads);
    add_route_options(*s, sw.route);
    s->footer(example("sweep", " --freq-mhz 1:30:0.01 --plot sweep.svg") +
              "\nA range start:stop:step includes stop within half a step; the i-th point is start + i*step.\n"
              "Columns: the swept inputs (F in MHz, H in m; C, the coax length, when --height-m is given), then R5 X5\n"
              "SWR RIN1 XIN1 RCOAX XCOAX R4 X4 I2 I3 U1 U2 U3 TX_LOSS_DB RX_LOSS_S I3MAX S_I3MAX I_SHACK. Rows go by coax\n"
              "length, then frequency.\n");
    s->callback([args, &ctx] { run_sweep(*args, ctx); });
}

}  // namespace coaxleak
