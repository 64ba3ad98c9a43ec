// SPDX-License-Identifier: GPL-3.0-or-later
// The engine shell, the top layer: start-up (main.cpp, startup.cpp), the
// CECP command loop (commandloop.cpp), the engine's turn and the draw answer
// (gamecontrol.cpp), time management (timecontrol.cpp), board editing and
// take-back (boardedit.cpp). Its protocol state is defined in state.cpp and
// is the shell's alone: the search gets what it needs in a SearchRequest,
// and the board follows engineSide and forceMode through their setters.
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"
#include "classic/eval.h"
#include "play/play.h"
#include "classic/search.h"

// ---------------------------------------------------------------------------
// Protocol state (state.cpp)
// ---------------------------------------------------------------------------
extern char lineBuffer[256];
extern char commandWord[256];
extern int32_t xboardMode;
extern int32_t icsMode;
extern int32_t analyzeMode;
extern int32_t postMode;
extern int32_t gameInitialized;
extern int32_t moveNowRequest;
extern int32_t boardEdited;
extern int16_t lastScore;
// An impossible set-up was refused: no search and no move until the next
// "new" or "edit".
extern int32_t positionRefused;
extern int32_t movesPlayed;
extern int32_t firstMoveFlag;
// The first command was "uci": CommandLoop has returned for the UCI front end.
extern int32_t uciRequested;

// The table size of the next game: the index bits a switch, a "memory"
// command or the settings file chose (0: the default), and whether "memory"
// may still change it.
extern int32_t hashSizeBits;
extern int32_t memoryCommandAllowed;

// Game control
extern int32_t lowScoreCount;

// Time management. Units: timeBudget and hardTimeLimit in milliseconds; the
// GUI's clocks arrive in centiseconds ("time", "otim"), "st" in seconds.
extern int8_t maxDepth;
extern int32_t timeBudget;
extern int32_t hardTimeLimit;
extern int32_t movesPerControl;
extern int32_t suddenDeath;  // the level has no moves per control (its 40 is a plan only)
extern int32_t opponentClock;
extern int32_t opponentClockKnown;
extern int32_t engineClock;
extern int32_t budgetFromClock;
extern int32_t fixedTimePerMove;
extern int32_t levelIncrementMs;
extern int32_t controlTerm;
extern int32_t timeAdjust;

// ---------------------------------------------------------------------------
// Routines
// ---------------------------------------------------------------------------
// The host the shell installs: the engine's reports in the protocol's words.
Host& CecpHost();
// A move line as thinking lines show it: eight columns a move, six moves a
// row, the last row padded to its end.
void PrintLine(const PathMove* line);

void PrintBanner();
// The Winboard-only notice after the banner, ending with the first prompt.
void PrintNotice();
void PrintAllocationCounts();
// Reads the hash-size switches of the command line.
void ReadHashSwitches(int argc, char** argv);
// What the settings file decides that the shell keeps itself: the time
// term and the table size, which also locks out "memory".
void ApplySettings();
void InitGame();

// Returns at the end of input, a resignation or a draw claim, or when the
// first command is "uci" (uciRequested).
void CommandLoop();
// The opponent's move word: the first empty word of a game passes
// silently; a move played is counted in movesPlayed.
void PlayMoveWord(char* word);
// The engine's turn; returns 0 when the command loop is to end (resignation,
// draw claim).
int EngineTurn();
// The two halves around the search of a turn: the endgame switch and the
// material analysis before it; after it, the search's result acted on
// (resignation, claims, offers, the move sent and played). FinishTurn
// returns as EngineTurn does.
void PrepareTurn();
int FinishTurn(const SearchResult& result);
// The reply the last search expected to the engine's move (full strength;
// none otherwise), the one a ponder search assumes.
extern PlainMove predictedReply;
// Thinks on the opponent's time when full strength is told to ("hard"):
// after the engine's move, a search of the expected reply's position. If
// the opponent plays that move, the search goes on as the engine's turn
// and its move is sent; on any other line it ends and the line is read as
// usual. Returns 0 when the command loop is to end.
int PonderIfWanted();
// The request of a search from the protocol state, with the one-shot "?"
// taken out of it.
SearchRequest MakeSearchRequest(int8_t depth);
// The same search's limits as the GUI gave them, for the full-strength engine.
GoLimits MakeGoLimits();

// The full-strength features (features.cpp): the protover reply's extra
// lines, an "option NAME=VALUE", and the dialog's choices laid over the
// settings file after every reading of it.
extern int32_t ponderWanted;  // "hard": think on the opponent's time (full strength only)
void OfferFullStrengthFeatures();
void SetFeatureOption(const std::string& line);
void ApplyFeatureOptions();
// A mate or stalemate at the root ends the game: the engine stops playing.
void ActOnSearchEnd(const SearchResult& result);
void AnswerDrawOffer();

void SetLevel(int movesPerTimeControl);
void ClockCommand(int32_t centiseconds);   // "time"
// The budget of the engine's turn from the latest "time" and "otim".
void PlanTurnBudget();
void ResetGameClocks();
void OpponentClockCommand(int32_t centiseconds);  // "otim"
void SecondsPerMoveCommand(int32_t seconds);      // "st"
void DepthCommand(int32_t depth);                 // "sd"

void EditBoard();
void ParsePiece(const char* text);
void TakeBack(const char* text);
