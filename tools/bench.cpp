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
//
// --full benches the full-strength engine (a fresh game for each position,
// its table cleared) at its own default depth; its signature, with one
// thread, is kept beside the classic one's. --threads runs it with helper
// threads (no signature then: the threads race). `tinhawk bench` runs the
// same full-strength bench in the engine itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "play/benchpositions.h"
#include "classic/search.h"
#include "full/engine.h"
#include "play/play.h"

namespace {

constexpr int defaultDepth = 5;
constexpr uint32_t benchSeed = 20261216;

void PrintBenchLine(int index, const char* fen, const char* move, int score, uint64_t nodes) {
    printf("%2d %-7s %6d %10lu  %s\n", index, move, score, (unsigned long)nodes, fen);
}

struct Tally {
    unsigned long nodes = 0;
    double seconds = 0.0;
    unsigned long Rate() const { return seconds > 0.0 ? (unsigned long)(double(nodes) / seconds) : 0; }
};

// The classic engine.
bool BenchClassic(int depth, bool print, Tally& tally) {
    int index = 0;
    for (const char* fen : benchPositions) {
        index++;
        // A fresh engine set up as for a new game, with the position from
        // the list and the default table.
        ResetEngineState();
        const int loaded = SetUpGame(fen, benchSeed, 0);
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
        const unsigned long positionNodes = (unsigned long)nodeCount;
        tally.nodes += positionNodes;

        char text[8] = "none   ";
        if (result.move.from != 0) FormatMove(result.move, text);
        if (print) printf("%2d %-7s %6d %10lu  %s\n", index, text, int(result.score), positionNodes, fen);
        if (moveListCount != 0 || pathMoveCount != 0) {
            printf("leak after position %d: %d move lists, %d path moves\n", index, int(moveListCount),
                   int(pathMoveCount));
            return false;
        }
    }
    return true;
}

// The full-strength engine, as `tinhawk bench` runs it.
bool BenchFull(int depth, int threads, bool print, Tally& tally) {
    const FullBenchTally found = BenchFullStrength(depth, threads, print ? PrintBenchLine : nullptr);
    tally.nodes = (unsigned long)found.nodes;
    tally.seconds = double(found.milliseconds) / 1000.0;
    return found.positions > 0;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    int arg = 1;
    const bool fullMode = argc > arg && std::strcmp(argv[arg], "--full") == 0;
    if (fullMode) arg++;
    int threads = 1;
    if (fullMode && argc > arg + 1 && std::strcmp(argv[arg], "--threads") == 0) {
        if (!ParseNumber(argv[arg + 1], threads)) threads = 0;
        arg += 2;
    }
    int depth = fullMode ? fullBenchDepth : defaultDepth;
    if (argc > arg && !ParseNumber(argv[arg], depth)) depth = 0;
    if (depth < 1 || depth > 80 || argc > arg + 1 || threads < 1 || threads > maximumThreads) {
        printf("usage: tinhawk-bench [DEPTH 1..80]\n"
               "       tinhawk-bench --full [--threads N] [DEPTH 1..80]\n");
        return 1;
    }

    Tally tally;
    if (!(fullMode ? BenchFull(depth, threads, true, tally) : BenchClassic(depth, true, tally))) return 1;
    if (fullMode && threads > 1) printf("%d threads, %.2f s\n", threads, tally.seconds);
    printf("Nodes searched: %lu  nodes/s: %lu\n", tally.nodes, tally.Rate());
    return 0;
}
