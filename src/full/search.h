// SPDX-License-Identifier: GPL-3.0-or-later
// One searcher of the full-strength engine: its own position, stack,
// killers, counter-moves, history, principal-variation table and node
// counter. Searchers of one engine share only the transposition table and
// the stop flag; the engine runs one per thread and drives the main one's
// iterations itself (time, reports), while the helpers deepen on their own.
//
// The search: principal-variation alpha-beta with a quiescence search of
// captures, the table, null move, reverse futility, futility and late-move
// pruning, internal iterative reduction, check extension, mate-distance
// pruning, and the steps a test must keep before they are on (late-move
// reductions, continuation and capture histories, the corrected static
// evaluation, singular extensions, SEE and history pruning of quiet moves,
// ProbCut); iterative deepening with an aspiration window around each
// line's last score. Scores are centipawns from the side to move's point of view;
// a mate found at ply d from the root scores mateValue - d.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "full/engine.h"
#include "full/evaluate.h"
#include "full/movepick.h"
#include "full/position.h"
#include "full/table.h"

namespace full {

constexpr int mateValue = 32000;
constexpr int mateBound = mateValue - 1000;  // |score| above it: a mate
constexpr int infiniteScore = 32500;
// Plies the search may go deep from the root (its per-ply tables' size).
constexpr int maxSearchPly = 120;

// The moves to the mate a score stands for: mate in N (> 0), mated in N
// (< 0), or 0 for a score that is no mate.
int MateMoves(int score);

// Asked by the main searcher every few thousand nodes (the clock, the GUI's
// stop); it may raise the stop flag.
class SearchPoller {
public:
    virtual void Poll() = 0;

protected:
    ~SearchPoller() = default;
};

// One line of the root: its first move, score, kind of score and moves.
struct RootLine {
    Move move;
    int score = -infiniteScore;
    ScoreBound bound = ScoreBound::Exact;
    int length = 0;
    Move pv[maxSearchPly + 1];
};

class Searcher {
public:
    Searcher(TranspositionTable& table, std::atomic<bool>& stop);
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    void SetFeatures(const Features& features) { features_ = features; }
    // A copy of the position to search, with room for the search's plies.
    void SetPosition(const Position& position);
    const Position& GetPosition() const { return position_; }
    // Forgets what earlier searches learnt: history, killers, counter-moves.
    void NewGame();

    // Makes ready for a search of the position: the root's legal moves
    // (only those of `only` that are legal, when it has any), killers
    // cleared, the history of the last search kept at a quarter of its
    // weight. nodeLimit: this searcher's own (0: none). Searchers of one
    // search that share a limit add their nodes to *sharedNodes in batches
    // and stop at sharedLimit (null: no such count). The poller may be null.
    void StartSearch(const std::vector<Move>& only, uint64_t nodeLimit, SearchPoller* poller,
                     std::atomic<uint64_t>* sharedNodes = nullptr, uint64_t sharedLimit = 0);
    const std::vector<Move>& RootMoves() const { return rootMoves_; }

    // One iteration to `depth` for the best `lines` root moves (MultiPV),
    // each in an aspiration window around its score of the last iteration.
    // False when the stop flag ended it; what it found so far is then in
    // Interrupted().
    bool Iterate(int depth, int lines);
    // The lines of the last finished iteration, best first.
    const std::vector<RootLine>& Lines() const { return lines_; }
    int CompletedDepth() const { return completedDepth_; }
    // The line an unfinished iteration had put first: a root move searched
    // in full that beat the moves before it (its score may be a lower
    // bound); null when the iteration had none.
    const RootLine* Interrupted() const { return hasInterrupted_ ? &interrupted_ : nullptr; }
    // Thousandths of the last finished iteration's root nodes spent below
    // its best move.
    int BestMoveShare() const { return bestMoveShare_; }

    // Every node visited, quiescence included; read by other threads.
    uint64_t Nodes() const { return nodes_.load(std::memory_order_relaxed); }
    int SelectiveDepth() const { return selectiveDepth_; }

    // Iterative deepening on its own, as the helper threads run it: until
    // maxDepth or the stop flag, each iteration of one line, skipping some
    // depths by the helper's index so that the helpers spread out.
    void HelperDeepen(int helperIndex, int maxDepth);

private:
    struct PlyState {
        int staticEval;  // the node's static evaluation (-infiniteScore in check)
        Move move;       // the move that led out of this node
        Piece moved;     // the piece that made it
        bool nullMove;   // the move was a pass
        // The continuation history of the moves that follow this one.
        ContinuationTable* continuation;
        // The move a singular test leaves out of this node (none otherwise).
        Move excluded;
    };

    int Search(int depth, int alpha, int beta, int ply);
    int Quiesce(int alpha, int beta, int ply);
    bool Probe(uint64_t key, TableHit& hit) const { return features_.table && table_.Probe(key, hit); }
    void Store(uint64_t key, uint16_t move, int score, int eval, int depth, Bound bound) {
        if (features_.table) table_.Store(key, move, score, eval, depth, bound);
    }
    // One more node: the counter, the node limit and the poll.
    void CountNode(int ply);
    bool Stopped() const { return stop_.load(std::memory_order_relaxed); }
    void Play(Move m, bool givesCheck, int ply);
    void UpdateHistory(Color side, Move m, int bonus);
    // The histories of a quiet move (from-to, and after the moves one and
    // two plies back when they are on) taught a bonus or a malus.
    void UpdateQuietStats(Color side, Move m, int bonus, ContinuationTable* const* continuations);
    void UpdateCaptureHistory(Move m, int bonus);
    // What the histories say of a quiet move of `piece`: from-to, and after
    // the moves one and two plies back when they are on.
    int QuietHistory(Color side, Move m, Piece piece, ContinuationTable* const* continuations) const;
    // The static evaluation corrected by the error searches found in
    // positions of the same pawns and side to move, and the lesson of one.
    int Corrected(int rawEval) const;
    void UpdateCorrection(int difference, int depth);
    bool RootAllowed(Move m) const;
    int RootIndex(Move m) const;

    TranspositionTable& table_;
    std::atomic<bool>& stop_;
    Features features_;
    Position position_;
    int rootPly_ = 0;

    std::atomic<uint64_t> nodes_{0};
    uint64_t nodeLimit_ = 0;
    std::atomic<uint64_t>* sharedNodes_ = nullptr;
    uint64_t sharedLimit_ = 0;
    SearchPoller* poller_ = nullptr;
    int selectiveDepth_ = 0;

    PlyState stack_[maxSearchPly + 4];
    Move killers_[maxSearchPly + 4][2];
    // The quiet move that last refuted a move, by the refuted move's piece and square.
    Move counterMoves_[pieceCodes][64];
    HistoryTable history_;
    // By the piece and square of the move before: quiet moves' success
    // after it. [NoPiece][0] stands for a pass and for the root.
    ContinuationTable continuation_[pieceCodes][64];
    CaptureTable captureHistory_;
    static constexpr int correctionSize = 16384;
    int correction_[2][correctionSize];
    PawnTable pawnTable_;
    Move pvTable_[maxSearchPly + 4][maxSearchPly + 4];
    // Each ply's move lists and the quiet moves it tried.
    MoveBuffer buffers_[maxSearchPly + 4];
    Move quietsTried_[maxSearchPly + 4][maxMoves];
    Move capturesTried_[maxSearchPly + 4][maxMoves];
    int pvLength_[maxSearchPly + 4];

    // The root: its moves, the lines this iteration has fixed (a MultiPV
    // line's search leaves them out), and the nodes below each root move.
    std::vector<Move> rootMoves_;
    std::vector<uint64_t> rootNodes_;
    std::vector<RootLine> lines_;
    std::vector<RootLine> newLines_;
    int linesFixed_ = 0;
    // The score and bound of the move at the head of the root's line in the
    // search running: what an unfinished iteration can still tell of it.
    int rootLineScore_ = 0;
    ScoreBound rootLineBound_ = ScoreBound::Exact;
    RootLine interrupted_;
    bool hasInterrupted_ = false;
    int completedDepth_ = 0;
    int bestMoveShare_ = 0;
};

}  // namespace full
