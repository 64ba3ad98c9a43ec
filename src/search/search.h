// The search subsystem: the set-up of a game (game.cpp), the driver with
// iterative deepening (driver.cpp), the alpha-beta search (alphabeta.cpp),
// quiescence, the move-ordering rule and its heap (quiesce.cpp), the
// transposition table (transtable.cpp), move lines (lines.cpp), the thinking
// output (output.cpp) and the clock and input checks it polls (clock.cpp).
// It builds on the evaluation and the board; what the shell wants of a
// search comes in as a request, and the search answers with a result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "eval/eval.h"
#include "host/host.h"

// ---------------------------------------------------------------------------
// Setting up a game (game.cpp)
// ---------------------------------------------------------------------------

// Key seed of a set-up that draws the keys from the calendar time, as the
// engine's own games do.
constexpr uint32_t keysFromClock = 0;
// Table choice of a set-up that allocates no transposition table (perft).
constexpr int32_t noTable = -1;

// Sets up a game: keys from the seed (and their uniqueness check), an empty
// board with its move tables, the piece values and castling incentive of the
// settings, the allocation counts at zero, the position (the initial one
// for a null fen) with the scaled base tables, and a transposition table of
// 2^tableBits entries (0: the default size), whose report it prints.
// Returns 0 when the FEN is malformed (the board is then empty).
int SetUpGame(const char* fen, uint32_t keySeed, int32_t tableBits);
// Everything that outlives a game back at a fresh process's values: the
// settings, the material analysis's flags and bonuses, the protocol's view
// (the engine plays Black, in force mode), and the search's switches,
// flags and clock readings. The engine itself never needs it (its games
// keep those on purpose); tools and tests start each case from it.
void ResetEngineState();

// ---------------------------------------------------------------------------
// Move lines (lines.cpp)
// ---------------------------------------------------------------------------
// A node of a line. Its text is written only when the line is printed,
// from what it depends on in the node's own position (the notation reads the
// moving piece from the board).
struct PathMove {
    Move move;
    NotationRecord notation;
    uint8_t marked;    // the text carries the quiescence mark, a leading '.'
    uint8_t blankEnd;  // a removed mark has left a blank for the last character
    PathMove* next;
};

extern uint16_t pathMoveCount;

// Allocates one node (next = null) and counts it; allocation failure is fatal.
PathMove* NewPathMove();
void FreePath(PathMove* line);
// Puts the move into the node, unmarked, with what its text is made from now.
void SetPathMove(PathMove* node, const Move& move);
// The node's seven-character text and a NUL, as the line prints it.
void PathText(const PathMove* node, char text[8]);
// The quiescence mark on the first node of a line, and its removal. Both
// accept a null node and leave a text already in the wanted state alone.
void MarkQuiescence(PathMove* node);
void UnmarkQuiescence(PathMove* node);

// ---------------------------------------------------------------------------
// Transposition table (transtable.cpp)
// ---------------------------------------------------------------------------

// The kind of a stored score, in the two low bits of an entry's first word;
// 0 there marks an empty slot.
enum Bound : uint8_t { EmptySlot = 0, ExactScore = 1, UpperBound = 2, LowerBound = 3 };

// Which of two positions meeting in a slot keeps it.
enum KeepMethod : int32_t {
    KeepNew = 0,     // always the newest result
    KeepOld = 1,     // what is there
    KeepDeep = 2,    // the deeper result
    KeepBig1 = 3,    // the result of the larger subtree
    KeepBigAll = 4,  // as Big1, with nodes found in the table counted into subtrees
};

struct TtEntry {
    uint32_t word[5];
};

struct TtHit {
    int8_t depth;    // 0..31, or -1 for a miss
    Bound flag;
    int16_t value;   // converted to the distance from the root
    Move move;
    uint32_t nodes;
};

extern TtEntry* transTable;
extern uint8_t transpo, ref, twoLevelTable, ttValue, ttMove, timeStamp, useFlag;
extern uint8_t nrTtBits;
extern KeepMethod keepMethod;
extern int32_t ageLimit;
extern uint32_t ttReads, ttHits, ttWrites, ttCollisions;

// The first slot of a key's index; its second slot (in a two-level table)
// is the entry right after it, so that a probe reads one or two adjacent
// cache lines instead of two lines far apart.
inline TtEntry* TtFirstSlot(uint64_t key) {
    return &transTable[std::size_t(KeyLow(key) & ((uint32_t(1) << nrTtBits) - 1)) << 1];
}

void InitMoveCoding();
// A fresh table of 2^sizeBits entries (0: the default size) with every
// switch at its default and the keep method of the settings; prints its report.
void InitTransTable(int32_t sizeBits);
// Index bits for a "memory" command's megabytes.
int MemoryCommandBits(int megabytes);
// Probes the current position's key (hashHistory[gamePly]). Returns 1 on a hit.
int TtProbe(TtHit& hit);
void TtStore(int depth, Bound flag, const Move& move, int16_t score, uint32_t nodes);
void ClearStaleEntries();

// Starts loading the current position's first slot into the cache. Called
// right after a move is made, so that the miss overlaps the work a node does
// before it probes (the evaluation's legal-move test, the draw test).
// Forced inline: as a function of its own GCC finds it free of side effects
// and drops the call.
[[gnu::always_inline]] inline void TtPrefetchKey(uint64_t key) {
    if (!transpo) return;
    const TtEntry* first = TtFirstSlot(key);
    // The two slots take 40 bytes, which may straddle two cache lines.
    __builtin_prefetch(first);
    __builtin_prefetch(reinterpret_cast<const char*>(first + 2) - 1);
}

[[gnu::always_inline]] inline void TtPrefetch() { TtPrefetchKey(hashHistory[gamePly]); }

// MakeMove for the search: the child's table slot is requested at once.
inline void PlayMove(const Move& move) {
    MakeMove(move);
    TtPrefetch();
}

unsigned long CountFilledEntries();
double FilledPercentage(unsigned long filled);
unsigned long ExpectedCollisions(unsigned long n);

// ---------------------------------------------------------------------------
// Search state and counters (searchstate.cpp)
// ---------------------------------------------------------------------------
extern uint32_t nodeCount, intNodeCount, leafNodeCount, quiesNodeCount, tableNodeCount;
extern uint32_t illegalTtMoves;
extern uint16_t historyTable[2][squareEntries][squareEntries];
extern uint8_t stopSearch;
extern uint16_t startPly;
extern PathMove* refTable[maxMoves];
extern int32_t mateFoundInAnalysis;
extern double startTime;
extern double lastIterationTime;

// ---------------------------------------------------------------------------
// Searching (driver.cpp, alphabeta.cpp, quiesce.cpp)
// ---------------------------------------------------------------------------

// A budget no search reaches: a depth limit, analysis and the bench use it.
constexpr int32_t depthOnlyBudget = 33554432;

// What the shell asks of one search: its limits, its mode and how its
// thinking is shown. Units: milliseconds for both times.
struct SearchRequest {
    int8_t maxDepth = 80;          // deepest iteration; 0 searches quiescence only, below 0 nothing
    int32_t timeBudget = 0;        // no iteration after the first starts once this has passed
    int32_t hardTimeLimit = 0;     // a timed search stops inside an iteration here (0: never)
    int32_t analyze = 0;           // analysis: waiting input stops it, a mate or a lost score does not
    int32_t stopAtOnce = 0;        // "?" came before the search: iteration 1's first move only
    int32_t post = 0;              // thinking lines wanted
    int32_t ics = 0;               // thinking lines go to the chess server as chat
    int32_t boardEdited = 0;       // the position was set up with "edit"
    int16_t previousScore = 0;     // the score kept when no iteration runs
    // A front end that reads its input beside the search (UCI) wants every
    // search, not only analysis, to stop on a waiting "stop" or "quit".
    int32_t watchInput = 0;
    uint64_t nodeLimit = 0;        // stop once this many nodes are searched (0: none); looked at with the input
    int32_t mateMoves = 0;         // stop on a mate in this many moves or fewer (0: only the shortest-mate rule)
    const Move* rootMoves = nullptr;  // search only these root moves (legal ones; none: all)
    int32_t rootMoveCount = 0;
};

// What the search found.
struct SearchResult {
    Move move;          // the move to play; from 0 when there is none
    int16_t score;      // from the side to move's point of view
    int32_t mated;      // no legal move at the root, in check (announced)
    int32_t stalemate;  // no legal move at the root, not in check (announced)
    int32_t stopped;    // the clock, waiting input or "?" ended it before its depth limit
};

// The request of the search in progress (set by Think).
extern SearchRequest searchRequest;

SearchResult Think(const SearchRequest& request);
void SortMoves(Move* list, int count);
int16_t Search(int8_t depth, int16_t alpha, int16_t beta, PathMove** line);
// probed: the caller's probe of this position (depth -1 for a miss), or
// null when nobody has probed it yet; evaluated: the caller's evaluation of
// this position, or null when nobody has made it yet.
int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** path, const TtHit* probed,
                const Evaluation* evaluated = nullptr);
// The stand-pat score of a quiescence node: the evaluation, bounded or
// replaced by a stored value of the table unless it is mate, stalemate or
// the in-check marker.
int16_t StandPat(const TtHit* probed, const Evaluation* evaluated = nullptr);
int CompareMoves(const Move& first, const Move& second);

// The ordering of a heap: the better move (by CompareMoves) or the worse
// one on top.
enum class HeapTop { Best, Worst };
// The sift-down step of the move heaps: the move at position node sinks
// below every move among positions node..last that belongs nearer the top.
void SiftDown(Move* list, int node, int last, HeapTop top);

// Whether the history counters can change while a node's children are
// searched: only a node with interior nodes below it writes them.
enum class HistoryUse { Live, Settled };

// Takes the moves of a generated list best first. Only the moves taken
// are ever ordered, so a node that cuts off early orders few.
//
// The heap orders as SiftDown with HeapTop::Best does, but on one 64-bit
// word per move instead of comparing the moves themselves at every step.
// The word holds, from the top: everything CompareMoves looks at up to the
// moving piece (rules 1 to 5, fixed for the node), the history counter
// (rule 6) when it is settled, the positional gain (rule 7) and the move's
// index in the list. A live history changes while the node's children are
// searched, so it is read when two words tie above it. The words live in a
// buffer of the current ply (a node's heap lives until its last child
// returns, and only its descendants, one ply further each, order in
// between).
struct BestFirst {
    const Move* list;
    uint64_t* order;  // the words of the heap, positions 0..top
    int top;
    bool settled;
    BestFirst(Move* moves, int count, HistoryUse history);
    bool Next(Move& move);
    // The move the next Next gives if the history stays as it is.
    bool Peek(Move& move) const;
};

namespace orderword {

// Fields of an order word (see BestFirst), from the lowest bit.
constexpr int indexBits = 8;
constexpr int gainBits = 17;   // rule 7: the step + 65535
constexpr int historyShift = indexBits + gainBits;
constexpr int fixedShift = historyShift + 16;  // rules 1 to 5 above the history
constexpr int gainOffset = 65535;

inline int OrderIndex(uint64_t word) { return int(word & 0xFF); }

// Whether the move of word a comes before the move of word b. With the
// history settled the words hold it, and one comparison decides.
template <bool settled>
inline bool OrderBefore(uint64_t a, uint64_t b, const Move* list) {
    if constexpr (!settled) {
        const uint64_t fixedA = a >> fixedShift, fixedB = b >> fixedShift;
        if (fixedA != fixedB) return fixedA > fixedB;
        const Move& moveA = list[OrderIndex(a)];
        const Move& moveB = list[OrderIndex(b)];
        const uint16_t historyA = historyTable[sideToMove][moveA.from][moveA.to];
        const uint16_t historyB = historyTable[sideToMove][moveB.from][moveB.to];
        if (historyA != historyB) return historyA > historyB;
    }
    return (a >> indexBits) > (b >> indexBits);
}

template <bool settled>
const Move& PeekMove(const uint64_t* order, const Move* list, int top) {
    uint64_t best = order[0];
    if (top >= 1 && OrderBefore<settled>(order[1], best, list)) best = order[1];
    if (top >= 2 && OrderBefore<settled>(order[2], best, list)) best = order[2];
    return list[OrderIndex(best)];
}

}  // namespace orderword

// Before a take-out only the root is out of heap order, so the next move is
// the best of the root and its two children.
inline bool BestFirst::Peek(Move& move) const {
    if (top < 0) return false;
    move = settled ? orderword::PeekMove<true>(order, list, top) : orderword::PeekMove<false>(order, list, top);
    return true;
}

// The table slot of the move a node will most likely search next, requested
// while the current move's subtree is searched.
inline void PrefetchNext(const BestFirst& moves) {
    Move next;
    if (transpo && moves.Peek(next)) TtPrefetchKey(KeyAfter(next));
}
// The fit test of a table move against the board (from square holds a piece
// of the side to move, to square agrees with the captured piece).
int TtMoveFits(const Move& move);
// A table move that does not fit the board is an internal error, never a
// protocol "Illegal move": the root reports it in one line, Search in two.
void ReportUnfitTableMove(const Move& move, int lines);

// Ply guards: Search hands over to Quiesce from searchPlyLimit on, and
// Quiesce returns its static score from quiescePlyLimit on, so that no make
// can write beyond the per-ply histories.
constexpr int searchPlyLimit = maxPly - 50;
constexpr int quiescePlyLimit = maxPly - 2;

// Analysis polls the input between iterations and, inside an iteration,
// whenever nodeCount has grown by inputPollInterval since the last look.
constexpr uint32_t inputPollInterval = 4096;
extern uint8_t pollInput;
extern uint8_t pollClock;
extern uint8_t stoppedByClock;
extern uint32_t lastInputPoll;

// The start of the search in progress in clock milliseconds; the hard stop
// of a timed search counts from it.
extern int64_t searchStartMs;

// ---------------------------------------------------------------------------
// The clock and the input the search polls, both the host's
// ---------------------------------------------------------------------------

// Wall clock in whole milliseconds, the unit of the time budget.
inline int64_t ReadClockMilliseconds() { return CurrentHost().Milliseconds(); }
// The same reading in seconds, for the printed times and the rate. Whole
// milliseconds as well, so that differences of two readings come out as
// whole milliseconds (ElapsedCentiseconds relies on it).
inline double ReadClockSeconds() { return double(ReadClockMilliseconds()) / 1000.0; }
// True when a line of input is waiting (analysis only looks; nothing is read).
inline int InputPending() { return CurrentHost().InputWaiting() ? 1 : 0; }

// ---------------------------------------------------------------------------
// Thinking and statistics, reported to the host (output.cpp)
// ---------------------------------------------------------------------------
// Elapsed seconds (a difference of two clock readings) as reported: whole
// centiseconds, truncated toward zero.
int ElapsedCentiseconds(double seconds);
// The thinking line of iteration n with the score; bound tells a fail-high
// or fail-low line from the settled one.
void ThinkingLine(int n, int16_t score, ScoreBound bound = ScoreBound::Exact);

// The statistics of a search. Each tests its own conditions, so the driver
// calls them unconditionally at their places:
// before the search, the filled slots (transpo and show_hash_stats);
// at the end, the nodes (show_hash_stats; nodeCount after tableNodeCount was
// taken off, rate from lastIterationTime), the table after the root store
// (transpo and show_hash_stats), and the move generation (show_hash_stats).
// The count of unfit table moves is the driver's own.
void ReportRemainingPositions();
void ReportNodeStatistics();
void ReportTableStatistics();
void ReportMoveStatistics();
