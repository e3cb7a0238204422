// SPDX-License-Identifier: GPL-3.0-or-later
// The interactive program's command line: no argument starts it; --help and
// --version alone answer and end with 0; anything else is one error line and 2.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "program/arguments.h"

namespace coaxleak {
namespace {

// The version is passed in as a parameter, so the tests hand over a made-up one and look for it in
// the answer. Both output texts come back as strings in the answer, which lets them be compared
// without capturing a stream.
TEST(Arguments, NoArgumentStartsTheProgramWithNothingWritten) {
    const ArgumentsAnswer a = read_arguments({}, "9.8.7");
    EXPECT_TRUE(a.start);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, "");
}

TEST(Arguments, HelpAndVersionAnswerOnStandardOutput) {
    const ArgumentsAnswer v = read_arguments({"--version"}, "9.8.7");
    EXPECT_FALSE(v.start);
    EXPECT_EQ(v.exit_code, 0);
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with this line; otherwise it is npos.
    EXPECT_EQ(v.out.rfind("coaxleak 9.8.7\n", 0), 0u) << v.out;
    EXPECT_NE(v.out.find("GPL-3.0-or-later"), std::string::npos) << v.out;
    EXPECT_EQ(v.err, "");

    const ArgumentsAnswer h = read_arguments({"--help"}, "9.8.7");
    EXPECT_FALSE(h.start);
    EXPECT_EQ(h.exit_code, 0);
    EXPECT_EQ(h.out.rfind("Usage: coaxleak [--help | --version]\n", 0), 0u) << h.out;
    EXPECT_NE(h.out.find("no other arguments"), std::string::npos);
    EXPECT_NE(h.out.find("man coaxleak"), std::string::npos);
    EXPECT_EQ(h.err, "");
    // Each line is measured without its line end: the usage line checked above runs from 0 to its
    // line end at 36, and the next one starts at 37.
    for (size_t start = 0; start < h.out.size();) {  // fits a terminal of 80 columns
        const size_t end = h.out.find('\n', start);
        EXPECT_LE(end - start, 80u) << h.out.substr(start, end - start);
        start = end + 1;
    }
}

TEST(Arguments, AnythingElseIsOneErrorLineNamingTheArgument) {
    // The quotes are part of `named`, so the empty argument can be looked for as ''. Where two
    // arguments are given, the one refused may be either: an option followed by anything blames
    // the second, while "x" before --help is blamed itself.
    const struct {
        std::vector<std::string_view> args;
        std::string_view named;
    } cases[] = {
        {{"-h"}, "'-h'"},
        {{"--helpx"}, "'--helpx'"},
        {{"calc"}, "'calc'"},
        {{""}, "''"},
        {{"--help", "--version"}, "'--version'"},
        {{"--version", "x"}, "'x'"},
        {{"x", "--help"}, "'x'"},
    };
    for (const auto& c : cases) {
        const ArgumentsAnswer a = read_arguments(c.args, "1.0");
        EXPECT_FALSE(a.start) << c.named;
        EXPECT_EQ(a.exit_code, 2) << c.named;
        EXPECT_EQ(a.out, "") << c.named;
        EXPECT_EQ(a.err.rfind("coaxleak: ", 0), 0u) << a.err;
        EXPECT_NE(a.err.find(c.named), std::string::npos) << a.err;
        // Needed before the next check: for an empty text size() - 1 wraps round to npos, which is
        // also what find returns, and the comparison would pass.
        ASSERT_FALSE(a.err.empty());
        // The first line end being the last character proves that there is exactly one line and
        // that it is ended.
        EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << a.err;
    }
}

}  // namespace
}  // namespace coaxleak
