// SPDX-License-Identifier: GPL-3.0-or-later
// tinhawk-bench: searches a fixed set of positions to a fixed depth and
// prints the total node count, the signature of the search's behaviour.
// Keys come from a fixed seed and every position gets a fresh table, so the
// count is the same on every run and in every build type; any change of it
// is a change of what the engine does. The engine's own reports go to the
// quiet host, so only the bench's lines remain.
//
//     tinhawk-bench [DEPTH]
//     tinhawk-bench --full [--threads N] [DEPTH]
//     tinhawk-bench --compare [DEPTH]
//
// --full benches the full-strength engine (a fresh game for each position,
// its table cleared) at its own default depth; its signature, with one
// thread, is kept beside the classic one's. --threads runs it with helper
// threads (no signature then: the threads race). --compare runs the old
// full-strength mode and the new engine on the same positions in one run
// and prints both rates.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "benchpositions.h"
#include "classic/search.h"
#include "full/engine.h"
#include "full/position.h"
#include "fullold/full.h"

namespace {

constexpr int defaultDepth = 5;
constexpr int defaultFullDepth = 10;
constexpr uint32_t benchSeed = 20261216;

struct Tally {
    unsigned long nodes = 0;
    double seconds = 0.0;
    unsigned long Rate() const { return seconds > 0.0 ? (unsigned long)(double(nodes) / seconds) : 0; }
};

// One position on the classic board: the classic engine, or the old
// full-strength mode; false on a bad position or a leak.
bool BenchClassicPosition(bool oldFull, int index, const char* fen, int depth, bool print, Tally& tally) {
    // A fresh engine set up as for a new game, with the position from the
    // list and the default table.
    ResetEngineState();
    settings.full_strength = oldFull ? 1 : 0;
    const int loaded = SetUpGame(fen, benchSeed, 0);
    if (oldFull) fullold::ClearSearchState();
    if (!loaded) {
        printf("bad position %d: %s\n", index, fen);
        return false;
    }

    // The engine plays the side to move, on no clock, silently.
    SetForceMode(0);
    SetEngineSide(sideToMove);
    SearchRequest request;
    request.maxDepth = int8_t(depth);
    request.timeBudget = depthOnlyBudget;
    const double start = ReadClockSeconds();
    const SearchResult result = Think(request);
    const double seconds = ReadClockSeconds() - start;
    tally.seconds += seconds;
    const unsigned long positionNodes = oldFull ? (unsigned long)fullold::nodes : (unsigned long)nodeCount;
    tally.nodes += positionNodes;
    settings.full_strength = 0;

    char text[8] = "none   ";
    if (result.move.from != 0) FormatMove(result.move, text);
    if (print) printf("%2d %-7s %6d %10lu  %s\n", index, text, int(result.score), positionNodes, fen);
    if (moveListCount != 0 || pathMoveCount != 0) {
        printf("leak after position %d: %d move lists, %d path moves\n", index, int(moveListCount),
               int(pathMoveCount));
        return false;
    }
    return true;
}

// A move as coordinates ("e2e4", "e7e8q"), "none" for none.
std::string PlainText(const PlainMove& move) {
    if (move.IsNone()) return "none";
    std::string text;
    for (int square : {move.from, move.to}) {
        text += char('a' + square % 8);
        text += char('1' + square / 8);
    }
    if (move.promotion != 0) text += move.promotion;
    return text;
}

// The full-strength engine, as a new game for every position.
void PrepareFullEngine(full::Engine& engine, int threads) {
    full::EngineOptions options;
    options.threads = threads;
    engine.SetOptions(options);
    // The table before the clock runs (its first clearing is no search),
    // as large as the classic default table the old full mode searched in
    // (2^19 entries of 20 bytes), so that their rates compare.
    engine.ResizeTable(10);
}

bool BenchFullPosition(full::Engine& engine, int index, const char* fen, int depth, bool print, Tally& tally) {
    engine.NewGame();
    std::string why;
    if (!engine.SetPosition(fen, {}, &why)) {
        printf("bad position %d: %s (%s)\n", index, fen, why.c_str());
        return false;
    }
    const double start = ReadClockSeconds();
    const full::SilentResult result = engine.SearchSilently(depth, 0);
    tally.seconds += ReadClockSeconds() - start;
    tally.nodes += (unsigned long)result.nodes;
    if (print)
        printf("%2d %-7s %6d %10lu  %s\n", index, PlainText(result.move).c_str(), result.score,
               (unsigned long)result.nodes, fen);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    int arg = 1;
    const bool fullMode = argc > arg && std::strcmp(argv[arg], "--full") == 0;
    const bool compare = argc > arg && std::strcmp(argv[arg], "--compare") == 0;
    if (fullMode || compare) arg++;
    int threads = 1;
    if (fullMode && argc > arg + 1 && std::strcmp(argv[arg], "--threads") == 0) {
        if (!ParseNumber(argv[arg + 1], threads)) threads = 0;
        arg += 2;
    }
    int depth = fullMode || compare ? defaultFullDepth : defaultDepth;
    if (argc > arg && !ParseNumber(argv[arg], depth)) depth = 0;
    if (depth < 1 || depth > 80 || argc > arg + 1 || threads < 1 || threads > full::maxThreads) {
        printf("usage: tinhawk-bench [DEPTH 1..80]\n"
               "       tinhawk-bench --full [--threads N] [DEPTH 1..80]\n"
               "       tinhawk-bench --compare [DEPTH 1..80]\n");
        return 1;
    }

    Tally tally;
    // The full-strength engine only where it searches: the classic bench
    // stays as it always was.
    std::unique_ptr<full::Engine> fullEngine;
    if (fullMode || compare) {
        fullEngine = std::make_unique<full::Engine>();
        PrepareFullEngine(*fullEngine, threads);
    }
    if (compare) {
        // Position by position, the old mode and then the new engine, so
        // that a machine busy with something else slows both alike.
        Tally old;
        int index = 0;
        for (const char* fen : benchPositions) {
            index++;
            if (!BenchClassicPosition(true, index, fen, depth, false, old) ||
                !BenchFullPosition(*fullEngine, index, fen, depth, false, tally))
                return 1;
        }
        printf("old full mode: %lu nodes, %.2f s, nodes/s: %lu\n", old.nodes, old.seconds, old.Rate());
        printf("new engine:    %lu nodes, %.2f s, nodes/s: %lu\n", tally.nodes, tally.seconds, tally.Rate());
        printf("nodes/s ratio new/old: %.2f\n", old.Rate() > 0 ? double(tally.Rate()) / double(old.Rate()) : 0.0);
        return 0;
    }
    int index = 0;
    for (const char* fen : benchPositions) {
        index++;
        if (!(fullMode ? BenchFullPosition(*fullEngine, index, fen, depth, true, tally)
                       : BenchClassicPosition(false, index, fen, depth, true, tally)))
            return 1;
    }
    if (fullMode && threads > 1) printf("%d threads, %.2f s\n", threads, tally.seconds);
    printf("Nodes searched: %lu  nodes/s: %lu\n", tally.nodes, tally.Rate());
    return 0;
}
