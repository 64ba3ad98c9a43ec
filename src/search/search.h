// The search subsystem: the driver with iterative deepening (driver.cpp), the
// alpha-beta search (alphabeta.cpp), quiescence and the move-ordering rule
// (quiesce.cpp), the transposition table (transtable.cpp), move lines
// (lines.cpp) and the thinking output (output.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/board.h"

// Score conventions: signed 16-bit, from the side to move's point of view.
constexpr int16_t infinityScore = 16000;   // window bound, abandoned search, in-check marker
constexpr int16_t mateScore = 10000;       // mated at distance d scores d - 10000
constexpr int16_t mateThreshold = 9900;    // |score| >= 9900 is a mate score

// ---------------------------------------------------------------------------
// Move lines (lines.cpp)
// ---------------------------------------------------------------------------
struct PathMove {
    char text[8];  // seven-character notation; a leading '.' marks a quiescence move
    Move move;
    PathMove* next;
};

extern uint16_t pathMoveCount;

// Allocates one node (next = null) and counts it; allocation failure is fatal.
PathMove* NewPathMove();
void FreePath(PathMove* line);
// The quiescence mark on the first node of a line, and its removal. Both
// accept a null node and leave a text already in the wanted state alone.
void MarkQuiescence(PathMove* node);
void UnmarkQuiescence(PathMove* node);

// ---------------------------------------------------------------------------
// Transposition table (transtable.cpp)
// ---------------------------------------------------------------------------
struct TtEntry {
    uint32_t word[5];
};

struct TtHit {
    int8_t depth;    // 0..31, or -1 for a miss
    uint8_t flag;    // 1 exact, 2 upper bound, 3 lower bound
    int16_t value;   // converted to the distance from the root
    Move move;
    uint32_t nodes;
};

extern TtEntry* transTable;
extern uint8_t transpo, ref, twoLevelTable, ttValue, ttMove, timeStamp, useFlag;
extern uint8_t nrTtBits;
extern int32_t hashSizeBits;
extern int32_t memoryCommandAllowed;
extern int32_t keepMethod;  // 0 New, 1 Old, 2 Deep, 3 Big1, 4 BigAll
extern int32_t ageLimit;
extern uint32_t ttReads, ttHits, ttWrites, ttCollisions;

void InitMoveCoding();
void InitTransTable();
// Index bits for a "memory" command's megabytes, for a switch / use_hashsize
// value (0 when not accepted).
int MemoryCommandBits(int megabytes);
int HashSwitchBits(int megabytes);
// Probes the current position's key (hashHistory[gamePly]). Returns 1 on a hit.
int TtProbe(TtHit& hit);
void TtStore(int depth, uint8_t flag, const Move& move, int16_t score, uint32_t nodes);
void ClearStaleEntries();

// Starts loading the current position's first slot into the cache. Called
// right after a move is made, so that the miss overlaps the work a node does
// before it probes (the evaluation's legal-move test, the draw test).
// Forced inline: as a function of its own GCC finds it free of side effects
// and drops the call.
[[gnu::always_inline]] inline void TtPrefetch() {
    if (!transpo) return;
    const TtEntry* entry = &transTable[KeyLow(hashHistory[gamePly]) & ((uint32_t(1) << nrTtBits) - 1)];
    // An entry of 20 bytes may straddle two cache lines.
    __builtin_prefetch(entry);
    __builtin_prefetch(reinterpret_cast<const char*>(entry) + sizeof(TtEntry) - 1);
    if (twoLevelTable) {
        const TtEntry* second = entry + (std::size_t(1) << nrTtBits);
        __builtin_prefetch(second);
        __builtin_prefetch(reinterpret_cast<const char*>(second) + sizeof(TtEntry) - 1);
    }
}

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
void Think(int8_t maxDepth, Move* bestMove, int16_t* score);
void SortMoves(Move* list, int count);
int16_t Search(int8_t depth, int16_t alpha, int16_t beta, PathMove** line);
int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** path, int8_t ttDepth, int16_t ttValue,
                uint8_t ttFlag, uint32_t ttNodes);
int CompareMoves(const Move& first, const Move& second);
// The sift-down step of a best-first heap of moves under CompareMoves: the
// move at position node sinks below every better move among node..last.
void SiftMoveDown(Move* list, int node, int last);

// The heaps of Search and Quiesce order the same way, but on one 64-bit
// word per move instead of comparing the moves themselves at every step.
// The word holds, from the top: everything CompareMoves looks at up to the
// moving piece (rules 1 to 5, fixed for the node), the positional gain
// (rule 7) and the move's index in the list; the history counter (rule 6)
// changes while the node's children are searched and is read when two
// words tie above it. Ordering by the words is ordering by CompareMoves.
// PrepareMoveOrder fills the words of a list in its order, in a buffer of
// the current ply.
uint64_t* PrepareMoveOrder(const Move* list, int count);
void SiftOrderDown(uint64_t* order, const Move* list, int node, int last);
inline int OrderIndex(uint64_t word) { return int(word & 0xFF); }
// The fit test of a table move against the board (from square holds a piece
// of the side to move, to square agrees with the captured piece).
int TtMoveFits(const Move& move);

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

// The hard stop of a timed search, in milliseconds from its start (0: none).
// The budget decides only whether another iteration begins, and one
// iteration can take many times the last; within a game clock this bounds
// the whole search so that the engine never loses on time. Set by the shell
// from the clock commands; a search without a clock (depth limit, analysis,
// the bench) has none and stays deterministic.
extern int32_t hardTimeLimit;
extern int64_t searchStartMs;
int64_t ReadClockMilliseconds();

// True when a line of input is waiting on standard input (analysis only
// looks; nothing is read).
int InputPending();

// ---------------------------------------------------------------------------
// Thinking output (output.cpp)
// ---------------------------------------------------------------------------
double ReadClockSeconds();
// Elapsed seconds (a difference of two clock readings) as printed: whole
// centiseconds, truncated toward zero.
int ElapsedCentiseconds(double seconds);
void ThinkingLine(int n, int16_t score);
void PrintLine(const PathMove* line);

// The statistics lines of a search. Each tests its own conditions, so the
// driver calls them unconditionally at their places:
// before the search, "[N positions remaining ...]" (transpo and show_hash_stats);
// at the end, the node line (show_hash_stats; nodeCount after tableNodeCount
// was taken off, rate from lastIterationTime), the two table lines after the
// root store (transpo and show_hash_stats), and the move-generation line
// (show_hash_stats). The illegal-table-moves line is the driver's own.
void PrintRemainingPositions();
void PrintNodeStatistics();
void PrintTableStatistics();
void PrintMoveStatistics();
