// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Process helpers of the Windows build, the twins of the POSIX ones: UTF-8
// and UTF-16, the program search on PATH, a hold on Ctrl-C and Ctrl-Break,
// and a program started directly (no shell, no console window) inside a
// job object, waited for until a deadline and then ended with everything it
// started.
#include "platform/windows/windows_api.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace coaxleak::windows {

using Clock = std::chrono::steady_clock;

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's text for an error code, on one line.
std::string error_text(DWORD code);

// The environment variable NAME in UTF-8, or "".
std::string environment(const char* name);

// The first file called NAME (or NAME.exe where NAME has no extension) in
// the semicolon-separated directory list PATH_LIST. Only absolute
// directories are searched, and only .exe files are taken: anything else
// would be run by a shell. NAME containing a slash or backslash is checked
// as it stands.
std::optional<std::string> find_program(std::string_view name, std::string_view path_list);

// ARGV as one command line that CommandLineToArgvW (and the C runtime's
// start-up) splits back into exactly these arguments.
std::wstring command_line(const std::vector<std::string>& argv);

// While it lives, Ctrl-C and Ctrl-Break at the console are held back: they
// set event() instead of reaching the program's own handler. taken() says
// whether one came.
class CtrlHold {
public:
    CtrlHold();
    CtrlHold(const CtrlHold&) = delete;
    CtrlHold& operator=(const CtrlHold&) = delete;
    ~CtrlHold();

    HANDLE event() const;
    bool taken() const;
};

struct SpawnRequest {
    std::string program;            // the .exe run (a full path)
    std::vector<std::string> argv;  // argv[0] first
    std::string output_file;        // its stdout and stderr (made afresh); empty: NUL
    std::string dir;                // its working directory; empty: this program's
};

struct WaitResult {
    enum Kind { exited, timed_out, interrupted } kind = exited;
    DWORD code = 0;  // the exit code
};

// A program started suspended inside a job object of its own that ends
// every process in it when the job's last handle closes, then let run. Its
// standard input is NUL; it inherits no handle but that and its output
// file; it gets no console window and no Ctrl-C of the console's (a
// process group of its own). Whatever is left in the job when the wait
// ends, or when the owner goes, is ended.
class Child {
public:
    // Starts REQUEST; on failure returns nothing and sets ERROR.
    static std::optional<Child> spawn(const SpawnRequest& request, DWORD& error);

    Child(Child&& o) noexcept : job_(o.job_), process_(o.process_) { o.job_ = o.process_ = nullptr; }
    Child& operator=(Child&&) = delete;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // Waits until the program ends or DEADLINE passes, or (with a CtrlHold
    // living and HELD) Ctrl-C or Ctrl-Break comes. On every way out the job
    // is ended, so that nothing it started outlives it.
    WaitResult wait_until(Clock::time_point deadline, bool held);

    DWORD process_id() const { return GetProcessId(process_); }

    // Ends every process of the job and waits until they are gone.
    void kill();

private:
    Child(HANDLE job, HANDLE process) : job_(job), process_(process) {}
    HANDLE job_ = nullptr;
    HANDLE process_ = nullptr;
};

}  // namespace coaxleak::windows
