// SPDX-License-Identifier: GPL-3.0-or-later
// choke's targets by current and its watts at a transmitter power, through
// the CLI's entry point.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "cli/run_fixture.h"

using namespace coaxleak::cli;
using namespace coaxleak::testing;

namespace coaxleak {
namespace {

// The frequency is left out on purpose: each test appends its own --freq-mhz, as a single value, a
// list or a range. The 10 ohms of --ground-ohm come back as the bare factor 10 in the expected RG
// watts and shares, so the two have to change together.
const std::vector<std::string> CHOKE = {"choke", "--length-m", "20",  "--wire-mm",    "2", "--coax-m",
                                        "10",    "--braid-mm", "6.4", "--ground-ohm", "10"};

// The CSV of a run as one map of column to value per row.
struct Csv {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    // Finds the column by its name in the header, so the tests do not depend on the column order.
    // An unknown name fails the test but returns 0 and lets it run on; a missing row or a short
    // one throws from at().
    double at(std::size_t row, const std::string& column) const {
        for (std::size_t k = 0; k < header.size(); ++k) {
            if (header[k] == column) return num(rows.at(row).at(k));
        }
        ADD_FAILURE() << "no column " << column;
        return 0;
    }
};

Csv csv(const std::string& text) {
    Csv c;
    const auto lines = split(text, '\n');
    c.header = split(lines.at(0), ',');
    // The last piece is left out because the output ends with a newline and the split leaves an
    // empty piece after it. Text without that newline would lose its last row.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) c.rows.push_back(split(lines[i], ','));
    return c;
}

// The value after "KEY": in the JSON object's part after AFTER.
double json_number(const std::string& obj, const std::string& key, const std::string& after = "") {
    // If AFTER is not there, from is npos, the next search finds nothing either, and the failure
    // names the key.
    const std::size_t from = after.empty() ? 0 : obj.find("\"" + after + "\":");
    const std::string k = "\"" + key + "\":";
    // The search begins at AFTER but does not stop at the end of its object, so the key has to be
    // in that object or a later one's value is read. The quotes in k keep I3 from matching I3MAX.
    const std::size_t p = obj.find(k, from);
    if (p == std::string::npos) {
        ADD_FAILURE() << "no key " << key;
        return 0;
    }
    const std::size_t b = p + k.size();
    // The value runs to the next comma or closing brace, which suits plain numbers but not strings
    // or arrays.
    return num(obj.substr(b, obj.find_first_of(",}", b) - b));
}

TEST(ChokeOptions, RefusedTargetsAndPowersGiveOneLineAndExitTwo) {
    struct Case {
        std::vector<std::string> tail;
        std::string message;
    };
    // The messages name a pair of options in a fixed order, whatever order they were given in: the
    // third case passes --target-ishack first and is still told of --target-u3 first.
    const Case cases[] = {
        {{"--target-u3", "1", "--target-i3", "0.1"}, "--target-u3 and --target-i3 do not go together: give one target"},
        {{"--target-i3", "0.1", "--target-ishack", "0.1"},
         "--target-i3 and --target-ishack do not go together: give one target"},
        {{"--target-ishack", "0.1", "--target-u3", "1"},
         "--target-u3 and --target-ishack do not go together: give one target"},
        {{"--choke-r", "5", "--target-i3", "0.1"},
         "--choke-r and --target-i3 do not go together: --target-i3 finds the resistance itself"},
        {{"--choke-r", "5", "--target-ishack", "0.1"},
         "--choke-r and --target-ishack do not go together: --target-ishack finds the resistance itself"},
        {{"--target-i3", "0"}, "--target-i3: must be a current above 0 (A per 1 A fed)"},
        {{"--target-ishack", "-0.2"}, "--target-ishack: must be a current above 0 (A per 1 A fed)"},
        {{"--target-i3", "abc"}, "--target-i3: 'abc' is not a number"},
        {{"--choke-r", "500", "--power-w", "0"}, "--power-w: must be a power above 0 (W fed)"},
        {{"--choke-r", "500", "--power-w", "-100"}, "--power-w: must be a power above 0 (W fed)"},
        {{"--choke-r", "500", "--power-w", "lots"}, "--power-w: 'lots' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun r = run(with(with(CHOKE, {"--freq-mhz", "7.1"}), c.tail));
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "coaxleak-cli: error: " + c.message + "\n");
    }
}

TEST(ChokeOptions, CurrentTargetsGiveTheLeastResistanceThatMeetsThem) {
    // Over a range, each row's current is at its target, and the row's
    // resistance a hair smaller, given as --choke-r, leaves it above.
    struct Case {
        std::string option, column, target;
    };
    for (const Case& c : {Case{"--target-i3", "I3", "0.005"}, Case{"--target-ishack", "I_SHACK", "0.05"}}) {
        SCOPED_TRACE(c.option);
        const CliRun r = run(with(CHOKE, {"--freq-mhz", "7:7.2:0.1", c.option, c.target}));
        ASSERT_EQ(r.rc, 0) << r.err;
        const Csv t = csv(r.out);
        ASSERT_EQ(t.rows.size(), 3u);
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            const double rch = t.at(i, "R_CHOKE");
            EXPECT_GT(rch, 0);
            EXPECT_LE(t.at(i, c.column), num(c.target));
            std::ostringstream less;
            // Seventeen digits carry a double through text unchanged. With the stream's usual six,
            // 2345.67 less a millionth would print as 2345.67 again and the smaller resistance
            // would be lost.
            less.precision(17);
            less << rch * (1 - 1e-6);
            // The row's own frequency text is passed back as a range with equal ends, which gives
            // one CSV row at that same frequency.
            const CliRun l =
                run(with(CHOKE, {"--freq-mhz", t.rows[i][0] + ":" + t.rows[i][0] + ":1", "--choke-r", less.str()}));
            ASSERT_EQ(l.rc, 0) << l.err;
            EXPECT_GT(csv(l.out).at(0, c.column), num(c.target));
        }
        // A target the braid meets already needs no choke.
        const CliRun met = run(with(CHOKE, {"--freq-mhz", "7.1", c.option, "1000"}));
        ASSERT_EQ(met.rc, 0) << met.err;
        EXPECT_EQ(csv(met.out).at(0, "R_CHOKE"), 0);
    }
}

TEST(ChokeOptions, WattsAtATransmitterPowerFollowTheChokeCurrentAndTheFeedPoint) {
    // A top choke carries the braid current I3: it dissipates R I3^2 of the
    // R5 fed per 1 A, and RG dissipates RG I_SHACK^2; the watts scale with
    // the power fed and the shares do not.
    const auto point = [](const std::string& power) {
        return run(
            with(CHOKE, {"--freq-mhz", "7.1", "--choke-r", "500", "--choke-x", "200", "--power-w", power, "--json"}));
    };
    const CliRun a = point("100"), b = point("400");
    ASSERT_EQ(a.rc, 0) << a.err;
    ASSERT_EQ(b.rc, 0) << b.err;
    const double i3 = json_number(a.out, "I3", "with"), r5 = json_number(a.out, "R5", "with");
    const double shack = json_number(a.out, "I_SHACK", "with");
    // For 1 A fed the feed point takes R5 watts and the choke R I3^2 of them, so P watts fed put P
    // R I3^2 / R5 into the choke. With R5 at 50 ohms and I3 at 0.1 A that is 5 of 50, or 10 W of
    // 100 W. The 200 ohms of reactance take no power and stay out of the sum.
    EXPECT_NEAR(json_number(a.out, "P_CHOKE_W", "with"), 100 * 500 * i3 * i3 / r5, 1e-9);
    // Here the 100 is for per cent, not the power; the two figures agree just because 100 W are
    // fed.
    EXPECT_NEAR(json_number(a.out, "CHOKE_SHARE", "with"), 100 * 500 * i3 * i3 / r5, 1e-9);
    EXPECT_NEAR(json_number(a.out, "P_RG_W", "with"), 100 * 10 * shack * shack / r5, 1e-9);
    EXPECT_NEAR(json_number(b.out, "P_CHOKE_W", "with"), 4 * json_number(a.out, "P_CHOKE_W", "with"), 1e-9);
    // Compared exactly: a share worked back from the rounded watts could differ in its last digit
    // between the two powers.
    EXPECT_EQ(json_number(b.out, "CHOKE_SHARE", "with"), json_number(a.out, "CHOKE_SHARE", "with"));
    // Without the choke nothing heats it, and RG takes its own share.
    EXPECT_EQ(json_number(a.out, "P_CHOKE_W", "without"), 0);
    const double shack0 = json_number(a.out, "I_SHACK", "without"), r50 = json_number(a.out, "R5", "without");
    EXPECT_NEAR(json_number(a.out, "RG_SHARE", "without"), 100 * 10 * shack0 * shack0 / r50, 1e-9);
    // Without --power-w there are no watts columns.
    const CliRun plain = run(with(CHOKE, {"--freq-mhz", "7:7.2:0.1", "--choke-r", "500"}));
    ASSERT_EQ(plain.rc, 0);
    EXPECT_EQ(plain.out.find("P_CHOKE_W"), std::string::npos);
    // The table shows the watts beside the share.
    const CliRun table = run(with(CHOKE, {"--freq-mhz", "7.1", "--choke-r", "500", "--power-w", "100"}));
    ASSERT_EQ(table.rc, 0) << table.err;
    EXPECT_NE(table.out.find("  in watts, at 100 W fed"), std::string::npos) << table.out;
}

TEST(ChokeOptions, ChokeTableRefusals) {
    struct Case {
        std::vector<std::string> tail;
        std::string message;
    };
    // A valid table from 1.8 to 28 MHz, for the cases refused over another option. The runs start
    // at 1 MHz, below its first row, so these cases also show that clashing options are reported
    // before the range is held against the table.
    const std::string T = "1.8:40:180,7:600:700,28:900:-650";
    const Case cases[] = {
        {{"--choke-table", "7:400,14:500:0"}, "--choke-table: '7:400' is not a row F:R:X (MHz, ohms, ohms)"},
        {{"--choke-table", "7:400:1:2,14:500:0"}, "--choke-table: '7:400:1:2' is not a row F:R:X (MHz, ohms, ohms)"},
        {{"--choke-table", "7:400:600"}, "--choke-table: needs at least two rows F:R:X"},
        {{"--choke-table", "7:400:600,3.5:100:200"},
         "--choke-table: the frequencies must rise from row to row ('3.5:100:200')"},
        {{"--choke-table", "3.5:-1:0,7:400:600"},
         "--choke-table: a choke's resistance cannot be negative ('3.5:-1:0')"},
        {{"--choke-table", "0:1:0,7:400:600"}, "--choke-table: a frequency must be above 0 MHz ('0:1:0')"},
        {{"--choke-table", "3.5:x:0,7:400:600"}, "--choke-table: 'x' is not a number"},
        {{"--choke-table", "/nonexistent-dir/choke.txt"},
         "--choke-table: cannot read '/nonexistent-dir/choke.txt' (give rows F:R:X or a file of them)"},
        {{"--choke-table", T, "--choke-r", "5"},
         "--choke-r and --choke-table do not go together: the table gives the choke"},
        {{"--choke-table", T, "--choke-x", "5"},
         "--choke-x and --choke-table do not go together: the table gives the choke"},
        {{"--choke-table", T, "--target-u3", "1"},
         "--target-u3 and --choke-table do not go together: --target-u3 finds the resistance itself"},
        {{"--choke-table", "3.5:100:0,7.2:400:600"},
         "--freq-mhz: the range reaches 1, outside the choke table's 3.5 to 7.2 MHz (--choke-table-extrapolate "
         "holds its end rows beyond)"},
        {{"--choke-table-extrapolate"}, "--choke-table-extrapolate: no --choke-table to extend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun r = run(with(with(CHOKE, {"--freq-mhz", "1:7.1:0.1"}), c.tail));
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "coaxleak-cli: error: " + c.message + "\n");
    }
}

TEST(ChokeOptions, ChokeTableGivesItsRowsAtTheirFrequenciesFromAListOrAFile) {
    const std::string rows = "3.5:150:420,7.1:600:700,14:2200:-50";
    const std::string path = ::testing::TempDir() + "/choke_table_rows.txt";
    {
        // The stream lives in its own block so that the file is closed and written out before the
        // CLI reads it.
        std::ofstream f(path);
        // The heading, the remark after a row and the blank line must all be skipped for the file
        // to give the list's output.
        f << "# MHz ohms ohms\n3.5:150:420\n7.1:600:700  # measured\n\n14:2200:-50\n";
    }
    const auto freqs = std::vector<std::string>{"--freq-mhz", "3.5,7.1,10,14"};
    const CliRun list = run(with(with(CHOKE, freqs), {"--choke-table", rows}));
    const CliRun file = run(with(with(CHOKE, freqs), {"--choke-table", path}));
    // Removed before the first ASSERT, which would leave the test early and the file behind.
    std::remove(path.c_str());
    ASSERT_EQ(list.rc, 0) << list.err;
    EXPECT_EQ(file.out, list.out);
    const Csv t = csv(list.out);
    ASSERT_EQ(t.rows.size(), 4u);
    // At a listed frequency the row's own choke, and the figures of that choke given by hand.
    const CliRun given = run(with(CHOKE, {"--freq-mhz", "7.1:7.1:1", "--choke-r", "600", "--choke-x", "700"}));
    ASSERT_EQ(given.rc, 0) << given.err;
    EXPECT_EQ(split(list.out, '\n')[2], split(given.out, '\n')[1]);
    EXPECT_EQ(t.at(0, "R_CHOKE"), 150);
    EXPECT_EQ(t.at(3, "X_CHOKE"), -50);
    // Between them, between their values.
    EXPECT_GT(t.at(2, "R_CHOKE"), 600);
    EXPECT_LT(t.at(2, "R_CHOKE"), 2200);
    // Beyond the table only when asked, with its end rows.
    const CliRun beyond = run(with(CHOKE, {"--freq-mhz", "21,28", "--choke-table", rows, "--choke-table-extrapolate"}));
    ASSERT_EQ(beyond.rc, 0) << beyond.err;
    // Row 1 is 28 MHz, twice the table's last frequency. The 14 MHz row is held as it stands;
    // carrying on the straight line from 7.1 to 14 MHz would give about 5450 ohms instead of 2200.
    EXPECT_EQ(csv(beyond.out).at(1, "R_CHOKE"), 2200);
    EXPECT_EQ(csv(beyond.out).at(1, "X_CHOKE"), -50);
}

}  // namespace
}  // namespace coaxleak
