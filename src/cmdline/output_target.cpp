// SPDX-License-Identifier: GPL-3.0-or-later
#include "cmdline/output_target.h"

#include "cmdline/error.h"

namespace coaxleak::cmdline {

void refuse_empty_path(std::string_view option, const std::string& path) {
    if (path.empty())
        throw CliError{std::string(option) + ": an empty path (give a file name, or - for standard output)"};
}

OutputTarget::OutputTarget(const std::string& path, std::string cannot) : path_(path), cannot_(std::move(cannot)) {
    try {
        // Built in place, as OutputFile has no default constructor. The other methods dereference
        // file_ unchecked, which holds because a failed open throws out of this constructor.
        file_.emplace(OutputFile::open(path));
    } catch (const OutputFileError& e) {
        throw CliError{cannot_ + " " + quote_arg(path) + ": " + e.reason};
    }
}

void OutputTarget::write(const std::string& body, Output& out) {
    if (to_stdout()) {
        // emit puts the body after the text OUT already holds. A failed write throws nothing here;
        // it shows in out.failed().
        out.emit(body);
        return;
    }
    try {
        file_->write(body);
        file_->commit();
    } catch (const OutputFileError& e) {
        throw CliError{cannot_ + " " + quote_arg(path_) + ": " + e.reason};
    }
}

}  // namespace coaxleak::cmdline
