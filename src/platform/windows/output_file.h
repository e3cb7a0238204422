// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Between coaxleak-cli's output files and its hooks on Windows.

namespace coaxleak::cmdline {

// Removes every temporary output file not yet put in place (the console
// window is being closed, or the session ends).
void remove_output_temporaries() noexcept;

}  // namespace coaxleak::cmdline
