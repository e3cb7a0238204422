// SPDX-License-Identifier: GPL-3.0-or-later
// Process helpers of the Windows build: text conversions, program search,
// the hold on Ctrl-C, and children in job objects waited for until a deadline.
#include "platform/windows/process.h"

#include <algorithm>
#include <atomic>

namespace coaxleak::windows {

std::wstring widen(std::string_view utf8) {
    // MultiByteToWideChar fails when told a length of 0, so empty text returns before the calls.
    if (utf8.empty()) return {};
    // The first call has no buffer and only measures; the second fills a string of that size. The
    // length is passed explicitly, so the result counts no terminating null.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::string error_text(DWORD code) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the pointer argument, hence the cast of &text. IGNORE_INSERTS leaves placeholders
    // such as %1 as they are, because no arguments are passed for them.
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string s = n != 0 ? narrow(std::wstring_view(text, n)) : "error " + std::to_string(code);
    // narrow has already copied the text, so the system's buffer can go.
    if (text != nullptr) LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
    // Breaks inside a longer message become spaces, one for each character, so a CR LF pair leaves
    // two.
    for (char& c : s) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return s;
}

std::string environment(const char* name) {
    const std::wstring wname = widen(name);
    // The size asked for here counts the terminating null; 0 means the variable is not set.
    const DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) return {};
    std::wstring v(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(wname.c_str(), v.data(), n);
    // The second call returns the length without the null, so this cuts it off: "abc" gives n = 4
    // and got = 3.
    v.resize(got);
    return narrow(v);
}

namespace {

// A path that cannot be queried counts as no file, and so does a directory, so a folder named
// tool.exe is passed over.
bool is_file(const std::string& path) {
    const DWORD a = GetFileAttributesW(widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Lower-cases ASCII letters only, so TOOL.EXE matches whatever the locale. The length test comes
// first because substr would otherwise get a start that wrapped around.
bool ends_with_exe(std::string_view s) {
    if (s.size() < 4) return false;
    std::string tail(s.substr(s.size() - 4));
    std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return tail == ".exe";
}

bool absolute_dir(std::string_view d) {
    return (d.size() >= 3 && ((d[0] >= 'A' && d[0] <= 'Z') || (d[0] >= 'a' && d[0] <= 'z')) && d[1] == ':' &&
            (d[2] == '\\' || d[2] == '/')) ||
           (d.size() >= 3 && d[0] == '\\' && d[1] == '\\');
}

}  // namespace

std::optional<std::string> find_program(std::string_view name, std::string_view path_list) {
    if (name.empty()) return std::nullopt;
    const bool has_dot = name.find('.') != std::string_view::npos;
    // A base ending in .exe is tried as it stands; otherwise .exe is added only where the name
    // holds no dot. "ping" is tried as ping.exe, while "tool.bat" finds nothing.
    auto candidate = [&](const std::string& base) -> std::optional<std::string> {
        if (ends_with_exe(base) && is_file(base)) return base;
        if (!has_dot && is_file(base + ".exe")) return base + ".exe";
        return std::nullopt;
    };
    if (name.find_first_of("/\\") != std::string_view::npos) return candidate(std::string(name));
    while (true) {
        // At the last entry semi is npos, so substr takes all that remains, and the loop ends once
        // that entry has been tried. An empty entry fails absolute_dir and is skipped.
        const std::size_t semi = path_list.find(';');
        std::string_view dir = path_list.substr(0, semi);
        // The quotes around an entry must go before the test for an absolute directory, which
        // looks at the first characters.
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
        if (absolute_dir(dir)) {
            std::string base(dir);
            // "C:\" is kept and "C:\bin" gets its separator. back() is valid because absolute_dir
            // demands at least three characters.
            if (base.back() != '\\' && base.back() != '/') base.push_back('\\');
            base += name;
            if (std::optional<std::string> found = candidate(base)) return found;
        }
        if (semi == std::string_view::npos) return std::nullopt;
        path_list.remove_prefix(semi + 1);
    }
}

std::wstring command_line(const std::vector<std::string>& argv) {
    std::wstring line;
    for (const std::string& arg : argv) {
        if (!line.empty()) line.push_back(L' ');
        const std::wstring a = widen(arg);
        // An empty argument must be quoted too, or it would vanish when the line is split again.
        if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
            line += a;
            continue;
        }
        // Quoted: backslashes are literal except before a quote, where each
        // counts double; a quote is escaped by one backslash.
        line.push_back(L'"');
        // The length of the current run of backslashes, held back until the character after it
        // shows how they must be written.
        std::size_t backslashes = 0;
        for (const wchar_t c : a) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            if (c == L'"')
                line.append(backslashes * 2 + 1, L'\\');
            else
                line.append(backslashes, L'\\');
            backslashes = 0;
            line.push_back(c);
        }
        line.append(backslashes * 2, L'\\');
        line.push_back(L'"');
    }
    return line;
}

// ---------------------------------------------------------------- CtrlHold

namespace {

// Made by the first CtrlHold and kept for later ones. It is shared here because a console handler
// receives no context argument; wait_until reads it directly.
HANDLE ctrl_event = nullptr;
// Atomic because the system calls the console handler on a thread of its own.
std::atomic<bool> ctrl_taken{false};

// Returning TRUE ends the handling, so handlers registered earlier are not called; FALSE passes
// close, logoff and shutdown events on to them. The flag is set before the event, so a thread
// woken by the event already sees taken() as true.
BOOL WINAPI hold_ctrl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    ctrl_taken = true;
    SetEvent(ctrl_event);
    return TRUE;
}

}  // namespace

// The flag and event are cleared before the handler is registered, so a key press arriving right
// after registration is not wiped out. As both are shared, a new hold also forgets a press
// recorded under an earlier one.
CtrlHold::CtrlHold() {
    ctrl_taken = false;
    // Manual reset: once set, the event stays signalled, so later waits under the same hold see
    // the press as well.
    if (ctrl_event == nullptr) ctrl_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(ctrl_event);
    SetConsoleCtrlHandler(hold_ctrl, TRUE);
}

CtrlHold::~CtrlHold() { SetConsoleCtrlHandler(hold_ctrl, FALSE); }

HANDLE CtrlHold::event() const { return ctrl_event; }
bool CtrlHold::taken() const { return ctrl_taken; }

// ------------------------------------------------------------------- Child

namespace {

// Owns one handle and closes it at the end of the scope, so the early returns in spawn need no
// clean-up of their own. Null means it owns nothing.
struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, while CreateJobObjectW gives null; both
    // become null here so that one test serves.
    explicit Handle(HANDLE x) : h(x == INVALID_HANDLE_VALUE ? nullptr : x) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h != nullptr) CloseHandle(h);
    }
    HANDLE release() {
        HANDLE x = h;
        h = nullptr;
        return x;
    }
};

// The STARTUPINFOEX attribute list naming the only handles a child inherits.
struct InheritOnly {
    std::vector<char> buffer;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
    // The attribute list keeps a pointer to this array, not a copy, so the object must stay in
    // place until CreateProcessW has returned. That is also why it cannot be copied.
    HANDLE handles[2];
    InheritOnly(HANDLE a, HANDLE b) : handles{a, b} {
        SIZE_T size = 0;
        // This call is expected to fail: it only reports how many bytes the list needs.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer.resize(size);
        list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            list = nullptr;
            return;
        }
        // Without an output file both handles are the same NUL handle, which is then named once.
        const SIZE_T n = a == b ? sizeof(HANDLE) : 2 * sizeof(HANDLE);
        if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, n, nullptr, nullptr)) {
            DeleteProcThreadAttributeList(list);
            list = nullptr;
        }
    }
    InheritOnly(const InheritOnly&) = delete;
    InheritOnly& operator=(const InheritOnly&) = delete;
    ~InheritOnly() {
        if (list != nullptr) DeleteProcThreadAttributeList(list);
    }
};

}  // namespace

std::optional<Child> Child::spawn(const SpawnRequest& request, DWORD& error) {
    // The handles opened with this are inheritable, as they must be for the child to use them as
    // its standard streams.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr));
    if (nul.h == nullptr) {
        error = GetLastError();
        return std::nullopt;
    }
    Handle log;
    if (!request.output_file.empty()) {
        log.h = CreateFileW(widen(request.output_file).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log.h == INVALID_HANDLE_VALUE) {
            log.h = nullptr;
            error = GetLastError();
            return std::nullopt;
        }
    }
    HANDLE out = log.h != nullptr ? log.h : nul.h;

    Handle job(CreateJobObjectW(nullptr, nullptr));
    if (job.h == nullptr) {
        error = GetLastError();
        return std::nullopt;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // Closing the last handle of the job ends its processes, so they go even if this program dies
    // without running destructors.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        error = GetLastError();
        return std::nullopt;
    }

    InheritOnly only(nul.h, out);
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = nul.h;
    si.StartupInfo.hStdOutput = out;
    si.StartupInfo.hStdError = out;
    // The program starts suspended so that it cannot start a process of its own before it belongs
    // to the job.
    DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
    if (only.list != nullptr) {
        si.lpAttributeList = only.list;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    const std::wstring program = widen(request.program);
    // Not const: CreateProcessW may write into the command line it is given.
    std::wstring line = command_line(request.argv);
    const std::wstring dir = widen(request.dir);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &si.StartupInfo, &pi)) {
        error = GetLastError();
        return std::nullopt;
    }
    Handle thread(pi.hThread);
    Handle process(pi.hProcess);
    // Until this succeeds the process is outside the job, and closing the job would not end it; on
    // failure it is therefore terminated directly.
    if (!AssignProcessToJobObject(job.h, pi.hProcess)) {
        error = GetLastError();
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, INFINITE);
        return std::nullopt;
    }
    ResumeThread(thread.h);
    // The job and process handles pass to the Child. The guards close the thread, NUL and output
    // handles here; the child holds its own inherited copies.
    return Child(job.release(), process.release());
}

// kill comes first because it waits for the processes to go, which closing the job would not. A
// moved-from Child has two null handles and does nothing.
Child::~Child() {
    kill();
    if (process_ != nullptr) CloseHandle(process_);
    if (job_ != nullptr) CloseHandle(job_);
}

// May be called again, as the destructor does after wait_until: the job is then normally empty and
// the loop ends at its first query. Both waits are bounded at about ten seconds each.
void Child::kill() {
    if (job_ == nullptr) return;
    TerminateJobObject(job_, 1);
    // The processes end a moment after: wait until the job is empty.
    const auto until = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
        if (!QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr) ||
            info.ActiveProcesses == 0 || Clock::now() > until)
            break;
        Sleep(5);
    }
    if (process_ != nullptr) WaitForSingleObject(process_, 10000);
}

WaitResult Child::wait_until(Clock::time_point deadline, bool held) {
    HANDLE waits[2] = {process_, held ? ctrl_event : nullptr};
    // The process stands first because the lowest signalled index is reported: if the program has
    // ended and Ctrl-C has come as well, the result is exited.
    const DWORD count = held && ctrl_event != nullptr ? 2 : 1;
    for (;;) {
        const auto now = Clock::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // The cast to milliseconds cuts off the fraction, so 2.7 ms left counts as 2, and the
        // added one keeps the wait from ending early. The cap keeps a distant deadline within a
        // DWORD and below INFINITE.
        const DWORD ms = left <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(left + 1, 0x7FFFFFFF));
        const DWORD r = WaitForMultipleObjects(count, waits, FALSE, ms);
        if (r == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process_, &code);
            kill();  // what it left behind
            return {WaitResult::exited, code};
        }
        if (r == WAIT_OBJECT_0 + 1) {
            kill();
            return {WaitResult::interrupted, 0};
        }
        // A capped wait can time out before the deadline; the loop then waits again for what is
        // left.
        if (r == WAIT_TIMEOUT && Clock::now() >= deadline) {
            kill();
            return {WaitResult::timed_out, 0};
        }
        if (r == WAIT_FAILED) {
            kill();
            return {WaitResult::exited, 1};
        }
    }
}

}  // namespace coaxleak::windows
