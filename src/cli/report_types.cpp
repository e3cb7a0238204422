// SPDX-License-Identifier: GPL-3.0-or-later
// types: the coax types --coax-type knows, with the braid diameter each sets.

#include "analysis/coax_types.h"
#include "cli/reports.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

namespace {

// Lists the coax types as an aligned table, as CSV or as one JSON object, all three built on the
// same column definitions. setup_types binds the two flags to a shared TypesArgs and hands
// run_types to the parser as the callback, so the flags are filled in before the run reads them.
// run_types then picks one form and writes it to the output held by the run's context.
struct TypesArgs {
    bool json = false;
    bool csv = false;
};

// The columns of a type; the table leaves out the aliases (listed under it).
Record<CoaxType> type_record(bool aliases = true) {
    Record<CoaxType> r;
    r.text("type", "the name --coax-type takes", [](const CoaxType& t) {
         return std::string(t.name);
     }).cell({"  ", "type", 10, true});
    r.number("braid_mm", "mm", "nominal diameter over the braid (the outer conductor, not the jacket): input D",
             [](const CoaxType& t) { return t.braid_mm; })
        .cell({"  ", "braid mm", 8, false, 1});
    r.number("z0_ohm", "ohms", "nominal characteristic impedance", [](const CoaxType& t) {
         return t.z0_ohm;
     }).cell({"  ", "Z0", 3, false, 0});
    r.number("jacket_mm", "mm", "nominal diameter over the jacket", [](const CoaxType& t) {
         return t.jacket_mm;
     }).cell({"  ", "jacket mm", 9, false, 1});
    r.text("source", "the datasheet family whose nominal figures these are", [](const CoaxType& t) {
         return std::string(t.source);
     }).cell({"  ", "datasheets (nominal figures)", 0, true});
    // Aliases are added last, so returning here drops that column alone and leaves the others as
    // they are in CSV and JSON.
    if (!aliases) return r;
    r.text("aliases", "other names it is known by, separated by ;",
           [](const CoaxType& t) { return std::string(t.aliases); });
    return r;
}

// Wraps the list so that the JSON is an object with the key "types" rather than a bare array.
struct TypesReport {
    std::vector<CoaxType> types;
};

Record<TypesReport> report_record() {
    Record<TypesReport> r;
    r.list(
        "types", "one object per coax type, thinnest braid first", type_record(),
        [](const TypesReport& t) -> const auto& { return t.types; });
    return r;
}

void run_types(const TypesArgs& a, RunContext& ctx) {
    // Checked before anything is written, so a refused run leaves no partial output.
    if (a.json && a.csv) throw CliError{"types: --json and --csv do not go together"};
    const std::span<const CoaxType> all = coax_types();
    std::string& o = ctx.out.text();
    if (a.json) return write_json(ctx, report_record(), TypesReport{{all.begin(), all.end()}});
    if (a.csv) return write_csv(ctx, type_record(), all);
    o += "Coax types for --coax-type (braid: the diameter over the outer conductor, D)\n";
    const Record<CoaxType> table = type_record(false);
    table.grid_header(o);
    // Alias lines are gathered here while the rows go straight to the output, which puts them
    // below the finished table.
    std::string also;
    for (const CoaxType& t : all) {
        table.grid_row(o, t);
        // Tests the first character, so aliases must point to a string, empty when there are none.
        if (*t.aliases == '\0') continue;
        // The indent and the width of 10 repeat those of the type column above.
        also += "  " + pad(t.name, 10) + "  ";
        // Turns the stored separator into a readable one: "A;B" is shown as "A, B".
        for (const char* c = t.aliases; *c != '\0'; ++c) also += *c == ';' ? std::string(", ") : std::string(1, *c);
        also += "\n";
    }
    o += "\nAlso known as\n" + also;
}

}  // namespace

void setup_types(CLI::App& sub, RunContext& ctx) {
    // Shared because parsing and the run come after this function has returned; the callback's
    // copy keeps the flags alive. ctx is held by reference and must outlive the parser.
    auto args = std::make_shared<TypesArgs>();
    sub.add_flag("--json", args->json, "one JSON object: {\"types\": [...]}, one object per type");
    sub.add_flag("--csv", args->csv, "CSV: a header line, then one row per type");
    sub.footer(
        "\nExample:\n  coaxleak-cli types\n  coaxleak-cli calc --length-m 20 --wire-mm 2 --coax-m 10 --coax-type RG-58 "
        "--ground-ohm 10 --freq-mhz 7.1\n\nNames are matched in either case, with or without the dash (rg58, RG 58 "
        "and RG-58/U are RG-58).\n--braid-mm, given as well, wins over the type's diameter.\n");
    sub.callback([args, &ctx] { run_types(*args, ctx); });
}

}  // namespace coaxleak::cli
