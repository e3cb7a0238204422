// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows console backend.
//
// Set-up: each step that changes something pushes its inverse on an undo
// stack (console/UndoStack.h), undone newest first on every way out: a failed
// start, finish() and the destructor. The control handler and the crash
// filter are in place before the console is touched.
// Output: the program draws into a screen buffer of its own, 80x25, made the
// active one at start and replaced by the one that was active before on every
// way out, so the user's console comes back as it was. Whenever the program
// is about to wait for a key, the frame diff (console/FrameDiff.h) hands over
// the cells that changed since the last frame; in the same pass the smallest
// rectangle holding them grows, and it goes to the console in one
// WriteConsoleOutputW, and the cursor is put where the console's is.
// Input: without processed input, Ctrl-C arrives as a key record; Ctrl-Break
// (and Ctrl-C on consoles that still make it one, as wine's does while a read
// waits) arrives as a control event on a thread of the system's. The handler
// only sets a flag and signals an event that the key wait waits on beside the
// input handle. Closing the window (and logging off or shutting down) also
// arrives there: the handler then holds the system off until the key wait
// has ended the program and the console is given back.
#include "platform/windows/WinConsole.h"

#include "console/Console.h"
#include "console/FrameDiff.h"
#include "console/UndoStack.h"
#include "console/pc_charset.h"
#include "platform/windows/keymap.h"

#include "platform/windows/windows_api.h"

#include <array>
#include <atomic>
#include <cstdio>

namespace coaxleak {

namespace {

// ---------------------------------------------------------------------------
// State shared with the control handler and the crash filter.

struct Shared {
    std::atomic<bool> brk{false};     // Ctrl-C / Ctrl-Break as a control event
    std::atomic<bool> hangup{false};  // the window closed, log-off, shutdown
    HANDLE wake = nullptr;            // manual-reset event the key wait also waits on
    HANDLE done = nullptr;            // set once the console has been given back

    // What start() found and finish() puts back.
    std::atomic<bool> taken{false};
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE old_buffer = INVALID_HANDLE_VALUE;  // the buffer that was active
    DWORD old_input_mode = 0;
};
Shared g;

// Puts the console back; only calls that are safe from any thread, and
// idempotent, so a crash filter may run it after a normal exit began.
void give_back() {
    if (!g.taken.exchange(false)) return;
    ::SetConsoleActiveScreenBuffer(g.old_buffer);
    ::SetConsoleMode(g.input, g.old_input_mode);
    if (g.done != nullptr) ::SetEvent(g.done);
}

BOOL WINAPI on_control(DWORD type) {
    switch (type) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            g.brk = true;
            ::SetEvent(g.wake);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The process ends when this returns: let the key wait end the
            // program first (the system allows a close handler 5 seconds).
            g.hangup = true;
            ::SetEvent(g.wake);
            if (g.done != nullptr) ::WaitForSingleObject(g.done, 4000);
            give_back();
            return FALSE;
        default: return FALSE;
    }
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    give_back();
    return EXCEPTION_CONTINUE_SEARCH;
}

constexpr DWORD SMALL_RECHECK_MS = 250;

constexpr WORD attribute(const Cell& c) { return static_cast<WORD>((c.fg & 15) | ((c.bg & 7) << 4)); }

}  // namespace

// ---------------------------------------------------------------------------

struct WinConsole::Impl {
    bool started = false;
    HANDLE buffer = INVALID_HANDLE_VALUE;  // our own screen buffer

    // What the console shows, to skip idle repaints.
    FrameDiff frame;
    bool small = false;                    // the window cannot show 80x25
    bool notice = false;                   // the too-small notice is showing
    int window_cols = 0, window_rows = 0;  // what the window shows of the buffer
    std::array<CHAR_INFO, SCREEN_COLS * SCREEN_ROWS> out{};
    // The smallest rectangle that holds every cell of `out` changed for the
    // frame being drawn (0-based, inclusive; empty while bottom < 0).
    struct Rect {
        int top = SCREEN_ROWS, bottom = -1, left = SCREEN_COLS, right = -1;
        void add(int r, int c) {
            if (r < top) top = r;
            if (r > bottom) bottom = r;
            if (c < left) left = c;
            if (c > right) right = c;
        }
    } dirty;

    // Keys decoded but not handed out yet.
    static constexpr std::size_t QUEUE = 64;
    std::array<Key, QUEUE> queue{};
    std::size_t q_head = 0, q_size = 0;

    void push(Key k) {
        if (q_size == QUEUE) return;
        queue[(q_head + q_size) % QUEUE] = k;
        ++q_size;
    }
    Key pop() {
        const Key k = queue[q_head];
        q_head = (q_head + 1) % QUEUE;
        --q_size;
        return k;
    }

    // Makes the buffer 80x25 where the console allows it, and notes whether
    // the window shows all of it. Whatever changed is painted afresh.
    void fit() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (::GetConsoleScreenBufferInfo(buffer, &info) == 0) return;
        const COORD want{static_cast<SHORT>(SCREEN_COLS), static_cast<SHORT>(SCREEN_ROWS)};
        bool changed = false;
        if (info.dwSize.X != want.X || info.dwSize.Y != want.Y) {
            // A buffer cannot be smaller than its window: shrink the window
            // to fit first, then size the buffer.
            const SHORT w = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
            const SHORT h = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
            const SMALL_RECT win{0, 0, static_cast<SHORT>((w < want.X ? w : want.X) - 1),
                                 static_cast<SHORT>((h < want.Y ? h : want.Y) - 1)};
            ::SetConsoleWindowInfo(buffer, TRUE, &win);
            ::SetConsoleScreenBufferSize(buffer, want);
            ::GetConsoleScreenBufferInfo(buffer, &info);
            changed = true;
        }
        const int cols = info.srWindow.Right - info.srWindow.Left + 1;
        const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
        if (!changed && cols == window_cols && rows == window_rows) return;
        window_cols = cols;
        window_rows = rows;
        small = cols < SCREEN_COLS || rows < SCREEN_ROWS;
        frame.forget();
        notice = false;
    }

    void write_rect(SHORT left, SHORT top, SHORT right, SHORT bottom) {
        SMALL_RECT region{left, top, right, bottom};
        ::WriteConsoleOutputW(buffer, out.data(), COORD{SCREEN_COLS, SCREEN_ROWS}, COORD{left, top}, &region);
    }

    void show_notice() {
        for (CHAR_INFO& ci : out) {
            ci.Char.UnicodeChar = L' ';
            ci.Attributes = attribute(Cell{});
        }
        char msg[96];
        const int n = std::snprintf(msg, sizeof msg, "coaxleak needs an 80x25 console window; this one is %dx%d",
                                    window_cols, window_rows);
        for (int i = 0; i < n && i < SCREEN_COLS; ++i)
            out[static_cast<std::size_t>(i)].Char.UnicodeChar = static_cast<WCHAR>(msg[i]);
        write_rect(0, 0, SCREEN_COLS - 1, SCREEN_ROWS - 1);
        ::SetConsoleCursorPosition(buffer, COORD{0, 0});
    }

    void present(const Console& con) {
        if (!started) return;
        if (small) {
            if (!notice) {
                show_notice();
                notice = true;
                frame.forget();
            }
            return;
        }
        notice = false;
        dirty = Rect{};
        const bool any = frame.next(con, [this](int r, int c, const Cell& cell) {
            CHAR_INFO& ci = out[static_cast<std::size_t>(r * SCREEN_COLS + c)];
            ci.Char.UnicodeChar = static_cast<WCHAR>(pc_glyph(static_cast<unsigned char>(cell.ch)));
            ci.Attributes = attribute(cell);
            dirty.add(r, c);
        });
        if (!any) return;
        if (dirty.bottom >= 0)
            write_rect(static_cast<SHORT>(dirty.left), static_cast<SHORT>(dirty.top), static_cast<SHORT>(dirty.right),
                       static_cast<SHORT>(dirty.bottom));
        ::SetConsoleCursorPosition(
            buffer, COORD{static_cast<SHORT>(con.cursor_col() - 1), static_cast<SHORT>(con.cursor_row() - 1)});
        frame.sent();
    }

    // Decodes every record that is waiting into the queue; false when the
    // console cannot be read any more.
    bool read_ready() {
        DWORD waiting = 0;
        if (::GetNumberOfConsoleInputEvents(g.input, &waiting) == 0) return false;
        if (waiting == 0) return true;
        std::array<INPUT_RECORD, 32> recs{};
        DWORD got = 0;
        const DWORD want = waiting < recs.size() ? waiting : static_cast<DWORD>(recs.size());
        if (::ReadConsoleInputW(g.input, recs.data(), want, &got) == 0) return false;
        for (DWORD i = 0; i < got; ++i) {
            const INPUT_RECORD& rec = recs[i];
            if (rec.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                fit();
                continue;
            }
            if (rec.EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& k = rec.Event.KeyEvent;
            const windows::KeyRecord kr{k.bKeyDown != 0, k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar),
                                        k.dwControlKeyState};
            if (const auto key = windows::pc_key(kr)) {
                const int times = k.wRepeatCount > 0 ? k.wRepeatCount : 1;
                for (int n = 0; n < times; ++n) push(*key);
            }
        }
        return true;
    }

    // Last: its steps may use what is above.
    UndoStack undo;
};

WinConsole::WinConsole() : impl_(std::make_unique<Impl>()) {}

WinConsole::~WinConsole() { impl_->undo.undo_all(); }

bool WinConsole::start(std::string& error) {
    Impl& t = *impl_;
    if (t.started) return true;
    g.input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (g.input == INVALID_HANDLE_VALUE || g.input == nullptr || ::GetConsoleMode(g.input, &g.old_input_mode) == 0) {
        error = "standard input is not a console";
        return false;
    }
    // The buffer active now, whatever standard output is.
    g.old_buffer = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (g.old_buffer == INVALID_HANDLE_VALUE) {
        error = "there is no console screen to draw on";
        return false;
    }
    t.undo.push([] {
        ::CloseHandle(g.old_buffer);
        g.old_buffer = INVALID_HANDLE_VALUE;
    });
    t.buffer = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (t.buffer == INVALID_HANDLE_VALUE) {
        error = "cannot make a console screen buffer";
        t.undo.undo_all();
        return false;
    }
    t.undo.push([&t] {
        ::CloseHandle(t.buffer);
        t.buffer = INVALID_HANDLE_VALUE;
    });
    // The events are made once and stay: a close handler still running after
    // the end may use them.
    if (g.wake == nullptr) g.wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g.done == nullptr) g.done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g.wake == nullptr || g.done == nullptr) {
        error = "cannot make a console screen buffer";
        t.undo.undo_all();
        return false;
    }
    ::ResetEvent(g.wake);
    ::ResetEvent(g.done);
    g.brk = false;
    g.hangup = false;
    // The handler and the crash filter before the console changes, so that
    // whatever happens next gives it back.
    ::SetConsoleCtrlHandler(on_control, TRUE);
    t.undo.push([] { ::SetConsoleCtrlHandler(on_control, FALSE); });
    const LPTOP_LEVEL_EXCEPTION_FILTER old_filter = ::SetUnhandledExceptionFilter(on_crash);
    t.undo.push([old_filter] { ::SetUnhandledExceptionFilter(old_filter); });
    // The active buffer and the input mode, given back by give_back(), which
    // the handler and the filter may also call.
    g.taken = true;
    t.undo.push(give_back);
    t.fit();
    ::SetConsoleActiveScreenBuffer(t.buffer);
    t.fit();  // again: a console may size only the active buffer's window
    const CONSOLE_CURSOR_INFO cursor{25, TRUE};
    ::SetConsoleCursorInfo(t.buffer, &cursor);
    // No processed input (Ctrl-C is a key), no line input or echo, no
    // quick-edit selection or mouse; window size changes are reported.
    ::SetConsoleMode(g.input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    t.frame.forget();
    t.started = true;
    return true;
}

void WinConsole::present(const Console& screen) { impl_->present(screen); }

Key WinConsole::wait_key(const Console& screen) {
    Impl& t = *impl_;
    for (;;) {
        if (g.brk) return Key::brk();
        if (g.hangup) throw ProgramExit{HANGUP_EXIT};
        if (t.q_size > 0) return t.pop();
        t.present(screen);
        const HANDLE handles[2] = {g.input, g.wake};
        // A window too small is looked at again every so often: a console
        // reports a change of its buffer's size, not of its window's.
        const DWORD w = ::WaitForMultipleObjects(2, handles, FALSE, t.small ? SMALL_RECHECK_MS : INFINITE);
        if (w == WAIT_TIMEOUT) {
            t.fit();
            continue;
        }
        if (w == WAIT_OBJECT_0 + 1) continue;  // a control event: the flags say which
        if (w != WAIT_OBJECT_0 || !t.read_ready()) throw ProgramExit{HANGUP_EXIT};
    }
}

bool WinConsole::break_pending() { return g.brk; }

void WinConsole::finish(const Console& screen) {
    Impl& t = *impl_;
    if (!t.started) return;
    t.present(screen);
    t.undo.undo_all();
    t.started = false;
    g.brk = false;
}

}  // namespace coaxleak
