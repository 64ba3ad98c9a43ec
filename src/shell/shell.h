// The engine shell: start-up (main.cpp, startup.cpp), the CECP command loop
// (commandloop.cpp), the engine's turn and the draw answer (gamecontrol.cpp),
// time management (timecontrol.cpp), board editing and take-back
// (boardedit.cpp). Protocol state shared with the other subsystems is
// defined in state.cpp; engineSide, forceMode, movesPlayed and firstMoveFlag
// are declared with the board, which reads them.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr const char* engineVersion = "1.19wb ZU";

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
extern int32_t bookThinker;
extern int16_t lastScore;
// An impossible set-up was refused: no search and no move until the next
// "new" or "edit".
extern int32_t positionRefused;

// Game control
extern int32_t resignThreshold;
extern int32_t lowScoreCount;

// Time management. Units: timeBudget in milliseconds; the GUI's clocks arrive
// in centiseconds ("time", "otim"), "st" in seconds.
extern int8_t maxDepth;
extern int32_t timeBudget;
extern int32_t movesPerControl;
extern int32_t opponentClock;
extern int32_t opponentClockKnown;
extern int32_t engineClock;
extern int32_t budgetFromClock;
extern int32_t fixedTimePerMove;
extern int32_t controlTerm;
extern int32_t timeAdjust;

// A budget no search reaches: "sd" and analysis use it.
constexpr int32_t depthOnlyBudget = 33554432;

// ---------------------------------------------------------------------------
// Routines
// ---------------------------------------------------------------------------
void PrintBanner();
// The Winboard-only notice after the banner, ending with the first prompt.
void PrintNotice();
void OnInterrupt(int signalNumber);
void PrintAllocationCounts();
// Reads the hash-size switches of the command line.
void ReadHashSwitches(int argc, char** argv);
void InitGame();

void CommandLoop();
// The engine's turn; returns 0 when the command loop is to end (resignation,
// draw claim).
int EngineTurn();
void AnswerDrawOffer();

void SetLevel(int movesPerTimeControl);
void ClockCommand(int32_t centiseconds);   // "time"
// The budget of the engine's turn from the latest "time" and "otim".
void PlanTurnBudget();
void ResetGameClocks();
void OpponentClockCommand(int32_t centiseconds);  // "otim"
void SecondsPerMoveCommand(int32_t seconds);      // "st"
void DepthCommand(int32_t depth);                 // "sd"

// Reads a decimal number like "%d" (blanks, sign, digits up to the first
// other character) but clamps it to the int range instead of overflowing.
// Returns 0 when the text holds no digits.
int ParseNumber(const char* text, int& value);

void EditBoard();
void ParsePiece(const char* text);
void TakeBack(const char* text);
