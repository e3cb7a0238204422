// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the NEC solver, for the Windows runner's tests. What it does
// is set by COAXLEAK_STANDIN:
//   ok     writes a printout to the -o file and ends with 0
//   fail   says "bad card" on stderr and ends with 3
//   hang   waits for ever
//   flood  writes to its standard output without end
//   child  starts a copy of itself that waits for ever, writes both process
//          ids to the file COAXLEAK_STANDIN_PIDS, then waits for ever
#include "platform/windows/windows_api.h"

#include <cstdio>
#include <cstring>
#include <string>

int wmain(int argc, wchar_t** argv) {
    wchar_t mode[16] = L"";
    GetEnvironmentVariableW(L"COAXLEAK_STANDIN", mode, 16);
    if (std::wcscmp(mode, L"ok") == 0) {
        for (int i = 1; i < argc; ++i) {
            if (std::wcsncmp(argv[i], L"-o", 2) == 0) {
                FILE* f = _wfopen(argv[i] + 2, L"wb");
                if (f == nullptr) return 9;
                std::fputs("THE PRINTOUT\n", f);
                std::fclose(f);
            }
        }
        return 0;
    }
    if (std::wcscmp(mode, L"fail") == 0) {
        std::fputs("bad card\n", stderr);
        return 3;
    }
    if (std::wcscmp(mode, L"flood") == 0) {
        static char line[4096];
        std::memset(line, 'x', sizeof line - 1);
        line[sizeof line - 2] = '\n';
        for (;;) std::fwrite(line, 1, sizeof line - 1, stdout);
    }
    if (std::wcscmp(mode, L"child") == 0) {
        SetEnvironmentVariableW(L"COAXLEAK_STANDIN", L"hang");
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring line = L"\"" + std::wstring(self) + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 8;
        wchar_t pids[MAX_PATH] = L"";
        GetEnvironmentVariableW(L"COAXLEAK_STANDIN_PIDS", pids, MAX_PATH);
        FILE* f = _wfopen(pids, L"wb");
        if (f == nullptr) return 7;
        std::fprintf(f, "%lu %lu\n", GetCurrentProcessId(), pi.dwProcessId);
        std::fclose(f);
    }
    Sleep(INFINITE);
    return 0;
}
