// SPDX-License-Identifier: GPL-3.0-or-later
// The seven-character move text, shared by FormatMove and the stored text of
// each ply. MakeMove keeps only what the text depends on at the moment the
// move is stored (the moving piece and the context bits below); the text is
// written when someone reads it.
#pragma once

#include <cstring>

#include "board/board.h"

namespace movetext {

// Context bits of a stored ply: the engine's colour, whether the engine was
// the side to move, and whether captures were marked with 'x'.
constexpr uint8_t engineIsWhite = 1, engineToMove = 2, marksCaptures = 4;

inline char PromotionLetter(Piece promotion) {
    if (promotion & QUEEN) return 'q';
    if (promotion & ROOK) return 'r';
    if (promotion & BISHOP) return 'b';
    if (promotion & KNIGHT) return 'n';
    return pieceChars[promotion | 1];
}

// piece: the piece on the from square before the move; mark: the fourth
// character of a capture ('x' or '-'); ownMove: the engine is the side to
// move; engine: the engine's colour.
inline void WriteMoveText(const Move& move, Piece piece, char mark, bool ownMove, uint8_t engine,
                          char text[8]) {
    char out[8];
    if (move.flags & SHORT_CASTLE) {
        memcpy(out, ownMove ? "  0-0  " : engine == BLACK ? " e1-g1 " : " e8-g8 ", 8);
    } else if (move.flags & LONG_CASTLE) {
        memcpy(out, ownMove ? " 0-0-0 " : engine == WHITE ? " e8-c8 " : " e1-c1 ", 8);
    } else {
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

// The context bits of a move stored now.
inline uint8_t ContextNow() {
    uint8_t context = engineSide == WHITE ? engineIsWhite : 0;
    if (engineSide == sideToMove) context |= forceMode ? engineToMove : engineToMove | marksCaptures;
    return context;
}

// The text of a stored move, as FormatMove wrote it when the move was stored.
inline void WriteStoredText(const Move& move, NotationRecord record, char text[8]) {
    WriteMoveText(move, record.piece, (record.context & marksCaptures) ? 'x' : '-',
                  (record.context & engineToMove) != 0, (record.context & engineIsWhite) ? WHITE : BLACK,
                  text);
}

}  // namespace movetext
