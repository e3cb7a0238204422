// SPDX-License-Identifier: GPL-3.0-or-later
// Running the NEC-2 solver on Windows: in a private directory under the
// user's temporary folder, started directly (no shell) and suspended inside a
// job object that ends with it everything it starts, within a time limit.
#include "platform/windows/windows_api.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "nec/solver.h"
#include "nec/solver_run.h"
#include "platform/windows/process.h"

namespace coaxleak::nec {

const int SIGNAL_INTERRUPT = SIGINT;
const char* const SOLVER_INSTALL_HINT = "put nec2c.exe in a folder on PATH";

namespace {

namespace fs = std::filesystem;
namespace win = coaxleak::windows;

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
    write_deck(in_path, deck, win::narrow(in_path.wstring()));

    win::SpawnRequest request;
    request.program = exe;
    request.argv = {exe, "-icase.nec", "-ocase.out"};
    request.output_file = win::narrow((dir.path() / L"log.txt").wstring());
    request.dir = win::narrow(dir.path().wstring());
    DWORD error = 0;
    std::optional<win::Child> child = win::Child::spawn(request, error);
    if (!child) throw solver_not_started(exe, win::error_text(error));
    const win::WaitResult end = child->wait_until(win::Clock::now() + limit, true);
    switch (end.kind) {
        case win::WaitResult::interrupted: throw run_interrupted(SIGNAL_INTERRUPT);
        case win::WaitResult::timed_out: throw solver_stopped_at_limit(exe, limit);
        case win::WaitResult::exited: break;
    }
    // An exception that ended it shows as its NTSTATUS, in hex.
    char code[16];
    if (end.code >= 0xC0000000u)
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(end.code));
    else
        std::snprintf(code, sizeof code, "%lu", static_cast<unsigned long>(end.code));
    read_exited_run(exe, end.code == 0, code, dir.path() / L"log.txt", dir.path() / L"case.out", read);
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
