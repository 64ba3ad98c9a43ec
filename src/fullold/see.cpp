// SPDX-License-Identifier: GPL-3.0-or-later
// Static exchange evaluation on the mailbox: the swap list of the captures
// on one square, each side taking with its cheapest attacker. Squares whose
// piece has already taken part count as empty, so sliders behind it (x-ray
// attackers) join in their turn.
#include "fullold/full.h"

namespace fullold {

namespace {

constexpr int16_t diagonalSteps[4] = {17, 15, -15, -17};
constexpr int16_t straightSteps[4] = {16, -16, 1, -1};

// Squares already used up in the exchange, one flag per mailbox square.
struct Used {
    uint8_t flag[boardEntries] = {};
    Square list[40];
    int count = 0;
    void Mark(Square s) {
        flag[s] = 1;
        list[count++] = s;
    }
    ~Used() = default;
};

// The first piece along a line from target, passing used squares.
inline Square FirstOnLine(Square target, int step, const Used& used) {
    int s = target + step;
    while (board[s] == EMPTY || (board[s] != OFF_BOARD && used.flag[s])) s += step;
    return board[s] == OFF_BOARD ? Square(0) : Square(s);
}

// The cheapest piece of colour side attacking target, or 0.
Square CheapestAttacker(Square target, uint8_t side, const Used& used) {
    // Pawns: a white pawn takes upwards, so it stands below the target.
    const int16_t pawnFrom[2][2] = {{15, 17}, {-15, -17}};
    for (int16_t d : pawnFrom[side]) {
        const Square s = Square(target + d);
        if (board[s] == (PAWN | side) && !used.flag[s]) return s;
    }
    for (int16_t d : knightOffsets) {
        const Square s = Square(target + d);
        if (board[s] == (KNIGHT | side) && !used.flag[s]) return s;
    }
    Square bishop = 0, rook = 0, queen = 0;
    for (int16_t d : diagonalSteps) {
        const Square s = FirstOnLine(target, d, used);
        if (!s) continue;
        if (board[s] == (BISHOP | side) && !bishop) bishop = s;
        if (board[s] == (QUEEN | side) && !queen) queen = s;
    }
    if (bishop) return bishop;
    for (int16_t d : straightSteps) {
        const Square s = FirstOnLine(target, d, used);
        if (!s) continue;
        if (board[s] == (ROOK | side) && !rook) rook = s;
        if (board[s] == (QUEEN | side) && !queen) queen = s;
    }
    if (rook) return rook;
    if (queen) return queen;
    const Square king = kingSquare[side];
    if (!used.flag[king]) {
        const int d = int(target) - int(king);
        if (d == 1 || d == -1 || d == 15 || d == -15 || d == 16 || d == -16 || d == 17 || d == -17) return king;
    }
    return 0;
}

}  // namespace

int See(const Move& move) {
    Used used;
    int gain[40];
    int depth = 0;
    const Square target = move.to;
    const Piece mover = board[move.from];

    // 1. The move itself: what it takes, and what then stands on the square.
    gain[0] = move.captured ? seeValue[pieceKindTable.kind[move.captured]] : 0;
    int onSquare = seeValue[pieceKindTable.kind[mover]];
    if (move.flags & PROMOTION) {
        const int promoted = seeValue[pieceKindTable.kind[move.promotion]];
        gain[0] += promoted - seeValue[0];
        onSquare = promoted;
    }
    used.Mark(move.from);
    if (move.flags & EN_PASSANT) used.Mark(pawnPushTargets[sideToMove ^ 1][move.to][0]);

    // 2. The answers, cheapest attacker first, until one side runs out.
    uint8_t side = sideToMove ^ 1;
    while (depth < 38) {
        const Square attacker = CheapestAttacker(target, side, used);
        if (!attacker) break;
        // A king may not take while the square is still defended.
        if (board[attacker] & KING) {
            used.Mark(attacker);
            const bool defended = CheapestAttacker(target, side ^ 1, used) != 0;
            if (defended) break;
        }
        depth++;
        gain[depth] = onSquare - gain[depth - 1];
        onSquare = seeValue[pieceKindTable.kind[board[attacker]]];
        if (!used.flag[attacker]) used.Mark(attacker);
        side ^= 1;
    }

    // 3. Each side may stop taking when going on loses.
    while (depth > 0) {
        if (-gain[depth] < gain[depth - 1]) gain[depth - 1] = -gain[depth];
        depth--;
    }
    return gain[0];
}

}  // namespace fullold
