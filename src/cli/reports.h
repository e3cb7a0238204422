// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The subcommands of coaxleak-cli: each report file holds its options, its
// records and its run; the table in cli/subcommands.h names them. This
// header brings a report what every report uses: the case's options, route
// and columns, the records, the command-line machinery and the run's context.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/bandplan.h"
#include "analysis/cost.h"
#include "analysis/route.h"
#include "cli/case_record.h"
#include "cli/options.h"
#include "cli/route.h"
#include "cli/subcommands.h"
#include "cmdline/output_target.h"
#include "model/feed.h"
#include "model/model.h"
#include "nec/compare.h"
#include "nec/deck.h"
#include "text/record.h"

namespace coaxleak::cli {

// What a subcommand writes to and reads from while it runs.
struct RunContext {
    Output& out;            // standard output
    std::ostream& notices;  // notices, written to stderr after a successful run
    std::ostream& live;     // stderr at once: the progress line
    const RunControl& control;
    bool interrupted = false;  // set by a run that stopped on Ctrl-C
    bool feet = false;         // --units ft: lengths of tables and CSV in feet
    Schema* record = nullptr;  // set to the keys of what the JSON or CSV rows are written by
};

// Notes RECORD as what the run's JSON or CSV rows are written by.
template <class Row>
void note_record(RunContext& ctx, const Record<Row>& record) {
    if (ctx.record != nullptr) *ctx.record = record.schema();
}

// ROW as one JSON object of RECORD on a line of its own.
template <class Row>
void write_json(RunContext& ctx, const Record<Row>& record, const Row& row) {
    note_record(ctx, record);
    record.line(ctx.out.text(), row, true);
}

// ROWS as CSV of RECORD: its header line, then a line a row.
template <class Row, class Rows>
void write_csv(RunContext& ctx, const Record<Row>& record, const Rows& rows) {
    note_record(ctx, record);
    record.csv_header(ctx.out.text());
    for (const Row& row : rows) record.csv_row(ctx.out.text(), row);
}

// Ends a run that Ctrl-C stopped (clearing PROGRESS): true when it did.
inline bool stopped(RunContext& ctx, Progress& progress) {
    progress.clear();
    ctx.interrupted = ctx.control.stop_requested();
    return ctx.interrupted;
}

// Each sets up its subcommand SUB (options, footer, run); the run does the
// whole job, throwing CliError (cli/options.h) on bad input.
void setup_calc(CLI::App& sub, RunContext& ctx);
void setup_sweep(CLI::App& sub, RunContext& ctx);
void setup_bands(CLI::App& sub, RunContext& ctx);
void setup_advise(CLI::App& sub, RunContext& ctx);
void setup_choke(CLI::App& sub, RunContext& ctx);
void setup_profile(CLI::App& sub, RunContext& ctx);
void setup_nec(CLI::App& sub, RunContext& ctx);
void setup_types(CLI::App& sub, RunContext& ctx);

// The report of `nec --run`, the solver's figures beside the model's, as an
// aligned text table or as CSV with a header line. With Z0 (a feedline other
// than the program's, whose SWRs the rows carry) the SWR columns are
// MODEL_SWR_Z0 and NEC_SWR_Z0 and the table names the line. FEET: where
// the braid's largest current flows in feet (the CSV names then end _FT).
// With ROUTE's junction asked for, the model's figures are that junction's
// and JUNCTION and U3_FIELD follow.
std::string format_comparison(const std::vector<nec::NecComparison>& rows, const nec::NecLayout& lay, bool csv,
                              const Impedance* z0 = nullptr, bool feet = false,
                              const analysis::CaseRoute* route = nullptr);

// Shared by the reports.
// An "Example:" footer: SUB with the inputs of worked example 1 less F, then REST.
std::string example(const CLI::App& sub, const std::string& rest);
void note(std::ostream& err, const std::string& text);  // "coaxleak-cli: note: TEXT"
void add_region_option(CLI::App* sub, int& region);
void add_bands_option(CLI::App* sub, std::vector<std::string>& bands, int& region);
// The one-line notice of a run with --z0.
void note_z0(std::ostream& err, Impedance z0);
// --plot FILE, the picture's file, into PLOT (DESC and TYPE as --help shows them).
void add_plot_option(CLI::App& sub, std::optional<std::string>& plot, const std::string& desc, const char* type);
// The picture's file of --plot PLOT, when given, opened before the work (the
// rows go to standard output unless it is "-"); a name that cannot be
// written, or one that leads to standard output, is a CliError.
std::optional<OutputTarget> open_plot(const std::optional<std::string>& plot);
// The bands of --bands; an unknown name or none at all is a CliError.
std::vector<analysis::Band> chosen_bands(const std::vector<std::string>& names, int region);

}  // namespace coaxleak::cli
