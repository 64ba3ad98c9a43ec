// SPDX-License-Identifier: GPL-3.0-or-later
// The search subsystem: the set-up of a game (game.cpp), the driver with
// iterative deepening (driver.cpp), the alpha-beta search (alphabeta.cpp),
// quiescence, the move-ordering rule and its heap (quiesce.cpp), the
// transposition table (transtable.cpp), move lines (lines.cpp), the thinking
// output, handed to the host (output.cpp). The files of the search itself
// share internals.h.
// It builds on the evaluation and the board; what the shell wants of a
// search comes in as a request, and the search answers with a result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "classic/eval.h"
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
extern uint8_t nrTtBits;
extern KeepMethod keepMethod;
// Entries written more than this many plies of root ply ago are stale.
constexpr int32_t ageLimit = 720;

// How the search uses the table and its lines, 1 on and 0 off.
struct TableSwitches {
    uint8_t transpo = 1;        // probe and store at all
    uint8_t ref = 1;            // search the refutation line's move first
    uint8_t twoLevelTable = 1;  // a second slot beside every first slot
    uint8_t ttValue = 1;        // stored values may cut off or narrow the window
    uint8_t ttMove = 1;         // the stored move is searched early
    uint8_t timeStamp = 1;      // stale entries are replaced when storing (else cleared before a search)
    uint8_t useFlag = 1;        // one level: an exact result replaces a bound
};
extern TableSwitches tableSwitches;
inline constexpr auto& transpo = tableSwitches.transpo;
inline constexpr auto& ref = tableSwitches.ref;
inline constexpr auto& twoLevelTable = tableSwitches.twoLevelTable;
inline constexpr auto& ttValue = tableSwitches.ttValue;
inline constexpr auto& ttMove = tableSwitches.ttMove;
inline constexpr auto& timeStamp = tableSwitches.timeStamp;
inline constexpr auto& useFlag = tableSwitches.useFlag;

// The first slot of a key's index; its second slot (in a two-level table)
// is the entry right after it, so that a probe reads one or two adjacent
// cache lines instead of two lines far apart.
inline TtEntry* TtFirstSlot(uint64_t key) {
    return &transTable[std::size_t(KeyLow(key) & ((uint32_t(1) << nrTtBits) - 1)) << 1];
}

// A fresh table of 2^sizeBits entries (0: the default size) with every
// switch at its default and the keep method of the settings; prints its report.
void InitTransTable(int32_t sizeBits);
// Index bits for a "memory" command's megabytes.
int MemoryCommandBits(int megabytes);
// Probes the current position's key (hashHistory[gamePly]). Returns 1 on a hit.
int TtProbe(TtHit& hit);
void TtStore(int depth, Bound flag, const Move& move, int16_t score, uint32_t nodes);
void ClearStaleEntries();


size_t CountFilledEntries();
double FilledPercentage(size_t filled);
size_t ExpectedCollisions(size_t n);

// ---------------------------------------------------------------------------
// Search state and counters (searchstate.cpp)
// ---------------------------------------------------------------------------
extern uint16_t historyTable[2][squareEntries][squareEntries];
extern uint16_t startPly;
extern uint8_t startPlyWarned;
extern PathMove* refTable[maxMoves];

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
    // Asked now and then while a game search runs (not per node): 1 when the
    // GUI wants the move at once ("?"). Null: nobody asks.
    int (*moveNow)() = nullptr;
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

// The counters of the search in progress, zeroed when it starts.
struct SearchCounters {
    // Nodes: all, interior, leaves, quiescence interior nodes, and nodes
    // credited from table hits (keep method BigAll).
    uint32_t nodeCount = 0;
    uint32_t intNodeCount = 0;
    uint32_t leafNodeCount = 0;
    uint32_t quiesNodeCount = 0;
    uint32_t tableNodeCount = 0;
    // Table moves that did not fit the board.
    uint32_t illegalTtMoves = 0;
    // Table slots examined by probes, hits, store attempts, and stores that
    // met another live position.
    uint32_t ttReads = 0;
    uint32_t ttHits = 0;
    uint32_t ttWrites = 0;
    uint32_t ttCollisions = 0;
};
extern SearchCounters searchCounters;

inline constexpr auto& nodeCount = searchCounters.nodeCount;
inline constexpr auto& intNodeCount = searchCounters.intNodeCount;
inline constexpr auto& leafNodeCount = searchCounters.leafNodeCount;
inline constexpr auto& quiesNodeCount = searchCounters.quiesNodeCount;
inline constexpr auto& tableNodeCount = searchCounters.tableNodeCount;
inline constexpr auto& illegalTtMoves = searchCounters.illegalTtMoves;
inline constexpr auto& ttReads = searchCounters.ttReads;
inline constexpr auto& ttHits = searchCounters.ttHits;
inline constexpr auto& ttWrites = searchCounters.ttWrites;
inline constexpr auto& ttCollisions = searchCounters.ttCollisions;

// The state of the search in progress: what Think was asked, its clock and
// its stop. Think starts each search from a fresh record.
struct SearchState {
    // The request as Think received it.
    SearchRequest searchRequest{};
    // Clock milliseconds at the start; the hard stop counts from it.
    int64_t searchStartMs = 0;
    // Set to abandon the search; read after every child search.
    uint8_t stopSearch = 0;
    // Analysis found the shortest possible mate in the current iteration.
    int32_t mateFoundInAnalysis = 0;
    // Wall-clock seconds at the start, and elapsed seconds at the end of the
    // last iteration's root loop.
    double startTime = 0.0;
    double lastIterationTime = 0.0;
    // Analysis: Search looks for a waiting input line every
    // inputPollInterval nodes, counted from lastInputPoll. A timed search
    // looks at the clock on the same schedule (the request's hardTimeLimit).
    uint8_t pollInput = 0;
    uint8_t pollClock = 0;
    // The hard stop, not the user or the input, ended the search.
    uint8_t stoppedByClock = 0;
    uint32_t lastInputPoll = 0;
};
extern SearchState searchState;
inline constexpr auto& searchRequest = searchState.searchRequest;
inline constexpr auto& searchStartMs = searchState.searchStartMs;
inline constexpr auto& stopSearch = searchState.stopSearch;
inline constexpr auto& mateFoundInAnalysis = searchState.mateFoundInAnalysis;
inline constexpr auto& startTime = searchState.startTime;
inline constexpr auto& lastIterationTime = searchState.lastIterationTime;
inline constexpr auto& pollInput = searchState.pollInput;
inline constexpr auto& pollClock = searchState.pollClock;
inline constexpr auto& stoppedByClock = searchState.stoppedByClock;
inline constexpr auto& lastInputPoll = searchState.lastInputPoll;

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

// The fit test of a table move against the board (from square holds a piece
// of the side to move, to square agrees with the captured piece).
int TtMoveFits(const Move& move);

// Ply guards: Search hands over to Quiesce from searchPlyLimit on, and
// Quiesce returns its static score from quiescePlyLimit on, so that no make
// can write beyond the per-ply histories.
constexpr int searchPlyLimit = maxPly - 50;
constexpr int quiescePlyLimit = maxPly - 2;

// Analysis polls the input between iterations and, inside an iteration,
// whenever nodeCount has grown by inputPollInterval since the last look; a
// game search (pollClock) looks at its hard stop and asks the request's
// moveNow on the same schedule. Search's interior nodes and Quiesce's both
// look, so that no part of the tree runs unwatched.
constexpr uint32_t inputPollInterval = 4096;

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

// The look described with inputPollInterval (the search's state section).
void LookForStop();
[[gnu::always_inline]] inline void PollForStop() {
    if ((pollInput | pollClock) && nodeCount - lastInputPoll >= inputPollInterval) LookForStop();
}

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
