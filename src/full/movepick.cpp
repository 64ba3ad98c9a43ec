// SPDX-License-Identifier: GPL-3.0-or-later
// The staged move picker (see movepick.h).
#include "full/movepick.h"

#include <utility>

namespace full {

namespace {

// Scores of the evasions, which are ordered in one list.
constexpr int goodCaptureScore = 1 << 28;
// The bands must not overlap: killers score 2^27, 2^27 - 1 and the counter-move 2^27 - 2, so good
// captures stay above them and history scores below only while every capture order and history sum
// stays well under 2^27 in size.
constexpr int killerScore = 1 << 27;
constexpr int counterScore = (1 << 27) - 2;
constexpr int badCaptureScore = -(1 << 28);

}  // namespace

// The position, history and features are kept by reference or pointer and the lists live in the
// buffer, so all of them must outlive the picker. killers must point to two moves, which are
// copied.
MovePicker::MovePicker(const Position& position, MoveBuffer& buffer, Move tableMove, const Move* killers,
                       Move counter, const HistoryTable& history, const Features& features,
                       const ContinuationTable* const* continuations, const CaptureTable* captures)
    : position_(position),
      history_(&history),
      continuations_(continuations),
      captures_(captures),
      features_(&features),
      tableMove_(tableMove),
      counter_(counter),
      moves_(buffer.moves),
      scores_(buffer.scores),
      bad_(buffer.bad) {
    killers_[0] = killers[0];
    killers_[1] = killers[1];
    // The starting stage fixes the whole path: in check the picker runs through the evasion stages
    // alone and never reaches the separate killer, quiet or losing-capture stages.
    stage_ = position.InCheck() ? Stage::EvasionTableMove : Stage::TableMove;
    // A stored move is played only if this position could have made it.
    if (tableMove_ && !position.IsPseudoLegal(tableMove_)) tableMove_ = Move();
}

// history_ and features_ stay null here. That holds only because the two quiescence stages score
// with CaptureOrder and read neither, so a new use of them there needs a pointer first.
MovePicker::MovePicker(const Position& position, MoveBuffer& buffer)
    : position_(position),
      stage_(Stage::GenerateQuiescence),
      moves_(buffer.moves),
      scores_(buffer.scores),
      bad_(buffer.bad) {}

// Most valuable victim first, and of those the cheapest attacker.
int MovePicker::CaptureOrder(Move m) const {
    // The factor 16 against the division by 16 lets the attacker only break ties. With a pawn
    // worth 100 and a queen 900, pawn takes queen gives 14400 - 6 = 14394 and queen takes queen
    // 14400 - 56 = 14344.
    return VictimValue(position_, m) * 16 - seeValue[TypeOf(position_.PieceOn(m.From()))] / 16;
}

int MovePicker::MainCaptureOrder(Move m) const {
    // With a capture history the attacker's value drops out and the table takes its place. An
    // int16_t entry divided by 8 stays within 4096 either way, so it can outweigh a difference of
    // up to 256 in victim value.
    if (captures_ == nullptr) return CaptureOrder(m);
    const Piece piece = position_.PieceOn(m.From());
    // The target square of an en-passant capture is empty, so the pawn is named outright. A
    // promotion that captures nothing is filed under NoType.
    const int victim = m.Kind() == EnPassantMove ? Pawn : m.IsCapture() ? TypeOf(position_.PieceOn(m.To())) : NoType;
    return VictimValue(position_, m) * 16 + (*captures_)[piece][m.To()][victim] / 8;
}

int MovePicker::QuietOrder(Move m, const int (&history)[64][64]) const {
    int score = history[m.From()][m.To()];
    if (continuations_ != nullptr) {
        const Piece piece = position_.PieceOn(m.From());
        // Both tables are read whenever the array is given, so neither of its two pointers may be
        // null.
        score += (*continuations_[0])[piece][m.To()] + (*continuations_[1])[piece][m.To()];
    }
    return score;
}

bool MovePicker::Special(Move m) const {
    for (int i = 0; i < specialCount_; i++)
        if (special_[i] == m) return true;
    return false;
}

// One step of a selection sort, which needs current_ < end_. Moves and scores are swapped together
// to stay paired, and what lies from current_ on is still to come, which PendingBegin relies on.
Move MovePicker::PickBest() {
    int best = current_;
    for (int i = current_ + 1; i < end_; i++)
        if (scores_[i] > scores_[best]) best = i;
    if (best != current_) {
        std::swap(moves_[best], moves_[current_]);
        std::swap(scores_[best], scores_[current_]);
    }
    return moves_[current_++];
}

Move MovePicker::Next() {
    // A break leaves only the switch, and the loop then enters the stage just set. Stages that
    // yield one move advance stage_ before returning, so the next call resumes behind them.
    for (;;) {
        switch (stage_) {
            case Stage::TableMove:
                stage_ = Stage::GenerateCaptures;
                if (tableMove_) return tableMove_;
                break;

            case Stage::GenerateCaptures:
                end_ = position_.GenerateCaptures(moves_);
                for (int i = 0; i < end_; i++) scores_[i] = MainCaptureOrder(moves_[i]);
                current_ = 0;
                newCaptures_ = true;
                stage_ = Stage::GoodCaptures;
                break;

            case Stage::GoodCaptures:
                while (current_ < end_) {
                    const Move m = PickBest();
                    if (m == tableMove_) continue;
                    // The exchange is reckoned only now, for a capture that is
                    // about to be tried: a cut-off spares the rest of them.
                    if (features_->seeOrdering && !position_.SeeAtLeast(m, 0)) {
                        // Losing captures go to a list of their own because GenerateQuiets later
                        // writes over moves_. They keep the order in which they were picked.
                        bad_[badCount_++] = m;
                        continue;
                    }
                    return m;
                }
                stage_ = Stage::FirstKiller;
                break;

            case Stage::FirstKiller:
            case Stage::SecondKiller: {
                const Move m = stage_ == Stage::FirstKiller ? killers_[0] : killers_[1];
                stage_ = stage_ == Stage::FirstKiller ? Stage::SecondKiller : Stage::Counter;
                // A killer may not exist on this board, so it is tested in full before use.
                // Special catches a second killer equal to the first, and IsQuiet keeps out moves
                // the capture stages have already given.
                if (features_->killers && m && m != tableMove_ && m.IsQuiet() && !Special(m) &&
                    position_.IsPseudoLegal(m)) {
                    special_[specialCount_++] = m;
                    return m;
                }
                break;
            }

            case Stage::Counter: {
                stage_ = Stage::GenerateQuiets;
                const Move m = counter_;
                if (features_->counterMove && m && m != tableMove_ && m.IsQuiet() && !Special(m) &&
                    position_.IsPseudoLegal(m)) {
                    special_[specialCount_++] = m;
                    return m;
                }
                break;
            }

            case Stage::GenerateQuiets: {
                end_ = position_.GenerateQuiets(moves_);
                current_ = 0;
                stage_ = Stage::Quiets;
                // Without ordering the scores are left stale from the captures, which does no harm
                // since the Quiets stage then reads moves_ in sequence and never calls PickBest.
                if (!orderQuiets_) break;
                const auto& table = (*history_)[position_.SideToMove()];
                const bool byHistory = features_->history;
                for (int i = 0; i < end_; i++) scores_[i] = byHistory ? QuietOrder(moves_[i], table) : 0;
                break;
            }

            case Stage::Quiets:
                while (current_ < end_) {
                    // Picked one at a time: a cut-off or the pruning of late
                    // moves comes after the first few.
                    const Move m = orderQuiets_ ? PickBest() : moves_[current_++];
                    // The generator produces the table's move, the killers and the counter-move
                    // again, so those already handed out are dropped here.
                    if (m == tableMove_ || Special(m)) continue;
                    return m;
                }
                stage_ = Stage::BadCaptures;
                break;

            case Stage::BadCaptures:
                // The stage stays BadCaptures even while the last of them is handed out, since
                // BadCapture() reads it to describe that move. Only the following call moves on to
                // Done.
                if (badIndex_ < badCount_) return bad_[badIndex_++];
                stage_ = Stage::Done;
                break;

            case Stage::EvasionTableMove:
                stage_ = Stage::GenerateEvasions;
                if (tableMove_) return tableMove_;
                break;

            case Stage::GenerateEvasions: {
                end_ = position_.GenerateEvasions(moves_);
                const Features& f = *features_;
                const auto& table = (*history_)[position_.SideToMove()];
                for (int i = 0; i < end_; i++) {
                    const Move m = moves_[i];
                    int score;
                    if (!m.IsQuiet()) {
                        const bool good = !f.seeOrdering || position_.SeeAtLeast(m, 0);
                        score = MainCaptureOrder(m) + (good ? goodCaptureScore : badCaptureScore);
                    } else if (f.killers && m == killers_[0]) {
                        score = killerScore;
                    } else if (f.killers && m == killers_[1]) {
                        score = killerScore - 1;
                    } else if (f.counterMove && m == counter_) {
                        score = counterScore;
                    } else {
                        // Killers and the counter-move need no test for pseudo-legality in this
                        // loop, as they are only compared with moves generated for this position.
                        score = f.history ? QuietOrder(m, table) : 0;
                    }
                    scores_[i] = score;
                }
                current_ = 0;
                newCaptures_ = true;
                stage_ = Stage::Evasions;
                break;
            }

            case Stage::Evasions:
                while (current_ < end_) {
                    const Move m = PickBest();
                    if (m != tableMove_) return m;
                }
                stage_ = Stage::Done;
                break;

            case Stage::GenerateQuiescence:
                end_ = position_.InCheck() ? position_.GenerateEvasions(moves_) : position_.GenerateCaptures(moves_);
                // A quiet evasion has no victim and scores minus its piece's value over 16, so it
                // comes after the captures of any real value, cheapest piece first.
                for (int i = 0; i < end_; i++) scores_[i] = CaptureOrder(moves_[i]);
                current_ = 0;
                stage_ = Stage::Quiescence;
                break;

            case Stage::Quiescence:
                if (current_ < end_) return PickBest();
                stage_ = Stage::Done;
                break;

            case Stage::Done:
                // The stage does not change any more, so further calls keep returning no move.
                return Move();
        }
    }
}

}  // namespace full
