// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows NEC runner and its process helpers, under wine: the program
// search, command lines as CommandLineToArgvW reads them, and a solver
// stand-in that succeeds, fails, hangs, floods its output or leaves a child
// behind: the message, both processes gone, no directory left.
#include "platform/windows/windows_api.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "nec/solver.h"
#include "platform/windows/process.h"

namespace coaxleak {
namespace {

namespace fs = std::filesystem;
namespace win = coaxleak::windows;

// A path of the build (a Unix path under wine) as Windows names it.
std::string windows_path(std::string p) {
    // Wine shows the Unix root as drive Z, so /tmp/a.exe becomes Z:\tmp\a.exe. A path that already
    // has a drive only gets its slashes turned.
    if (!p.empty() && p[0] == '/') p = "Z:" + p;
    for (char& c : p) {
        if (c == '/') c = '\\';
    }
    return p;
}

const std::string STANDIN = windows_path(COAXLEAK_STANDIN_EXE);

// The runner's directories in the temporary folder.
std::set<std::string> nec_dirs() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    std::set<std::string> out;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty set instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(base, ec)) {
        const std::string name = e.path().filename().string();
        // rfind from position 0 can match only at the start, so this is a prefix test.
        if (name.rfind("coaxleak-nec-", 0) == 0) out.insert(name);
    }
    return out;
}

// A process that has ended can still be opened while someone holds a handle to it. So a successful
// open proves nothing, and a wait of 0 ms asks whether it has ended.
bool gone(DWORD pid) {
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (h == nullptr) return true;
    const bool ended = WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    CloseHandle(h);
    return ended;
}

TEST(WindowsProcess, CommandLinesSplitBackIntoTheSameArguments) {
    // The hard cases are an empty argument, blanks, quotes, and backslashes before a quote or at
    // the end. They follow a plain first argument because CommandLineToArgvW reads the program
    // name by simpler rules, without backslash escapes.
    const std::vector<std::vector<std::string>> cases = {
        {"C:\\nec\\nec2c.exe", "-icase.nec", "-ocase.out"},
        {"C:\\Program Files\\nec2c.exe", "a b", ""},
        {"x", "say \"hi\"", "tail\\", "\\\\server\\share\\", "back\\\\\"quote"},
        {"x", "tab\there", "caf\xc3\xa9"},
    };
    for (const auto& argv : cases) {
        const std::wstring line = win::command_line(argv);
        int n = 0;
        LPWSTR* back = CommandLineToArgvW(line.c_str(), &n);
        ASSERT_NE(back, nullptr);
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i) got.push_back(win::narrow(back[i]));
        // The array and its strings are one block, released by a single LocalFree, so the
        // arguments are copied out first.
        LocalFree(back);
        EXPECT_EQ(got, argv) << win::narrow(line);
    }
}

TEST(WindowsProcess, FindsOnlyExeFilesInAbsoluteDirectories) {
    // The process id keeps runs at the same time out of each other's directories.
    const fs::path root = fs::temp_directory_path() / ("coaxleak-find-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    fs::create_directories(root / "a" / "nec2c.exe");  // a directory is no program
    std::ofstream(root / "a" / "nec2c.bat") << "@echo off\n";
    std::ofstream(root / "b" / "nec2c.exe") << "MZ";
    const std::string a = root.string() + "\\a", b = root.string() + "\\b";
    // Directory a holds only a directory and a .bat of that name, so the search must go on to b.
    EXPECT_EQ(win::find_program("nec2c", a + ";" + b), b + "\\nec2c.exe");
    // An extension already given is not added twice, and quotes around a directory in the list are
    // taken off.
    EXPECT_EQ(win::find_program("nec2c.exe", "\"" + b + "\""), b + "\\nec2c.exe");
    EXPECT_EQ(win::find_program("nec2c", a), std::nullopt);  // a .bat needs a shell
    // Relative entries are passed over, so the current directory cannot supply the program.
    EXPECT_EQ(win::find_program("nec2c", "b;.;" + std::string()), std::nullopt);
    // A name with a full path needs no search list, but still gets its .exe.
    EXPECT_EQ(win::find_program(b + "\\nec2c", ""), b + "\\nec2c.exe");
    EXPECT_EQ(win::find_program("", b), std::nullopt);
    std::error_code ec;
    fs::remove_all(root, ec);
}

// The solver inherits this environment, so the mode must be set before it is started. The
// destructor removes the variable at the end of the scope, also when an exception leaves it.
struct StandIn {
    explicit StandIn(const wchar_t* mode) { SetEnvironmentVariableW(L"COAXLEAK_STANDIN", mode); }
    ~StandIn() { SetEnvironmentVariableW(L"COAXLEAK_STANDIN", nullptr); }
};

TEST(WindowsNecRunner, ReadsThePrintoutOrSaysWhyNot) {
    const std::set<std::string> before = nec_dirs();
    {
        StandIn s(L"ok");
        std::string seen;
        nec::run_nec2c(STANDIN, "CE\nEN\n", std::chrono::seconds(30), [&](std::istream& in) {
            for (std::string line; std::getline(in, line);) seen += line + "\n";
        });
        EXPECT_EQ(seen, "THE PRINTOUT\n");
    }
    {
        StandIn s(L"fail");
        try {
            nec::run_nec2c(STANDIN, "EN\n", std::chrono::seconds(30), [](std::istream&) {});
            ADD_FAILURE() << "no error";
        } catch (const nec::NecRunError& e) {
            EXPECT_EQ(e.message, "nec: " + STANDIN + " failed (exit status 3)");
            // What the solver wrote to stderr comes without its line end.
            EXPECT_EQ(e.said, "bad card");
        }
    }
    try {
        nec::run_nec2c(STANDIN + ".missing.exe", "EN\n", std::chrono::seconds(30), [](std::istream&) {});
        ADD_FAILURE() << "no error";
    } catch (const nec::NecRunError& e) {
        // Only the start is compared, since the reason after it is the system's own wording.
        EXPECT_EQ(e.message.rfind("nec: cannot run " + STANDIN + ".missing.exe: ", 0), 0u) << e.message;
    }
    // Covers all three outcomes: a printout read, a solver that failed and one that could not be
    // started.
    EXPECT_EQ(nec_dirs(), before);
}

TEST(WindowsNecRunner, ASolverPastItsTimeIsEndedWithWhatItStartedAndNothingIsLeft) {
    const std::set<std::string> before = nec_dirs();
    const fs::path pids = fs::temp_directory_path() / ("coaxleak-pids-" + std::to_string(GetCurrentProcessId()));
    // Only the child mode reads this variable; it writes its own process id and its child's to
    // that file.
    SetEnvironmentVariableW(L"COAXLEAK_STANDIN_PIDS", pids.wstring().c_str());
    for (const wchar_t* mode : {L"hang", L"flood", L"child"}) {
        SCOPED_TRACE(win::narrow(mode));
        StandIn s(mode);
        const auto t0 = std::chrono::steady_clock::now();
        try {
            nec::run_nec2c(STANDIN, "EN\n", std::chrono::milliseconds(1500), [](std::istream&) {});
            ADD_FAILURE() << "no error";
        } catch (const nec::NecRunError& e) {
            EXPECT_EQ(e.message,
                      "nec: " + STANDIN + " was stopped after 1.5 s, the longest a deck of this size may take");
        }
        const auto took = std::chrono::steady_clock::now() - t0;
        // The lower bound shows that the solver got its 1.5 s, with 100 ms of tolerance for the
        // clocks. The upper one is wide for slow machines, yet still proves that the run was cut
        // off, as none of these modes ends by itself.
        EXPECT_GE(took, std::chrono::milliseconds(1400));
        EXPECT_LT(took, std::chrono::seconds(20));
        EXPECT_EQ(nec_dirs(), before);
        if (std::wstring(mode) == L"child") {
            // Both start at 0, so a file that is missing or cut short fails the check on child
            // instead of passing a meaningless id to gone.
            unsigned long parent = 0, child = 0;
            std::ifstream(pids) >> parent >> child;
            ASSERT_NE(child, 0u);
            EXPECT_TRUE(gone(parent));
            EXPECT_TRUE(gone(child));
        }
    }
    std::error_code ec;
    fs::remove(pids, ec);
}

}  // namespace
}  // namespace coaxleak
