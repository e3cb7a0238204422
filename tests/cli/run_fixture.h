// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line run in-process, for the CLI's tests: its exit code, what
// it wrote to stdout and to stderr, and the small helpers for building
// argument lists and reading what came out.
#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/app.h"

namespace coaxleak::testing {

struct CliRun {
    int rc;
    std::string out, err;
};

inline CliRun run(const std::vector<std::string>& args) {
    cli::Output out;
    std::ostringstream err;
    const int rc = cli::run_cli(args, out, err);
    return {rc, out.str(), err.str()};
}

// HEAD followed by TAIL.
inline std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// S cut at every SEP ("a,,b" is "a", "", "b").
inline std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (const char c : s) {
        if (c == sep) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The lines of TEXT, without their line ends.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> l;
    std::istringstream in(text);
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}

// S as a number, which it must be whole.
inline double num(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << s;
    return v;
}

}  // namespace coaxleak::testing
