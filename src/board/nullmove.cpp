// SPDX-License-Identifier: GPL-3.0-or-later
// The null move: the side to move passes. Only the full-strength search
// plays it (to prove that a position is so good that even a free move for
// the opponent does not save it); a game never contains one. It touches the
// per-ply histories like a real move, so that keys, repetition checks and
// the ply count stay right below it, but it is never stored in moveHistory:
// UnmakeNullMove, not UnmakeMove, takes it back.
#include "board/board.h"

void MakeNullMove() {
    const uint16_t p = gamePly;
    const uint16_t n = uint16_t(p + 1);
    uint64_t key = hashHistory[p] ^ movedHash;
    if (epHistory[p] != NO_EP) key ^= enPassantHashTable[FileOf(epHistory[p])];
    hashHistory[n] = key;
    castlingHistory[n] = castlingHistory[p];
    epHistory[n] = NO_EP;
    // No repetition reaches back across a pass.
    irreversiblePly[n] = n;
    gamePly = n;
    sideToMove ^= 1;
}

void UnmakeNullMove() {
    gamePly = uint16_t(gamePly - 1);
    sideToMove ^= 1;
}
