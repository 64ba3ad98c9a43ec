// SPDX-License-Identifier: GPL-3.0-or-later
// Attack detection: the check and pin scan of the side to move, the one
// square-attack test of the engine, and the first-piece walk along a ray.
#include "board/board.h"
#include "board/masks.h"

// Opponent pieces giving check to the side to move at the last scan (a third
// checker is counted but not stored).
uint8_t checkCount;
// The first two checkers in scan order; direction is the step from the king
// towards a sliding checker, 0 for a knight or pawn or a missing checker.
Checker checkers[2];
// For a piece of the side to move: the step from its king towards it when it
// is pinned against the king, else 0 (as every square the last scan did
// not pin).
int16_t pinDirection[squareEntries];

namespace {

// Squares whose pinDirection entry the last scan set; every other entry is
// 0, so the next scan resets only these instead of every own piece's.
Square pinnedSquares[8];
int pinnedCount = 0;

#ifdef TINHAWK_CHECKS
// The position the last scan was made of: its ply, key and side to move.
struct ScanStamp {
    uint16_t ply;
    uint64_t key;
    uint8_t side;
    bool made;
} lastScan{};
#endif

inline bool IsEnemySlider(Piece piece, uint8_t enemy, Piece kinds) {
    return (piece & kinds) && (piece & 1) == enemy;
}

// The walks below step along the board itself: the frame of OFF_BOARD bytes
// around the 64 squares ends every line one step past the edge, inside the
// array, so a walk needs no ray table and no bounds test.
template <int step>
inline int FirstOccupied(int from) {
    int s = from + step;
    while (board[s] == EMPTY) s += step;
    return s;
}

// The line through two squares, by their difference (to - from, -119..119;
// on a board 16 columns wide every difference names one row and one column
// offset): the index into scanSteps of the step along it, -1 for none.
constexpr int deltaOffset = 119;
// The scan's order of the eight lines out of the king.
constexpr int16_t scanSteps[8] = {17, 16, 15, -16, -15, 1, -17, -1};

struct LineTable {
    int8_t line[2 * deltaOffset + 1];
    constexpr LineTable() : line() {
        for (int dr = -7; dr <= 7; dr++) {
            for (int dc = -7; dc <= 7; dc++) {
                const int i = 16 * dr + dc + deltaOffset;
                const int ar = dr < 0 ? -dr : dr, ac = dc < 0 ? -dc : dc;
                line[i] = -1;
                if ((ar == ac || ar == 0 || ac == 0) && (ar | ac)) {
                    const int step = 16 * (dr > 0 ? 1 : dr < 0 ? -1 : 0) + (dc > 0 ? 1 : dc < 0 ? -1 : 0);
                    for (int k = 0; k < 8; k++)
                        if (scanSteps[k] == step) line[i] = int8_t(k);
                }
            }
        }
    }
};
constexpr LineTable lineTable;

// The step from a square towards another on one of its lines.
inline int StepTowards(int from, int to) { return scanSteps[lineTable.line[to - from + deltaOffset]]; }

using masks::squareMasks;

// The enemy's sliders of each line kind that stand on one of the square's
// lines (whatever stands between).
inline uint64_t AlignedSliders(Square square, uint8_t colour) {
    const uint64_t queens = pieceBitboards[QUEEN | colour];
    return ((pieceBitboards[BISHOP | colour] | queens) & squareMasks.diagonal[square]) |
           ((pieceBitboards[ROOK | colour] | queens) & squareMasks.straight[square]);
}

// One line of the scan: the first piece from the king is either an own
// piece (then look behind it for a pinner) or an enemy slider (a checker).
template <int step>
inline void ScanLine(int king, Piece sliders, uint8_t side, int& count) {
    int q = FirstOccupied<step>(king);
    Piece piece = board[q];
    if (piece == OFF_BOARD) return;
    if ((piece & 1) == side) {
        if (IsEnemySlider(board[FirstOccupied<step>(q)], side ^ 1, sliders)) {
            pinDirection[q] = step;
            pinnedSquares[pinnedCount++] = Square(q);
        }
    } else if (piece & sliders) {
        if (count < 2) checkers[count] = {Square(q), step};
        count++;
    }
}

}  // namespace

void ScanChecksAndPins() {
    uint8_t side = sideToMove;
    uint8_t enemy = side ^ 1;
    Square king = kingSquare[side];
    int count = 0;

    // 1. Reset what every scan rewrites.
    checkers[0].direction = checkers[1].direction = 0;
    for (int i = 0; i < pinnedCount; i++) pinDirection[pinnedSquares[i]] = 0;
    pinnedCount = 0;

    // A side without a king (king square 0, on the frame) has no lines.
    if (board[king] != OFF_BOARD) {
        // Only a line with an enemy slider of its kind on it can hold a
        // checker or a pinner, and only a knight a jump away can check: the
        // enemy's bitboards say which lines to walk and whether to look for
        // knights.
        unsigned lines = 0;
        for (uint64_t aligned = AlignedSliders(king, enemy); aligned; aligned &= aligned - 1)
            lines |= 1u << lineTable.line[squareBits.square[std::countr_zero(aligned)] - king + deltaOffset];

        // 2. Sliders, lines 17, 16, 15, -16, -15, 1, -17, -1.
        constexpr Piece diagonal = BISHOP | QUEEN, straight = ROOK | QUEEN;
        if (lines & 0x01) ScanLine<17>(king, diagonal, side, count);
        if (lines & 0x02) ScanLine<16>(king, straight, side, count);
        if (lines & 0x04) ScanLine<15>(king, diagonal, side, count);
        if (lines & 0x08) ScanLine<-16>(king, straight, side, count);
        if (lines & 0x10) ScanLine<-15>(king, diagonal, side, count);
        if (lines & 0x20) ScanLine<1>(king, straight, side, count);
        if (lines & 0x40) ScanLine<-17>(king, diagonal, side, count);
        if (lines & 0x80) ScanLine<-1>(king, straight, side, count);

        // 3. Knights, in knightOffsets order (squares off the board hold the
        //    frame byte, never a knight).
        if (pieceBitboards[KNIGHT | enemy] & squareMasks.knight[king]) {
            Piece knight = KNIGHT | enemy;
            for (int16_t offset : knightOffsets) {
                Square t = Square(king + offset);
                if (board[t] == knight) {
                    if (count < 2) checkers[count] = {t, 0};
                    count++;
                }
            }
        }

        // 4. Pawns.
        Piece pawn = PAWN | enemy;
        for (int i = 0; i < 2; i++) {
            Square t = Square(king + pawnCaptureDirections[side][i]);
            if (board[t] == pawn) {
                if (count < 2) checkers[count] = {t, 0};
                count++;
            }
        }
    }
    checkCount = uint8_t(count);
#ifdef TINHAWK_CHECKS
    lastScan = {gamePly, hashHistory[gamePly], sideToMove, true};
#endif
}

int ScanIsCurrent() {
#ifdef TINHAWK_CHECKS
    return lastScan.made && lastScan.ply == gamePly && lastScan.key == hashHistory[gamePly] &&
           lastScan.side == sideToMove;
#else
    return 1;
#endif
}

// A pawn of byColour on one of the two squares it captures onto the square
// from attacks it; of the other pieces, one that reaches the square from
// where it stands does, a slider when the line between is empty.
int IsSquareAttacked(Square square, uint8_t byColour) {
    if (board[square] == OFF_BOARD) return 0;
    Piece pawn = PAWN | byColour;
    if (board[square - pawnCaptureDirections[byColour][0]] == pawn ||
        board[square - pawnCaptureDirections[byColour][1]] == pawn)
        return 1;
    if ((pieceBitboards[KNIGHT | byColour] & squareMasks.knight[square]) ||
        (pieceBitboards[KING | byColour] & squareMasks.king[square]))
        return 1;
    for (uint64_t aligned = AlignedSliders(square, byColour); aligned; aligned &= aligned - 1) {
        const Square from = squareBits.square[std::countr_zero(aligned)];
        const int step = StepTowards(square, from);
        int between = square + step;
        while (board[between] == EMPTY) between += step;
        if (between == from) return 1;
    }
    return 0;
}

int KingStepIsSafe(Square to) {
    const uint8_t side = sideToMove;
    const Square king = kingSquare[side];
    const Piece kingPiece = board[king];
    // Lifted, so that a square straight behind the king on a checking line
    // is seen as attacked.
    board[king] = EMPTY;
    const int safe = !IsSquareAttacked(to, side ^ 1);
    board[king] = kingPiece;
    return safe;
}

int FirstPieceOnRay(uint8_t limit, const Square* ray, RayHit& out) {
    for (int i = 0; i < limit; i++) {
        Square s = ray[i];
        if (s == 0) return 0;
        Piece piece = board[s];
        if (piece == EMPTY && i + 1 < limit) continue;
        if (piece & OFF_BOARD) return 0;
        out = {s, piece};
        return 1;
    }
    return 0;
}

int EnPassantIsSafe(Square from, Square target) {
    uint8_t side = sideToMove;
    uint8_t enemy = side ^ 1;
    Square king = kingSquare[side];
    Square victim = pawnPushTargets[enemy][target][0];
    Piece mover = board[from], captured = board[victim];
    board[from] = EMPTY;
    board[victim] = EMPTY;
    int safe = 1;
    RayHit hit;

    // 1. Both pawns leave the king's rank at once.
    if (RankOf(king) == RankOf(victim)) {
        for (int i = 2; i < 4 && safe; i++)
            if (FirstPieceOnRay(14, orthogonalRays[king][i], hit) &&
                IsEnemySlider(hit.piece, enemy, ROOK | QUEEN))
                safe = 0;
    }
    // 2. The captured pawn may have shielded the king on a diagonal (only
    // possible in set-up positions).
    for (int i = 0; i < 4 && safe; i++) {
        const Square* ray = diagonalRays[king][i];
        bool through = false;
        for (const Square* r = ray; *r; r++)
            if (*r == victim) through = true;
        if (through && FirstPieceOnRay(14, ray, hit) && IsEnemySlider(hit.piece, enemy, BISHOP | QUEEN))
            safe = 0;
    }
    board[from] = mover;
    board[victim] = captured;
    return safe;
}
