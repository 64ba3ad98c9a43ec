// SPDX-License-Identifier: GPL-3.0-or-later
// The generators' parts, shared by movegen.cpp and evasions.cpp and used
// nowhere else: the board's users ask GenerateMoves or GenerateCaptures.
#pragma once

#include "board/board.h"

// Per-piece generators: append to the caller's buffer (room for maxMoves).
void GeneratePawnMoves(Square square, Move* buffer, int& count);
void GeneratePawnCaptures(Square square, Move* buffer, int& count);
void GenerateKingMoves(Square square, Move* buffer, int& count);
void GenerateCheckerCaptures(const Checker& checker, Move* buffer, int& count);
void GeneratePawnCheckerCaptures(const Checker& checker, Move* buffer, int& count);
void GenerateInterpositions(const Checker& checker, Move* buffer, int& count);
// The evasions of the last scan's check (one checker: its captures, the
// interpositions, king moves; two: king moves only).
void GenerateEvasions(Move* buffer, int& count);
