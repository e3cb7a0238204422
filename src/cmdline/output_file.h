// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way coaxleak-cli opens a file to write (a deck, a picture, a
// table): declared without any operating-system header; the platform
// (src/platform/<os>/output_file.cpp) implements it.
//
// "-" is standard output. Any other name gets a regular file, written under a
// temporary name in the same directory and renamed over the name only when
// commit() is reached, so that an existing file is either replaced whole or
// left exactly as it was (an interrupted run, a write error, a picture with
// nothing to draw). A symbolic link of that name is itself replaced, never
// written through; a name that is (or leads to) a FIFO, a device or a
// directory is refused by open(), before any work. Nothing is ever removed
// but the program's own temporary file, also when a signal ends the program.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace coaxleak::cmdline {

// Why a file could not be opened, written or put in place: one line.
struct OutputFileError {
    std::string reason;
};

class OutputFile {
public:
    // Refuses (OutputFileError) a name that cannot be replaced by a regular
    // file, and starts the temporary file. "-", or a name that leads to the
    // very file standard output writes to, is standard output: nothing is
    // opened and to_stdout() is true.
    static OutputFile open(const std::string& path);

    // Not committed: the temporary file is removed (also when another is
    // moved in over it).
    OutputFile(OutputFile&&) noexcept = default;
    OutputFile& operator=(OutputFile&&) noexcept = default;
    ~OutputFile() = default;

    bool to_stdout() const { return to_stdout_; }

    // Appends to the temporary file (OutputFileError on failure). Not for
    // standard output, which the caller writes itself.
    void write(std::string_view data);

    // Puts the written file in place of the name (OutputFileError on
    // failure, and then the name is as it was). A no-op for standard output.
    void commit();

    // Removes the temporary file; the name is left as it was.
    void abandon() noexcept { state_.reset(); }

    // The platform's open file; released, it closes the file and removes
    // the temporary file unless commit() has put it in place.
    struct State;
    struct Release {
        void operator()(State* state) const noexcept;
    };
    using StatePtr = std::unique_ptr<State, Release>;

private:
    OutputFile(StatePtr state, bool to_stdout) : state_(std::move(state)), to_stdout_(to_stdout) {}
    StatePtr state_;
    bool to_stdout_ = false;
};

// Writes DATA whole to standard output; false, with the system's reason, when
// it cannot. What of DATA did reach a regular file before the failure (a full
// disk, a file-size limit) is cut off again, so that a table streamed out in
// whole rows ends after a whole row.
bool write_standard_output(std::string_view data, std::string& reason);

}  // namespace coaxleak::cmdline
