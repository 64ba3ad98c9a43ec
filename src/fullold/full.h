// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength mode: its own evaluation and search beside the
// classic one, chosen with the settings key full_strength. It plays on the
// board layer (generation, make/unmake, keys, the null move) and answers the
// same SearchRequest with the same SearchResult; the classic search and
// evaluation never run in this mode and are never changed by it.
//
// Scores inside this mode are centipawns from the side to move's point of
// view; a mate found at ply d from the root scores mateValue - d.
#pragma once

#include <cstdint>

#include "full/weights.h"
#include "classic/search.h"

namespace fullold {

using full::Pair;
using full::Weights;
using full::weightCount;
using full::weights;
using full::WeightOffset;
// The weights the evaluation reads: the compiled-in ones, unless a tool
// (self-play of one weight set against another) points elsewhere.
extern const Weights* activeWeights;

constexpr int mateValue = 32000;
constexpr int mateBound = mateValue - 1000;  // |score| above it: a mate
constexpr int infinite = 32500;
// Plies the search may go deep from the root (its per-ply tables' size).
constexpr int maxSearchPly = 120;

// ---------------------------------------------------------------------------
// Evaluation (evaluate.cpp, weights in weights.cpp)
// ---------------------------------------------------------------------------
// Static score of the position for the side to move, in centipawns.
int Evaluate();

// What the evaluation added up, so that a tuner can recompute its score for
// any weights without the position: the score is linear in every pair of
// weights but the king attack (the square of a sum, scaled) and the rule of
// pawnless endings (which depends on the score's sign).
struct EvalTrace {
    // By the int offset of a pair in Weights (WeightOffset): the times the
    // pair was added for White less the times for Black. The pair's eg part
    // at offset + 1 has the same coefficient; its entry stays 0.
    int coefficient[weightCount];
    int phase;            // 0 (bare kings and pawns) .. 24 (every piece on)
    uint8_t sideToMove;
    // King attack by the attacking colour: whether it has a queen (without
    // one it counts nothing), its attackers (capped at 7) and the squares of
    // the enemy king's zone its pieces hit, by their kind.
    bool attackQueen[2];
    int attackers[2];
    int attackHits[2][pieceKinds];
    // The pawnless-ending rule, by the colour whose score is positive:
    // eighths of the score that remain (8 all, 1 an eighth, 0 a draw).
    int endingEighths[2];
};
// The same score as Evaluate, filling the trace (cleared first). Only
// tuners and tests call it; the search's Evaluate records nothing.
int EvaluateTraced(EvalTrace& trace);
// Centipawn values the exchange evaluator and the move ordering use, by kind.
extern const int seeValue[pieceKinds];

// ---------------------------------------------------------------------------
// Static exchange evaluation (see.cpp)
// ---------------------------------------------------------------------------
// The material the side to move wins (or loses, negative) when it plays the
// capture (or quiet move) and both sides then recapture on its square with
// their cheapest pieces for as long as it pays. Pins are not considered.
int See(const Move& move);

// ---------------------------------------------------------------------------
// Search (search.cpp)
// ---------------------------------------------------------------------------
// The search's switches: each technique can be turned off on its own, so
// that a self-play match measures what it is worth. All on in play.
struct Features {
    bool aspiration = true;
    bool nullMove = true;
    bool lateMoveReductions = false;  // off: no gain measured yet (see the README)
    bool checkExtension = true;
    bool reverseFutility = true;
    bool futility = true;
    bool lateMovePruning = true;
    bool killers = true;
    bool counterMove = true;
    bool history = true;
    bool seeOrdering = true;
    bool quiescenceSeePruning = true;
    bool mateDistancePruning = true;
    bool internalReduction = true;
    bool table = true;
};
extern Features features;

// Limits of a search started by a tool rather than by the shell.
struct ToolLimits {
    int depth = maxSearchPly - 1;
    uint64_t nodes = 0;  // 0: no node limit
};

struct ToolResult {
    Move move;      // from 0: no legal move
    int score;      // centipawns, side to move
    int depth;      // last finished iteration
    uint64_t nodes;
};

// The shell's entry: the same request and result as the classic Think.
SearchResult Think(const SearchRequest& request);
// A silent search for tools (bench, self-play, tests).
ToolResult SearchFor(const ToolLimits& limits);
// Nodes of the last search (every node visited, quiescence included).
extern uint64_t nodes;
// Forgets everything learnt from earlier searches: table, history, killers.
void ClearSearchState();

// ---------------------------------------------------------------------------
// Transposition table (table.cpp): lives in the block the classic table
// allocated, so the memory limit is the same in both modes.
// ---------------------------------------------------------------------------
enum : uint8_t { boundNone = 0, boundUpper = 1, boundLower = 2, boundExact = 3 };

struct TableHit {
    uint16_t move;  // packed: from, to, promotion kind (PackMove)
    int16_t score;  // as stored: mate scores counted from the stored node
    int16_t eval;
    int8_t depth;
    uint8_t bound;
};

// Makes the table ready for a search: cleared when the classic table has
// been allocated anew since it was last used (a new game or "memory"), and
// a new age for the replacement rule.
void PrepareTable();
void ClearTable();
bool ProbeTable(uint64_t key, TableHit& hit);
void StoreTable(uint64_t key, uint16_t move, int score, int eval, int depth, uint8_t bound);
void PrefetchTable(uint64_t key);
// Thousandths of the table holding entries of this search, from its first buckets.
int TableUse();
uint16_t PackMove(const Move& move);

// The time of one move on a clock: the aim (an iteration begins only
// before six tenths of it, scaled by how stable the best move is) and the most
// (the search stops inside an iteration there), never past the front end's
// hard limit. movesToGo 0 is a sudden-death clock.
struct TimePlan {
    int64_t optimumMs;
    int64_t maximumMs;
};
TimePlan PlanMoveTime(int64_t clockMs, int32_t movesToGo, int32_t incrementMs, int64_t hardLimitMs);

// ---------------------------------------------------------------------------
// Thinking output (report.cpp): handed to the host, which words it; this
// mode prints nothing itself.
// ---------------------------------------------------------------------------
void ReportIteration(const SearchRequest& request, int depth, int selectiveDepth, int score, int centiseconds,
                     uint64_t nodeTotal, const Move* line, int length, ScoreBound bound);
// No legal move at the root: mate or stalemate, told to the host.
void ReportGameEnd(bool mated);
// The moves to a mate the score stands for: mate in N (> 0), mated in N
// (< 0), or 0 for a score that is no mate.
int MateMoves(int score);

}  // namespace fullold
