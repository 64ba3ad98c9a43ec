// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength engine as the front ends see it: one engine object,
// made when full strength first plays (the classic mode never pays for its
// table), fed a snapshot of the front end's game and the GUI's limits.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "full/engine.h"
#include "platform/platform.h"
#include "play/play.h"

static_assert(maximumThreads == full::maxThreads && maximumMultiPv == full::maxMultiPv);

namespace {

bool forcedFullStrength = false;
FullStrengthSettings fullSettings;
// The table size the engine has now (0: not made yet).
int64_t tableMegabytes = 0;
std::unique_ptr<full::Engine> fullEngine;

full::Engine& FullEngine() {
    if (!fullEngine) {
        fullEngine = std::make_unique<full::Engine>(CurrentHost());
        full::EngineOptions options;
        options.threads = fullSettings.threads;
        options.multiPv = fullSettings.multiPv;
        options.moveOverheadMs = fullSettings.moveOverheadMs;
        fullEngine->SetOptions(options);
        // The default size, or the largest the machine gives below it.
        int64_t megabytes = fullSettings.hashMegabytes;
        while (!fullEngine->ResizeTable(size_t(megabytes)) && megabytes > 1) megabytes /= 2;
        tableMegabytes = megabytes;
    }
    return *fullEngine;
}

// The classic units the resignation and draw rules read: a pawn is the
// board's pawn value, a mate is mateScore less its distance.
int16_t ClassicUnits(int centipawns, int mateMoves) {
    if (mateMoves > 0) return int16_t(mateScore - (2 * mateMoves - 1));
    if (mateMoves < 0) return int16_t(-mateScore + 2 * -mateMoves);
    const int pawn = pieceValue[PAWN | WHITE] ? pieceValue[PAWN | WHITE] : 100;
    long scaled = long(centipawns) * pawn / 100;
    const long limit = mateThreshold - 1;
    if (scaled > limit) scaled = limit;
    if (scaled < -limit) scaled = -limit;
    return int16_t(scaled);
}

// The engine's options for the next search: the front ends' choices, but
// one thread and one line for a search at a level. Set only when they
// change, so that the helpers' histories last from move to move.
void UseOptionsFor(full::Engine& engine, bool limited) {
    full::EngineOptions options = engine.Options();
    const int threads = limited ? 1 : fullSettings.threads;
    const int lines = limited ? 1 : fullSettings.multiPv;
    if (options.threads == threads && options.multiPv == lines && options.moveOverheadMs == fullSettings.moveOverheadMs)
        return;
    options.threads = threads;
    options.multiPv = lines;
    options.moveOverheadMs = fullSettings.moveOverheadMs;
    engine.SetOptions(options);
}

int Square64(Square square) { return (RankOf(square) - 1) * 8 + FileOf(square) - 1; }

// The game as the engine is to see it: the position at the last capture or
// pawn move (what a repetition can reach back to) and the moves since. The
// front end's board walks back there and forward again; a set-up from a FEN
// starts at the ply of its move clock with no moves before it.
void Snapshot(std::string& fen, std::vector<PlainMove>& moves) {
    const int since = irreversiblePly[gamePly];
    std::vector<Move> played;
    while (gamePly > since && moveHistory[gamePly - 1].from != 0) {
        played.push_back(moveHistory[gamePly - 1]);
        UnmakeMove();
    }
    char text[fenCapacity];
    WriteFen(text);
    fen = text;
    moves.clear();
    for (auto move = played.rbegin(); move != played.rend(); ++move) {
        moves.push_back(PlainFromBoard(*move));
        MakeMove(*move);
    }
}

}  // namespace

bool FullStrengthChosen() { return forcedFullStrength || settings.full_strength != 0; }

void ForceFullStrength(bool on) { forcedFullStrength = on; }

const FullStrengthSettings& CurrentFullStrengthSettings() { return fullSettings; }

int64_t MaximumHashMegabytes() {
    // Three quarters of the machine: the rest is the system's and the GUI's.
    const uint64_t bytes = platform::PhysicalMemoryBytes();
    const int64_t megabytes = bytes ? int64_t(bytes / 4 * 3 >> 20) : 4096;
    return megabytes > 1 ? megabytes : 1;
}

const char* ApplyFullStrengthSettings(const FullStrengthSettings& wanted) {
    const char* problem = nullptr;
    FullStrengthSettings taken = wanted;
    if (fullEngine && wanted.hashMegabytes != tableMegabytes) {
        if (fullEngine->ResizeTable(size_t(wanted.hashMegabytes))) tableMegabytes = wanted.hashMegabytes;
        else {
            problem = "no memory for a table of that size";
            taken.hashMegabytes = tableMegabytes;
        }
    }
    fullSettings = taken;
    if (fullEngine) {
        full::EngineOptions options = fullEngine->Options();
        options.threads = taken.threads;
        options.multiPv = taken.multiPv;
        options.moveOverheadMs = taken.moveOverheadMs;
        fullEngine->SetOptions(options);
    }
    return problem;
}

void NewFullStrengthGame() {
    // The engine and its table are made here, before the game's first
    // move, rather than on that move's clock.
    if (FullStrengthChosen()) FullEngine();
    if (fullEngine) fullEngine->NewGame();
}

void PrepareFullStrength() {
    if (FullStrengthChosen()) FullEngine();
}

int FullStrengthTableUse() { return fullEngine ? fullEngine->TableUse() : 0; }

PlainMove PlainFromBoard(const Move& move) {
    PlainMove plain;
    plain.from = uint8_t(Square64(move.from));
    plain.to = uint8_t(Square64(move.to));
    if (move.flags & PROMOTION) {
        switch (move.promotion & KIND_BITS) {
            case QUEEN: plain.promotion = 'q'; break;
            case ROOK: plain.promotion = 'r'; break;
            case BISHOP: plain.promotion = 'b'; break;
            case KNIGHT: plain.promotion = 'n'; break;
            default: break;
        }
    }
    return plain;
}

bool BoardFromPlain(const PlainMove& plain, Move& move) {
    if (plain.IsNone()) return false;
    char text[8] = {char('a' + plain.from % 8), char('1' + plain.from / 8), char('a' + plain.to % 8),
                    char('1' + plain.to / 8), plain.promotion, 0};
    return FindCoordinateMove(text, move);
}

PlayOutcome SearchFullStrength(const SearchRequest& request, const GoLimits& limits) {
    PlayOutcome outcome;
    outcome.result = SearchResult{};
    outcome.result.score = request.previousScore;
    full::Engine& engine = FullEngine();
    std::string fen;
    std::vector<PlainMove> moves;
    Snapshot(fen, moves);
    if (!engine.SetPosition(fen, moves)) {
        // The front end's board refereed every move: a refusal here is a fault.
        MessageData data;
        data.text = "position";
        data.detail = "the full-strength engine refused the game's position";
        Tell(MessageId::PositionCheckFailed, data);
        return outcome;
    }
    GoLimits asked = limits;
    // A depth limit of 0 asks for no move; below 0 the first legal move
    // stands without a search (both as in the classic mode).
    if (request.maxDepth == 0) return outcome;
    if (request.maxDepth < 0 || request.stopAtOnce) asked.depth = 1;
    // An empty clock (a fallen flag) or no time for the move: one
    // iteration, at once, as in the classic mode.
    const int own = sideToMove == WHITE ? 0 : 1;
    if (!asked.infinite && !asked.ponder && (asked.timeMs[own] == 0 || asked.moveTimeMs == 0)) asked.depth = 1;
    // A level only shortens a search: its nodes or the GUI's, whichever
    // are fewer, and the clock as always. Analysis is not play: it runs
    // as the GUI asks. A ponder search counts its nodes too, so a move at
    // a level has the level's nodes whether they ran on the opponent's
    // time or on its own.
    const bool limited = fullSettings.strengthElo != 0 && !asked.infinite;
    if (limited) {
        const uint64_t levelNodes = LevelNodes(fullSettings.strengthElo);
        asked.nodes = asked.nodes == 0 ? levelNodes : std::min(asked.nodes, levelNodes);
    }
    UseOptionsFor(engine, limited);
    const GoOutcome found = engine.Go(asked);
    outcome.result.mated = found.mated ? 1 : 0;
    outcome.result.stalemate = found.stalemate ? 1 : 0;
    outcome.result.stopped = found.stopped ? 1 : 0;
    if (found.mated || found.stalemate) return outcome;
    if (!BoardFromPlain(found.best, outcome.result.move)) outcome.result.move = Move{};
    outcome.result.score = ClassicUnits(found.centipawns, found.mateMoves);
    outcome.ponder = found.ponder;
    outcome.centipawns = found.centipawns;
    outcome.mateMoves = found.mateMoves;
    return outcome;
}
