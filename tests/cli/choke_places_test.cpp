// SPDX-License-Identifier: GPL-3.0-or-later
// choke --choke-at-m as a range of places down the braid: the forms taken
// and refused, each row the same as the run at that one place, and the
// table within 80 columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/run_fixture.h"

using namespace coaxleak::testing;

namespace coaxleak {
namespace {

// 25 m of coax from a dipole 10 m up, down and along the ground.
const std::vector<std::string> GROUND = {"choke",    "--length-m", "20",         "--wire-mm", "2",
                                         "--coax-m", "25",         "--braid-mm", "6.4",       "--ground-ohm",
                                         "10",       "--height-m", "10",         "--route",   "ground"};

// The keys and value texts of a flat JSON object (numbers, null, strings
// without commas), in order.
std::vector<std::pair<std::string, std::string>> fields(const std::string& obj) {
    std::vector<std::pair<std::string, std::string>> v;
    EXPECT_TRUE(obj.size() > 2 && obj.front() == '{' && obj.back() == '}') << obj;
    for (const std::string& kv : split(obj.substr(1, obj.size() - 2), ',')) {
        const std::size_t colon = kv.find("\":");
        v.emplace_back(kv.substr(1, colon - 1), kv.substr(colon + 2));
    }
    return v;
}

// The object under "KEY": in OBJ (nested objects are flat here).
std::string object_at(const std::string& obj, const std::string& key) {
    const std::size_t p = obj.find("\"" + key + "\":{");
    if (p == std::string::npos) return {};
    const std::size_t b = obj.find('{', p);
    return obj.substr(b, obj.find('}', b) - b + 1);
}

std::string value_of(const std::vector<std::pair<std::string, std::string>>& f, const std::string& key) {
    for (const auto& [k, v] : f) {
        if (k == key) return v;
    }
    ADD_FAILURE() << "no key " << key;
    return {};
}

TEST(ChokePlaces, FormsTakenAndRefused) {
    struct Taken {
        std::vector<std::string> tail;
        std::vector<std::string> at;  // the AT column of the CSV rows
    };
    const std::vector<std::string> fixed = {"--freq-mhz", "7.1", "--choke-r", "1000", "--csv"};
    const Taken taken[] = {
        {{"--choke-at-m", "0:2:0.5"}, {"0", "0.5", "1", "1.5", "2"}},
        {{"--choke-at-m", "1,4,9.5"}, {"1", "4", "9.5"}},
        {{"--choke-at-m", "5:5:1"}, {"5"}},  // a range of one place is still a range
        {{"--choke-at-m", "20:0:-10"}, {"20", "10", "0"}},
        {{"--choke-at-m", "0:80ft:20ft", "--units", "ft"}, {"0", "20", "40", "60", "80"}},
        {{"--choke-at-m", "0:3ft:1ft"}, {"0", "0.3048", "0.6096", "0.9144"}},
        {{"--choke-at-m", "0:25:25"}, {"0", "25"}},  // both ends of the braid
    };
    for (const Taken& t : taken) {
        SCOPED_TRACE(t.tail[1]);
        const CliRun r = run(with(with(GROUND, fixed), t.tail));
        ASSERT_EQ(r.rc, 0) << r.err;
        const std::vector<std::string> rows = lines(r.out);
        ASSERT_EQ(rows.size(), t.at.size() + 1) << r.out;
        EXPECT_EQ(split(rows[0], ',')[0], t.tail.size() > 2 ? "AT_FT" : "AT_M");
        for (std::size_t i = 0; i < t.at.size(); ++i) {
            const double at = std::stod(split(rows[i + 1], ',')[0]);
            EXPECT_NEAR(at, std::stod(t.at[i]), 1e-12) << rows[i + 1];
        }
    }
    struct Refused {
        std::vector<std::string> tail;
        std::string message;
    };
    const Refused refused[] = {
        {{"--choke-at-m", "0:30:1"},
         "--choke-at-m '0:30:1' reaches 30: the choke must sit on the braid, 0 to 25 m from the feed point"},
        {{"--choke-at-m", "0:25:20"},  // fine: 0 and 20; but 0:30:20 reaches 40
         ""},
        {{"--choke-at-m", "0:30:20"},
         "--choke-at-m '0:30:20' reaches 40: the choke must sit on the braid, 0 to 25 m from the feed point"},
        {{"--choke-at-m", "-1:5:1"},
         "--choke-at-m '-1:5:1' reaches -1: the choke must sit on the braid, 0 to 25 m from the feed point"},
        {{"--choke-at-m", "0:5:0"}, "--choke-at-m: range '0:5:0' has a zero step"},
        {{"--choke-at-m", "5:0:1"}, "--choke-at-m: range '5:0:1' has a step of the wrong sign"},
        {{"--choke-at-m", "5,5"},
         "--choke-at-m: '5,5': write 5.5 for a decimal (a list of two whose second is one digit is written "
         "5,5.0)"},
        {{"--choke-at-m", "0:5:1kg"},
         "--choke-at-m: '0:5:1kg': 'kg' is not a unit of this option; it takes m, cm, ft or in (a bare number is m)"},
        {{"--choke-at-m", "0:5"}, "--choke-at-m: '0:5' is not a number, a list a,b,c or start:stop:step"},
        {{"--choke-at-m", "30"}, "--choke-at-m 30: the choke must sit on the braid, 0 to 25 m from the feed point"},
        {{"--choke-at-m", "0:5:1", "--json"}, "--csv and --json do not go together: give one"},
        {{"--choke-at-m", "0:25:0.0001", "--freq-mhz", "7:7.2:0.01"},
         "choke: --freq-mhz and --choke-at-m make more than 1000000 rows"},
    };
    for (const Refused& f : refused) {
        SCOPED_TRACE(f.tail[1]);
        std::vector<std::string> args = with(GROUND, {"--choke-r", "1000", "--csv"});
        if (f.tail.size() < 4) args = with(args, {"--freq-mhz", "7.1"});
        const CliRun r = run(with(args, f.tail));
        if (f.message.empty()) {
            EXPECT_EQ(r.rc, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "coaxleak-cli: error: " + f.message + "\n");
    }
}

TEST(ChokePlaces, EveryRowIsTheRunAtThatPlaceBitForBit) {
    // The figures of each row of a range are those of the one place, as its
    // own run gives them: the "with" figures of one frequency's object, or a
    // row of a target's; the figures without the choke those of "without".
    const std::vector<std::vector<std::string>> runs = {
        {"--freq-mhz", "7.1", "--choke-r", "1000", "--power-w", "100"},
        {"--freq-mhz", "7.1", "--choke-r", "800", "--choke-x", "-300", "--z0", "50", "--junction", "field"},
        {"--freq-mhz", "7.1", "--choke-table", "1.8:40:180,7:600:700,28:900:-650", "--junction", "line"},
        {"--freq-mhz", "7,7.2", "--target-i3", "0.06", "--power-w", "400"},
        {"--freq-mhz", "14.2", "--target-ishack", "0.05"},
    };
    for (const std::vector<std::string>& tail : runs) {
        SCOPED_TRACE(tail[3]);
        const CliRun range = run(with(with(GROUND, tail), {"--choke-at-m", "0:25:6.25", "--json"}));
        ASSERT_EQ(range.rc, 0) << range.err;
        const std::vector<std::string> rows = lines(range.out);
        const bool two = tail[1] == "7,7.2";
        ASSERT_EQ(rows.size(), two ? 10u : 5u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto row = fields(rows[i]);
            std::vector<std::string> one = with(GROUND, tail);
            one[GROUND.size() + 1] = value_of(row, "F");
            const CliRun single = run(with(one, {"--choke-at-m", value_of(row, "AT_M"), "--json"}));
            ASSERT_EQ(single.rc, 0) << single.err;
            // One frequency's object {F, R_CHOKE, X_CHOKE, without, with}, or
            // a target's row (flat, with U3_NO_CHOKE).
            const std::string out = lines(single.out).at(0);
            const bool point = !object_at(out, "with").empty();
            const auto top = fields(point ? out.substr(0, out.find(",\"without\"")) + "}" : out);
            const auto with_choke = point ? fields(object_at(out, "with")) : top;
            const auto without = point ? fields(object_at(out, "without")) : top;
            for (const auto& [key, value] : row) {
                SCOPED_TRACE(key);
                if (key == "AT_M" || (key == "I3_NO_CHOKE" && !point)) continue;
                if (key == "F" || key == "R_CHOKE" || key == "X_CHOKE") {
                    EXPECT_EQ(value, value_of(top, key));
                } else if (key == "U3_NO_CHOKE" || key == "I3_NO_CHOKE") {
                    EXPECT_EQ(value, value_of(without, point ? key.substr(0, 2) : key));
                } else if (key == "CHOKE_SHARE" && std::find(tail.begin(), tail.end(), "--power-w") == tail.end()) {
                    // Without a power fed, the one place's run has no share:
                    // it is 100 P_CHOKE / R5 of its figures.
                    const std::string p = value_of(with_choke, "P_CHOKE");
                    if (p == "null") {
                        EXPECT_EQ(value, "null");
                    } else {
                        EXPECT_EQ(std::stod(value), std::stod(p) * 100 / std::stod(value_of(with_choke, "R5")));
                    }
                } else {
                    EXPECT_EQ(value, value_of(with_choke, key));
                }
            }
        }
    }
}

TEST(ChokePlaces, TheTableFitsEightyColumnsWithEveryColumnShown) {
    // The widest table: a target (R_CHOKE), a junction (U3_FIELD) and a power
    // fed (heat in watts), at places where the target needs a huge choke or
    // none reaches it, in feet; and the README's form.
    const std::vector<std::vector<std::string>> tables = {
        {"--freq-mhz", "7,7.2", "--target-i3", "0.05", "--power-w", "1500", "--junction", "field", "--choke-at-m",
         "0:25:2.5", "--units", "ft"},
        {"--freq-mhz", "7.1", "--choke-r", "1000", "--power-w", "100", "--choke-at-m", "0:25:2.5"},
    };
    for (const std::vector<std::string>& tail : tables) {
        const CliRun r = run(with(GROUND, tail));
        ASSERT_EQ(r.rc, 0) << r.err;
        std::size_t n = 0;
        for (const std::string& l : lines(r.out)) {
            EXPECT_LE(l.size(), 80u) << l;
            if (l.size() > 7 && l[6] >= '0' && l[6] <= '9') ++n;  // a row of a place
        }
        EXPECT_EQ(n, tail[1] == "7,7.2" ? 22u : 11u) << r.out;
    }
    const CliRun ft = run(with(GROUND, tables[0]));
    EXPECT_NE(ft.out.find("  at ft       R_CHOKE      I3   I3MAX  I_SHACK   U3 %  U3_FIELD  heat %  heat W\n"),
              std::string::npos)
        << ft.out;
    EXPECT_NE(ft.out.find("\n  82.02 "), std::string::npos) << ft.out;  // 25 m
}

}  // namespace
}  // namespace coaxleak
