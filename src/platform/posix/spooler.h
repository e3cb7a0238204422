// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The print-screen service of this platform: the print spooler (lp, else
// lpr), or where there is none the file coaxleak.prn in the working directory.
//
// The spooler is found on PATH by this program itself (posix::find_program:
// only absolute directories, only executable regular files) and started directly, without
// a shell, with no arguments but its name; the copy goes to its standard
// input through a pipe, its output and errors to /dev/null. The program
// waits for it at most `timeout`; a spooler still running then is killed
// and reaped, so a hanging spooler never hangs the program and leaves no
// zombie. Without a spooler (or when it cannot be started) the copy is
// appended to the file, followed by a form feed on a line of its own, which
// is what a printer fed the file takes as the end of the page. The file is
// only ever a regular file of the user's with one name (not a link, a FIFO
// or a device; opening it never waits), and a copy goes in whole or not at
// all; where it cannot, nothing is written and nothing is said.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "program/printer.h"

namespace coaxleak {

struct SpoolerOptions {
    // Directories searched for lp and lpr; unset means the PATH of the process.
    std::optional<std::string> search_path;
    // The file used where there is no spooler.
    std::string fallback_file = "coaxleak.prn";
    // Longest wait for the spooler.
    std::chrono::milliseconds timeout{3000};
};

class SpoolerPrinter : public PrintService {
public:
    SpoolerPrinter() = default;
    explicit SpoolerPrinter(SpoolerOptions options) : options_(std::move(options)) {}
    void print(const std::string& text) override;

    // Called after every print, however it went: the terminal then repaints
    // the whole screen, whatever a spooler may have written to it.
    void after_each_print(std::function<void()> f) { after_ = std::move(f); }

private:
    SpoolerOptions options_;
    std::function<void()> after_;
};

}  // namespace coaxleak
