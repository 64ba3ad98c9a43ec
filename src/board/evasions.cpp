// SPDX-License-Identifier: GPL-3.0-or-later
// Check evasions: with one checker, its captures by pieces other than the
// king, blocks on the line of a distant slider (from the king outwards), then
// king moves; with two checkers king moves only. Every evasion respects the
// pins of the scan, so none needs a legality test.
#include <initializer_list>

#include "board/board.h"
#include "board/generators.h"
#include "board/moveappend.h"

using namespace moveappend;

namespace {

// The first piece from `to` along each allowed direction moves back to `to`
// when it is an own slider of the given kinds that its pin lets go that way.
template <int slots>
inline void SlidersOnto(const Square (*rays)[4][slots], const int16_t* directions, Square to,
                        int16_t skip, Piece kinds, uint8_t side, uint8_t captured, uint8_t flags,
                        Move* buffer, int& count) {
    for (int i = 0; i < 4; i++) {
        int16_t m = directions[i];
        if (m == skip) continue;
        for (const Square* r = rays[to][i]; *r; r++) {
            Piece piece = board[*r];
            if (piece == EMPTY) continue;
            if ((piece & kinds) && (piece & 1) == side && FreeAlong(pinDirection[*r], m))
                Add(buffer, count, *r, to, captured, flags);
            break;
        }
    }
}

}  // namespace

void GeneratePawnCheckerCaptures(const Checker& checker, Move* buffer, int& count) {
    uint8_t side = sideToMove;
    uint8_t enemy = side ^ 1;
    Square c = checker.square;
    Piece captured = board[c];

    // 1. Pawns that capture onto the checker's square.
    for (int i = 0; i < 2; i++) {
        int16_t g = pawnCaptureDirections[enemy][i];
        if (g == -checker.direction) continue;
        Square e = pawnCaptureTargets[enemy][c][i];
        if (!e || board[e] != (PAWN | side) || !FreeAlong(pinDirection[e], g)) continue;
        if ((e >> 4) == SeventhRow(side)) AddPromotions(buffer, count, e, c, captured, side);
        else Add(buffer, count, e, c, captured, CAPTURE);
    }

    // 2. En passant of a checking pawn that has just made its double step.
    Square target = side == WHITE ? Square(c + 16) : Square(c - 16);
    if (epHistory[gamePly] != target) return;
    for (int offset : {1, -1}) {
        Square s = Square(c + offset);
        if (board[s] != (PAWN | side)) continue;
        if (!FreeAlong(pinDirection[s], target - s)) continue;
        if (EnPassantIsSafe(s, target)) Add(buffer, count, s, target, captured, EN_PASSANT | CAPTURE);
    }
}

void GenerateCheckerCaptures(const Checker& checker, Move* buffer, int& count) {
    uint8_t side = sideToMove;
    Square c = checker.square;
    Piece captured = board[c];
    int16_t towardsKing = int16_t(-checker.direction);

    GeneratePawnCheckerCaptures(checker, buffer, count);
    for (const Square *e = knightTargets[c], *eEnd = e + 8; e < eEnd && *e; e++)
        if (board[*e] == (KNIGHT | side) && pinDirection[*e] == 0)
            Add(buffer, count, *e, c, captured, CAPTURE);
    SlidersOnto(diagonalRays, diagonalDirections, c, towardsKing, BISHOP | QUEEN, side, captured,
                CAPTURE, buffer, count);
    SlidersOnto(orthogonalRays, orthogonalDirections, c, towardsKing, ROOK | QUEEN, side, captured,
                CAPTURE, buffer, count);
}

void GenerateInterpositions(const Checker& checker, Move* buffer, int& count) {
    uint8_t side = sideToMove;
    uint8_t enemy = side ^ 1;
    int16_t d = checker.direction;
    int thirdRank = side == WHITE ? 3 : 6;

    for (Square e = Square(kingSquare[side] + d); e != checker.square; e = Square(e + d)) {
        // 1. Pawn pushes, the double step through an empty third rank.
        Square f = pawnPushTargets[enemy][e][0];
        uint8_t flags = 0;
        if (board[f] == EMPTY && RankOf(f) == thirdRank) {
            f = pawnPushTargets[enemy][f][0];
            flags = DOUBLE_STEP;
        }
        if (board[f] == (PAWN | side)) {
            int16_t pin = pinDirection[f];
            if (pin == 0 || pin == 16 || pin == -16) {
                if ((f >> 4) == SeventhRow(side)) AddPromotions(buffer, count, f, e, 0, side);
                else Add(buffer, count, f, e, 0, flags);
            }
        }
        // 2. Knights.
        for (const Square *g = knightTargets[e], *gEnd = g + 8; g < gEnd && *g; g++)
            if (board[*g] == (KNIGHT | side) && pinDirection[*g] == 0) Add(buffer, count, *g, e, 0, 0);
        // 3. Sliders.
        SlidersOnto(diagonalRays, diagonalDirections, e, 0, BISHOP | QUEEN, side, 0, 0, buffer, count);
        SlidersOnto(orthogonalRays, orthogonalDirections, e, 0, ROOK | QUEEN, side, 0, 0, buffer, count);
    }
}

void GenerateEvasions(Move* buffer, int& count) {
    TINHAWK_CHECK(ScanIsCurrent(), "GenerateEvasions", "no check and pin scan of this position");
    Square king = kingSquare[sideToMove];
    if (checkCount == 1) {
        const Checker& checker = checkers[0];
        GenerateCheckerCaptures(checker, buffer, count);
        if (checker.direction && Square(king + checker.direction) != checker.square)
            GenerateInterpositions(checker, buffer, count);
    }
    GenerateKingMoves(king, buffer, count);
}
