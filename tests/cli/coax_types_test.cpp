// SPDX-License-Identifier: GPL-3.0-or-later
// The coax types by name: how names are matched, the table's own sense, and
// --coax-type and `types` on the command line.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/coax_types.h"
#include "cli/app.h"
#include "cli/run_fixture.h"
#include "model/CaseData.h"

using namespace coaxleak::analysis;
using namespace coaxleak::cli;
using namespace coaxleak::testing;

namespace coaxleak {
namespace {

// Runs each spelling through find_coax_type and compares the name of the row it returns. A null
// type marks a spelling that must find no row.
TEST(CoaxTypes, NamesMatchInEitherCaseWithOrWithoutTheDash) {
    struct Case {
        const char* typed;
        const char* type;  // null: no type
    };
    // A trailing letter is not simply dropped: RG58C finds RG-58, but RG-58X finds nothing and
    // RG-8X stays apart from RG-8. A row can also answer to another cable's number, as RG-142 does
    // for RG-400.
    const Case cases[] = {
        {"RG-58", "RG-58"},
        {"rg58", "RG-58"},
        {"RG 58", "RG-58"},
        {"rg-58/u", "RG-58"},
        {"RG58C", "RG-58"},
        {"RG-8X", "RG-8X"},
        {"rg8x", "RG-8X"},
        {"Mini-8", "RG-8X"},
        {"RG-8", "RG-8"},
        {"RG-8/U", "RG-8"},
        {"rg213", "RG-213"},
        {"LMR400", "LMR-400"},
        {"lmr-240", "LMR-240"},
        {"aircell7", "Aircell-7"},
        {"Aircell 7", "Aircell-7"},
        {"ECOFLEX10", "Ecoflex-10"},
        {"h155", "H-155"},
        {"H-2000 Flex", "H-2000"},
        {"RG-400", "RG-142"},
        {"RG-6", "RG-6"},
        {"RG-99", nullptr},
        {"", nullptr},
        {"-", nullptr},
        {"/U", nullptr},
        {"RG-58X", nullptr},
        {"58", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const CoaxType* t = find_coax_type(c.typed);
        if (c.type == nullptr) {
            // The streamed t->name is evaluated only when the check fails, so t is not null there.
            EXPECT_EQ(t, nullptr) << t->name;
        } else {
            // ASSERT leaves the test on a null result, before the next line reads through the
            // pointer.
            ASSERT_NE(t, nullptr);
            EXPECT_STREQ(t->name, c.type);
        }
    }
}

// Walks the table in its own order, so the ordering check depends on the rows being stored by
// braid diameter; equal diameters may follow each other.
TEST(CoaxTypes, EveryRowIsAPlausibleCableWithItsSourceAndOneName) {
    std::set<std::string> seen;
    double previous = 0;
    for (const CoaxType& t : coax_types()) {
        SCOPED_TRACE(t.name);
        EXPECT_GE(t.braid_mm, MIN_DIA2);
        EXPECT_LT(t.braid_mm, t.jacket_mm);  // the braid is inside the jacket
        EXPECT_TRUE(t.z0_ohm == 50 || t.z0_ohm == 75);
        EXPECT_NE(std::string(t.source), "");
        EXPECT_GE(t.braid_mm, previous);  // thinnest first
        previous = t.braid_mm;
        // Each name and alias finds this row and no other.
        EXPECT_EQ(find_coax_type(t.name), &t);
        std::string aliases = t.aliases;
        // Cuts the alias list at each semicolon. For "Mini-8;RG-8/X" the first end is 6, giving
        // "Mini-8", and the next search starts at 7. No semicolon follows, so min turns npos into
        // the size, 13, and "RG-8/X" is the last piece. An empty list skips the loop.
        for (std::size_t from = 0; from < aliases.size();) {
            const std::size_t comma = std::min(aliases.find(';', from), aliases.size());
            // Compares addresses, not names: the lookup must return a pointer to this very row of
            // the table.
            EXPECT_EQ(find_coax_type(aliases.substr(from, comma - from)), &t) << aliases.substr(from, comma - from);
            from = comma + 1;
        }
        EXPECT_TRUE(seen.insert(t.name).second);
    }
    // A floor on the table's size, since the loop above would pass on an empty table.
    EXPECT_GE(seen.size(), 12u);
}

// A calc run complete except for the braid, which each test supplies through --braid-mm or
// --coax-type, or leaves out to get the error.
const std::vector<std::string> FOUR = {"calc", "--length-m", "20", "--wire-mm",  "2",   "--ground-ohm",
                                       "10",   "--coax-m",   "10", "--freq-mhz", "7.1", "--json"};

std::vector<std::string> calc(std::vector<std::string> extra) {
    std::vector<std::string> a = FOUR;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// Compares whole outputs, so a type must act exactly as its braid diameter typed by hand: 8.5 mm
// for RG-213.
TEST(CoaxTypes, ATypeSetsTheBraidDiameterAndBraidMmWins) {
    const CliRun typed = run(calc({"--coax-type", "rg213"}));
    const CliRun given = run(calc({"--braid-mm", "8.5"}));
    ASSERT_EQ(typed.rc, 0) << typed.err;
    EXPECT_EQ(typed.out, given.out);
    EXPECT_EQ(typed.err, "");
    // --braid-mm wins, before or after the type on the line.
    const CliRun own = run(calc({"--braid-mm", "6.4"}));
    EXPECT_EQ(run(calc({"--coax-type", "RG-58", "--braid-mm", "6.4"})).out, own.out);
    EXPECT_EQ(run(calc({"--braid-mm", "6.4", "--coax-type", "RG-58"})).out, own.out);
    // RG-58 alone must give another result than 6.4 mm; otherwise the two equalities above would
    // not show which option won.
    EXPECT_NE(own.out, run(calc({"--coax-type", "RG-58"})).out);
    // Every subcommand that takes the braid takes the type.
    for (const char* sub : {"sweep", "bands", "choke", "nec"}) {
        SCOPED_TRACE(sub);
        // No --braid-mm here, so an exit code of 0 means the type supplied the diameter. The lines
        // below add what differs between the subcommands.
        std::vector<std::string> a = {sub,  "--length-m", "20", "--wire-mm",   "2",    "--ground-ohm",
                                      "10", "--coax-m",   "10", "--coax-type", "RG-8X"};
        if (std::string(sub) == "sweep") a.insert(a.end(), {"--freq-mhz", "7,14"});
        if (std::string(sub) == "choke") a.insert(a.end(), {"--freq-mhz", "7.1", "--choke-r", "500"});
        if (std::string(sub) == "nec") a.insert(a.end(), {"--freq-mhz", "7.1"});
        if (std::string(sub) == "bands") a.insert(a.end(), {"--bands", "40"});
        const CliRun r = run(a);
        EXPECT_EQ(r.rc, 0) << r.err;
    }
    // Run apart from the loop because advise is given a range of coax lengths here, not the single
    // one.
    const CliRun advise = run({"advise", "--length-m", "20", "--wire-mm", "2", "--ground-ohm", "10", "--coax-m",
                               "5:10:1", "--coax-type", "RG-8X", "--bands", "40"});
    EXPECT_EQ(advise.rc, 0) << advise.err;
}

TEST(CoaxTypes, AnUnknownOrMissingTypeIsOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // An empty type counts as an unknown name, while leaving out both options gets the message
    // that names the two ways to give the braid.
    const Case cases[] = {
        {calc({"--coax-type", "RG-99"}),
         "--coax-type: 'RG-99' is not a coax type known here; coaxleak-cli types lists them"},
        {calc({"--coax-type", ""}), "--coax-type: '' is not a coax type known here; coaxleak-cli types lists them"},
        {calc({}), "--braid-mm is required (or --coax-type TYPE; coaxleak-cli types lists the types)"},
        {{"types", "--json", "--csv"}, "types: --json and --csv do not go together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.out, "");
        // Equality with the whole text also rules out a second line or a usage listing after the
        // error.
        EXPECT_EQ(r.err, "coaxleak-cli: error: " + c.message + "\n");
    }
}

TEST(CoaxTypes, TheTypesListingInItsThreeForms) {
    const CliRun table = run({"types"});
    ASSERT_EQ(table.rc, 0) << table.err;
    EXPECT_EQ(table.err, "");
    // One line per type, under a heading, within 80 columns.
    std::istringstream lines(table.out);
    std::string line;
    std::size_t rows = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 80u) << line;
        // rfind from position 0 can match only at the start of the line, so this is a prefix test.
        if (line.rfind("  RG-213 ", 0) == 0) {
            EXPECT_NE(line.find(" 8.5 "), std::string::npos) << line;
            EXPECT_NE(line.find("RG-213/U"), std::string::npos) << line;
        }
        // Counts each line indented by two spaces: the heading, the types and the alias lines.
        if (line.rfind("  ", 0) == 0) ++rows;
    }
    std::size_t aliased = 0;
    // A type adds an alias line only if its alias text is not empty, that is, its first character
    // is not the terminator.
    for (const CoaxType& t : coax_types()) aliased += *t.aliases != '\0' ? 1u : 0u;
    EXPECT_EQ(rows, coax_types().size() + 1 + aliased);  // the heading, and the aliases under the table
    const CliRun csv = run({"types", "--csv"});
    ASSERT_EQ(csv.rc, 0);
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')), "type,braid_mm,z0_ohm,jacket_mm,source,aliases");
    // The newlines at both ends pin the complete row. Aliases are joined by semicolons, so they
    // stay within one CSV field.
    EXPECT_NE(csv.out.find("\nRG-8X,4.7,50,6.1,RG-8X (Mini-8),Mini-8;RG-8/X\n"), std::string::npos) << csv.out;
}

}  // namespace
}  // namespace coaxleak
