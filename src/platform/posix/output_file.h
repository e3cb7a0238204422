// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The POSIX side of cmdline/output_file.h that the signal handlers need.

namespace coaxleak::cmdline {

// Removes every temporary output file that exists now. Async-signal-safe: for
// a handler of a signal that ends the program.
void remove_output_temporaries() noexcept;

}  // namespace coaxleak::cmdline
