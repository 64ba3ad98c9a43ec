// SPDX-License-Identifier: GPL-3.0-or-later
// The CECP command loop: the engine's turn whenever it is to move, otherwise
// one line of input at a time, recognised by its first word.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/shell.h"

namespace {

// A word without any of these characters is taken for a move: coordinate
// moves (e2e4, e7e8q), castling as O-O and piece moves like Nf3 pass, while
// every command word contains at least one of them.
constexpr const char* nonMoveCharacters = "ijklmopstuvwxyz90";

// An analysis that a line of input interrupted, or whose position changed,
// is started again once the line has been handled.
int analysisDue = 0;

// Moves, edits, take-backs and analysis need a game; before the first "go"
// or "new" they set one up exactly as the first "go" does. A "force" sent
// before that game existed still holds for it, and so do the limits and
// clocks ("sd", "st", "time", "otim"): they were meant for this game.
int forceBeforeGame = 0;

// Only the first command may switch the protocol.
int commandSeen = 0;

void EnsureGame() {
    if (gameInitialized == 0) {
        const GameClocks clocksForThisGame = gameClocks;
        InitGame();
        gameClocks = clocksForThisGame;
        if (forceBeforeGame) SetForceMode(1);
        gameInitialized = 1;
    }
}

// The number after the command word. Returns 0 (and leaves value alone)
// when there is none: a command without a valid argument is ignored.
int ReadNumber(int& value) {
    char word[256];
    if (sscanf(lineBuffer, "%*s %255s", word) != 1) return 0;
    return ParseNumber(word, value);
}

// The word after the command word, or 0 when there is none.
int ReadWord(char word[256]) {
    return sscanf(lineBuffer, "%*s %255s", word) == 1;
}

// A GUI reads claims and offers into engine lines by their words: "Draw"
// anywhere, "offer" together with "draw", an "Error" line holding "llegal".
// Text echoed back from the input must not smuggle such a word into a line.
const char* SafeEcho(const char* text) {
    bool claims = strstr(text, "Draw") != nullptr || strstr(text, "llegal") != nullptr ||
                  (strstr(text, "offer") != nullptr && strstr(text, "draw") != nullptr);
    return claims ? "?" : text;
}

// A position that cannot arise in a game (see PositionIllegality) is never
// searched and takes no move: the GUI is told once, the engine goes to force
// mode and stays there until "new" or "edit" brings another position.
// Returns 1 while the position is refused. With kingsOnly only the king
// count is looked at: the end of an edit, when the GUI may still name the
// side to move.
int PositionRefused(int kingsOnly = 0) {
    if (!positionRefused) {
        bool impossible = kingsOnly ? !OneKingEach() : PositionIllegality() != nullptr;
        if (!impossible) return 0;
        positionRefused = 1;
        printf("tellusererror Illegal position\n");
    }
    SetForceMode(1);
    analysisDue = 0;
    return 1;
}

// One analysis search of the current position. It ends when the depth limit
// is reached or when a line of input is waiting; an interrupted analysis is
// resumed after that line, a finished one only when the position changes.
void RunAnalysis() {
    // 1. No time limit of its own (step 4). The limits of the game ("sd",
    //    "st", the clocks) are left as they are: after "exit" they hold again.
    // 2. The engine only records moves while it analyses.
    analyzeMode = 1;
    SetForceMode(1);
    // 3. Values and tables for the material on the board (the analysis sets
    //    them itself).
    AnalyseMaterial();
    // 4. Search for the side to move; the move is neither played nor printed.
    SetEngineSide(sideToMove);
    SearchRequest request = MakeSearchRequest(80);
    request.timeBudget = depthOnlyBudget;
    request.hardTimeLimit = 0;
    const SearchResult result = SearchSideToMove(request, MakeGoLimits()).result;
    lastScore = result.score;
    ActOnSearchEnd(result);
    // Mate or stalemate is announced once; anything else is analysed again
    // when a line has cut it short.
    analysisDue = result.move.from == 0 ? 0 : LineWaiting();
}

// Two squares in a row (e7e8k, a7a8p), or castling written with zeros or
// letters (0-0, o-o-o, the engine's own 0-0-0): a move word, even when a
// character of it keeps it from being taken for one.
bool ShapedLikeMove(const char* word) {
    auto isSquare = [](const char* at) { return at[0] >= 'a' && at[0] <= 'h' && at[1] >= '1' && at[1] <= '8'; };
    if (strlen(word) >= 4 && isSquare(word) && isSquare(word + 2)) return true;
    auto isRing = [](char c) { return c == '0' || c == 'o' || c == 'O'; };
    const size_t length = strlen(word);
    if (length != 3 && length != 5) return false;
    for (size_t i = 0; i < length; i++)
        if (i % 2 == 0 ? !isRing(word[i]) : word[i] != '-') return false;
    return true;
}

void IgnoreCommand() {}

// An increment word of "level": seconds, with a decimal fraction if any;
// anything unreadable, negative or past a day counts as none.
int32_t IncrementMilliseconds(const char* word) {
    char* end = nullptr;
    const double seconds = strtod(word, &end);
    if (end == word || *end != '\0' || !(seconds > 0) || seconds > 86400) return 0;
    return int32_t(seconds * 1000 + 0.5);
}

void GoCommand() {
    EnsureGame();
    SetForceMode(0);
    SetEngineSide(sideToMove);
}

void DepthLimitCommand() {
    int depth;
    if (!ReadNumber(depth)) return;
    DepthCommand(depth);
    printf("\ndepth set to %d\n", depth);
}

// The name tells the GUI's two entries apart (xboard shows it by the clocks
// and writes it into the PGN): the settings file's mode is read only at the
// first game, after this answer, but the switch is known from the start.
void ProtoverCommand() {
    printf("feature colors=1\n");
    printf("feature myname=\"TinHawk %s%s by Varden\"\n", engineVersion, fullStrengthForced ? " (full strength)" : "");
    printf("feature time=1\n");
    printf("feature pause=0\n");
    printf("feature sigint=0\n");
    printf("feature sigterm=0\n");
    printf("feature reuse=0\n");
    printf("feature draw=1\n");
    printf("feature random=0\n");
    printf("feature variants=\"normal\"\n");
    printf("feature setboard=0\n");
    printf("feature ping=1\n");
    printf("feature ics=1\n");
    printf("feature memory=1\n");
    printf("feature name=1\n");
    printf("feature analyze=1\n");
    if (FullStrengthChosen()) OfferFullStrengthFeatures();
    printf("feature done=1\n");
}

void VariantCommand() {
    char variant[256];
    if (!ReadWord(variant)) return;
    if (strcmp(variant, "normal") != 0) printf("Error (unsupported variant):%s\n", SafeEcho(variant));
}

// "memory" in megabytes; the new size takes effect at the next game.
void MemoryCommand() {
    int megabytes;
    if (!ReadNumber(megabytes)) return;
    if (memoryCommandAllowed) hashSizeBits = MemoryCommandBits(megabytes);
    // Full strength's table has no size steps and may be far larger; one
    // the machine cannot give is refused and the table in force stays.
    if (megabytes < 1 || megabytes > MaximumHashMegabytes()) return;
    FullStrengthSettings wanted = CurrentFullStrengthSettings();
    wanted.hashMegabytes = megabytes;
    ApplyFullStrengthSettings(wanted);
}

// "ics -" turns chat output off, "ics" with any other text on.
void IcsCommand() {
    icsMode = strlen(lineBuffer) > 4 && lineBuffer[4] == '-' ? 0 : 1;
}

// The relayed chat text keeps its line end.
void ToldCommand() {
    const char* text = strlen(lineBuffer) > 5 ? lineBuffer + 5 : "";
    printf("tellics kibitz %s\n", text);
    printf("tellics draw\n");
}

void NewCommand() {
    gameInitialized = 1;
    // A "?" or an announced mate of the last game must not cut the first
    // search of this one short.
    moveNowRequest = 0;
    InitGame();
    NewFullStrengthGame();
    positionRefused = 0;
    SetEngineSide(BLACK);
    movesPlayed = 0;
    // An analysing engine goes on analysing the new game instead of playing.
    SetForceMode(analyzeMode ? 1 : 0);
    if (analyzeMode) analysisDue = 1;
    if (icsMode) printf("tellics say Thanks for playing me!\n");
}

void EditCommand() {
    EnsureGame();
    EditBoard();
    // A set-up without its two kings is refused at once.
    positionRefused = 0;
    if (PositionRefused(1)) return;
    if (analyzeMode) analysisDue = 1;
}

// "white" and "black" set the engine's colour. In a fresh game in force
// mode they also say who is to move: a GUI that sets up a position with
// Black to move and no white pawn on a2 sends "black" before "edit", and the
// last of them before "go" always names the side to move.
void SetColourToMove(uint8_t colour) {
    if (gameInitialized && forceMode && gamePly == 0) SetSideToMove(colour);
}

// With use_bookthinker, and after an edit, the colour named is the engine's
// own; otherwise it is the opponent's.
void WhiteCommand() {
    SetEngineSide((settings.use_bookthinker || boardEdited) ? WHITE : BLACK);
    SetColourToMove(WHITE);
}

void BlackCommand() {
    SetEngineSide((settings.use_bookthinker || boardEdited) ? BLACK : WHITE);
    SetColourToMove(BLACK);
}

void ForceCommand() {
    if (!gameInitialized) forceBeforeGame = 1;
    SetEngineSide(BLACK);
    SetForceMode(1);
}

void DrawCommand() {
    AnswerDrawOffer();
}

void ResultCommand() {
    SetEngineSide(BLACK);
    SetForceMode(1);
}

// "st" in seconds per move.
void SecondsCommand() {
    int seconds;
    if (ReadNumber(seconds)) SecondsPerMoveCommand(seconds);
}

void UndoCommand() {
    EnsureGame();
    char count[256];
    TakeBack(ReadWord(count) ? count : "");
    if (analyzeMode) analysisDue = 1;
}

// A person retracts a move against the engine: both plies go.
void RemoveCommand() {
    EnsureGame();
    TakeBack("2");
    if (analyzeMode) analysisDue = 1;
}

void PingCommand() {
    int number;
    if (ReadNumber(number)) printf("pong %d\n", number);
}

void NameCommand() {
    char name[256];
    if (!ReadWord(name)) return;
    printf("opponent's name is %s\n", SafeEcho(name));
    if (icsMode) printf("tellics say Tinhawk is playing %s\n", name);
}

void AnalyzeCommand() {
    EnsureGame();
    analyzeMode = 1;
    SetForceMode(1);
    analysisDue = 1;
}

// "time" with the engine's clock in centiseconds.
void TimeCommand() {
    int centiseconds;
    if (ReadNumber(centiseconds)) ClockCommand(centiseconds);
}

// "level MPS BASE INC": the classic budget uses only the moves per control;
// the increment (seconds, perhaps with a fraction) is kept for full
// strength. BASE (minutes or minutes:seconds) comes again with every "time".
void LevelCommand() {
    int moves;
    if (!ReadNumber(moves)) return;
    SetLevel(moves);
    char base[256], increment[256];
    levelIncrementMs = 0;
    // The third and fourth words: ReadWord would give the second again.
    if (sscanf(lineBuffer, "%*s %*s %255s %255s", base, increment) == 2)
        levelIncrementMs = IncrementMilliseconds(increment);
}

// A "?" read here comes while the engine is not thinking, and is ignored:
// a search that was running when it came has already seen it and moved
// (MoveNowAsked), and it must not cut the next search short.
void MoveNowCommand() {}

// "otim" with the opponent's clock in centiseconds.
void OpponentTimeCommand() {
    int centiseconds;
    if (ReadNumber(centiseconds)) OpponentClockCommand(centiseconds);
}

void PostCommand() {
    postMode = 1;
}

void NopostCommand() {
    postMode = 0;
}

void XboardCommand() {
    xboardMode = 1;
    printf("feature done=0\n");
}

void EasyCommand() { ponderWanted = 0; }
void HardCommand() { ponderWanted = 1; }

// "cores N": threads for full strength (the classic mode has one).
void CoresCommand() {
    int cores;
    if (!ReadNumber(cores)) return;
    if (cores < 1 || cores > maximumThreads) {
        printf("Error (cores %d: full strength takes 1 to %d): cores\n", cores, maximumThreads);
        return;
    }
    FullStrengthSettings wanted = CurrentFullStrengthSettings();
    wanted.threads = cores;
    ApplyFullStrengthSettings(wanted);
}

// "option NAME=VALUE" from the engine-settings dialog (the features of
// full strength); the rest of the line after the word.
void OptionCommand() {
    const char* text = strlen(lineBuffer) > 7 ? lineBuffer + 7 : "";
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    SetFeatureOption(line);
}

struct Command {
    const char* name;
    void (*handler)();
};

// Tested in this order; the first whole-word match decides.
const Command commandTable[] = {
    {"go", GoCommand},
    {"sd", DepthLimitCommand},
    {"protover", ProtoverCommand},
    {"variant", VariantCommand},
    {"memory", MemoryCommand},
    {"ics", IcsCommand},
    {"told", ToldCommand},
    {"whispered", IgnoreCommand},
    {"heardkibitz", IgnoreCommand},
    {"heardshout", IgnoreCommand},
    {"heardsshout", IgnoreCommand},
    {"rating", IgnoreCommand},
    {"new", NewCommand},
    {"edit", EditCommand},
    {"white", WhiteCommand},
    {"black", BlackCommand},
    {"force", ForceCommand},
    {"draw", DrawCommand},
    {"result", ResultCommand},
    {"st", SecondsCommand},
    {"undo", UndoCommand},
    {"remove", RemoveCommand},
    {"ping", PingCommand},
    {"name", NameCommand},
    {"analyze", AnalyzeCommand},
    {"time", TimeCommand},
    {"level", LevelCommand},
    {"easy", EasyCommand},  // the classic mode never thinks on the opponent's time
    {"hard", HardCommand},
    {"cores", CoresCommand},
    {"option", OptionCommand},
    {"accepted", IgnoreCommand},
    {"?", MoveNowCommand},
    {"computer", IgnoreCommand},
    {"otim", OpponentTimeCommand},
    {"post", PostCommand},
    {"nopost", NopostCommand},
    {"rejected", IgnoreCommand},
    {"random", IgnoreCommand},
    {"xboard", XboardCommand},
};

// Handles the line in lineBuffer whose first word is in commandWord.
void HandleLine() {
    // 1. Ending the process, or leaving analysis.
    if (analyzeMode) {
        if (strcmp(commandWord, "exit") == 0) {
            analyzeMode = 0;
            analysisDue = 0;
            return;
        }
    } else if (strcmp(commandWord, "quit") == 0 || strcmp(commandWord, "exit") == 0) {
        printf("\ntinhawk terminating!\n");
        if (icsMode) printf("tellics say tinhawk terminating!\n");
        exit(0);
    }

    // 2. The command table.
    for (const Command& command : commandTable) {
        if (strcmp(commandWord, command.name) == 0) {
            command.handler();
            return;
        }
    }

    // 3. The GUI's periodic status request while analysing needs no answer.
    if (analyzeMode && strcmp(commandWord, ".") == 0) return;

    // 4. A move.
    if (strpbrk(lineBuffer, nonMoveCharacters) == nullptr) {
        EnsureGame();
        if (PositionRefused()) {
            printf("Illegal move: %s\n", commandWord);
            return;
        }
        PlayMoveWord(commandWord);
        if (analyzeMode) analysisDue = 1;
        return;
    }

    // 5. Anything else: silent until the game has seen a move. A word shaped
    //    like a move is answered at once: the GUI sent it as its move and
    //    must hear that it was not played.
    if (movesPlayed > 0 || ShapedLikeMove(commandWord)) printf("Error (unknown command): %s\n", SafeEcho(commandWord));
}

}  // namespace

void PlayMoveWord(char* word) {
    if (!word[0]) {
        if (firstMoveFlag) {
            firstMoveFlag = 0;
            return;
        }
        printf("Error: (move required)\n");
        return;
    }
    if (ParseMove(word)) movesPlayed++;
}

void CommandLoop() {
    SetForceMode(1);
    for (;;) {
        // 1. Analysis to start or resume, or the engine's turn.
        //    Neither searches a position that cannot arise in a game.
        if (analyzeMode && analysisDue && !LineWaiting()) {
            if (!PositionRefused()) RunAnalysis();
            continue;
        }
        if (engineSide == sideToMove && forceMode == 0 && analyzeMode == 0) {
            if (PositionRefused()) continue;
            if (!EngineTurn()) return;
            // The opponent's time, if the engine is to think on it.
            if (!PonderIfWanted()) return;
            continue;
        }
        // 2. One line of at most 255 characters; the rest of a longer line
        //    comes as the next line.
        if (ReadInputLine(lineBuffer, sizeof lineBuffer) == nullptr) return;
        // 3. Empty and blank lines get neither prompt nor reply.
        if (sscanf(lineBuffer, "%255s", commandWord) != 1) continue;
        // 3a. A UCI GUI's first command is "uci": the CECP loop ends and
        //     the UCI front end takes over, without a prompt.
        if (!commandSeen && strcmp(commandWord, "uci") == 0) {
            uciRequested = 1;
            return;
        }
        commandSeen = 1;
        // 4. A person at a terminal gets a prompt until the GUI announces itself.
        if (xboardMode == 0) printf("\n> ");
        // 5. The command.
        HandleLine();
    }
}
