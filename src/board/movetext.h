// The seven-character move text, shared by FormatMove and MakeMove (which
// writes the text of every move it stores, so it must stay cheap: no
// formatting routine, one 8-byte store).
#pragma once

#include <cstring>

#include "board/board.h"

namespace movetext {

inline char PromotionLetter(Piece promotion) {
    if (promotion & QUEEN) return 'q';
    if (promotion & ROOK) return 'r';
    if (promotion & BISHOP) return 'b';
    if (promotion & KNIGHT) return 'n';
    return pieceChars[promotion | 1];
}

// mark: the fourth character of a capture ('x' or '-').
inline void WriteMoveText(const Move& move, char mark, char text[8]) {
    bool ownMove = engineSide == sideToMove;
    char out[8];
    if (move.flags & SHORT_CASTLE) {
        memcpy(out, ownMove ? "  0-0  " : engineSide == BLACK ? " e1-g1 " : " e8-g8 ", 8);
    } else if (move.flags & LONG_CASTLE) {
        memcpy(out, ownMove ? " 0-0-0 " : engineSide == WHITE ? " e8-c8 " : " e1-c1 ", 8);
    } else {
        Piece piece = board[move.from];
        out[0] = (piece & PAWN) ? ' ' : pieceChars[piece | 1];
        out[1] = char((move.from & 15) + 0x60);
        out[2] = char('0' + (move.from >> 4) - 1);
        out[3] = move.captured ? mark : '-';
        out[4] = char((move.to & 15) + 0x60);
        out[5] = char('0' + (move.to >> 4) - 1);
        out[6] = move.promotion ? PromotionLetter(move.promotion) : ' ';
        out[7] = 0;
    }
    memcpy(text, out, 8);
}

inline char CaptureMarkNow() { return (engineSide == sideToMove && !forceMode) ? 'x' : '-'; }

}  // namespace movetext
