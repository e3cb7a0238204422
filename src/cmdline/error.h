// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bad input on a command line: the error type that ends a run with exit code
// 2, and an argument quoted for its message.
#include <string>
#include <string_view>

#include "text/escape.h"

namespace coaxleak::cmdline {

// Bad input: the message is one line (no trailing newline); the run prints it
// on stderr, writes nothing to stdout and exits with code 2. Throw it from
// anywhere below a subcommand, option callbacks included.
struct CliError {
    std::string message;
};

inline constexpr int EXIT_BAD_INPUT = 2;

// TEXT for a message: in single quotes, control characters and bytes that
// are not UTF-8 escaped (\n, \x1b), cut to 60 characters with "..." after.
inline std::string quote_arg(std::string_view text) { return "'" + text::escape_text(text, 60, true) + "'"; }

}  // namespace coaxleak::cmdline
