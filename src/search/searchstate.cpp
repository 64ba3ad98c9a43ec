// Search state shared by the driver, the alpha-beta search, quiescence and
// the output: counters (zeroed at the start of every search), the history
// counters and the refutation lines of the root moves.
#include "search/search.h"

// Nodes of the current search: all, interior, leaves, quiescence interior
// nodes, and nodes credited from table hits (keep method BigAll).
uint32_t nodeCount = 0;
uint32_t intNodeCount = 0;
uint32_t leafNodeCount = 0;
uint32_t quiesNodeCount = 0;
uint32_t tableNodeCount = 0;
// Table moves that did not fit the board during the current search.
uint32_t illegalTtMoves = 0;

// Quiet-move success counters by side to move, from and to square; wrap in
// 16 bits by design. Cleared at every search.
uint16_t historyTable[2][squareEntries][squareEntries];

// The request of the search in progress, as Think received it.
SearchRequest searchRequest;
// Clock milliseconds at the start of the search in progress.
int64_t searchStartMs = 0;

// Set by the driver to abandon the search; read after every child search.
uint8_t stopSearch = 0;
// Game ply of the search root (capped at 455); distances to mate count from it.
uint16_t startPly = 0;
// The capped root ply has been reported in this game: the warning comes
// once, when the game first passes the cap, not with every move after it.
uint8_t startPlyWarned = 0;
// One line per root move: the root move's node and the line below it.
PathMove* refTable[maxMoves];
// Analysis found the shortest possible mate in the current iteration.
int32_t mateFoundInAnalysis = 0;
// Wall-clock seconds at the start of the search, and elapsed seconds at the
// end of the last iteration's root loop.
double startTime = 0.0;
double lastIterationTime = 0.0;
// Set by the driver while analysing: Search then looks for a pending input
// line every inputPollInterval nodes, counted from lastInputPoll.
uint8_t pollInput = 0;
// A timed search looks at the clock on the same schedule (the request's
// hardTimeLimit).
uint8_t pollClock = 0;
// The hard stop, not the user or the input, ended the search.
uint8_t stoppedByClock = 0;
uint32_t lastInputPoll = 0;
