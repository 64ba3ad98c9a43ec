// Attack detection: the check and pin scan of the side to move, the one
// square-attack test of the engine, and the first-piece walk along a ray.
#include "board/board.h"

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

template <int step>
inline bool SliderOnLine(int square, Piece kinds, uint8_t byColour) {
    return IsEnemySlider(board[FirstOccupied<step>(square)], byColour, kinds);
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
        // 2. Sliders, directions 17, 16, 15, -16, -15, 1, -17, -1.
        constexpr Piece diagonal = BISHOP | QUEEN, straight = ROOK | QUEEN;
        ScanLine<17>(king, diagonal, side, count);
        ScanLine<16>(king, straight, side, count);
        ScanLine<15>(king, diagonal, side, count);
        ScanLine<-16>(king, straight, side, count);
        ScanLine<-15>(king, diagonal, side, count);
        ScanLine<1>(king, straight, side, count);
        ScanLine<-17>(king, diagonal, side, count);
        ScanLine<-1>(king, straight, side, count);

        // 3. Knights, in knightOffsets order (squares off the board hold the
        //    frame byte, never a knight).
        Piece knight = KNIGHT | enemy;
        for (int16_t offset : knightOffsets) {
            Square t = Square(king + offset);
            if (board[t] == knight) {
                if (count < 2) checkers[count] = {t, 0};
                count++;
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
}

int IsSquareAttacked(Square square, uint8_t byColour) {
    if (board[square] == OFF_BOARD) return 0;
    // 1. Long-range pieces first.
    constexpr Piece diagonal = BISHOP | QUEEN, straight = ROOK | QUEEN;
    if (SliderOnLine<17>(square, diagonal, byColour) || SliderOnLine<16>(square, straight, byColour) ||
        SliderOnLine<15>(square, diagonal, byColour) || SliderOnLine<-16>(square, straight, byColour) ||
        SliderOnLine<-15>(square, diagonal, byColour) || SliderOnLine<1>(square, straight, byColour) ||
        SliderOnLine<-17>(square, diagonal, byColour) || SliderOnLine<-1>(square, straight, byColour))
        return 1;
    // 2. Knights.
    Piece knight = KNIGHT | byColour;
    for (int16_t offset : knightOffsets)
        if (board[square + offset] == knight) return 1;
    // 3. The king next to the square.
    Piece king = KING | byColour;
    for (int i = 0; i < 4; i++)
        if (board[square + diagonalDirections[i]] == king || board[square + orthogonalDirections[i]] == king)
            return 1;
    // 4. Pawns, from the squares a pawn of byColour captures onto the square.
    Piece pawn = PAWN | byColour;
    for (int i = 0; i < 2; i++)
        if (board[square - pawnCaptureDirections[byColour][i]] == pawn) return 1;
    return 0;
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
