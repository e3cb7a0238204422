// SPDX-License-Identifier: GPL-3.0-or-later
// Printing in the Windows edition where there is no printer (wine's prefix
// has none): the copy appended to coaxleak.prn in the working directory,
// CR LF line ends and a form feed after each page, nothing written through a
// link or into a directory in the file's place.
#include "platform/windows/WinPrinter.h"

#include <gtest/gtest.h>

#include "platform/windows/windows_api.h"
#include <winspool.h>

#include <fstream>
#include <sstream>
#include <string>

namespace coaxleak {
namespace {

// A scratch directory made the working directory for the test's life.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t tmp[MAX_PATH];
        ASSERT_NE(::GetTempPathW(MAX_PATH, tmp), 0u);
        ::GetCurrentDirectoryW(MAX_PATH, old_);
        dir_ = std::wstring(tmp) + L"coaxleak-print-" + std::to_wstring(::GetCurrentProcessId());
        ASSERT_NE(::CreateDirectoryW(dir_.c_str(), nullptr), 0);
        ASSERT_NE(::SetCurrentDirectoryW(dir_.c_str()), 0);
    }
    void TearDown() override {
        ::SetCurrentDirectoryW(old_);
        for (const wchar_t* name : {L"coaxleak.prn", L"target.txt", L"other.prn"})
            ::DeleteFileW((dir_ + L"\\" + name).c_str());
        ::RemoveDirectoryW((dir_ + L"\\coaxleak.prn").c_str());
        ::RemoveDirectoryW(dir_.c_str());
    }
    static std::string read(const char* name) {
        std::ifstream f(name, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }

    wchar_t old_[MAX_PATH]{};
    std::wstring dir_;
};

const std::string SCREEN = " Hit A..F to change input data.\n\n A. Overall dipole length, metres    20.00\n";
const std::string PAGE = " Hit A..F to change input data.\r\n\r\n A. Overall dipole length, metres    20.00\r\n\f\r\n";

TEST_F(ScratchDir, WithoutADefaultPrinterEachCopyIsAppendedToTheFile) {
    DWORD size = 0;
    if (::GetDefaultPrinterW(nullptr, &size) != 0 || size != 0) GTEST_SKIP() << "this system has a default printer";
    WinPrinter printer;
    EXPECT_EQ(printer.print_copy(SCREEN), PrintOutcome::File);
    printer.print(SCREEN);
    EXPECT_EQ(read("coaxleak.prn"), PAGE + PAGE);
}

TEST_F(ScratchDir, APrinterThatCannotBeOpenedAlsoGivesTheFile) {
    WinPrinterOptions options;
    options.printer = L"coaxleak test: no such printer";
    options.fallback_file = L"other.prn";
    EXPECT_EQ(WinPrinter(options).print_copy("x\n"), PrintOutcome::File);
    EXPECT_EQ(read("other.prn"), "x\r\n\f\r\n");
}

TEST_F(ScratchDir, ADirectoryInTheFilesPlaceIsLeftAlone) {
    ASSERT_NE(::CreateDirectoryW(L"coaxleak.prn", nullptr), 0);
    WinPrinterOptions options;
    options.printer = L"coaxleak test: no such printer";
    EXPECT_EQ(WinPrinter(options).print_copy(SCREEN), PrintOutcome::Lost);
}

TEST_F(ScratchDir, ALinkInTheFilesPlaceIsNotFollowed) {
    {
        std::ofstream target("target.txt", std::ios::binary);
        target << "keep";
    }
    // wine 8 reports success but makes no link (and shows a Unix symbolic
    // link as a plain file, which it then follows): there the test is skipped.
    const BOOLEAN made =
        ::CreateSymbolicLinkW(L"coaxleak.prn", L"target.txt", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attrs = ::GetFileAttributesW(L"coaxleak.prn");
    if (made == 0 || attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "no symbolic link can be made here";
    WinPrinterOptions options;
    options.printer = L"coaxleak test: no such printer";
    EXPECT_EQ(WinPrinter(options).print_copy(SCREEN), PrintOutcome::Lost);
    EXPECT_EQ(read("target.txt"), "keep");
}

TEST_F(ScratchDir, AFileWithAnotherNameIsLeftAlone) {
    {
        std::ofstream target("target.txt", std::ios::binary);
        target << "keep";
    }
    ASSERT_NE(::CreateHardLinkW(L"coaxleak.prn", L"target.txt", nullptr), 0) << ::GetLastError();
    WinPrinterOptions options;
    options.printer = L"coaxleak test: no such printer";
    EXPECT_EQ(WinPrinter(options).print_copy(SCREEN), PrintOutcome::Lost);
    EXPECT_EQ(read("target.txt"), "keep");
}

TEST(WinPrinterText, LineEndsBecomeCrLf) {
    EXPECT_EQ(WinPrinter::crlf(""), "");
    EXPECT_EQ(WinPrinter::crlf("a\nb\n\n"), "a\r\nb\r\n\r\n");
    EXPECT_EQ(WinPrinter::crlf("no end"), "no end");
}

}  // namespace
}  // namespace coaxleak
