// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The print-screen service of the Windows edition: the default printer
// through the print spooler, or where there is none the file coaxleak.prn
// in the working directory.
//
// The copy goes to the spooler as one document of the "TEXT" data type,
// which lets the printer's driver lay out plain text; a printer whose print
// processor does not take TEXT gets "RAW", with CR LF line ends and a form
// feed after the page. The spooler is driven on a thread of its own and the
// program waits for it at most `timeout`: a printer that hangs (an offline
// network share, a dialog of the driver's) never hangs the program; its job
// goes on in the background or ends with the process. Without a default
// printer, or when no job could be started, the copy is appended to the
// file with CR LF line ends and a form feed on a line of its own. The file
// is only written where it is a plain file with one name: a reparse point
// (symbolic link, junction), a hard link, a directory or a device in its
// place is left alone, and a copy goes in whole or not at all.
#include <chrono>
#include <string>
#include <utility>

#include "program/printer.h"

namespace coaxleak {

struct WinPrinterOptions {
    // The printer to use; empty means the user's default printer.
    std::wstring printer;
    // The file used where there is no printer.
    std::wstring fallback_file = L"coaxleak.prn";
    // Longest wait for the spooler.
    std::chrono::milliseconds timeout{3000};
};

// What became of one copy.
enum class PrintOutcome { Printed, Pending, File, Lost };

class WinPrinter : public PrintService {
public:
    WinPrinter() = default;
    explicit WinPrinter(WinPrinterOptions options) : options_(std::move(options)) {}
    void print(const std::string& text) override { (void)print_copy(text); }
    // The same, saying where the copy went: Pending when the spooler had
    // not finished within the time-out, Lost when even the file failed.
    PrintOutcome print_copy(const std::string& text);

    // `text` with CR LF line ends, as Windows printers and editors take them.
    static std::string crlf(const std::string& text);

private:
    WinPrinterOptions options_;
};

}  // namespace coaxleak
