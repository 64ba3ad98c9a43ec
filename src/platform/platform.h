// SPDX-License-Identifier: GPL-3.0-or-later
// What differs between operating systems, behind one small interface: one
// file per system implements it (posix.cpp, and the build chooses it), and
// no other file of the engine names a system call or a system header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Wall clock in whole milliseconds (only differences of readings matter).
int64_t Milliseconds();
// Seconds of the calendar, the seed of keys drawn anew for every game.
uint32_t CalendarSeconds();
// The machine's memory in bytes (0 when it cannot be told): the most a
// transposition table may ask for.
uint64_t PhysicalMemoryBytes();
// A line of input, or the end of input, waits on standard input; nothing
// is read, so the command loop sees the line afterwards.
bool InputWaiting();
// Reads what standard input holds, at most `size` bytes, and waits only
// when nothing is there; 0 at the end of input or on an error.
long ReadInput(char* buffer, std::size_t size);
// A block aligned to the large page size, with the system asked to back it
// with large pages where it can; null when there is no memory for it.
void* AllocateLarge(std::size_t bytes);
void ReleaseLarge(void* block);
// Standard input and output without buffers: every line must reach the GUI
// at once, and the input check must see every line that has arrived, none
// of them hidden in a buffer of the C library.
void UnbufferedStandardStreams();
// A GUI may send an interrupt when the opponent moves; it must neither stop
// nor disturb the engine.
void IgnoreInterrupts();

}  // namespace platform
