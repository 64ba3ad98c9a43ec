// SPDX-License-Identifier: GPL-3.0-or-later
// The moves of one node in the order the search tries them, generated in
// stages so that a cut-off early in the list saves the rest of the work:
// the table's move (before anything is generated), the captures by victim
// and attacker with their exchange value reckoned as each is picked (the
// winning and even ones now, the losing ones kept for last), the killers,
// the counter-move, the quiet moves by history, then the losing captures.
// In check every evasion is scored at once in the same order. Quiescence
// has its own mode: captures and promotions (evasions in check) by victim
// and attacker.
//
// Every move handed out is pseudo-legal; the search asks IsLegal just
// before it makes one.
#pragma once

#include "full/engine.h"
#include "full/position.h"

namespace full {

// Success of quiet moves by side to move, from and to square.
using HistoryTable = int[2][64][64];
// Success of quiet moves by piece and square after one move: a searcher
// keeps one for each piece and square the move before (or two before) went
// to.
using ContinuationTable = int16_t[pieceCodes][64];
// Success of captures by the capturing piece, the square and the victim.
using CaptureTable = int16_t[pieceCodes][64][8];

// The value a capture or promotion wins before any recapture: the victim's,
// and what a promotion adds to the pawn.
inline int VictimValue(const Position& position, Move m) {
    int value = 0;
    if (m.Kind() == EnPassantMove) value = seeValue[Pawn];
    else if (m.IsCapture()) value = seeValue[TypeOf(position.PieceOn(m.To()))];
    if (m.IsPromotion()) value += seeValue[m.Promoted()] - seeValue[Pawn];
    return value;
}

// The lists of one node. The searcher keeps one per ply, so that no node
// clears kilobytes of lists it may never read.
struct MoveBuffer {
    Move moves[maxMoves];
    int scores[maxMoves];
    Move bad[maxMoves];
};

class MovePicker {
public:
    // A node of the main search. killers: the two of this ply (either may be
    // none); counter: the quiet move that last refuted the move before.
    // continuations: the tables of the moves one and two plies back (null
    // when the search orders without them); captures: the capture history
    // (null: none).
    MovePicker(const Position& position, MoveBuffer& buffer, Move tableMove, const Move* killers, Move counter,
               const HistoryTable& history, const Features& features,
               const ContinuationTable* const* continuations = nullptr, const CaptureTable* captures = nullptr);
    // A node of the quiescence search.
    MovePicker(const Position& position, MoveBuffer& buffer);

    // The search prunes every further quiet move that gives no check: their
    // order no longer matters, and they come as generated.
    void SkipQuietOrdering() { orderQuiets_ = false; }

    // The next move, or none when the node has no more.
    Move Next();
    // The move last handed out is a capture that loses material by the
    // exchange (only outside check, where such captures come last).
    bool BadCapture() const { return stage_ == Stage::BadCaptures; }
    // The moves generated and not yet handed out, in no particular order
    // (so that the search can fetch what it will need of them ahead).
    const Move* PendingBegin() const { return moves_ + current_; }
    const Move* PendingEnd() const { return moves_ + end_; }
    // True once after the captures (or the evasions) have been generated:
    // the move just handed out was the first of them.
    bool TakeNewCaptures() {
        const bool fresh = newCaptures_;
        newCaptures_ = false;
        return fresh;
    }

private:
    enum class Stage : uint8_t {
        TableMove, GenerateCaptures, GoodCaptures, FirstKiller, SecondKiller, Counter, GenerateQuiets, Quiets,
        BadCaptures, EvasionTableMove, GenerateEvasions, Evasions, GenerateQuiescence, Quiescence, Done
    };

    // The best scored move of the rest, moved to the front of it.
    Move PickBest();
    int CaptureOrder(Move m) const;
    // The order of a capture in the main search: CaptureOrder, and its
    // history when there is one.
    int MainCaptureOrder(Move m) const;
    int QuietOrder(Move m, const int (&history)[64][64]) const;
    bool Special(Move m) const;

    const Position& position_;
    const HistoryTable* history_ = nullptr;
    const ContinuationTable* const* continuations_ = nullptr;
    const CaptureTable* captures_ = nullptr;
    const Features* features_ = nullptr;
    Stage stage_;
    Move tableMove_;
    Move killers_[2];
    Move counter_;
    // The killers and counter-move already handed out, not to come again
    // among the quiet moves.
    Move special_[3];
    int specialCount_ = 0;
    bool orderQuiets_ = true;
    bool newCaptures_ = false;
    int current_ = 0;
    int end_ = 0;
    int badCount_ = 0;
    int badIndex_ = 0;
    Move* moves_;
    int* scores_;
    Move* bad_;
};

}  // namespace full
