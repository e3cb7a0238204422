// SPDX-License-Identifier: GPL-3.0-or-later
// coaxleak-cli's output files on Windows, written whole or not at all: a
// temporary file beside the name, moved over it when complete.
#include "platform/windows/windows_api.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

#include "cmdline/output_file.h"
#include "platform/windows/output_file.h"
#include "platform/windows/process.h"

namespace coaxleak::cmdline {

namespace win = coaxleak::windows;

namespace {

// The temporary files not yet put in place, removed when the console
// window is closed or the session ends.
std::mutex temps_mutex;
std::set<std::wstring>& temps() {
    static std::set<std::wstring> t;
    return t;
}

bool same_file(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

std::wstring directory_of(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/:");
    if (slash == std::wstring::npos) return L".";
    if (path[slash] == L':') return path.substr(0, slash + 1) + L".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

struct OutputFile::State {
    std::wstring path, temp;
    HANDLE file = INVALID_HANDLE_VALUE;

    void drop() noexcept {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        if (!temp.empty()) {
            DeleteFileW(temp.c_str());
            const std::lock_guard<std::mutex> lock(temps_mutex);
            temps().erase(temp);
        }
        temp.clear();
    }
};

void OutputFile::Release::operator()(State* state) const noexcept {
    state->drop();
    delete state;
}

OutputFile OutputFile::open(const std::string& path) {
    if (path == "-") return OutputFile{nullptr, true};
    if (path.empty()) throw OutputFileError{"no file named"};
    const std::wstring wpath = win::widen(path);
    if (wpath.back() == L'\\' || wpath.back() == L'/') throw OutputFileError{"it is a directory"};
    const DWORD attributes = GetFileAttributesW(wpath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        throw OutputFileError{"it is a directory"};
    }
    // What the name leads to now: the very file standard output writes to,
    // or something that is no file on a disk (a device such as NUL or CON).
    HANDLE existing = CreateFileW(wpath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        const DWORD type = GetFileType(existing);
        const bool standard_output = same_file(existing, GetStdHandle(STD_OUTPUT_HANDLE));
        CloseHandle(existing);
        if (standard_output) return OutputFile{nullptr, true};
        if (type != FILE_TYPE_DISK) throw OutputFileError{"it is a device"};
    }

    StatePtr st(new State);
    st->path = wpath;
    const std::wstring dir = directory_of(wpath);
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && st->file == INVALID_HANDLE_VALUE; ++attempt) {
        wchar_t tag[40];
        swprintf(tag, 40, L"\\.coaxleak-%lu-%08x.tmp", GetCurrentProcessId(), rd());
        std::wstring temp = dir + tag;
        {
            // Noted first: a close of the window between the creation and
            // the note would otherwise leave the file behind.
            const std::lock_guard<std::mutex> lock(temps_mutex);
            temps().insert(temp);
        }
        HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            st->file = h;
            st->temp = std::move(temp);
            break;
        }
        const DWORD err = GetLastError();
        {
            const std::lock_guard<std::mutex> lock(temps_mutex);
            temps().erase(temp);
        }
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) throw OutputFileError{win::error_text(err)};
    }
    if (st->file == INVALID_HANDLE_VALUE) throw OutputFileError{"no free temporary name beside it"};
    return OutputFile{std::move(st), false};
}

void OutputFile::write(std::string_view data) {
    if (state_ == nullptr) return;
    while (!data.empty()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        if (!WriteFile(state_->file, data.data(), chunk, &n, nullptr) || n == 0) {
            const DWORD err = GetLastError();
            abandon();
            throw OutputFileError{win::error_text(err)};
        }
        data.remove_prefix(n);
    }
}

void OutputFile::commit() {
    if (state_ == nullptr) return;
    State& st = *state_;
    DWORD err = 0;
    if (!FlushFileBuffers(st.file)) err = GetLastError();
    if (!CloseHandle(st.file) && err == 0) err = GetLastError();
    st.file = INVALID_HANDLE_VALUE;
    // A link of that name is replaced itself, not written through.
    if (err == 0 && !MoveFileExW(st.temp.c_str(), st.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        err = GetLastError();
    if (err != 0) {
        abandon();
        throw OutputFileError{win::error_text(err)};
    }
    {
        const std::lock_guard<std::mutex> lock(temps_mutex);
        temps().erase(st.temp);
    }
    st.temp.clear();  // it is the file now
    state_.reset();
}

bool write_standard_output(std::string_view data, std::string& reason) {
    if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() || std::fflush(stdout) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

void remove_output_temporaries() noexcept {
    const std::lock_guard<std::mutex> lock(temps_mutex);
    for (const std::wstring& t : temps()) DeleteFileW(t.c_str());
}

}  // namespace coaxleak::cmdline
