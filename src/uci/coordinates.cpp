// SPDX-License-Identifier: GPL-3.0-or-later
// Moves as UCI writes them: from square, to square and the promotion
// piece in lower case; castling is the king's move (e1g1).
#include <cctype>

#include "uci/uci.h"

namespace uci {

namespace {

void AppendSquare(std::string& text, Square square) {
    text += char('a' + FileOf(square) - 1);
    text += char('0' + RankOf(square));
}

char PromotionLetter(Piece piece) {
    switch (piece & KIND_BITS) {
        case QUEEN: return 'q';
        case ROOK: return 'r';
        case BISHOP: return 'b';
        case KNIGHT: return 'n';
        default: return '\0';
    }
}

}  // namespace

std::string CoordinateText(const Move& move) {
    std::string text;
    AppendSquare(text, move.from);
    AppendSquare(text, move.to);
    if (move.flags & PROMOTION) {
        const char letter = PromotionLetter(move.promotion);
        if (letter) text += letter;
    }
    return text;
}

bool FindCoordinateMove(const std::string& word, Move& move) {
    std::string wanted;
    for (char c : word) wanted += char(tolower(static_cast<unsigned char>(c)));
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    bool found = false;
    for (int i = 0; i < count && !found; i++) {
        if (CoordinateText(list[i]) == wanted) {
            move = list[i];
            found = true;
        }
    }
    FreeMoveList(list);
    return found;
}

}  // namespace uci
