// SPDX-License-Identifier: GPL-3.0-or-later
// The UCI front end, a layer beside the CECP shell on top of the search:
// the engine speaks UCI from the moment a GUI's first command is "uci".
// Its input is read by a thread of its own into a queue, so that "stop",
// "quit" and "isready" are seen within a few thousand nodes of any search
// (uciloop.cpp); its host words the engine's reports as UCI lines
// (ucihost.cpp); moves are written and read in coordinates (coordinates.cpp);
// the settings file's keys are offered as options (options.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "play/play.h"

// Takes over after the CECP loop has read "uci": answers it, then runs the
// UCI conversation to the end of the process.
[[noreturn]] void RunUci();

namespace uci {

// One output line, written whole (a line end is added).
void Emit(const std::string& line);
void EmitFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The host of the UCI conversation. InputWaiting is true while a "stop" or
// "quit" for the search waits in the queue; "isready" lines at the front of
// the queue are answered on the spot, also inside a search.
Host& UciHost();
// The clock reading a search's "time" and "nps" count from.
void MarkSearchStart();

// Moves in coordinates: e2e4, e7e8q, e1g1 for castling.
std::string CoordinateText(const Move& move);
// The legal move of the current position the word names; false when none.
bool FindCoordinateMove(const std::string& word, Move& move);
std::string PlainText(const PlainMove& move);

// Options: the table size, the clear button and every settings key.
void PrintOptions();
// "setoption name <id> [value <x>]"; false (after an info string) when the
// name or value is not understood.
bool SetOption(const std::string& name, const std::string& value);
// The settings of a new game or position: the file first, then every
// option set so far.
void ApplyOptionsToSettings();
// The table size in index bits the options and settings give.
int TableBitsWanted();
// "Clear Hash" was pressed since the last look.
bool TakeClearHashRequest();
// The UCI default: full strength unless "Classic Mode" is set.
void StartInFullStrength();

// The input queue, filled by the reader thread.
void StartReader();
// The next line, waiting for one; "quit" once the input has ended and
// every line before its end has been taken.
std::string NextLine();
// Whether the queue holds a line that ends a search (see UciHost).
bool StopLineWaiting();

}  // namespace uci
