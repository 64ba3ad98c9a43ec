// SPDX-License-Identifier: GPL-3.0-or-later
// The incremental evaluation terms: the values, piece-square tables and
// adjustments that MakeMove, UnmakeMove and PlacePiece add to material and
// pieceSquareSum. They live with the board so that the hot path reads them
// directly; the evaluation, which decides them, sets them through the
// routines here.
#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "host/host.h"

// Value of each piece code in evaluation units; both colour codes of a kind
// hold the same value, every other entry is 0.
uint16_t pieceValue[128];
uint8_t pieceValueRank[128];
uint32_t pieceValueVersion = 1;  // 0 names no values, for readers not yet current

// Working tables [kind][colour][square], rebuilt by the evaluation before
// every search; all zero until the first one.
int16_t pieceSquareTable[pieceKinds][2][squareEntries];

// Taken off the captured side's pieceSquareSum on a capture: 30 until the
// first material analysis, 80 from then on.
int32_t captureBonus = 30;

// Added to the castling side's pieceSquareSum by a short castling, half of
// it (rounded toward zero) by a long one; the castling_incentive setting.
int32_t castlingIncentive = 80;

namespace {

// Lookups of a piece code without a kind bit get this table of zeros.
const int16_t noTable[squareEntries] = {};

}  // namespace

void SetPieceValue(Piece kind, uint16_t value) {
    pieceValue[kind & KIND_BITS] = value;
    pieceValue[(kind & KIND_BITS) | WHITE] = value;

    // A kind's rank is the place of its value among the distinct values.
    uint16_t values[pieceKinds];
    for (int i = 0; i < pieceKinds; i++) values[i] = pieceValue[PAWN << i];
    std::sort(values, values + pieceKinds);
    uint16_t* const end = std::unique(values, values + pieceKinds);
    for (int i = 0; i < pieceKinds; i++) {
        const Piece k = Piece(PAWN << i);
        const uint8_t rank = uint8_t(std::lower_bound(values, end, pieceValue[k]) - values);
        pieceValueRank[k] = pieceValueRank[k | WHITE] = rank;
    }
    pieceValueVersion++;
}

void SetPieceSquareTables(const int16_t tables[pieceKinds][2][squareEntries]) {
    memcpy(pieceSquareTable, tables, sizeof pieceSquareTable);
}

void SetCaptureBonus(int32_t bonus) { captureBonus = bonus; }

void SetCastlingIncentive(int32_t incentive) { castlingIncentive = incentive; }

const int16_t* WrongPieceTable(Piece piece) {
    Tell(MessageId::WrongPieceTable, piece);
    return noTable;
}

// KEEP: the recomputation reports an empty line between the two colours'
// sums; it has always been part of what a new game and an edit print.
void ComputePieceSquareSums() {
    pieceSquareSum[WHITE] = ScratchPieceSquareSum(WHITE);
    Tell(MessageId::SumsSeparator);
    pieceSquareSum[BLACK] = ScratchPieceSquareSum(BLACK);
}

int16_t ScratchPieceSquareSum(uint8_t colour) {
    int16_t sum = 0;
    for (int i = 0; i < pieceCount[colour]; i++) {
        const PieceEntry& entry = pieceList[colour][i];
        sum = int16_t(sum + GetEvalTable(entry.piece, colour)[entry.square]);
    }
    return sum;
}
