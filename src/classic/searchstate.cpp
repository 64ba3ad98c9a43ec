// SPDX-License-Identifier: GPL-3.0-or-later
// Search state shared by the driver, the alpha-beta search, quiescence and
// the output: the records of the search in progress, the history counters
// and the refutation lines of the root moves.
#include "classic/search.h"

SearchCounters searchCounters;
SearchState searchState;

// Quiet-move success counters by side to move, from and to square; wrap in
// 16 bits by design. Cleared at every search.
uint16_t historyTable[2][squareEntries][squareEntries];

// Game ply of the search root (capped at 455); distances to mate count from
// it. It outlives the search: a depth-0 request searches from the last root.
uint16_t startPly = 0;
// The capped root ply has been reported in this game: the warning comes
// once, when the game first passes the cap, not with every move after it.
uint8_t startPlyWarned = 0;
// One line per root move: the root move's node and the line below it.
PathMove* refTable[maxMoves];
