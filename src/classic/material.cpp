// SPDX-License-Identifier: GPL-3.0-or-later
// Piece values and piece-square tables: the value settings turned into the
// board's piece values, the stored base tables of both phases with their
// scaling to the current pawn value, the working tables handed to the board
// before each search, and the material analysis that adjusts values and
// raises the draw flags before each engine search.
#include <cstring>

#include "classic/eval.h"

namespace {

// The stored base tables, indexed by square with the same entries for both
// colours (not mirrored for Black); only the 64 board squares are non-zero.
// The mailbox rows are listed from rank 1 up: the frame rows first, then per
// rank the frame column 0, files a..h and the frame columns 9..15. The two
// phases differ only in the pawn table.
const int16_t middlegamePawnBase[squareEntries] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
          0,   0,   0,   0,  16,  12, -10, -10, -10,   0,   0,   0,   0,   0,   0,   0,  // rank 1
          0,   0,   0,   0,  16,  12,  -5,  -5,  -5,   0,   0,   0,   0,   0,   0,   0,  // rank 2
          0,   0,   1,   5,   8,   8,   5,   1,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 3
          0,   0,   1,   6,  16,  12,   6,   1,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 4
          0,   0,   0,   0,  16,  12,  -5,  -5,  -5,   0,   0,   0,   0,   0,   0,   0,  // rank 5
          0,   0,   0,   0,  16,  12, -10, -10, -10,   0,   0,   0,   0,   0,   0,   0,  // rank 6
          0,  16,  16,  16,   6,   6,  16,  16,  16,   0,   0,   0,   0,   0,   0,   0,  // rank 7
          0,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 8
};

const int16_t endgamePawnBase[squareEntries] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
          0,   8,   8,   8,   8,   8,   8,   8,   8,   0,   0,   0,   0,   0,   0,   0,  // rank 1
          0,   2,   3,   4,   6,   6,   4,   3,   2,   0,   0,   0,   0,   0,   0,   0,  // rank 2
          0,   0,   1,   5,   8,   8,   5,   1,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 3
          0,   0,   1,   6,  16,  12,   6,   1,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 4
          0,   0,   0,   0,  16,  12,  -5,  -5,  -5,   0,   0,   0,   0,   0,   0,   0,  // rank 5
          0,   0,   0,   0,  16,  12, -10, -10, -10,   0,   0,   0,   0,   0,   0,   0,  // rank 6
          0,  16,  16,  16,   6,   6,  16,  16,  16,   0,   0,   0,   0,   0,   0,   0,  // rank 7
          0,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 8
};

const int16_t knightBase[squareEntries] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
          0, -10,  -3,   1,   3,   3,   1,  -3, -10,   0,   0,   0,   0,   0,   0,   0,  // rank 1
          0,  -8,   1,   5,   5,   5,   5,   1,  -8,   0,   0,   0,   0,   0,   0,   0,  // rank 2
          0,  -8,   2,  16,  16,  16,   5,   2,  -8,   0,   0,   0,   0,   0,   0,   0,  // rank 3
          0,  -8,   4,  16,  16,  16,   6,   4,  -8,   0,   0,   0,   0,   0,   0,   0,  // rank 4
          0,  -8,   4,  16,  16,  16,   7,   4,  -8,   0,   0,   0,   0,   0,   0,   0,  // rank 5
          0, -10,   0,   3,   4,   4,   3,   0, -10,   0,   0,   0,   0,   0,   0,   0,  // rank 6
          0, -16, -10,  -8,  -8,  -8,  -8, -10, -16,   0,   0,   0,   0,   0,   0,   0,  // rank 7
          0, -16, -16, -16, -16, -16, -16, -16, -16,  // rank 8
};

const int16_t bishopBase[squareEntries] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
          0,   8,  12,   8,   9,   9,   8,  12,   8,   0,   0,   0,   0,   0,   0,   0,  // rank 1
          0,  10,  10,  11,  11,  11,  11,  10,  10,   0,   0,   0,   0,   0,   0,   0,  // rank 2
          0,  11,  12,  13,  14,  14,  13,  12,  11,   0,   0,   0,   0,   0,   0,   0,  // rank 3
          0,  12,  13,  15,  17,  17,  15,  14,  12,   0,   0,   0,   0,   0,   0,   0,  // rank 4
          0,  13,  14,  16,  16,  16,  16,  14,  13,   0,   0,   0,   0,   0,   0,   0,  // rank 5
          0,  11,  14,  12,  12,  12,  12,  14,  11,   0,   0,   0,   0,   0,   0,   0,  // rank 6
          0,  13,  10,  10,  10,  10,  10,  10,  13,   0,   0,   0,   0,   0,   0,   0,  // rank 7
          0,   0, -16,   0,   0, -16,   0,   0,   0,  // rank 8
};

const int16_t rookBase[squareEntries] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
          0,   8,   8,   8,   8,   8,   8,   8,   8,   0,   0,   0,   0,   0,   0,   0,  // rank 1
          0,   0,   1,   2,   3,   3,   2,   1,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 2
          0,   0,   1,   2,   3,   3,   2,   1,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 3
          0,   0,   1,   2,   3,   3,   2,   1,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 4
          0,   7,   8,   9,  10,  10,   9,   8,   7,   0,   0,   0,   0,   0,   0,   0,  // rank 5
          0,  10,  11,  12,  13,  13,  12,  11,  10,   0,   0,   0,   0,   0,   0,   0,  // rank 6
          0,  10,  11,  12,  13,  13,  12,  11,  10,   0,   0,   0,   0,   0,   0,   0,  // rank 7
          0,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 8
};

const int16_t queenBase[squareEntries] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
          0,   8,   8,   8,   8,   8,   8,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 1
          0,   7,   8,   8,   7,   6,   5,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 2
          0,   8,   9,   9,   8,   7,   6,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 3
          0,  16,  16,  16,   8,   7,   6,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 4
          0,  16,  16,  16,   7,   6,   5,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 5
          0,   7,   8,   8,   7,   6,   5,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 6
          0,   7,   8,   8,   7,   6,   5,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 7
          0, -16,   0,   0,   0,   0,   0,   0,   0,  // rank 8
};

const int16_t kingBase[squareEntries] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frame
          0,   0,  10,  20,  40,  40,  20,  10,   0,   0,   0,   0,   0,   0,   0,   0,  // rank 1
          0,  10,  30,  50,  70,  70,  50,  30,  10,   0,   0,   0,   0,   0,   0,   0,  // rank 2
          0,  20,  50,  80, 110, 110,  80,  50,  20,   0,   0,   0,   0,   0,   0,   0,  // rank 3
          0,  40,  70, 110, 160, 160, 110,  70,  40,   0,   0,   0,   0,   0,   0,   0,  // rank 4
          0,  40,  70, 110, 160, 160, 110,  70,  40,   0,   0,   0,   0,   0,   0,   0,  // rank 5
          0,  20,  50,  80, 110, 110,  80,  50,  20,   0,   0,   0,   0,   0,   0,   0,  // rank 6
          0,  10,  30,  50,  70,  70,  50,  30,  10,   0,   0,   0,   0,   0,   0,   0,  // rank 7
          0,   0,  10,  20,  40,  40,  20,  10,   0,  // rank 8
};

}  // namespace

// The stored base sets of both phases, by kind.
const int16_t* const initialMiddlegameBase[pieceKinds] = {
    middlegamePawnBase, knightBase, bishopBase, rookBase, queenBase, kingBase};
const int16_t* const initialEndgameBase[pieceKinds] = {
    endgamePawnBase, knightBase, bishopBase, rookBase, queenBase, kingBase};

// The active copies of the base sets in the units of the current pawn value
// (stored value / scale divisor).
int16_t middlegameBase[pieceKinds][squareEntries];
int16_t endgameBase[pieceKinds][squareEntries];

// The analysis's flags; none is reset by a new game.
MaterialFlags materialFlags;

namespace {

// Material (king included) at or below which a side counts as in the endgame.
constexpr uint32_t endgameMaterial = 5000;

void RestoreStoredBaseSets() {
    for (int kind = 0; kind < pieceKinds; kind++) {
        memcpy(middlegameBase[kind], initialMiddlegameBase[kind], sizeof middlegameBase[kind]);
        memcpy(endgameBase[kind], initialEndgameBase[kind], sizeof endgameBase[kind]);
    }
}

// At process start the active sets hold the stored values.
struct ActiveSetsAtStart {
    ActiveSetsAtStart() { RestoreStoredBaseSets(); }
} activeSetsAtStart;

// Piece values are stored in 16 bits.
void SetKindValue(Piece kind, int32_t value) { SetPieceValue(kind, uint16_t(value)); }

}  // namespace

void SetPieceValues() {
    const Settings& values = settings;
    int32_t half = values.pawn_value / 2;
    SetKindValue(PAWN, endgameFlag ? values.pawn_value_endgame : values.pawn_value);
    SetKindValue(KNIGHT, endgameFlag ? values.knight_value_endgame : values.knight_value);
    int32_t bishop = values.bishop_value;
    if (bishopBonus) bishop += bishopDoubleBonus ? 2 * half : half;
    SetKindValue(BISHOP, bishop);
    SetKindValue(ROOK, values.rook_value_endgame + (rookBonus ? half : 0));
    SetKindValue(QUEEN, endgameFlag ? values.queen_value_endgame : values.queen_value);
    SetKindValue(KING, endgameFlag ? values.king_value_endgame : values.king_value);
}

void ScaleBaseTables() {
    // Always from the stored values: dividing the active set again at every
    // request would wipe it out after a few requests. A pawn value outside
    // 1..1000 has no divisor and leaves the stored values as they are.
    int pawn = pieceValue[PAWN | WHITE];
    int divisor = (pawn == 0 || pawn > 1000) ? 1 : 1000 / pawn;
    const int16_t* const* stored = endgameFlag ? initialEndgameBase : initialMiddlegameBase;
    int16_t (*active)[squareEntries] = endgameFlag ? endgameBase : middlegameBase;
    for (int kind = 0; kind < pieceKinds; kind++)
        for (int s = 0; s < squareEntries; s++) active[kind][s] = int16_t(stored[kind][s] / divisor);
}

void AnalyseMaterial() {
    // 1. Count the pieces by code (kings left out).
    int count[128] = {};
    for (int rank = 1; rank <= 8; rank++)
        for (int file = 1; file <= 8; file++) {
            Piece piece = board[MakeSquare(file, rank)];
            if (piece && !(piece & KING)) count[piece & 127]++;
        }
    uint8_t own = engineSide, opponent = engineSide ^ 1;
    auto both = [&](Piece kind) { return count[kind] + count[kind | WHITE]; };
    int pawns = both(PAWN), knights = both(KNIGHT), bishops = both(BISHOP), rooks = both(ROOK),
        queens = both(QUEEN);
    int n = pawns + knights + bishops + rooks + queens;
    auto ownCount = [&](Piece kind) { return count[kind | own]; };
    auto opponentCount = [&](Piece kind) { return count[kind | opponent]; };

    // 2. A lone pawn is worth twice as much, once per process.
    if (!pawnsDoubled && pawns == 1) {
        settings.pawn_value *= 2;
        settings.pawn_value_endgame *= 2;
        pawnsDoubled = 1;
    }

    // 3. Bonus flags from the engine's point of view.
    if (opponentCount(QUEEN) > ownCount(QUEEN)) {
        if (ownCount(ROOK) == 2) rookBonus = 1;
        if (ownCount(BISHOP) == 2) bishopDoubleBonus = 1;
    }
    if (opponentCount(BISHOP) > ownCount(BISHOP) && ownCount(ROOK) == 2) rookBonus = 1;
    if (opponentCount(ROOK) > ownCount(ROOK) && ownCount(BISHOP) == 2) bishopBonus = 1;
    if (opponentCount(KNIGHT) > ownCount(KNIGHT) && ownCount(BISHOP) == 2) bishopBonus = 1;

    // 4. A bonus goes when the pair it rewards is broken.
    if (bishopBonus && ownCount(BISHOP) < 2) {
        bishopBonus = 0;
        bishopDoubleBonus = 0;
    }
    if (rookBonus && ownCount(ROOK) < 2) rookBonus = 0;

    // 5. Captures weigh more from now on.
    SetCaptureBonus(80);

    // 6. Draw flags.
    bool drawishTest = n == 2;
    if (settings.use_insuf_draw && endgameFlag) {
        if (n == 0) insufficientMaterial = 1;
        if (n == 1 && (bishops == 1 || knights == 1)) insufficientMaterial = 1;
    }
    // One piece against one piece, or two knights: two rooks or two bishops
    // of one side against a bare king win, and must not bring offers.
    if (drawishTest) {
        bool rookEach = count[ROOK | WHITE] == 1 && count[ROOK | BLACK] == 1;
        bool rookAgainstBishop = count[ROOK | WHITE] == 1 && count[BISHOP | BLACK] == 1;
        if (rookEach || rookAgainstBishop || knights == 2) drawishMaterial = 1;
    }

    // 7. Values and tables for the material now on the board.
    SetPieceValues();
    ScaleBaseTables();
}

void PreparePieceSquareTables() {
    static int16_t tables[pieceKinds][2][squareEntries];
    memset(tables, 0, sizeof tables);
    const int16_t (*active)[squareEntries] = endgameFlag ? endgameBase : middlegameBase;
    for (int rank = 1; rank <= 8; rank++) {
        for (int file = 1; file <= 8; file++) {
            Square s = MakeSquare(file, rank);
            for (int kind = 1; kind < pieceKinds; kind++)
                tables[kind][WHITE][s] = tables[kind][BLACK][s] = active[kind][s];
            // Middlegame: pawns kept back score; endgame: advanced pawns score.
            int backward = 54 - 6 * rank, forward = 6 * rank;
            tables[0][WHITE][s] = int16_t(active[0][s] + (endgameFlag ? forward : backward));
            tables[0][BLACK][s] = int16_t(active[0][s] + (endgameFlag ? backward : forward));
        }
    }
    SetPieceSquareTables(tables);
    ComputePieceSquareSums();
}

int EndgameReached() {
    if (endgameFlag != 0) return 0;
    if (uint32_t(material[WHITE]) > endgameMaterial && uint32_t(material[BLACK]) > endgameMaterial) return 0;
    endgameFlag = 1;
    return 1;
}

void SetDrawishMaterial(int32_t drawish) { drawishMaterial = drawish; }

void ResetMaterialAnalysis() {
    materialFlags = MaterialFlags{};
    SetCaptureBonus(30);
    RestoreStoredBaseSets();
}
