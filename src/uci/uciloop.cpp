// SPDX-License-Identifier: GPL-3.0-or-later
// The UCI conversation. A reader thread puts every input line into a
// queue; the main thread takes them one at a time and runs the searches.
// While a search runs, the search asks the host every few thousand nodes
// whether input waits: "isready" at the front of the queue is answered
// there and then, without disturbing the search, and a "stop" or "quit"
// at the front ends the search (an infinite one: any line, since the GUI
// has moved on), which then gives its "bestmove" before the line is
// handled. Other lines wait until the search is over.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "uci/uci.h"

namespace uci {

namespace {

std::mutex queueMutex;
std::condition_variable lineArrived;
std::deque<std::string> lines;

std::string FirstWord(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    return word;
}

void Push(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        lines.push_back(std::move(line));
    }
    lineArrived.notify_one();
}

// The end of input has been read: once the queue is empty, it is a "quit".
bool inputEnded = false;

void ReadInput() {
    char buffer[4096];
    std::string line;
    while (ReadInputLine(buffer, sizeof buffer) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            Push(line);
            line.clear();
        }
    }
    if (!line.empty()) Push(line);
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        inputEnded = true;
    }
    lineArrived.notify_one();
}

// An infinite search runs until the GUI says anything else; any other
// search only until a "stop" or "quit".
bool infiniteSearch = false;
// A search on the opponent's time ("go ponder") until "ponderhit" or "stop".
bool ponderSearch = false;
bool ponderHitSeen = false;

bool IsCommandWord(const std::string& word) {
    static const char* const commands[] = {"uci",  "isready",   "ucinewgame", "setoption", "position", "go",
                                           "stop", "ponderhit", "debug",      "register",  "quit"};
    for (const char* command : commands)
        if (word == command) return true;
    return false;
}

// "isready" lines at the front of the queue are answered (and "debug" and
// "register" dropped) there and then. So are lines the engine does not
// know during a ponder search: it waits for "ponderhit" or "stop" however
// long it takes, and they must not stand in front of them. The caller
// holds the queue's lock.
void AnswerPassingLines() {
    while (!lines.empty()) {
        const std::string word = FirstWord(lines.front());
        if (word == "isready") Emit("readyok");
        else if (ponderSearch && !word.empty() && !IsCommandWord(word))
            EmitFormat("info string unknown command: %s", word.c_str());
        else if (!(word.empty() || word == "debug" || word == "register")) return;
        lines.pop_front();
    }
}

// Whether the search in progress is to end: the line at the front of the
// queue is "stop" or "quit" (for an infinite search: any line, or the end
// of input; for a ponder search any command but "ponderhit": a GUI that
// sends "position" or "go" without "stop" has moved on). A script of
// commands sent at once, or piped in and ended, thus runs each search to
// its limits. The caller holds the queue's lock.
bool StopQueued() {
    if (lines.empty()) return (infiniteSearch || ponderSearch) && inputEnded;
    if (infiniteSearch) return true;
    const std::string word = FirstWord(lines.front());
    if (ponderSearch) return word != "ponderhit";
    return word == "stop" || word == "quit";
}

// A "ponderhit" at the front of the queue during a ponder search is taken
// out of it: the search goes on as the real one. The caller holds the lock.
void TakePonderHit() {
    if (ponderSearch && !lines.empty() && FirstWord(lines.front()) == "ponderhit") {
        lines.pop_front();
        ponderHitSeen = true;
        ponderSearch = false;
    }
}

// Waits until the GUI ends the search in progress, answering "isready"
// meanwhile; the stopping line stays in the queue.
void WaitForStopLine() {
    std::unique_lock<std::mutex> lock(queueMutex);
    for (;;) {
        AnswerPassingLines();
        TakePonderHit();
        if (StopQueued() || (!infiniteSearch && !ponderSearch)) return;
        lineArrived.wait(lock);
    }
}

bool StopAsked() { return StopLineWaiting(); }

bool PonderHitAsked() {
    std::lock_guard<std::mutex> lock(queueMutex);
    AnswerPassingLines();
    TakePonderHit();
    return ponderHitSeen;
}

// ---------------------------------------------------------------------------
// The game
// ---------------------------------------------------------------------------

constexpr int deepestDepth = 80;

bool gameExists = false;   // a game is set up (keys and table)
bool newGameDue = true;    // "ucinewgame" (or the start): fresh keys and table at the next position
uint32_t gameSeed = 0;     // the keys of the game, kept from position to position so the table stays valid
int tableBits = 0;
bool positionRefused = false;
int playedMoves = 0;       // moves of the last "position" command
ClockPlanState clockPlan;
int32_t timeAdjustTaken = 60;
int16_t lastScore = 0;

void AnswerUci() {
    EmitFormat("id name TinHawk %s", engineVersion);
    Emit("id author Varden");
    PrintOptions();
    Emit("uciok");
}

// The FEN loader drops a castling right whose king or rook is not at home
// and an en-passant square no pawn can just have passed: the position keeps
// exactly the moves it has, and the GUI, whose FEN it was, learns what was
// left out. An en-passant square with no pawn to take on it is kept, as
// the standard writes it after every double step and the engine's own
// moves do.
void ReportDroppedFenFields(const std::string& fen) {
    std::istringstream fields(fen);
    std::string placement, side, rights, passant;
    fields >> placement >> side >> rights >> passant;
    const char* const colourNames[2] = {"Black", "White"};
    for (char letter : rights) {
        const size_t at = std::string("kqKQ").find(letter);
        if (at == std::string::npos) continue;
        const uint8_t colour = at < 2 ? BLACK : WHITE;
        const Castling& castling = castlings[colour][at % 2];
        if (castlingHistory[gamePly] & castling.right) continue;
        const bool kingHome = board[castling.kingFrom] == (KING | colour);
        const Square missing = kingHome ? castling.rookFrom : castling.kingFrom;
        EmitFormat("info string fen: castling right %c dropped: no %s %s on %c%c", letter, colourNames[colour],
                   kingHome ? "rook" : "king", char('a' + FileOf(missing) - 1), char('0' + RankOf(missing)));
    }
    if (passant.size() != 2 || passant[0] < 'a' || passant[0] > 'h' || passant[1] < '1' || passant[1] > '8' ||
        epHistory[gamePly] != NO_EP)
        return;
    const int rank = sideToMove == WHITE ? 6 : 3;
    if (passant[1] - '0' != rank) {
        EmitFormat("info string fen: en passant square %s dropped: with %s to move it lies on rank %d",
                   passant.c_str(), colourNames[sideToMove], rank);
        return;
    }
    const int passerRank = sideToMove == WHITE ? 5 : 4, originRank = sideToMove == WHITE ? 7 : 2;
    EmitFormat("info string fen: en passant square %s dropped: no %s pawn on %c%d with %s and %c%d empty",
               passant.c_str(), sideToMove == WHITE ? "black" : "white", passant[0], passerRank, passant.c_str(),
               passant[0], originRank);
}

// Sets up the position: the settings (file, then options), a fresh game
// when one is due, the FEN (null: the initial position) and the moves.
void SetUpPosition(const char* fen, const std::vector<std::string>& moves) {
    ApplyOptionsToSettings();
    const int bits = TableBitsWanted();
    const bool fresh = newGameDue || !gameExists || bits != tableBits;
    if (fresh) {
        gameSeed = GameKeySeed();
        if (gameSeed == keysFromClock) gameSeed = CurrentHost().CalendarSeconds() | 1u;
        tableBits = bits;
    }
    // The additive term of the clock planning: time_adjust (60 when 0),
    // taken anew at a new game and whenever the settings change it.
    const int32_t timeAdjust = settings.time_adjust != 0 ? settings.time_adjust : 60;
    if (newGameDue || !gameExists) {
        clockPlan = ClockPlanState{timeAdjust, 0};
        lastScore = 0;
    } else if (timeAdjust != timeAdjustTaken) {
        clockPlan.timeAdjust = timeAdjust;
    }
    timeAdjustTaken = timeAdjust;
    newGameDue = false;
    gameExists = true;
    positionRefused = false;
    playedMoves = 0;
    if (!SetUpGame(fen, gameSeed, fresh ? tableBits : noTable)) {
        EmitFormat("info string illegal position refused: %s", fen);
        positionRefused = true;
        return;
    }
    if (const char* why = PositionIllegality()) {
        EmitFormat("info string illegal position refused: %s", why);
        positionRefused = true;
        return;
    }
    if (fen != nullptr) ReportDroppedFenFields(fen);
    for (const std::string& word : moves) {
        Move move{};
        if (gamePly >= gamePlyLimit) {
            EmitFormat("info string game longer than %d plies: the position stops before %s", gamePlyLimit,
                       word.c_str());
            return;
        }
        if (!FindCoordinateMove(word, move)) {
            EmitFormat("info string illegal move %s: the position stops before it", word.c_str());
            return;
        }
        MakeMove(move);
        playedMoves++;
    }
}

void PositionCommand(std::istringstream& words) {
    std::string word, fen;
    words >> word;
    bool startPosition = false;
    if (word == "startpos") {
        startPosition = true;
        words >> word;
    } else if (word == "fen") {
        while (words >> word && word != "moves") fen += (fen.empty() ? "" : " ") + word;
    } else {
        EmitFormat("info string position needs startpos or fen, not '%s'", word.c_str());
        return;
    }
    std::vector<std::string> moves;
    if (word == "moves")
        while (words >> word) moves.push_back(word);
    SetUpPosition(startPosition ? nullptr : fen.c_str(), moves);
}

bool IsGoKeyword(const std::string& word) {
    static const char* const keywords[] = {"searchmoves", "ponder", "wtime", "btime", "winc",    "binc",
                                           "movestogo",   "depth",  "nodes", "mate",  "movetime", "infinite"};
    for (const char* keyword : keywords)
        if (word == keyword) return true;
    return false;
}

// The number after a limit's keyword; 0 when the word is no number. A
// keyword in its place is left for the loop: "go depth searchmoves e2e4"
// lacks the depth, not the moves.
int64_t ReadCount(std::istringstream& words) {
    std::string word;
    const std::streampos at = words.tellg();
    if (!(words >> word)) return 0;
    if (IsGoKeyword(word)) {
        words.seekg(at);
        return 0;
    }
    char* end = nullptr;
    const long long value = strtoll(word.c_str(), &end, 10);
    return end != nullptr && *end == '\0' ? value : 0;
}

void GoCommand(std::istringstream& words) {
    // The GUI's clock runs from its "go": so does the engine's.
    const int64_t goMs = CurrentHost().Milliseconds();
    if (!gameExists) SetUpPosition(nullptr, {});
    // 1. The limits.
    // A clock below zero (a GUI's flag has fallen) counts as zero: one
    // iteration, at once; a depth below 1 as depth 1.
    int64_t clock[2] = {0, 0}, increment[2] = {0, 0};
    bool haveClock[2] = {false, false}, haveDepth = false, haveMoveTime = false, haveMovesToGo = false;
    int64_t movesToGo = 0, depth = 0, nodes = 0, mate = 0, moveTime = 0;
    bool infinite = false, ponder = false;
    std::vector<std::string> searchMoves;
    std::string word;
    bool haveWord = static_cast<bool>(words >> word);
    while (haveWord) {
        if (word == "searchmoves") {
            while ((haveWord = static_cast<bool>(words >> word)) && !IsGoKeyword(word)) searchMoves.push_back(word);
            continue;
        }
        if (word == "wtime") clock[WHITE] = ReadCount(words), haveClock[WHITE] = true;
        else if (word == "btime") clock[BLACK] = ReadCount(words), haveClock[BLACK] = true;
        else if (word == "winc") increment[WHITE] = ReadCount(words);
        else if (word == "binc") increment[BLACK] = ReadCount(words);
        else if (word == "movestogo") movesToGo = ReadCount(words), haveMovesToGo = true;
        else if (word == "depth") depth = ReadCount(words), haveDepth = true;
        else if (word == "nodes") nodes = ReadCount(words);
        else if (word == "mate") mate = ReadCount(words);
        else if (word == "movetime") moveTime = ReadCount(words), haveMoveTime = true;
        else if (word == "infinite") infinite = true;
        else if (word == "ponder") ponder = true;
        haveWord = static_cast<bool>(words >> word);
    }

    // 2. A refused position has nothing to search.
    if (positionRefused) {
        Emit("bestmove 0000");
        return;
    }

    // 3. The request: without a clock, a depth-only search.
    SearchRequest request;
    request.watchInput = 1;
    request.previousScore = lastScore;
    request.maxDepth = deepestDepth;
    request.timeBudget = depthOnlyBudget;
    request.hardTimeLimit = 0;
    const uint8_t own = sideToMove, other = uint8_t(sideToMove ^ 1);
    if (haveMoveTime) {
        const TurnBudget budget = PlanFixedTime(moveTime > 0 ? moveTime : 0);
        request.timeBudget = budget.timeBudget;
        request.hardTimeLimit = budget.hardTimeLimit;
    } else if (haveClock[own]) {
        ClockReading clocks;
        clocks.ownCentiseconds = ClampToInt32(clock[own] > 0 ? clock[own] / 10 : 0);
        clocks.opponentKnown = haveClock[other];
        clocks.opponentSixths = ClampToInt32(clock[other] > 0 ? clock[other] / 10 / 6 : 0);
        // The moves to the control as "level" gives them, counted from
        // here; without them, sudden death planned as 40 moves as in CECP.
        clocks.movesPerControl = movesToGo > 0 ? ClampToInt32(movesToGo) : 40;
        clocks.movesPlayed = movesToGo > 0 ? 0 : playedMoves;
        clocks.incrementMs = ClampToInt32(increment[own] > 0 ? increment[own] : 0);
        const TurnBudget budget = PlanClockBudget(clocks, clockPlan);
        request.timeBudget = budget.timeBudget;
        request.hardTimeLimit = budget.hardTimeLimit;
    }
    if (haveDepth) request.maxDepth = int8_t(depth < 1 ? 1 : depth < deepestDepth ? depth : deepestDepth);
    if (nodes > 0) request.nodeLimit = uint64_t(nodes);
    if (mate > 0) {
        // A mate in N is found by an iteration of 2N - 1 plies; no search
        // goes deeper than 80, so larger numbers ask for nothing more.
        const int64_t moves = mate < deepestDepth ? mate : deepestDepth;
        request.mateMoves = int32_t(moves);
        if (2 * moves - 1 < request.maxDepth) request.maxDepth = int8_t(2 * moves - 1);
    }
    if (infinite) {
        request.analyze = 1;
        request.timeBudget = depthOnlyBudget;
        request.hardTimeLimit = 0;
    }
    std::vector<Move> rootMoves;
    for (const std::string& text : searchMoves) {
        Move move{};
        if (FindCoordinateMove(text, move)) rootMoves.push_back(move);
        else EmitFormat("info string searchmoves: %s is not a legal move here, left out", text.c_str());
    }
    request.rootMoves = rootMoves.data();
    request.rootMoveCount = int32_t(rootMoves.size());

    // 4. The same limits as the GUI gave them, for the full-strength
    //    engine, which plans its own time. Impossible values are named and
    //    made safe: a clock below zero counts as empty, a "movestogo" of 0
    //    or less as none.
    GoLimits limits;
    const bool named = FullStrengthChosen();
    for (const uint8_t colour : {WHITE, BLACK}) {
        const int index = colour == WHITE ? 0 : 1;
        if (haveClock[colour]) {
            if (named && clock[colour] < 0)
                EmitFormat("info string %ctime %lld is below zero: the clock counts as empty",
                           colour == WHITE ? 'w' : 'b', (long long)clock[colour]);
            limits.timeMs[index] = clock[colour] > 0 ? clock[colour] : 0;
        }
        if (named && increment[colour] < 0)
            EmitFormat("info string %cinc %lld is below zero: no increment", colour == WHITE ? 'w' : 'b',
                       (long long)increment[colour]);
        limits.incrementMs[index] = increment[colour] > 0 ? increment[colour] : 0;
    }
    if (named && haveMovesToGo && movesToGo <= 0)
        EmitFormat("info string movestogo %lld: no moves to a control, taken as none", (long long)movesToGo);
    limits.movesToGo = ClampToInt32(movesToGo > 0 ? movesToGo : 0);
    if (haveMoveTime) limits.moveTimeMs = moveTime > 0 ? moveTime : 0;
    // "mate N" looks no deeper than a mate in N needs (2N - 1 plies).
    if (haveDepth || mate > 0) limits.depth = request.maxDepth;
    limits.nodes = nodes > 0 ? uint64_t(nodes) : 0;
    limits.mate = request.mateMoves;
    limits.infinite = infinite;
    limits.ponder = ponder;
    for (const Move& move : rootMoves) limits.searchMoves.push_back(PlainFromBoard(move));
    limits.startMs = goMs;
    limits.stopAsked = StopAsked;
    if (ponder) limits.ponderHitAsked = PonderHitAsked;

    // 5. The search; an infinite one that ends by itself (its depth, or
    //    mate) waits for the GUI's "stop" before it answers, and so does a
    //    ponder search for "ponderhit" or "stop".
    PrepareGameSearch(playedMoves > 0);
    MarkSearchStart();
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        infiniteSearch = infinite;
        ponderSearch = ponder;
        ponderHitSeen = false;
    }
    const PlayOutcome outcome = SearchSideToMove(request, limits);
    const SearchResult& result = outcome.result;
    lastScore = result.score;
    if (infinite || ponder) WaitForStopLine();
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        infiniteSearch = false;
        ponderSearch = false;
    }
    if (result.move.from == 0) {
        Emit("bestmove 0000");
        return;
    }
    std::string answer = "bestmove " + CoordinateText(result.move);
    if (!outcome.ponder.IsNone()) {
        // The reply is named only if it is legal after the move.
        MakeMove(result.move);
        Move reply{};
        if (BoardFromPlain(outcome.ponder, reply)) answer += " ponder " + CoordinateText(reply);
        UnmakeMove();
    }
    Emit(answer);
}

// "setoption name <id> [value <x>]": the id may hold blanks.
void SetOptionCommand(std::istringstream& words) {
    std::string word, name, value;
    words >> word;
    if (word != "name") {
        Emit("info string setoption needs a name");
        return;
    }
    while (words >> word && word != "value") name += (name.empty() ? "" : " ") + word;
    if (word == "value") {
        std::getline(words, value);
        const size_t first = value.find_first_not_of(' ');
        value = first == std::string::npos ? "" : value.substr(first);
        while (!value.empty() && value.back() == ' ') value.pop_back();
    }
    if (!SetOption(name, value)) return;
    // The button empties the table at once; before a game there is none.
    if (TakeClearHashRequest()) {
        if (gameExists) InitTransTable(tableBits);
        NewFullStrengthGame();
    }
}

// Handles one line; false for "quit".
bool HandleLine(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    if (!(words >> command)) return true;
    if (command == "quit") return false;
    if (command == "uci") AnswerUci();
    else if (command == "isready") {
        PrepareFullStrength();
        Emit("readyok");
    }
    else if (command == "ucinewgame") {
        newGameDue = true;
        NewFullStrengthGame();
    }
    else if (command == "setoption") SetOptionCommand(words);
    else if (command == "position") PositionCommand(words);
    else if (command == "go") GoCommand(words);
    else if (command == "stop" || command == "ponderhit" || command == "debug" || command == "register") {
        // No search runs; nothing to stop. Debug output and registration
        // do not exist.
    } else {
        EmitFormat("info string unknown command: %s", command.c_str());
    }
    return true;
}

}  // namespace

void StartReader() { std::thread(ReadInput).detach(); }

std::string NextLine() {
    std::unique_lock<std::mutex> lock(queueMutex);
    lineArrived.wait(lock, [] { return !lines.empty() || inputEnded; });
    if (lines.empty()) return "quit";
    std::string line = std::move(lines.front());
    lines.pop_front();
    return line;
}

bool StopLineWaiting() {
    std::lock_guard<std::mutex> lock(queueMutex);
    AnswerPassingLines();
    return StopQueued();
}

}  // namespace uci

void RunUci() {
    using namespace uci;
    InstallHost(&UciHost());
    StartInFullStrength();
    // The CECP prompt is still open on its line; the first UCI line starts
    // on a line of its own.
    Emit("");
    AnswerUci();
    StartReader();
    try {
        while (HandleLine(NextLine())) {
        }
    } catch (const FatalCondition&) {
        std::_Exit(0);
    }
    // Both counters are back at 0 after every search; anything else is a leak.
    EmitFormat("info string Allocated move lists: %d", int(moveListCount));
    EmitFormat("info string Allocated path moves: %d", int(pathMoveCount));
    // The reader thread may be blocked in a read; the process ends without
    // waiting for it (the output is unbuffered, nothing is lost).
    std::_Exit(0);
}
