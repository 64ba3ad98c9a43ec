// SPDX-License-Identifier: GPL-3.0-or-later
// The platform on POSIX systems (Linux and the like).
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/platform.h"

namespace platform {

namespace {

// Some systems reset a handler when it is delivered, hence the reinstall.
void OnInterrupt(int signalNumber) { signal(signalNumber, OnInterrupt); }

}  // namespace

// A clock that never steps back or jumps when the system's time is set:
// only differences of its readings are ever used.
int64_t Milliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

uint64_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

uint32_t CalendarSeconds() { return uint32_t(time(nullptr)); }

bool InputWaiting() {
    pollfd input{};
    input.fd = 0;
    input.events = POLLIN;
    if (poll(&input, 1, 0) <= 0) return false;
    // The end of input counts too: the command loop has to see it.
    return (input.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

long ReadInput(char* buffer, std::size_t size) {
    const ssize_t got = read(0, buffer, size);
    return got > 0 ? long(got) : 0;
}

// Every probe of the table lands on a random slot, so with small pages
// nearly every probe also misses the TLB: the block is aligned to the huge
// page size and the kernel asked to back it with huge pages (where it does
// not, nothing changes).
void* AllocateLarge(std::size_t bytes) {
    constexpr std::size_t hugePage = std::size_t(2) << 20;
    void* block = nullptr;
    if (posix_memalign(&block, hugePage, bytes) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return block;
}

void ReleaseLarge(void* block) { free(block); }

void UnbufferedStandardStreams() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
}

void IgnoreInterrupts() { signal(SIGINT, OnInterrupt); }

}  // namespace platform
