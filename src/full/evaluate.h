// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength evaluation as the search and the tools see it beyond
// engine.h: the trace a tuner recomputes scores from, and the traced
// evaluation that fills it. Scores are centipawns for the side to move.
#pragma once

#include "full/bitboard.h"
#include "full/weights.h"

namespace full {

class Position;

// Static score of the position for the side to move (also in engine.h).
int Evaluate(const Position& position);

// What the evaluation added up, so that a tuner can recompute its score for
// any weights without the position: the score is linear in every pair of
// weights but the king attack (the square of a sum, scaled) and the rule of
// pawnless endings (which depends on the score's sign). Colours index the
// arrays as in bitboard.h (White 0, Black 1).
struct EvalTrace {
    // By the int offset of a pair in Weights: the times the pair was added
    // for White less the times for Black. The pair's eg part at offset + 1
    // has the same coefficient; its entry stays 0.
    int coefficient[weightCount];
    int phase;  // 0 (bare kings and pawns) .. 24 (every piece on)
    Color sideToMove;
    // King attack by the attacking colour: whether it has a queen (without
    // one it counts nothing), its attackers (capped at 7) and the squares of
    // the enemy king's zone its pieces hit, by their type.
    bool attackQueen[2];
    int attackers[2];
    int attackHits[2][pieceTypes];
    // The pawnless-ending rule, by the colour whose score is positive:
    // eighths of the score that remain (8 all, 1 an eighth, 0 a draw).
    int endingEighths[2];
};

// The same score as Evaluate, filling the trace (cleared first). Offsets
// are counted from the position's weights record (Position::GetWeights).
// Only tuners and tests call it; Evaluate records nothing.
int EvaluateTraced(const Position& position, EvalTrace& trace);

}  // namespace full
