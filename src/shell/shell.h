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
// The state is grouped by how long it lasts, one record per group, and a
// fresh record is its reset (as the core's records are): InitGame starts
// every game from fresh GameMoves and GameClocks. The shell reads and writes
// the members by their own names, constexpr references into the records.

// The line last read (at most 255 characters and its line end) and its first word.
extern char lineBuffer[256];
extern char commandWord[256];

// The conversation with the GUI: it lasts the whole process.
struct Conversation {
    int32_t xboardMode = 0;       // the GUI announced itself: no more prompts
    int32_t icsMode = 0;          // the GUI relays a chess server: "tellics" output
    int32_t analyzeMode = 0;      // "analyze" until "exit"
    int32_t postMode = 1;         // thinking output wanted
    int32_t gameInitialized = 0;  // InitGame has run at least once
    // The next search stops at once (no command sets it: "?" stops the
    // running search).
    int32_t moveNowRequest = 0;
    int32_t boardEdited = 0;  // a position was set up with "edit"; never cleared
    int16_t lastScore = 0;    // score of the last search, engine's point of view
    // An impossible set-up was refused: no search and no move until the next
    // "new" or "edit".
    int32_t positionRefused = 0;
    // The first command was "uci": CommandLoop has returned for the UCI front end.
    int32_t uciRequested = 0;
    // Consecutive engine turns below the resignation threshold; survives new games.
    int32_t lowScoreCount = 0;
};
extern Conversation conversation;
inline constexpr auto& xboardMode = conversation.xboardMode;
inline constexpr auto& icsMode = conversation.icsMode;
inline constexpr auto& analyzeMode = conversation.analyzeMode;
inline constexpr auto& postMode = conversation.postMode;
inline constexpr auto& gameInitialized = conversation.gameInitialized;
inline constexpr auto& moveNowRequest = conversation.moveNowRequest;
inline constexpr auto& boardEdited = conversation.boardEdited;
inline constexpr auto& lastScore = conversation.lastScore;
inline constexpr auto& positionRefused = conversation.positionRefused;
inline constexpr auto& uciRequested = conversation.uciRequested;
inline constexpr auto& lowScoreCount = conversation.lowScoreCount;

// The command-line switch of the full-strength mode (ReadModeSwitch, --help).
inline constexpr const char* fullStrengthSwitch = "--full-strength";

// The engine the next game sets up, as the command line, "memory" and the
// settings file choose it: the table size (index bits; 0: the default of
// 19) and whether "memory" may still change it (until a switch or a
// use_hashsize setting has chosen one), and the mode.
struct EngineChoice {
    int32_t hashSizeBits = 0;
    int32_t memoryCommandAllowed = 1;
    // --full-strength: the full-strength mode plays whatever the settings
    // file, read again at every new game, says.
    int32_t fullStrengthForced = 0;
};
extern EngineChoice engineChoice;
inline constexpr auto& hashSizeBits = engineChoice.hashSizeBits;
inline constexpr auto& memoryCommandAllowed = engineChoice.memoryCommandAllowed;
inline constexpr auto& fullStrengthForced = engineChoice.fullStrengthForced;

// The moves of the game in progress.
struct GameMoves {
    // Plies played through the protocol, both sides.
    int32_t movesPlayed = 0;
    // Lets the first empty move word of a game pass silently.
    int32_t firstMoveFlag = 1;
};
extern GameMoves gameMoves;
inline constexpr auto& movesPlayed = gameMoves.movesPlayed;
inline constexpr auto& firstMoveFlag = gameMoves.firstMoveFlag;

// Time management. Units: timeBudget and hardTimeLimit in milliseconds; the
// GUI's clocks arrive in centiseconds ("time", "otim"), "st" in seconds.
//
// The time control and the additive term of the budget formula outlast a
// game: xboard sends "level" once for a match, and the term is set from the
// settings file at every new game (ApplySettings) and raised at the control.
struct TimeControl {
    // Moves per player in a time control, from "level".
    int32_t movesPerControl = 40;
    int32_t suddenDeath = 0;  // the level has no moves per control (its 40 is a plan only)
    int32_t timeAdjust = 60;
    // The increment of "level" in milliseconds: the full-strength engine
    // plans with it; the classic budget leaves it out.
    int32_t levelIncrementMs = 0;
};
extern TimeControl timeControl;
inline constexpr auto& levelIncrementMs = timeControl.levelIncrementMs;
inline constexpr auto& movesPerControl = timeControl.movesPerControl;
inline constexpr auto& suddenDeath = timeControl.suddenDeath;
inline constexpr auto& timeAdjust = timeControl.timeAdjust;

// The clocks and limits of the game in progress. A new game starts without
// a clock of its own: until a clock command arrives the budget is 0, and
// the opponent's clock must be heard again.
struct GameClocks {
    // Deepest iteration of the next search.
    int8_t maxDepth = 80;
    // Milliseconds the next search may use for starting iterations.
    int32_t timeBudget = 0;
    // Milliseconds after which a timed search stops inside an iteration (0: none).
    int32_t hardTimeLimit = 0;
    // The engine's clock from the last "time", in centiseconds.
    int32_t engineClock = 0;
    // The opponent's clock from "otim" (centiseconds) divided by 6.
    int32_t opponentClock = 0;
    // An "otim" has arrived in this game; until then the opponent's clock
    // counts as equal to the engine's.
    int32_t opponentClockKnown = 0;
    // The next turn's budget comes from the clocks (a "time" has arrived and
    // no "st" or "sd" has taken its place since).
    int32_t budgetFromClock = 0;
    // An "st" is in force: time per move fixed until the next "level" or "st".
    int32_t fixedTimePerMove = 0;
    // Remaining-plies term of the budget formula, kept between "time" commands.
    int32_t controlTerm = 0;
};
extern GameClocks gameClocks;
inline constexpr auto& maxDepth = gameClocks.maxDepth;
inline constexpr auto& timeBudget = gameClocks.timeBudget;
inline constexpr auto& hardTimeLimit = gameClocks.hardTimeLimit;
inline constexpr auto& engineClock = gameClocks.engineClock;
inline constexpr auto& opponentClock = gameClocks.opponentClock;
inline constexpr auto& opponentClockKnown = gameClocks.opponentClockKnown;
inline constexpr auto& budgetFromClock = gameClocks.budgetFromClock;
inline constexpr auto& fixedTimePerMove = gameClocks.fixedTimePerMove;
inline constexpr auto& controlTerm = gameClocks.controlTerm;

// ---------------------------------------------------------------------------
// Routines
// ---------------------------------------------------------------------------
// The host the shell installs: the engine's reports in the protocol's words.
Host& CecpHost();
// The settings file read without a word, so that the protover reply can
// offer the file's values in xboard's dialog before the first game.
void ReadSettingsQuietly();
// A move line as thinking lines show it: eight columns a move, six moves a
// row, the last row padded to its end.
void PrintLine(const PathMove* line);

void PrintBanner();
// The Winboard-only notice after the banner, ending with the first prompt.
void PrintNotice();
void PrintAllocationCounts();
// Reads the hash-size switches of the command line.
void ReadHashSwitches(int argc, char** argv);
// Reads --full-strength, wherever it stands among the arguments.
void ReadModeSwitch(int argc, char** argv);
// What the settings file decides that the shell keeps itself: the time
// term and the table size, which also locks out "memory"; and what the
// command line decides over the file: the mode.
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
// Full strength plays at a level (the file's strength_elo or the dialog).
bool StrengthLimited();
// A mate or stalemate at the root ends the game: the engine stops playing.
void ActOnSearchEnd(const SearchResult& result);
void AnswerDrawOffer();

void SetLevel(int movesPerTimeControl);
void ClockCommand(int32_t centiseconds);   // "time"
// The budget of the engine's turn from the latest "time" and "otim".
void PlanTurnBudget();
void OpponentClockCommand(int32_t centiseconds);  // "otim"
void SecondsPerMoveCommand(int32_t seconds);      // "st"
void DepthCommand(int32_t depth);                 // "sd"

void EditBoard();
void ParsePiece(const char* text);
void TakeBack(const char* text);
