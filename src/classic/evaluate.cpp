// SPDX-License-Identifier: GPL-3.0-or-later
// The static evaluation: material plus piece-square sums, and a legal-move
// test that recognises mate and stalemate without generating moves. It runs
// at every quiescence node, so everything here walks the precomputed square
// tables and stops at the first legal move it finds.
#include "classic/eval.h"
#include "host/host.h"

namespace {

int KingHasMove();
int CanBlockCheck();

inline uint8_t Opponent(uint8_t side) { return uint8_t(side ^ 1); }

// A real piece (some kind bit) of the side's own colour.
inline bool IsOwn(uint8_t piece, uint8_t side) {
    return (piece & KIND_BITS) && (piece & 1) == side;
}

// An empty square or one the side may capture on.
inline bool IsTarget(uint8_t piece, uint8_t side) {
    return piece == EMPTY || IsEnemy(piece, side);
}

bool PawnHasMove(Square square, uint8_t side) {
    int pin = pinDirection[square];
    if ((pin == 0 || pin == 16 || pin == -16) && board[pawnPushTargets[side][square][0]] == EMPTY)
        return true;
    Square ep = epHistory[gamePly];
    for (int i = 0; i < 2; i++) {
        Square target = pawnCaptureTargets[side][square][i];
        if (target == 0 || !FreeAlong(pinDirection[square], pawnCaptureDirections[side][i])) continue;
        if (IsEnemy(board[target], side)) return true;
        // The generators' own test, so that both always agree on en passant.
        if (target == ep && EnPassantIsSafe(square, target)) return true;
    }
    return false;
}

bool KnightHasMove(Square square, uint8_t side) {
    if (pinDirection[square] != 0) return false;
    for (int i = 0; i < 8 && knightTargets[square][i] != 0; i++)
        if (IsTarget(board[knightTargets[square][i]], side)) return true;
    return false;
}

// A slider has a move when the first square of an allowed ray is free or
// hostile; the rest of the ray cannot add a move the first square lacks.
bool DiagonalHasMove(Square square, uint8_t side) {
    for (int i = 0; i < 4; i++) {
        Square first = diagonalRays[square][i][0];
        if (first != 0 && FreeAlong(pinDirection[square], diagonalDirections[i]) && IsTarget(board[first], side))
            return true;
    }
    return false;
}

bool StraightHasMove(Square square, uint8_t side) {
    for (int i = 0; i < 4; i++) {
        Square first = orthogonalRays[square][i][0];
        if (first != 0 && FreeAlong(pinDirection[square], orthogonalDirections[i]) && IsTarget(board[first], side))
            return true;
    }
    return false;
}

// Not in check: the first piece in list order with any legal move answers.
// The king is asked last, whatever its place in the list: each of its steps
// costs an attack test, and some other piece nearly always has a move.
bool AnyMoveOutOfCheck() {
    uint8_t side = sideToMove;
    for (int i = 0; i < pieceCount[side]; i++) {
        Square square = pieceList[side][i].square;
        uint8_t piece = pieceList[side][i].piece;
        if (piece & PAWN) {
            if (PawnHasMove(square, side)) return true;
        } else if (piece & KNIGHT) {
            if (KnightHasMove(square, side)) return true;
        } else if (!(piece & KING)) {
            if ((piece & (BISHOP | QUEEN)) && DiagonalHasMove(square, side)) return true;
            if ((piece & (ROOK | QUEEN)) && StraightHasMove(square, side)) return true;
        }
    }
    return KingHasMove();
}

// The first piece met from `from` along a ray is an own slider of the given
// kinds that may move along that ray's line.
bool OwnSliderOnRay(const Square* ray, int limit, int direction, uint8_t kinds, uint8_t side) {
    for (int j = 0; j < limit && ray[j] != 0; j++) {
        uint8_t piece = board[ray[j]];
        if (piece == EMPTY) continue;
        return IsOwn(piece, side) && (piece & kinds) && FreeAlong(pinDirection[ray[j]], direction);
    }
    return false;
}

// Some own piece other than the king reaches `square` along a line or by a
// knight's jump (captures of the checker and interpositions share this).
bool PieceReaches(Square square, uint8_t side) {
    for (int i = 0; i < 8 && knightTargets[square][i] != 0; i++) {
        Square from = knightTargets[square][i];
        if (board[from] == (side | KNIGHT) && pinDirection[from] == 0) return true;
    }
    for (int i = 0; i < 4; i++)
        if (OwnSliderOnRay(diagonalRays[square][i], 13, diagonalDirections[i], BISHOP | QUEEN, side))
            return true;
    for (int i = 0; i < 4; i++)
        if (OwnSliderOnRay(orthogonalRays[square][i], 14, orthogonalDirections[i], ROOK | QUEEN, side))
            return true;
    return false;
}

// One checker: capture it, take it en passant, block it, or step aside.
bool AnyMoveOutOfSingleCheck() {
    uint8_t side = sideToMove;
    uint8_t opponent = Opponent(side);
    Square checker = checkers[0].square;
    int direction = checkers[0].direction;

    // 1. A pawn captures the checker; pawnCaptureTargets of the other colour
    // from the checker's square are the squares such a pawn stands on.
    for (int i = 0; i < 2; i++) {
        Square from = pawnCaptureTargets[opponent][checker][i];
        if (from != 0 && board[from] == (side | PAWN) &&
            FreeAlong(pinDirection[from], pawnCaptureDirections[opponent][i]))
            return true;
    }

    // 2. The checker is the pawn that has just made its double step.
    Square ep = side == WHITE ? Square(checker + 16) : Square(checker - 16);
    if (epHistory[gamePly] == ep) {
        const Square besides[2] = {Square(checker + 1), Square(checker - 1)};
        for (Square from : besides) {
            if (board[from] != (side | PAWN)) continue;
            if (FreeAlong(pinDirection[from], int(ep) - int(from)) && EnPassantIsSafe(from, ep)) return true;
        }
    }

    // 3. A knight, bishop, rook or queen captures the checker.
    if (PieceReaches(checker, side)) return true;

    // 4. A distant slider can be blocked.
    if (direction != 0 && kingSquare[side] + direction != checker && CanBlockCheck()) return true;

    // 5. The king steps out of check.
    return KingHasMove();
}

// Castling needs no test of its own: whenever it is legal, the king's step
// towards the rook is legal too.
int KingHasMove() {
    uint8_t side = sideToMove;
    Square king = kingSquare[side];
    int found = 0;
    for (int i = 0; i < 4 && !found; i++) {
        Square to = orthogonalRays[king][i][0];
        if (to != 0 && IsTarget(board[to], side) && KingStepIsSafe(to)) found = 1;
    }
    for (int i = 0; i < 4 && !found; i++) {
        Square to = diagonalRays[king][i][0];
        if (to != 0 && IsTarget(board[to], side) && KingStepIsSafe(to)) found = 1;
    }
    return found;
}

int CanBlockCheck() {
    TINHAWK_CHECK(ScanIsCurrent(), "CanBlockCheck", "no check and pin scan of this position");
    uint8_t side = sideToMove;
    uint8_t opponent = Opponent(side);
    Square checker = checkers[0].square;
    int direction = checkers[0].direction;
    if (direction == 0) return 0;
    // Squares of the side's fourth rank, where a pawn's double step lands.
    int doubleStepRank = side == WHITE ? 4 : 5;
    // The squares between are empty by definition; testing it also keeps a
    // checker record that is not on the line from walking off the board.
    for (Square block = Square(kingSquare[side] + direction);
         block != checker && board[block] == EMPTY; block = Square(block + direction)) {
        // A pawn pushes onto the square: the square behind it as seen from
        // the side is the other colour's push target.
        Square from = pawnPushTargets[opponent][block][0];
        if (board[from] == EMPTY && RankOf(block) == doubleStepRank)
            from = pawnPushTargets[opponent][from][0];
        if (board[from] == (side | PAWN)) {
            int pin = pinDirection[from];
            if (pin == 0 || pin == 16 || pin == -16) return 1;
        }
        if (PieceReaches(block, side)) return 1;
    }
    return 0;
}

}  // namespace

// Material and mate stay apart: piece values inside their ranges can add up
// to more than the mate threshold, and such a score would be taken for a
// mate (a mate in one passed over, a search given up as lost). A position
// with a legal move therefore scores just short of the mate band at most.
int16_t MaterialScore() {
    const uint8_t side = sideToMove, other = Opponent(side);
    const int32_t score = (material[side] + pieceSquareSum[side]) - (material[other] + pieceSquareSum[other]);
    constexpr int32_t ceiling = mateThreshold - 1;
    return int16_t(score > ceiling ? ceiling : score < -ceiling ? -ceiling : score);
}

Evaluation Evaluate(uint16_t rootPly) {
    // 1. Checks and pins of the side to move; the capture generator that
    //    follows in the quiescence search relies on this scan too.
    ScanChecksAndPins();

    // 2. Is there any legal move?
    bool hasMove;
    switch (checkCount) {
        case 0: hasMove = AnyMoveOutOfCheck(); break;
        case 1: hasMove = AnyMoveOutOfSingleCheck(); break;
        case 2: hasMove = KingHasMove() != 0; break;
        default:
            Tell(MessageId::TimesInCheck, checkCount);
            hasMove = false;
            break;
    }

    // 3. Mate, stalemate, the in-check marker, else the static score.
    if (!hasMove) {
        if (checkCount != 0) return {int16_t(gamePly - rootPly - mateScore), Verdict::Mated};
        return {0, Verdict::Stalemate};
    }
    if (checkCount != 0) return {int16_t(-infinityScore), Verdict::InCheck};
    return {MaterialScore(), Verdict::Quiet};
}
