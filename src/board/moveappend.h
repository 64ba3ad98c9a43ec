// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the move generators (movegen.cpp, evasions.cpp).
#pragma once

#include "board/board.h"

namespace moveappend {

inline void Add(Move* buffer, int& count, Square from, Square to, uint8_t captured, uint8_t flags) {
    buffer[count++] = Move{from, to, captured, 0, flags};
}

// The four promotions of one pawn step, in the order queen, knight, rook, bishop.
inline void AddPromotions(Move* buffer, int& count, Square from, Square to, uint8_t captured,
                          uint8_t side) {
    uint8_t flags = captured ? (PROMOTION | CAPTURE) : PROMOTION;
    buffer[count++] = Move{from, to, captured, uint8_t(QUEEN | side), flags};
    buffer[count++] = Move{from, to, captured, uint8_t(KNIGHT | side), flags};
    buffer[count++] = Move{from, to, captured, uint8_t(ROOK | side), flags};
    buffer[count++] = Move{from, to, captured, uint8_t(BISHOP | side), flags};
}

// The row (rank + 1) on which a pawn of the side promotes with its next step.
inline int SeventhRow(uint8_t side) { return side == WHITE ? 8 : 3; }

}  // namespace moveappend
