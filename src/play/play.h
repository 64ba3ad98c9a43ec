// SPDX-License-Identifier: GPL-3.0-or-later
// What the two front ends (the CECP shell and the UCI front end) share:
// the settings file of a new game, the key seed a game is set up with,
// the time budget planned from the clocks, and a search of the side to
// move. Nothing here prints; each front end words what it needs.
#pragma once

#include <cstdint>
#include <string>

#include "classic/search.h"
#include "contract/contract.h"

// The engine's version, as both protocols name the engine (the build reads
// its number from here).
constexpr const char* engineVersion = "1.19wb ZU";

// The settings file, read at every new game from the working folder.
constexpr const char* settingsFileName = "tinhawk.ini";

// Reads the settings file into the values in force.
void ReadGameSettings();
// The key seed of a new game: key_seed when the settings give one (a
// replayable game), else keys drawn from the clock.
uint32_t GameKeySeed();

// The clocks of one turn. Units: centiseconds for the engine's clock, the
// opponent's clock in sixths of a centisecond's count (as "otim" keeps it),
// milliseconds for the increment.
struct ClockReading {
    int32_t ownCentiseconds = 0;
    int32_t opponentSixths = 0;
    bool opponentKnown = false;
    int32_t movesPlayed = 0;      // plies of the game so far
    int32_t movesPerControl = 40; // moves to the time control (sudden death plans with 40)
    int32_t incrementMs = 0;      // added after every move (0: none)
};

// What the planning keeps from turn to turn: the additive term (raised once
// the control is reached) and the remaining-plies term (frozen then).
struct ClockPlanState {
    int32_t timeAdjust = 60;
    int32_t controlTerm = 0;
};

struct TurnBudget {
    int32_t timeBudget;     // milliseconds: no iteration after the first starts once it has passed
    int32_t hardTimeLimit;  // milliseconds: the search stops inside an iteration here
};

// The budget of the turn about to start from the clocks; updates the state.
TurnBudget PlanClockBudget(const ClockReading& clocks, ClockPlanState& state);

// A fixed time per move (CECP "st", UCI "movetime"): the budget is the whole
// time, the hard stop a fifth of it early but never more than a quarter
// second.
TurnBudget PlanFixedTime(int64_t milliseconds);

// Before a search of a game position: the endgame switch (once per process;
// returns 1 when it happened now, for the front end to announce) and, when
// the game has moves, the material analysis.
int PrepareGameSearch(bool gameHasMoves);
// What a search of the side to move found, by either engine: the move on
// the front end's board and the score in the classic units the resignation
// and draw rules read; for full strength also the expected reply.
struct PlayOutcome {
    SearchResult result{};
    PlainMove ponder;
    int centipawns = 0;
    int mateMoves = 0;
};

// Searches the side to move with the engine chosen (FullStrengthChosen):
// the classic engine reads request, the full-strength one the GUI's raw
// limits (and of request only the depth: 0 asks for no move, below 0 for
// the first legal one, and stopAtOnce for a single iteration).
PlayOutcome SearchSideToMove(const SearchRequest& request, const GoLimits& limits);

// ---------------------------------------------------------------------------
// The full-strength engine (fullstrength.cpp)
// ---------------------------------------------------------------------------
// Full strength plays when the settings in force say so, or a front end has
// forced it (the command-line switch, the UCI default).
bool FullStrengthChosen();
void ForceFullStrength(bool on);

// What the front ends set of the full-strength engine: UCI options, CECP
// commands and feature options.
constexpr int maximumThreads = 256;
constexpr int maximumMultiPv = 256;
struct FullStrengthSettings {
    int threads = 1;
    int multiPv = 1;
    int64_t moveOverheadMs = 30;
    int64_t hashMegabytes = 64;
    // A strength level in Elo (weakestLevelElo .. strongestLevelElo), 0 for
    // none: each front end decides it from its own options.
    int32_t strengthElo = 0;
};
const FullStrengthSettings& CurrentFullStrengthSettings();
// Takes the settings; a new table size is allocated at once. Returns the
// reason when the table could not be had (the old one stays), else null.
const char* ApplyFullStrengthSettings(const FullStrengthSettings& wanted);
// The largest table this machine can give the full-strength engine, in megabytes.
int64_t MaximumHashMegabytes();
// A new game: table, histories, killers and counter-moves forgotten.
void NewFullStrengthGame();
// Makes the engine and its table now, when full strength is chosen, so
// that the first search does not pay for them ("isready", a new game).
void PrepareFullStrength();
// Thousandths of its table holding entries of the last search.
int FullStrengthTableUse();

// Strength levels (levels.cpp). The nodes a move at a level may search,
// from the table of anchors there; a level outside the bounds counts as
// the nearest one.
uint64_t LevelNodes(int32_t elo);
int32_t ClampLevelElo(int64_t elo);

// SearchSideToMove's branch for full strength. At a level every search but
// analysis (an infinite one) is limited to the level's nodes, on one thread
// with one line; the GUI's own limits still apply.
PlayOutcome SearchFullStrength(const SearchRequest& request, const GoLimits& limits);

// The full-strength bench (bench.cpp): every bench position as a new game
// to a fixed depth; with one thread the node count is the signature. Each
// position's result goes to eachPosition when one is given.
constexpr int fullBenchDepth = 10;
struct FullBenchTally {
    uint64_t nodes = 0;
    int64_t milliseconds = 0;
    int positions = 0;  // 0: a position was refused
    uint64_t NodesPerSecond() const { return milliseconds > 0 ? nodes * 1000 / uint64_t(milliseconds) : nodes * 1000; }
};
using BenchLineSink = void (*)(int index, const char* fen, const char* move, int score, uint64_t nodes);
FullBenchTally BenchFullStrength(int depth, int threads, BenchLineSink eachPosition = nullptr);

// The move between the front end's board and the engines' contract.
PlainMove PlainFromBoard(const Move& move);
// The legal move of the front end's board that the plain move names; false when none.
bool BoardFromPlain(const PlainMove& plain, Move& move);

// ---------------------------------------------------------------------------
// Standard input (input.cpp)
// ---------------------------------------------------------------------------
// Standard input line by line as fgets would read it (at most size - 1
// bytes, the line end kept; null at the end of input), taking first what has
// been read ahead; a line ending in CR LF reads as one ending in LF.
char* ReadInputLine(char* buffer, int size);
// A line of input is waiting, read ahead or on the descriptor.
int LineWaiting();
// A game search's look at the input: reads what is waiting without
// blocking, keeps it for the loop, and answers 1 when a "?" line is in it.
int MoveNowAsked();
// Reads what is waiting without blocking; the first whole line read ahead
// (its line end taken off), or false when no whole line is there yet.
bool PeekInputLine(std::string& line);
// Waits until a whole line has been read ahead, or the input has ended.
void WaitForInputLine();
// Takes the first line read ahead out of the input.
void DropInputLine();
// Nothing more will come: the end of input, and no whole line is left.
bool InputEnded();
