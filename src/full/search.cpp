// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength search (see search.h).
#include "full/search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace full {

namespace {

constexpr int historyLimit = 16384;
// A quiet move whose history is below minus this per ply of depth is not
// worth a search near the horizon. Histories learn 8 depth² a cut, and the
// quiet moves that reach this test near the horizon seldom stand below
// -1000: a margin of thousands a ply would never prune.
constexpr int historyPruningMargin = 64;
constexpr int historyPruningDepth = 4;

// Late-move reductions by depth and move number; built once.
const std::array<std::array<int8_t, 64>, 64>& Reductions() {
    static const auto table = [] {
        std::array<std::array<int8_t, 64>, 64> r{};
        for (int d = 1; d < 64; d++)
            for (int m = 1; m < 64; m++) r[d][m] = int8_t(0.75 + std::log(double(d)) * std::log(double(m)) / 2.25);
        return r;
    }();
    return table;
}

inline int ScoreToTable(int score, int ply) {
    if (score > mateBound) return score + ply;
    if (score < -mateBound) return score - ply;
    return score;
}

inline int ScoreFromTable(int score, int ply) {
    if (score > mateBound) return score - ply;
    if (score < -mateBound) return score + ply;
    return score;
}

inline bool Cuts(const TableHit& hit, int score, int alpha, int beta) {
    return hit.bound == BoundExact || (hit.bound == BoundLower && score >= beta) ||
           (hit.bound == BoundUpper && score <= alpha);
}

}  // namespace

int MateMoves(int score) {
    if (score > mateBound) return (mateValue - score + 1) / 2;
    if (score < -mateBound) return -((mateValue + score) / 2);
    return 0;
}

Searcher::Searcher(TranspositionTable& table, std::atomic<bool>& stop) : table_(table), stop_(stop) {
    Reductions();
    NewGame();
}

void Searcher::SetPosition(const Position& position) {
    position_ = position;
    // A ply of the search never allocates: its states are reserved here,
    // with room for the null moves and the quiescence below the last ply.
    position_.Reserve(maxSearchPly + 8);
}

void Searcher::NewGame() {
    std::memset(history_, 0, sizeof history_);
    std::memset(continuation_, 0, sizeof continuation_);
    std::memset(captureHistory_, 0, sizeof captureHistory_);
    std::memset(correction_, 0, sizeof correction_);
    for (auto& piece : counterMoves_)
        for (Move& m : piece) m = Move();
    for (auto& pair : killers_) pair[0] = pair[1] = Move();
    lines_.clear();
    completedDepth_ = 0;
}

void Searcher::StartSearch(const std::vector<Move>& only, uint64_t nodeLimit, SearchPoller* poller,
                           std::atomic<uint64_t>* sharedNodes, uint64_t sharedLimit) {
    nodes_.store(0, std::memory_order_relaxed);
    nodeLimit_ = nodeLimit;
    sharedNodes_ = sharedNodes;
    sharedLimit_ = sharedLimit;
    poller_ = poller;
    selectiveDepth_ = 0;
    rootPly_ = position_.Ply();
    for (auto& pair : killers_) pair[0] = pair[1] = Move();
    for (PlyState& state : stack_) state.excluded = Move();
    // The history of the last search still orders, at a quarter of its weight.
    for (auto& side : history_)
        for (auto& from : side)
            for (int& value : from) value /= 4;

    Move legal[maxMoves];
    const int count = position_.GenerateLegal(legal);
    rootMoves_.clear();
    for (int i = 0; i < count; i++)
        if (only.empty() || std::find(only.begin(), only.end(), legal[i]) != only.end()) rootMoves_.push_back(legal[i]);
    // None of the moves asked for is legal: the search is over all of them.
    if (rootMoves_.empty()) rootMoves_.assign(legal, legal + count);
    rootNodes_.assign(rootMoves_.size(), 0);
    lines_.clear();
    lines_.reserve(rootMoves_.size());
    newLines_.clear();
    newLines_.reserve(rootMoves_.size());
    linesFixed_ = 0;
    hasInterrupted_ = false;
    completedDepth_ = 0;
    bestMoveShare_ = 0;
}

void Searcher::CountNode(int ply) {
    const uint64_t n = nodes_.load(std::memory_order_relaxed) + 1;
    nodes_.store(n, std::memory_order_relaxed);
    if (ply > selectiveDepth_) selectiveDepth_ = ply;
    if (nodeLimit_ != 0 && n >= nodeLimit_) stop_.store(true, std::memory_order_relaxed);
    // Threads that share a node limit count together in batches: one atomic
    // addition per batch, and the limit passed by at most a batch a thread.
    constexpr uint64_t batch = 512;
    if (sharedNodes_ != nullptr && n % batch == 0 &&
        sharedNodes_->fetch_add(batch, std::memory_order_relaxed) + batch >= sharedLimit_)
        stop_.store(true, std::memory_order_relaxed);
    if ((n & 2047) == 0 && poller_ != nullptr) poller_->Poll();
}

void Searcher::Play(Move m, bool givesCheck, int ply) {
    stack_[ply].move = m;
    stack_[ply].moved = position_.PieceOn(m.From());
    stack_[ply].nullMove = false;
    stack_[ply].continuation = &continuation_[stack_[ply].moved][m.To()];
    position_.MakeMove(m, givesCheck);
    table_.Prefetch(position_.Key());
}

void Searcher::UpdateHistory(Color side, Move m, int bonus) {
    int& entry = history_[side][m.From()][m.To()];
    entry += bonus - entry * std::abs(bonus) / historyLimit;
}

namespace {

// The same gravity as the from-to history's, on the 16-bit tables.
inline void Teach(int16_t& entry, int bonus) {
    int value = entry;
    value += bonus - value * std::abs(bonus) / historyLimit;
    entry = int16_t(value);
}

}  // namespace

int Searcher::QuietHistory(Color side, Move m, Piece piece, ContinuationTable* const* continuations) const {
    int value = history_[side][m.From()][m.To()];
    if (continuations != nullptr) value += (*continuations[0])[piece][m.To()] + (*continuations[1])[piece][m.To()];
    return value;
}

void Searcher::UpdateQuietStats(Color side, Move m, int bonus, ContinuationTable* const* continuations) {
    UpdateHistory(side, m, bonus);
    if (continuations == nullptr) return;
    const Piece piece = position_.PieceOn(m.From());
    Teach((*continuations[0])[piece][m.To()], bonus);
    Teach((*continuations[1])[piece][m.To()], bonus);
}

namespace {

// Corrections are kept in 1/256 of a centipawn, as an average weighted by
// depth, and never beyond 64 centipawns.
constexpr int correctionGrain = 256;
constexpr int correctionWeightScale = 256;
constexpr int correctionMax = 64 * correctionGrain;

}  // namespace

int Searcher::Corrected(int rawEval) const {
    const int entry = correction_[position_.SideToMove()][position_.PawnKey() & (correctionSize - 1)];
    return std::clamp(rawEval + entry / correctionGrain, -mateBound + 1, mateBound - 1);
}

void Searcher::UpdateCorrection(int difference, int depth) {
    int& entry = correction_[position_.SideToMove()][position_.PawnKey() & (correctionSize - 1)];
    const int weight = std::min(depth + 1, 16);
    entry = (entry * (correctionWeightScale - weight) + difference * correctionGrain * weight) / correctionWeightScale;
    entry = std::clamp(entry, -correctionMax, correctionMax);
}

void Searcher::UpdateCaptureHistory(Move m, int bonus) {
    const Piece piece = position_.PieceOn(m.From());
    const int victim = m.Kind() == EnPassantMove ? Pawn : m.IsCapture() ? TypeOf(position_.PieceOn(m.To())) : NoType;
    Teach(captureHistory_[piece][m.To()][victim], bonus);
}

bool Searcher::RootAllowed(Move m) const {
    if (std::find(rootMoves_.begin(), rootMoves_.end(), m) == rootMoves_.end()) return false;
    for (int i = 0; i < linesFixed_; i++)
        if (newLines_[i].move == m) return false;
    return true;
}

int Searcher::RootIndex(Move m) const {
    return int(std::find(rootMoves_.begin(), rootMoves_.end(), m) - rootMoves_.begin());
}

// ---------------------------------------------------------------------------
// Quiescence: captures (every evasion in check) until the position is quiet.
// ---------------------------------------------------------------------------

int Searcher::Quiesce(int alpha, int beta, int ply) {
    CountNode(ply);
    if (Stopped()) return 0;
    pvLength_[ply] = ply;
    if (ply > 0 && (position_.IsDraw(rootPly_) || position_.InsufficientMaterial())) return 0;
    const bool inCheck = position_.InCheck();
    if (ply >= maxSearchPly) return inCheck ? 0 : Evaluate(position_, pawnTable_);

    // Table: any stored result is at least as deep as this.
    const uint64_t key = position_.Key();
    TableHit hit{};
    const bool found = Probe(key, hit);
    if (found) {
        const int score = ScoreFromTable(hit.score, ply);
        if (Cuts(hit, score, alpha, beta)) return score;
    }

    int best = -mateValue + ply;
    int standPat = 0;
    if (!inCheck) {
        standPat = found ? hit.eval : Evaluate(position_, pawnTable_);
        if (standPat >= beta) return standPat;
        if (standPat > alpha) alpha = standPat;
        best = standPat;
    }

    const int oldAlpha = alpha;
    Move bestMove;
    int legal = 0;
    MovePicker picker(position_, buffers_[ply]);
    bool fetched = false;
    while (const Move m = picker.Next()) {
        // The table's buckets of the other moves worth trying, fetched once
        // the list is made: a child of quiescence is searched so quickly
        // that a fetch at its own move comes too late to hide the memory's
        // latency.
        if (!fetched && features_.table) {
            fetched = true;
            const auto worthTrying = [&](Move x) {
                return inCheck || x.IsPromotion() || standPat + VictimValue(position_, x) + 200 > alpha;
            };
            if (worthTrying(m)) table_.Prefetch(position_.KeyAfter(m));
            for (const Move* other = picker.PendingBegin(); other != picker.PendingEnd(); other++)
                if (worthTrying(*other)) table_.Prefetch(position_.KeyAfter(*other));
        }
        if (!inCheck) {
            // Underpromotions never matter here.
            if (m.IsPromotion() && m.Promoted() != Queen) continue;
            // A capture that cannot lift the score near alpha, or loses material.
            if (!m.IsPromotion() && standPat + VictimValue(position_, m) + 200 <= alpha) continue;
            if (features_.quiescenceSeePruning && !position_.SeeAtLeast(m, 0)) continue;
        }
        if (!position_.IsLegal(m)) continue;
        legal++;
        Play(m, position_.GivesCheck(m), ply);
        const int score = -Quiesce(-beta, -alpha, ply + 1);
        position_.UnmakeMove();
        if (Stopped()) return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                bestMove = m;
                if (score >= beta) break;
            }
        }
    }
    if (inCheck && legal == 0) return -mateValue + ply;
    const Bound bound = best >= beta ? BoundLower : alpha > oldAlpha ? BoundExact : BoundUpper;
    Store(key, bestMove.data, ScoreToTable(best, ply), inCheck ? 0 : standPat, 0, bound);
    return best;
}

// ---------------------------------------------------------------------------
// The principal-variation search.
// ---------------------------------------------------------------------------

int Searcher::Search(int depth, int alpha, int beta, int ply) {
    const bool isPv = beta - alpha > 1;
    const bool root = ply == 0;
    pvLength_[ply] = ply;

    // 1. Draws, and mate-distance pruning: no line here beats a mate found nearer the root.
    if (!root) {
        if (position_.IsDraw(rootPly_) || position_.InsufficientMaterial()) return 0;
        if (ply >= maxSearchPly) return position_.InCheck() ? 0 : Evaluate(position_, pawnTable_);
        if (features_.mateDistancePruning) {
            alpha = std::max(alpha, -mateValue + ply);
            beta = std::min(beta, mateValue - ply - 1);
            if (alpha >= beta) return alpha;
        }
    }

    // 2. Check extension, then the horizon.
    const bool inCheck = position_.InCheck();
    if (inCheck && features_.checkExtension) depth++;
    if (depth <= 0) return Quiesce(alpha, beta, ply);

    CountNode(ply);
    if (Stopped()) return 0;

    // 3. Table probe; outside the principal variation a deep enough bound decides.
    const uint64_t key = position_.Key();
    TableHit hit{};
    const bool found = Probe(key, hit);
    const Move tableMove = found ? Move(hit.move) : Move();
    // A search that leaves out one move (the singular test below) is not
    // this node's: the table neither decides it nor learns from it.
    const Move excluded = stack_[ply].excluded;
    if (found && !isPv && !excluded && hit.depth >= depth) {
        const int score = ScoreFromTable(hit.score, ply);
        if (Cuts(hit, score, alpha, beta)) return score;
    }

    // 4. Static evaluation, improved by a stored bound that says more.
    int eval = 0;
    int rawEval = 0;
    int staticEval = 0;  // rawEval, corrected by what searches of like pawns found
    if (!inCheck) {
        rawEval = found ? hit.eval : Evaluate(position_, pawnTable_);
        staticEval = features_.correctionHistory ? Corrected(rawEval) : rawEval;
        eval = staticEval;
        if (found) {
            const int score = ScoreFromTable(hit.score, ply);
            if ((hit.bound == BoundLower && score > eval) || (hit.bound == BoundUpper && score < eval)) eval = score;
        }
    }
    stack_[ply].staticEval = inCheck ? -infiniteScore : staticEval;
    const bool improving = !inCheck && ply >= 2 && staticEval > stack_[ply - 2].staticEval;
    killers_[ply + 1][0] = killers_[ply + 1][1] = Move();
    const Color us = position_.SideToMove();

    // 5. Reverse futility: far enough above beta that a shallow search will not fall back.
    if (features_.reverseFutility && !isPv && !inCheck && !excluded && depth <= 7 && beta > -mateBound &&
        beta < mateBound && eval - 80 * (depth - improving) >= beta)
        return eval;

    // 6. Null move: even passing keeps the score above beta.
    if (features_.nullMove && !isPv && !inCheck && !excluded && depth >= 3 && eval >= beta && !root &&
        !stack_[ply - 1].nullMove && position_.NonPawnMaterial(us) > 0 && beta > -mateBound) {
        const int r = 3 + depth / 4 + std::min((eval - beta) / 200, 3);
        stack_[ply].nullMove = true;
        stack_[ply].move = Move();
        stack_[ply].moved = NoPiece;
        stack_[ply].continuation = &continuation_[NoPiece][0];
        position_.MakeNullMove();
        const int score = -Search(depth - 1 - r, -beta, -beta + 1, ply + 1);
        position_.UnmakeNullMove();
        stack_[ply].nullMove = false;
        if (Stopped()) return 0;
        if (score >= beta) return score >= mateBound ? beta : score;
    }

    // 7. ProbCut: a good capture whose shallow search stays above beta by a
    //    margin would, searched fully, stay above beta. Not when the table
    //    already knows from a deep enough search that it does not.
    const int probBeta = beta + 200 - 50 * improving;
    if (features_.probCut && !isPv && !inCheck && !excluded && depth >= 5 && std::abs(beta) < mateBound &&
        !(found && hit.depth >= depth - 3 && ScoreFromTable(hit.score, ply) < probBeta)) {
        MovePicker captures(position_, buffers_[ply]);
        while (const Move m = captures.Next()) {
            if (m.IsPromotion() && m.Promoted() != Queen) continue;
            if (!position_.SeeAtLeast(m, probBeta - staticEval)) continue;
            if (!position_.IsLegal(m)) continue;
            Play(m, position_.GivesCheck(m), ply);
            int score = -Quiesce(-probBeta, -probBeta + 1, ply + 1);
            if (score >= probBeta && !Stopped()) score = -Search(depth - 4, -probBeta, -probBeta + 1, ply + 1);
            position_.UnmakeMove();
            if (Stopped()) return 0;
            if (score >= probBeta) {
                Store(key, m.data, ScoreToTable(score, ply), rawEval, depth - 3, BoundLower);
                return score;
            }
        }
    }

    // 8. Internal iterative reduction: without a table move this node is
    //    probably new, and searched cheaper.
    if (features_.internalReduction && depth >= 4 && !tableMove) depth--;

    // 9. The moves, best first.
    Move counter;
    if (ply > 0 && !stack_[ply - 1].nullMove && stack_[ply - 1].move)
        counter = counterMoves_[stack_[ply - 1].moved][stack_[ply - 1].move.To()];
    // The continuation tables of the moves one and two plies back (a pass
    // and the plies before the root share one of their own).
    ContinuationTable* const rootContinuation = &continuation_[NoPiece][0];
    ContinuationTable* const continuations[2] = {ply >= 1 ? stack_[ply - 1].continuation : rootContinuation,
                                                 ply >= 2 ? stack_[ply - 2].continuation : rootContinuation};
    ContinuationTable* const* const followUps = features_.continuationHistory ? continuations : nullptr;
    MovePicker picker(position_, buffers_[ply], tableMove, killers_[ply], counter, history_, features_, followUps,
                      features_.captureHistory ? &captureHistory_ : nullptr);

    const int oldAlpha = alpha;
    int best = -infiniteScore;
    Move bestMove;
    int legal = 0;
    int searched = 0;
    int quietsSeen = 0;
    Move* const quietsTried = quietsTried_[ply];
    int quietCount = 0;
    Move* const capturesTried = capturesTried_[ply];
    int captureCount = 0;

    bool pruningQuiets = false;
    // Futility prunes every quiet move but the killers once a move has been
    // searched: known before the quiet moves are generated, so that they
    // need no ordering.
    const bool futile = features_.futility && !isPv && !inCheck && !root && depth <= 6;
    while (true) {
        if (!pruningQuiets && futile && searched > 0 && best > -mateBound && eval + 100 + 80 * depth <= alpha) {
            pruningQuiets = true;
            picker.SkipQuietOrdering();
        }
        const Move m = picker.Next();
        if (!m) break;
        if (root && !RootAllowed(m)) continue;
        if (m == excluded) continue;
        const bool quiet = m.IsQuiet();
        const bool killer = m == killers_[ply][0] || m == killers_[ply][1];
        // Once the quiet moves are pruned, one that gives no check goes
        // whether it is legal or not: no need to ask.
        if (pruningQuiets && quiet && !killer && !position_.GivesCheck(m)) continue;
        // The captures' (or evasions') buckets ahead, as in quiescence.
        if (picker.TakeNewCaptures() && features_.table) {
            table_.Prefetch(position_.KeyAfter(m));
            for (const Move* other = picker.PendingBegin(); other != picker.PendingEnd(); other++)
                table_.Prefetch(position_.KeyAfter(*other));
        }
        if (!position_.IsLegal(m)) continue;
        legal++;

        // 10. Pruning of late moves far below alpha (never the first move, and
        //    never a quiet move that gives check: it is played to find out).
        bool prunable = false;
        if (!root && !inCheck && best > -mateBound && searched > 0) {
            if (quiet) {
                quietsSeen++;
                if (features_.lateMovePruning && !isPv && depth <= 7 &&
                    quietsSeen > (3 + depth * depth) / (improving ? 1 : 2))
                    prunable = true;
                if (features_.futility && !isPv && depth <= 6 && eval + 100 + 80 * depth <= alpha && !killer)
                    prunable = true;
                // Unlike the two above, these say nothing of the quiet
                // moves that follow: only this one goes.
                if (!isPv && !killer && m != counter) {
                    if (features_.historyPruning && depth <= historyPruningDepth &&
                        QuietHistory(us, m, position_.PieceOn(m.From()), followUps) < -historyPruningMargin * depth)
                        continue;
                    if (features_.seeQuietPruning && depth <= 8 && !position_.SeeAtLeast(m, -20 * depth * depth))
                        continue;
                }
            } else if (features_.seeOrdering && depth <= 6 && picker.BadCapture() &&
                       !position_.SeeAtLeast(m, -100 * depth)) {
                continue;
            }
        }

        // Once one quiet move is pruned every later one is but a killer (the
        // counts and alpha only grow): their order no longer matters.
        if (prunable) {
            pruningQuiets = true;
            picker.SkipQuietOrdering();
        }
        const bool givesCheck = position_.GivesCheck(m);
        if (prunable && !givesCheck) continue;

        // 11. Singular extension: the table's move, when every other move
        //     fails well below its stored score at a reduced depth, is the
        //     only good one and is searched deeper. If instead even the
        //     others reach beta, more than one move refutes: the node cuts.
        int extension = 0;
        if (features_.singularExtension && !root && m == tableMove && !excluded && depth >= 8 &&
            hit.depth >= depth - 3 && hit.bound != BoundUpper) {
            const int tableScore = ScoreFromTable(hit.score, ply);
            if (std::abs(tableScore) < mateBound) {
                const int singularBeta = tableScore - 2 * depth;
                stack_[ply].excluded = m;
                const int value = Search((depth - 1) / 2, singularBeta - 1, singularBeta, ply);
                stack_[ply].excluded = Move();
                if (Stopped()) return 0;
                if (value < singularBeta) extension = 1;
                else if (singularBeta >= beta) return singularBeta;
            }
        }

        const uint64_t nodesBefore = root ? Nodes() : 0;
        Play(m, givesCheck, ply);
        int score;
        const int newDepth = depth - 1 + extension;
        if (searched == 0) {
            score = -Search(newDepth, -beta, -alpha, ply + 1);
        } else {
            // 12. Late-move reductions of quiet moves, then the zero window.
            int r = 0;
            if (features_.lateMoveReductions && depth >= 3 && quiet && searched >= (isPv ? 3 : 2)) {
                r = Reductions()[std::min(depth, 63)][std::min(searched, 63)];
                if (!isPv) r++;
                if (improving) r--;
                if (killer || m == counter) r--;
                if (givesCheck || inCheck) r--;
                // The move is made: its piece is the one the stack keeps.
                r -= QuietHistory(us, m, stack_[ply].moved, followUps) / (followUps != nullptr ? 8000 : 5000);
                r = std::clamp(r, 0, std::max(newDepth - 1, 0));
            }
            // A stopped child's score means nothing: no search again on it.
            score = -Search(newDepth - r, -alpha - 1, -alpha, ply + 1);
            if (r > 0 && score > alpha && !Stopped()) score = -Search(newDepth, -alpha - 1, -alpha, ply + 1);
            if (isPv && score > alpha && score < beta && !Stopped()) score = -Search(newDepth, -beta, -alpha, ply + 1);
        }
        position_.UnmakeMove();
        if (root) rootNodes_[RootIndex(m)] += Nodes() - nodesBefore;
        if (Stopped()) return 0;
        searched++;

        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                bestMove = m;
                // The line: this move, then the child's.
                pvTable_[ply][ply] = m;
                for (int j = ply + 1; j < pvLength_[ply + 1]; j++) pvTable_[ply][j] = pvTable_[ply + 1][j];
                pvLength_[ply] = std::max(pvLength_[ply + 1], ply + 1);
                if (root) {
                    rootLineScore_ = score;
                    rootLineBound_ = score >= beta ? ScoreBound::Lower : ScoreBound::Exact;
                }
                if (score >= beta) {
                    // 13. A quiet refutation teaches killers, counter-move and history.
                    if (quiet) {
                        if (killers_[ply][0] != m) {
                            killers_[ply][1] = killers_[ply][0];
                            killers_[ply][0] = m;
                        }
                        if (ply > 0 && !stack_[ply - 1].nullMove && stack_[ply - 1].move)
                            counterMoves_[stack_[ply - 1].moved][stack_[ply - 1].move.To()] = m;
                        const int bonus = std::min(depth * depth, 1200);
                        UpdateQuietStats(us, m, bonus * 8, followUps);
                        for (int j = 0; j < quietCount; j++) UpdateQuietStats(us, quietsTried[j], -bonus * 8, followUps);
                    }
                    if (features_.captureHistory) {
                        const int bonus = std::min(depth * depth, 1200) * 8;
                        if (!quiet) UpdateCaptureHistory(m, bonus);
                        for (int j = 0; j < captureCount; j++) UpdateCaptureHistory(capturesTried[j], -bonus);
                    }
                    break;
                }
            }
        }
        if (quiet) quietsTried[quietCount++] = m;
        else capturesTried[captureCount++] = m;
    }

    // 14. No legal move: mate or stalemate. Every move pruned: the node is
    //     as good as its static score says.
    if (legal == 0) return excluded ? alpha : inCheck ? -mateValue + ply : 0;
    if (searched == 0) return inCheck ? -mateValue + ply : eval;

    // A MultiPV line after the first searched the root without the best
    // moves: its result is not the root's.
    if (root && linesFixed_ > 0) return best;
    if (excluded) return best;
    const Bound bound = best >= beta ? BoundLower : alpha > oldAlpha ? BoundExact : BoundUpper;
    // The static score's error, where the search's result says how large it
    // is: not in check, not after a capture that explains the difference,
    // and only in the direction the bound tells.
    if (features_.correctionHistory && !inCheck && (!bestMove || bestMove.IsQuiet()) && std::abs(best) < mateBound &&
        !(bound == BoundLower && best <= staticEval) && !(bound == BoundUpper && best >= staticEval))
        UpdateCorrection(best - staticEval, depth);
    Store(key, bestMove ? bestMove.data : tableMove.data, ScoreToTable(best, ply), inCheck ? 0 : rawEval, depth,
          bound);
    return best;
}

// ---------------------------------------------------------------------------
// Iterations.
// ---------------------------------------------------------------------------

bool Searcher::Iterate(int depth, int lines) {
    lines = std::clamp(lines, 1, int(rootMoves_.size()));
    std::fill(rootNodes_.begin(), rootNodes_.end(), 0);
    const uint64_t nodesBefore = Nodes();
    newLines_.clear();
    hasInterrupted_ = false;
    selectiveDepth_ = 0;
    for (int index = 0; index < lines; index++) {
        linesFixed_ = index;
        // Aspiration window around the line's last score, widened on each failure.
        const int last = index < int(lines_.size()) ? lines_[index].score : 0;
        int delta = 25;
        int alpha = -infiniteScore, beta = infiniteScore;
        if (features_.aspiration && depth >= 5 && index < int(lines_.size()) && std::abs(last) < mateBound) {
            alpha = last - delta;
            beta = last + delta;
        }
        int value;
        for (;;) {
            value = Search(depth, alpha, beta, 0);
            if (Stopped()) break;
            if (value <= alpha) {
                beta = (alpha + beta) / 2;
                alpha = std::max(value - delta, -infiniteScore);
            } else if (value >= beta) {
                beta = std::min(value + delta, infiniteScore);
            } else {
                break;
            }
            delta += delta;
            if (delta > 1000) alpha = -infiniteScore, beta = infiniteScore;
        }
        if (Stopped()) {
            // A root move that raised alpha in the unfinished search was
            // searched in full and beat the moves before it; a line of this
            // iteration already fixed beats that.
            if (index > 0) {
                interrupted_ = newLines_[0];
                hasInterrupted_ = true;
            } else if (pvLength_[0] > 0) {
                interrupted_.move = pvTable_[0][0];
                interrupted_.score = rootLineScore_;
                interrupted_.bound = rootLineBound_;
                interrupted_.length = pvLength_[0];
                std::copy(pvTable_[0], pvTable_[0] + pvLength_[0], interrupted_.pv);
                hasInterrupted_ = true;
            }
            linesFixed_ = 0;
            return false;
        }
        RootLine& line = newLines_.emplace_back();
        line.move = pvTable_[0][0];
        line.score = value;
        line.bound = ScoreBound::Exact;
        line.length = pvLength_[0];
        std::copy(pvTable_[0], pvTable_[0] + pvLength_[0], line.pv);
    }
    linesFixed_ = 0;
    std::stable_sort(newLines_.begin(), newLines_.end(),
                     [](const RootLine& a, const RootLine& b) { return a.score > b.score; });
    lines_.swap(newLines_);
    completedDepth_ = depth;
    const uint64_t iterationNodes = Nodes() - nodesBefore;
    const uint64_t bestNodes = rootNodes_[RootIndex(lines_[0].move)];
    bestMoveShare_ = iterationNodes > 0 ? int(bestNodes * 1000 / iterationNodes) : 0;
    return true;
}

void Searcher::HelperDeepen(int helperIndex, int maxDepth) {
    // Helpers in groups of growing size; within a group each skips the
    // iterations of its phase, so that at any time the helpers work on
    // several depths rather than all on the main thread's.
    const int i = helperIndex % 20;
    const int size = i < 2 ? 1 : i < 6 ? 2 : i < 12 ? 3 : 4;
    const int phase = i < 2 ? i : i < 6 ? i - 2 : i < 12 ? i - 6 : i - 12;
    for (int depth = 1; depth <= maxDepth; depth++) {
        if (((depth + phase) / size) % 2 != 0) continue;
        if (!Iterate(depth, 1)) return;
    }
}

}  // namespace full
