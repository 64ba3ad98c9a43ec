// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength evaluation as the search and the tools see it beyond
// engine.h: the trace a tuner recomputes scores from, and the traced
// evaluation that fills it. Scores are centipawns for the side to move.
#pragma once

#include <cstdint>

#include "full/bitboard.h"
#include "full/weights.h"

namespace full {

class Position;

// Static score of the position for the side to move (also in engine.h).
int Evaluate(const Position& position);

// What the pawns alone add to the evaluation, by pawn key: each searcher
// keeps one, since a search meets few pawn formations many times. The
// score with the table is the score without it, to the centipawn; entries
// belong to one weights record, and the table forgets them all when the
// position's record changes.
class PawnTable {
public:
    // The passed pawns, which the evaluation needs too, are not kept: they
    // take a few shifts to find again, and a small entry more of them in
    // the cache.
    struct Entry {
        uint64_t key;
        int mg, eg;  // the structure's sum, White less Black
    };
    static constexpr int entries = 1 << 13;

    PawnTable() { Clear(); }
    void Clear();
    // The entry of the key's slot for this weights record (the table is
    // emptied first when the record is another than last time); it holds
    // the key's formation only when its key is the same.
    Entry& Slot(uint64_t pawnKey, const Weights* record) {
        if (record != record_) {
            Clear();
            record_ = record;
        }
        return table_[pawnKey & (entries - 1)];
    }

private:
    Entry table_[entries];
    const Weights* record_ = nullptr;
};

// The same score as Evaluate, with the pawns' terms from the table when it
// has them (and stored there when not).
int Evaluate(const Position& position, PawnTable& pawns);

// The denominator of EvalTrace::egScale: the whole endgame part.
constexpr int egScaleFull = 64;

// What the evaluation added up, so that a tuner can recompute its score for
// any weights without the position: the score is linear in every pair of
// weights but the king attack (the square of a sum, scaled), the endgame
// part's scale (a factor of the position's, taken before the blend) and the
// rule of pawnless endings (which depends on the score's sign). Colours
// index the arrays as in bitboard.h (White 0, Black 1).
struct EvalTrace {
    // By the int offset of a pair in Weights: the times the pair was added
    // for White less the times for Black. The pair's eg part at offset + 1
    // has the same coefficient; its entry stays 0.
    int coefficient[weightCount];
    int phase;  // 0 (bare kings and pawns) .. 24 (every piece on)
    // The endgame sum's share that counts, in 64ths (egScaleFull all): the
    // side to move's eg sum is multiplied by it and divided by egScaleFull,
    // rounding towards zero, before the blend.
    int egScale;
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
