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
// is pinned against the king, else 0. Other squares hold stale values.
int16_t pinDirection[squareEntries];

namespace {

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

// One direction of the scan: the first piece from the king is either an own
// piece (then look behind it for a pinner) or an enemy slider (a checker).
template <int slots>
inline void ScanRay(const Square (*rays)[4][slots], Square king, int i, int16_t direction,
                    Piece sliders, uint8_t side, int& count) {
    for (const Square* ray = rays[king][i]; *ray; ray++) {
        Piece piece = board[*ray];
        if (piece == EMPTY) continue;
        if ((piece & 1) == side) {
            for (const Square* behind = rays[*ray][i]; *behind; behind++) {
                Piece other = board[*behind];
                if (other == EMPTY) continue;
                if (IsEnemySlider(other, side ^ 1, sliders)) pinDirection[*ray] = direction;
                break;
            }
        } else if (piece & sliders) {
            if (count < 2) checkers[count] = {*ray, direction};
            count++;
        }
        return;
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
    for (int i = 0; i < pieceCount[side]; i++) pinDirection[pieceList[side][i].square] = 0;

    // 2. Sliders, directions 17, 16, 15, -16, -15, 1, -17, -1.
    for (int i = 0; i < 4; i++) {
        ScanRay(diagonalRays, king, i, diagonalDirections[i], BISHOP | QUEEN, side, count);
        ScanRay(orthogonalRays, king, i, orthogonalDirections[i], ROOK | QUEEN, side, count);
    }

    // 3. Knights.
    for (const Square *t = knightTargets[king], *tEnd = t + 8; t < tEnd && *t; t++) {
        if (board[*t] == (KNIGHT | enemy)) {
            if (count < 2) checkers[count] = {*t, 0};
            count++;
        }
    }

    // 4. Pawns.
    for (int i = 0; i < 2; i++) {
        Square t = pawnCaptureTargets[side][king][i];
        if (t && board[t] == (PAWN | enemy)) {
            if (count < 2) checkers[count] = {t, 0};
            count++;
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

int IsSquareAttacked(Square square, uint8_t byColour) {
    // 1. Long-range pieces first.
    for (int i = 0; i < 4; i++) {
        for (const Square* r = diagonalRays[square][i]; *r; r++) {
            Piece piece = board[*r];
            if (piece == EMPTY) continue;
            if (IsEnemySlider(piece, byColour, BISHOP | QUEEN)) return 1;
            break;
        }
        for (const Square* r = orthogonalRays[square][i]; *r; r++) {
            Piece piece = board[*r];
            if (piece == EMPTY) continue;
            if (IsEnemySlider(piece, byColour, ROOK | QUEEN)) return 1;
            break;
        }
    }
    // 2. Knights.
    Piece knight = KNIGHT | byColour;
    for (const Square *t = knightTargets[square], *tEnd = t + 8; t < tEnd && *t; t++)
        if (board[*t] == knight) return 1;
    // 3. The king next to the square.
    Piece king = KING | byColour;
    for (int i = 0; i < 4; i++) {
        Square d = diagonalRays[square][i][0];
        if (d && board[d] == king) return 1;
        Square o = orthogonalRays[square][i][0];
        if (o && board[o] == king) return 1;
    }
    // 4. Pawns, from the squares a pawn of byColour captures onto the square.
    Piece pawn = PAWN | byColour;
    for (int i = 0; i < 2; i++) {
        Square t = pawnCaptureTargets[byColour ^ 1][square][i];
        if (t && board[t] == pawn) return 1;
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
