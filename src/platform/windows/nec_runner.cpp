// SPDX-License-Identifier: GPL-3.0-or-later
// Running the NEC-2 solver on Windows: in a private directory under the
// user's temporary folder, started directly (no shell) and suspended inside a
// job object that ends with it everything it starts, within a time limit.
#include "platform/windows/windows_api.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "nec/printout.h"
#include "nec/solver.h"
#include "platform/windows/process.h"

namespace coaxleak::nec {

const int SIGNAL_INTERRUPT = SIGINT;
const char* const SOLVER_INSTALL_HINT = "put nec2c.exe in a folder on PATH";

namespace {

namespace fs = std::filesystem;
namespace win = coaxleak::windows;

std::string last_line(std::istream& in) {
    std::string last;
    for_each_line(in, [&last](std::string_view line) {
        const std::size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string_view::npos) return;
        const std::size_t e = line.find_last_not_of(" \t\r");
        last.assign(line.substr(b, std::min(e + 1 - b, NEC_RUN_SAID_MAX)));
    });
    return last;
}

std::string last_line_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? last_line(in) : std::string();
}

std::string seconds_text(std::chrono::milliseconds t) {
    const auto ms = t.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms / 1000) + "." + std::to_string((ms % 1000) / 100) + " s";
}

// A directory of its own under the user's temporary folder, with a fresh
// random name, removed with everything in it when its owner goes.
class PrivateDir {
public:
    PrivateDir() {
        wchar_t base[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, base);
        if (n == 0 || n > MAX_PATH) throw NecRunError{"nec: cannot find the temporary folder", {}};
        std::random_device rd;
        for (int attempt = 0; attempt < 100; ++attempt) {
            wchar_t name[32];
            swprintf(name, 32, L"coaxleak-nec-%08x%08x", rd(), rd());
            fs::path p = fs::path(base) / name;
            if (CreateDirectoryW(p.c_str(), nullptr)) {
                path_ = p;
                return;
            }
            if (GetLastError() != ERROR_ALREADY_EXISTS) break;
        }
        throw NecRunError{"nec: cannot make a temporary directory: " + win::error_text(GetLastError()), {}};
    }
    PrivateDir(const PrivateDir&) = delete;
    PrivateDir& operator=(const PrivateDir&) = delete;
    ~PrivateDir() { remove(); }

    const fs::path& path() const { return path_; }
    void remove() {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
        path_.clear();
    }

private:
    fs::path path_;
};

void run_in(const PrivateDir& dir, const std::string& exe, const std::string& deck, std::chrono::milliseconds limit,
            const std::function<void(std::istream&)>& read) {
    const fs::path in_path = dir.path() / L"case.nec";
    const fs::path out_path = dir.path() / L"case.out";
    const fs::path log_path = dir.path() / L"log.txt";
    {
        std::ofstream f(in_path, std::ios::binary);
        f << deck;
        f.close();
        if (!f) throw NecRunError{"nec: cannot write the deck to " + win::narrow(in_path.wstring()), {}};
    }

    win::SpawnRequest request;
    request.program = exe;
    request.argv = {exe, "-icase.nec", "-ocase.out"};
    request.output_file = win::narrow(log_path.wstring());
    request.dir = win::narrow(dir.path().wstring());
    DWORD error = 0;
    std::optional<win::Child> child = win::Child::spawn(request, error);
    if (!child) throw NecRunError{"nec: cannot run " + exe + ": " + win::error_text(error), {}};
    const win::WaitResult end = child->wait_until(win::Clock::now() + limit, true);
    switch (end.kind) {
        case win::WaitResult::interrupted: throw NecRunError{"nec: interrupted", {}, SIGNAL_INTERRUPT};
        case win::WaitResult::timed_out:
            throw NecRunError{"nec: " + exe + " was stopped after " + seconds_text(limit) +
                                  ", the longest a deck of this size may take",
                              {}};
        case win::WaitResult::exited: break;
    }
    std::ifstream out(out_path, std::ios::binary);
    if (end.code != 0) {
        std::string why = last_line_of(log_path);
        if (why.empty() && out) why = last_line(out);
        // An exception that ended it shows as its NTSTATUS, in hex.
        char code[16];
        if (end.code >= 0xC0000000u)
            std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(end.code));
        else
            std::snprintf(code, sizeof code, "%lu", static_cast<unsigned long>(end.code));
        throw NecRunError{"nec: " + exe + " failed (exit status " + code + ")", why};
    }
    if (!out) throw NecRunError{"nec: " + exe + " wrote no output file", {}};
    read(out);
}

}  // namespace

std::optional<std::string> find_solver(std::string_view name) {
    return win::find_program(name, win::environment("PATH"));
}

void run_nec2c(const std::string& exe, const std::string& deck, std::chrono::milliseconds limit,
               const std::function<void(std::istream&)>& read) {
    // Ctrl-C meanwhile ends the solver and removes the directory before the
    // run says it was interrupted.
    win::CtrlHold hold;
    PrivateDir dir;
    try {
        run_in(dir, exe, deck, limit, read);
    } catch (...) {
        dir.remove();
        throw;
    }
    dir.remove();
}

}  // namespace coaxleak::nec
