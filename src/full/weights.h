// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength evaluation's weights: every number the evaluation adds
// up, in one record, so that a tuner can rewrite them all in one source file
// (weights.cpp) without touching the code that uses them. Units are
// centipawns; each term has a middlegame and an endgame part, blended by the
// material left on the board. Tables by square are from White's side, a1 =
// 0, b1 = 1, ..., h8 = 63; Black reads them mirrored by rank.
#pragma once

namespace full {

struct Pair {
    int mg;
    int eg;
};

struct Weights {
    Pair material[6];            // pawn, knight, bishop, rook, queen, king (0)
    Pair pieceSquare[6][64];
    Pair knightMobility[9];      // by the number of safe squares reached
    Pair bishopMobility[14];
    Pair rookMobility[15];
    Pair queenMobility[28];
    Pair passed[8];              // by the pawn's rank, counted from its own side
    Pair passedFreePath;         // per rank of a passer whose next square is empty, times the rank index
    Pair passedOwnKing;          // per square of distance from the own king to the stop square
    Pair passedEnemyKing;        // per square of distance from the enemy king to the stop square
    Pair connected[8];           // a pawn beside or defended by another, by its rank
    Pair isolated;
    Pair doubled;
    Pair backward;
    Pair bishopPair;
    Pair rookOpenFile;
    Pair rookSemiOpenFile;
    Pair rookSeventh;
    Pair kingShelter[8];         // per file next to the king, by the rank of the own pawn there (0: none)
    Pair kingOpenFile;           // per file next to the king without any pawn
    int kingAttackWeight[6];     // per attacked square near the enemy king, by the attacker's kind
    int kingAttackScale[8];      // percent of the weight sum, by the number of attackers
    // Threats, each to the credit of the side that makes it, by the type of
    // the piece attacked (the king is never counted as a victim).
    Pair threatByPawn[6];        // an enemy piece, not a pawn, that a pawn attacks
    Pair threatByMinor[6];       // an enemy piece a knight or bishop attacks; pawns only when no pawn guards them
    Pair threatByRook[6];        // an enemy queen, or a knight or bishop nothing guards, that a rook attacks
    Pair hanging;                // per enemy piece, not a pawn, attacked and guarded by nothing
    Pair threatByPawnPush;       // per enemy piece, not a pawn, that a safe one-step push would attack
    Pair safeCheck[6];           // by the checker's type: some square it reaches safely gives check
    Pair knightOutpost;          // on the 4th to 6th rank, guarded by a pawn, out of every enemy pawn's reach
    Pair bishopOutpost;
    // Passed pawns and pawns at the king, beyond the terms above.
    Pair passedRookBehind;       // an own rook behind the passer on its file, times the rank index
    Pair passedSafePath;         // no square ahead of the passer held or attacked by the enemy, times the rank index
    Pair passedUnstoppable;      // the enemy has only pawns and its king is outside the passer's square
    Pair pawnStorm[8];           // per file next to the king, by the rank of the nearest enemy pawn there (0: none)
    Pair bishopPawns;            // per own pawn on squares of a bishop's colour, per bishop
    Pair tempo;
};

extern const Weights weights;


// The record holds nothing but ints: a tuner sees it as weightCount numbers
// in the order of the members, each pair's mg first.
constexpr int weightCount = int(sizeof(Weights) / sizeof(int));
static_assert(sizeof(Pair) == 2 * sizeof(int));

// The offset of a member of weights, in ints from its start.
inline int WeightOffset(const void* member) {
    return int((static_cast<const char*>(member) - reinterpret_cast<const char*>(&weights)) / sizeof(int));
}

}  // namespace full
