// SPDX-License-Identifier: GPL-3.0-or-later
// The platform on Windows (64-bit, built with MinGW-w64).
//
// Standard input comes through a relay: a thread reads what arrives on the
// engine's real standard input and writes it into an anonymous pipe of the
// engine's own, which the C library then reads as its standard input. The
// input check peeks at that pipe. One check thus serves every kind of input
// the engine may get: WinBoard's anonymous pipes, a console window (whose
// reads return whole lines, after Enter, so a line counts once it is
// complete, as on Linux), a redirected command file, and the pipes of a
// Linux program under wine, where PeekNamedPipe on standard input is not
// supported. The command loop stays what it is on every system, one thread
// reading lines with fgets.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <ctime>

#include "platform/platform.h"

namespace platform {

namespace {

// The relay's end of the engine's pipe, and the engine's real input.
struct Relay {
    HANDLE source;
    HANDLE sink;
};

// Copies the real input into the pipe as it arrives. At its end (or when
// it breaks) the pipe is closed, which the input check and the C library
// both read as the end of input. The thread ends with the process.
DWORD WINAPI RelayInput(void* parameter) {
    const Relay relay = *static_cast<Relay*>(parameter);
    delete static_cast<Relay*>(parameter);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(relay.source, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        for (DWORD done = 0, put = 0; done < got; done += put)
            if (!WriteFile(relay.sink, buffer + done, got - done, &put, nullptr)) {
                CloseHandle(relay.sink);
                return 0;
            }
    }
    CloseHandle(relay.sink);
    return 0;
}

// Puts the relay between the real input and the C library's. If any step
// fails, the input stays as it was and the check peeks at it directly.
void StartInputRelay() {
    // The relay reads a handle of its own: the C library closes the one it
    // holds when its descriptor is given the pipe.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE source = nullptr;
    if (input == nullptr || input == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &source, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return;
    HANDLE pipeEnd = nullptr, sink = nullptr;
    if (!CreatePipe(&pipeEnd, &sink, nullptr, 1 << 16)) {
        CloseHandle(source);
        return;
    }
    Relay* relay = new Relay{source, sink};
    HANDLE thread = CreateThread(nullptr, 0, RelayInput, relay, CREATE_SUSPENDED, nullptr);
    const int descriptor = thread != nullptr ? _open_osfhandle(intptr_t(pipeEnd), _O_RDONLY | _O_BINARY) : -1;
    if (descriptor < 0 || _dup2(descriptor, _fileno(stdin)) != 0) {
        // The input stays as it was; the thread, never started, goes.
        if (thread != nullptr) {
            TerminateThread(thread, 0);
            CloseHandle(thread);
        }
        delete relay;
        if (descriptor >= 0) {
            _close(descriptor);
        } else {
            CloseHandle(pipeEnd);
        }
        CloseHandle(sink);
        CloseHandle(source);
        return;
    }
    _close(descriptor);
    ResumeThread(thread);
    CloseHandle(thread);
    SetStdHandle(STD_INPUT_HANDLE, HANDLE(_get_osfhandle(_fileno(stdin))));
}

// The right to lock pages in memory, which large pages need. Only an
// account that an administrator has given it can switch it on; for every
// other one this fails and the table gets ordinary pages.
bool EnableLockMemoryPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool enabled = LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
                   AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                   GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return enabled;
}

}  // namespace

// The performance counter, not the tick count: the tick count moves in
// steps of about 16 ms, a large part of a move's budget in a fast game.
int64_t Milliseconds() {
    static const int64_t frequency = [] {
        LARGE_INTEGER ticksPerSecond;
        QueryPerformanceFrequency(&ticksPerSecond);
        return int64_t(ticksPerSecond.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t ticks = now.QuadPart;
    // In two parts, so that the product cannot overflow in a long uptime.
    return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

uint32_t CalendarSeconds() { return uint32_t(time(nullptr)); }

uint64_t PhysicalMemoryBytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? uint64_t(status.ullTotalPhys) : 0;
}

// Bytes in the pipe, or its end (the peek fails once the relay has closed
// it): either way the command loop has something to read. Input that is
// no pipe (the relay could not start) is taken to be ready, so that the
// command loop reads it rather than an analysis ignoring it.
bool InputWaiting() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD available = 0;
    if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return true;
    return available > 0;
}

// What the relay has put in the pipe (binary mode: the bytes as sent).
long ReadInput(char* buffer, std::size_t size) {
    const int got = _read(_fileno(stdin), buffer, unsigned(size > 65536 ? 65536 : size));
    return got > 0 ? long(got) : 0;
}

// Large pages for the table when the account may lock memory (they save
// the TLB misses of the table's random probes, as huge pages do on Linux);
// otherwise ordinary pages. Both come from VirtualAlloc, so one release
// frees either, and the block is aligned to a page at least.
void* AllocateLarge(std::size_t bytes) {
    static const bool largePages = GetLargePageMinimum() > 0 && EnableLockMemoryPrivilege();
    if (bytes == 0) bytes = 1;
    if (largePages) {
        const std::size_t largePage = GetLargePageMinimum();
        const std::size_t rounded = (bytes + largePage - 1) / largePage * largePage;
        void* block = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
        if (block != nullptr) return block;
    }
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void ReleaseLarge(void* block) {
    if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

// Input in binary mode: the C library's text mode would end the input at a
// Ctrl-Z byte and look ahead after every CR; the command loop takes CR LF
// lines itself, as it does on every system. Output stays in text mode, so
// lines end in CR LF as Windows programs' lines do (WinBoard reads both).
void UnbufferedStandardStreams() {
    StartInputRelay();
    _setmode(_fileno(stdin), _O_BINARY);
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
}

// Ctrl-C in the engine's console (or one sent to the console group the
// GUI shares with it) neither stops nor disturbs the engine.
void IgnoreInterrupts() { SetConsoleCtrlHandler(nullptr, TRUE); }

}  // namespace platform
