// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through the Windows print spooler, or into a file where there is
// no printer.
#include "platform/windows/WinPrinter.h"

#include "platform/windows/windows_api.h"
#include <winspool.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "console/pc_charset.h"

namespace coaxleak {

namespace {

enum class Job { Done, NoPrinter };

// What the spooler thread and the waiting program share; the thread keeps
// it alive when the program has stopped waiting.
struct JobState {
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    Job result = Job::Done;
};

std::wstring default_printer() {
    DWORD size = 0;
    ::GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return {};
    std::vector<wchar_t> name(size);
    if (::GetDefaultPrinterW(name.data(), &size) == 0) return {};
    return std::wstring(name.data());
}

// The PC characters above 127 in the Windows code page the TEXT print
// processor reads ('?' where it has none).
std::string to_ansi(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        wide.push_back(u < 128 ? static_cast<wchar_t>(u) : static_cast<wchar_t>(pc_glyph(u)));
    }
    const int n =
        ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return text;
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// One document on the printer; NoPrinter when there is none or it would
// start no job of either data type.
Job spool(std::wstring printer, const std::string& page) {
    if (printer.empty()) printer = default_printer();
    if (printer.empty()) return Job::NoPrinter;
    HANDLE h = nullptr;
    if (::OpenPrinterW(printer.data(), &h, nullptr) == 0) return Job::NoPrinter;
    wchar_t doc_name[] = L"coaxleak screen";
    wchar_t text_type[] = L"TEXT";
    wchar_t raw_type[] = L"RAW";
    DOC_INFO_1W doc{doc_name, nullptr, text_type};
    std::string data = to_ansi(page);
    if (::StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
        // The printer's processor takes no TEXT: the bytes as they are, with
        // a form feed to end the page.
        doc.pDatatype = raw_type;
        data = page + "\f";
        if (::StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
            ::ClosePrinter(h);
            return Job::NoPrinter;
        }
    }
    if (::StartPagePrinter(h) != 0) {
        DWORD written = 0;
        std::size_t off = 0;
        while (off < data.size()) {
            if (::WritePrinter(h, data.data() + off, static_cast<DWORD>(data.size() - off), &written) == 0 ||
                written == 0)
                break;
            off += written;
        }
        ::EndPagePrinter(h);
    }
    ::EndDocPrinter(h);
    ::ClosePrinter(h);
    return Job::Done;
}

// Appends the page in one write at the file's end, so copies never
// interleave; false when the file cannot be written or is not a plain file
// of its own: a reparse point (a symbolic link, a junction), a directory,
// a device, or a file with other names (hard links). A write that fails
// part way (a full disk) is cut back, so a copy is there whole or not at all.
bool append_to_file(const std::wstring& file, const std::string& page) {
    const HANDLE h = ::CreateFileW(file.c_str(), FILE_APPEND_DATA | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    bool ok = ::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) != 0 &&
              (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
              info.nNumberOfLinks == 1 && ::GetFileSizeEx(h, &size) != 0;
    if (ok) {
        OVERLAPPED at_end{};
        at_end.Offset = at_end.OffsetHigh = 0xFFFFFFFF;  // write at the end of the file
        DWORD written = 0;
        ok = ::WriteFile(h, page.data(), static_cast<DWORD>(page.size()), &written, &at_end) != 0 &&
             written == page.size();
        if (!ok) {
            FILE_END_OF_FILE_INFO was{};
            was.EndOfFile = size;
            ::SetFileInformationByHandle(h, FileEndOfFileInfo, &was, sizeof was);
        }
    }
    ::CloseHandle(h);
    return ok;
}

}  // namespace

std::string WinPrinter::crlf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 40);
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

PrintOutcome WinPrinter::print_copy(const std::string& text) {
    const std::string page = crlf(text);
    auto state = std::make_shared<JobState>();
    bool finished = false;
    Job result = Job::Done;
    try {
        std::thread([state, printer = options_.printer, page] {
            const Job r = spool(printer, page);
            const std::lock_guard<std::mutex> lock(state->m);
            state->result = r;
            state->finished = true;
            state->cv.notify_all();
        }).detach();
        std::unique_lock<std::mutex> lock(state->m);
        finished = state->cv.wait_for(lock, options_.timeout, [&] { return state->finished; });
        result = state->result;
    } catch (const std::system_error&) {
        // No thread to be had: the file keeps the copy.
        finished = true;
        result = Job::NoPrinter;
    }
    if (!finished) return PrintOutcome::Pending;
    if (result == Job::Done) return PrintOutcome::Printed;
    return append_to_file(options_.fallback_file, page + "\f\r\n") ? PrintOutcome::File : PrintOutcome::Lost;
}

}  // namespace coaxleak
