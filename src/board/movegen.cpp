// SPDX-License-Identifier: GPL-3.0-or-later
// Legal move generation. Pins and checks are known from the scan before any
// move is produced, so no move is made and taken back to test legality. The
// order of the moves (piece-list order, then direction-table order) is the
// input order of the search's move ordering and so part of the behaviour.
#include <cstdlib>
#include <initializer_list>

#include "board/board.h"
#include "board/generators.h"
#include "board/masks.h"
#include "board/moveappend.h"
#include "board/poison.h"
#include "host/host.h"

using namespace moveappend;

// Move lists handed out and not yet freed.
uint16_t moveListCount = 0;
// GenerateMoves calls and the moves they produced, since the driver last
// reset them.
uint32_t generateCalls = 0;
uint32_t generatedMoves = 0;

namespace {

// A list's count is a byte, so a list holds at most 255 moves. One piece adds
// at most 27 moves (a queen), so the piece loop stops while a whole piece
// still fits; legal positions (at most 218 moves) never reach that point.
constexpr int listLimit = 255;
constexpr int pieceRoom = 28;

// Move lists are blocks of maxMoves records that the generators fill in
// place. A freed block waits on a free list for the next generation instead
// of going back to the allocator: the search asks for a list at almost every
// node. The counted hand-out (moveListCount) is unchanged; a spare block is
// not a list, and under AddressSanitizer all but its link is poisoned so that
// a read of a freed list still shows.
union ListBlock {
    ListBlock* nextSpare;
    Move moves[maxMoves];
};
ListBlock* spareBlocks = nullptr;

Move* AcquireBlock() {
    ListBlock* block = spareBlocks;
    if (block) {
        TINHAWK_UNPOISON(block, sizeof(ListBlock));
        spareBlocks = block->nextSpare;
    } else {
        block = static_cast<ListBlock*>(malloc(sizeof(ListBlock)));
        if (!block) FatalAllocationFailure();
    }
    return block->moves;
}

void ReturnBlock(Move* moves) {
    ListBlock* block = reinterpret_cast<ListBlock*>(moves);
    block->nextSpare = spareBlocks;
    spareBlocks = block;
    TINHAWK_POISON(reinterpret_cast<char*>(block) + sizeof(ListBlock*),
                              sizeof(ListBlock) - sizeof(ListBlock*));
}

// A generation with moves hands its block out as the list; an empty one
// keeps it and leaves the caller's list untouched.
void HandOut(Move* block, int count, MoveList& list) {
    if (count == 0) {
        ReturnBlock(block);
        return;
    }
    list = block;
    moveListCount++;
}

// Slider walks step along the board itself: the frame of OFF_BOARD bytes
// ends every line one step past the edge, so a walk reads no ray table and
// tests no end slot (IsEnemy is false for the frame byte). One compile-time
// step per line.
template <int step, bool capturesOnly>
inline void SlideAlong(int from, uint8_t side, Move* buffer, int& count) {
    int to = from + step;
    for (; board[to] == EMPTY; to += step)
        if (!capturesOnly) Add(buffer, count, Square(from), Square(to), 0, 0);
    Piece piece = board[to];
    if (IsEnemy(piece, side)) Add(buffer, count, Square(from), Square(to), piece, CAPTURE);
}

// One line of a slider. Looking for captures only, a line without an enemy
// piece on it (targets: the enemy's pieces) is not walked at all.
template <int step, bool capturesOnly>
inline void SliderLine(int from, int16_t pin, uint8_t side, uint64_t targets, Move* buffer, int& count) {
    if (!FreeAlong(pin, step)) return;
    if (capturesOnly && !(masks::squareMasks.ray[from][masks::RayIndex(step)] & targets)) return;
    SlideAlong<step, capturesOnly>(from, side, buffer, count);
}

// The lines of a bishop (or queen) in the order 17, 15, -15, -17, and of a
// rook (or queen) in the order 16, -16, 1, -1; a pinned piece keeps to its
// pin line.
template <bool capturesOnly>
inline void DiagonalMoves(int from, uint8_t side, uint64_t targets, Move* buffer, int& count) {
    int16_t pin = pinDirection[from];
    SliderLine<17, capturesOnly>(from, pin, side, targets, buffer, count);
    SliderLine<15, capturesOnly>(from, pin, side, targets, buffer, count);
    SliderLine<-15, capturesOnly>(from, pin, side, targets, buffer, count);
    SliderLine<-17, capturesOnly>(from, pin, side, targets, buffer, count);
}

template <bool capturesOnly>
inline void StraightMoves(int from, uint8_t side, uint64_t targets, Move* buffer, int& count) {
    int16_t pin = pinDirection[from];
    SliderLine<16, capturesOnly>(from, pin, side, targets, buffer, count);
    SliderLine<-16, capturesOnly>(from, pin, side, targets, buffer, count);
    SliderLine<1, capturesOnly>(from, pin, side, targets, buffer, count);
    SliderLine<-1, capturesOnly>(from, pin, side, targets, buffer, count);
}

// Knight jumps in knightOffsets order; a jump off the board lands on the
// frame, which is neither empty nor an enemy.
template <bool capturesOnly>
inline void KnightMoves(int from, uint8_t side, Move* buffer, int& count) {
    if (pinDirection[from]) return;
    for (int16_t offset : knightOffsets) {
        int to = from + offset;
        Piece target = board[to];
        if (IsEnemy(target, side)) Add(buffer, count, Square(from), Square(to), target, CAPTURE);
        else if (!capturesOnly && target == EMPTY) Add(buffer, count, Square(from), Square(to), 0, 0);
    }
}

// Captures, capturing promotions and en passant of the pawn on from; the
// part both pawn generators share. A capture square off the board holds the
// frame byte and is never the en-passant square.
inline void PawnCaptureMoves(Square from, uint8_t side, Move* buffer, int& count) {
    int16_t pin = pinDirection[from];
    bool promotes = (from >> 4) == SeventhRow(side);
    Square enPassant = epHistory[gamePly];
    for (int i = 0; i < 2; i++) {
        int16_t direction = pawnCaptureDirections[side][i];
        if (!FreeAlong(pin, direction)) continue;
        Square to = Square(from + direction);
        if (to == enPassant) {
            if (EnPassantIsSafe(from, to))
                Add(buffer, count, from, to, Piece(PAWN | (side ^ 1)), EN_PASSANT | CAPTURE);
            continue;
        }
        Piece piece = board[to];
        if (!IsEnemy(piece, side)) continue;
        if (promotes) AddPromotions(buffer, count, from, to, piece, side);
        else Add(buffer, count, from, to, piece, CAPTURE);
    }
}

}  // namespace

void FreeMoveList(MoveList& list) {
    if (list == nullptr) return;
    TINHAWK_CHECK(moveListCount > 0, "FreeMoveList", "more lists freed than handed out");
    ReturnBlock(list);
    moveListCount--;
    list = nullptr;
}

void ResetMoveListCount() { moveListCount = 0; }

void ResetGenerationCounts() {
    generateCalls = 0;
    generatedMoves = 0;
}

[[noreturn]] void FatalAllocationFailure() { TellFatal(MessageId::AllocationFailed); }

void GeneratePawnMoves(Square square, Move* buffer, int& count) {
    uint8_t side = sideToMove;
    int16_t pin = pinDirection[square];
    if (pin == 0 || pin == 16 || pin == -16) {
        Square to = pawnPushTargets[side][square][0];
        if (board[to] == EMPTY) {
            if ((square >> 4) == SeventhRow(side)) AddPromotions(buffer, count, square, to, 0, side);
            else Add(buffer, count, square, to, 0, 0);
            // Square 0 is on the frame, so a missing double step reads as blocked.
            Square twoSteps = pawnPushTargets[side][square][1];
            if (board[twoSteps] == EMPTY) Add(buffer, count, square, twoSteps, 0, DOUBLE_STEP);
        }
    }
    PawnCaptureMoves(square, side, buffer, count);
}

void GeneratePawnCaptures(Square square, Move* buffer, int& count) {
    uint8_t side = sideToMove;
    int16_t pin = pinDirection[square];
    if ((square >> 4) == SeventhRow(side) && (pin == 0 || pin == 16 || pin == -16)) {
        Square to = pawnPushTargets[side][square][0];
        if (board[to] == EMPTY) AddPromotions(buffer, count, square, to, 0, side);
    }
    PawnCaptureMoves(square, side, buffer, count);
}

void GenerateKingMoves(Square square, Move* buffer, int& count) {
    uint8_t side = sideToMove;
    uint8_t enemy = side ^ 1;
    int16_t d0 = checkers[0].direction, d1 = checkers[1].direction;

    // 1. Lift the king so that a slider's attack through its square shows.
    board[square] = EMPTY;

    // 2. Steps, orthogonal directions first.
    for (int pass = 0; pass < 2; pass++) {
        for (int i = 0; i < 4; i++) {
            int16_t m = pass == 0 ? orthogonalDirections[i] : diagonalDirections[i];
            Square to = pass == 0 ? orthogonalRays[square][i][0] : diagonalRays[square][i][0];
            if (!to) continue;
            Piece piece = board[to];
            if (piece == EMPTY) {
                if (m == d0 || -m == d0 || m == d1 || -m == d1) continue;
                if (!IsSquareAttacked(to, enemy)) Add(buffer, count, square, to, 0, 0);
            } else if ((piece & 1) != side) {
                if (-m == d0 || -m == d1) continue;
                if (!IsSquareAttacked(to, enemy)) Add(buffer, count, square, to, piece, CAPTURE);
            }
        }
    }

    // 3. Castling; the rights stand for the rook on its corner.
    if (checkCount == 0) {
        uint8_t rights = castlingHistory[gamePly];
        if (side == WHITE) {
            if ((rights & WS) && board[F1] == EMPTY && board[G1] == EMPTY &&
                !IsSquareAttacked(F1, enemy) && !IsSquareAttacked(G1, enemy))
                Add(buffer, count, E1, G1, 0, SHORT_CASTLE);
            if ((rights & WL) && board[D1] == EMPTY && board[C1] == EMPTY && board[B1] == EMPTY &&
                !IsSquareAttacked(D1, enemy) && !IsSquareAttacked(C1, enemy))
                Add(buffer, count, E1, C1, 0, LONG_CASTLE);
        } else {
            if ((rights & BS) && board[F8] == EMPTY && board[G8] == EMPTY &&
                !IsSquareAttacked(F8, enemy) && !IsSquareAttacked(G8, enemy))
                Add(buffer, count, E8, G8, 0, SHORT_CASTLE);
            if ((rights & BL) && board[D8] == EMPTY && board[C8] == EMPTY && board[B8] == EMPTY &&
                !IsSquareAttacked(D8, enemy) && !IsSquareAttacked(C8, enemy))
                Add(buffer, count, E8, C8, 0, LONG_CASTLE);
        }
    }

    // 4. Put the king back.
    board[kingSquare[side]] = Piece(KING | side);
}

namespace {

// The list of the side to move on the last scan: every legal move, or with
// capturesOnly the captures and promotions (every evasion when in check).
// Returns the number of moves in buffer, or -1 for a position with more
// than two checkers, which only an edited board can hold.
template <bool capturesOnly>
int GenerateList(Move* buffer) {
    int n = 0;
    uint8_t side = sideToMove;
    uint8_t enemy = side ^ 1;

    // 1. Three checkers: no list at all.
    if (checkCount > 2) {
        Tell(MessageId::TimesInCheck, checkCount);
        return -1;
    }

    // 2. In check: the evasions only.
    if (checkCount) {
        GenerateEvasions(buffer, n);
        return n;
    }

    // 3. Every piece in list order. Looking for captures only, a piece none
    //    of whose squares on an empty board holds an enemy piece is passed by.
    const uint64_t targets = capturesOnly ? masks::Pieces(enemy) : 0;
    // A pawn also takes en passant, and promotes from its seventh row.
    const uint64_t pawnTargets = capturesOnly ? targets | SquareBit(epHistory[gamePly]) : 0;
    for (int i = 0; i < pieceCount[side] && n <= listLimit - pieceRoom; i++) {
        Square from = pieceList[side][i].square;
        Piece piece = pieceList[side][i].piece;
        if (piece & PAWN) {
            if constexpr (capturesOnly) {
                if ((masks::squareMasks.pawnCaptures[side][from] & pawnTargets) || (from >> 4) == SeventhRow(side))
                    GeneratePawnCaptures(from, buffer, n);
            }
            else GeneratePawnMoves(from, buffer, n);
        } else if (piece & KNIGHT) {
            if (!capturesOnly || (masks::squareMasks.knight[from] & targets))
                KnightMoves<capturesOnly>(from, side, buffer, n);
        } else if (piece & KING) {
            if constexpr (capturesOnly) {
                if (!(masks::squareMasks.king[from] & targets)) continue;
                // Lifted, so that a slider's attack through its square shows.
                board[from] = EMPTY;
                for (int16_t step : {16, -16, 1, -1, 17, 15, -15, -17}) {
                    Square to = Square(from + step);
                    if (IsEnemy(board[to], side) && !IsSquareAttacked(to, enemy))
                        Add(buffer, n, from, to, board[to], CAPTURE);
                }
                board[from] = Piece(KING | side);
            } else {
                GenerateKingMoves(from, buffer, n);
            }
        } else {
            if (piece & (BISHOP | QUEEN)) DiagonalMoves<capturesOnly>(from, side, targets, buffer, n);
            if (piece & (ROOK | QUEEN)) StraightMoves<capturesOnly>(from, side, targets, buffer, n);
        }
    }
    return n;
}

}  // namespace

namespace {

// A block filled by GenerateList and handed out; -1 (count 0, no list) for
// a position GenerateList refuses.
template <bool capturesOnly>
int FillList(MoveList& list, uint8_t& count) {
    Move* buffer = AcquireBlock();
    const int n = GenerateList<capturesOnly>(buffer);
    if (n < 0) {
        ReturnBlock(buffer);
        count = 0;
        return -1;
    }
    count = uint8_t(n);
    HandOut(buffer, n, list);
    return n;
}

}  // namespace

void GenerateMoves(MoveList& list, uint8_t& count) {
    // Checks and pins of the position, then the list, counted.
    ScanChecksAndPins();
    const int n = FillList<false>(list, count);
    if (n < 0) return;
    generateCalls++;
    generatedMoves += uint32_t(n);
}

void GenerateCaptures(MoveList& list, uint8_t& count) {
    TINHAWK_CHECK(ScanIsCurrent(), "GenerateCaptures", "no check and pin scan of this position");
    FillList<true>(list, count);
}
