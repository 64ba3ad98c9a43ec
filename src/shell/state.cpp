// SPDX-License-Identifier: GPL-3.0-or-later
// Protocol and game state of the shell. The search hears of it in each
// SearchRequest; none of it is read below the shell.
#include "shell/shell.h"

// The line last read (at most 255 characters and its line end) and its first word.
char lineBuffer[256];
char commandWord[256];

// Plies played in the current game through the protocol, both sides.
int32_t movesPlayed = 0;
// Lets the first empty move word of a game pass silently.
int32_t firstMoveFlag = 1;

int32_t xboardMode = 0;       // the GUI announced itself: no more prompts
int32_t icsMode = 0;          // the GUI relays a chess server: "tellics" output
int32_t analyzeMode = 0;      // "analyze" until "exit"
int32_t postMode = 1;         // thinking output wanted
int32_t gameInitialized = 0;  // InitGame has run at least once
int32_t moveNowRequest = 0;   // the next search stops at once (no command sets it: "?" stops the running search)
int32_t boardEdited = 0;      // a position was set up with "edit"; never cleared
int16_t lastScore = 0;        // score of the last search, engine's point of view
int32_t positionRefused = 0;  // an impossible set-up was refused; cleared by "new" and "edit"

// Requested size exponent b of the table; 0 selects the default of 19.
int32_t hashSizeBits = 0;
// The GUI's "memory" command may still change the size (until a command-line
// switch or a use_hashsize setting has chosen one).
int32_t memoryCommandAllowed = 1;

// Consecutive engine turns below the threshold; survives new games.
int32_t lowScoreCount = 0;

// Deepest iteration of the next search.
int8_t maxDepth = 80;
// Milliseconds the next search may use for starting iterations.
int32_t timeBudget = 0;
// Milliseconds after which a timed search stops inside an iteration (0: none).
int32_t hardTimeLimit = 0;
// Moves per player in a time control, from "level".
int32_t movesPerControl = 40;
int32_t suddenDeath = 0;
// The opponent's clock from "otim" (centiseconds) divided by 6.
int32_t opponentClock = 0;
// An "otim" has arrived in this game; until then the opponent's clock counts
// as equal to the engine's.
int32_t opponentClockKnown = 0;
// The engine's clock from the last "time", in centiseconds.
int32_t engineClock = 0;
// The next turn's budget comes from the clocks (a "time" has arrived and no
// "st" or "sd" has taken its place since).
int32_t budgetFromClock = 0;
// An "st" is in force: time per move fixed until the next "level" or "st".
int32_t fixedTimePerMove = 0;
// The increment of "level" in milliseconds: the full-strength engine plans
// with it; the classic budget leaves it out.
int32_t levelIncrementMs = 0;
// Remaining-plies term of the budget formula, kept between "time" commands.
int32_t controlTerm = 0;
// Additive term of the budget formula.
int32_t timeAdjust = 60;

// The first command was "uci": the UCI front end takes over from the loop.
int32_t uciRequested = 0;
