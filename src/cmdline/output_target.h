// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file named on the command line that a run writes once its work is done
// (a picture, a card deck): opened before the work, so that a name that
// cannot be written is bad input at once, and put in place whole at the end
// (cmdline/output_file.h). "-" is standard output.
#include <optional>
#include <string>
#include <string_view>

#include "cmdline/output.h"
#include "cmdline/output_file.h"

namespace coaxleak::cmdline {

// A path for -o or --plot: empty is a CliError naming OPTION; "-" is
// standard output.
void refuse_empty_path(std::string_view option, const std::string& path);

class OutputTarget {
public:
    // Opens PATH; CANNOT starts the message of a name that cannot be
    // written ("--plot: cannot write", then the quoted name and the reason).
    OutputTarget(const std::string& path, std::string cannot);

    // Standard output: "-", or a name that leads to it.
    bool to_stdout() const { return file_->to_stdout(); }
    // A name other than "-" that leads to standard output.
    bool names_stdout() const { return to_stdout() && path_ != "-"; }

    // Writes BODY whole: into the file, put in place, or after what OUT holds.
    void write(const std::string& body, Output& out);

private:
    std::optional<OutputFile> file_;
    std::string path_, cannot_;
};

}  // namespace coaxleak::cmdline
