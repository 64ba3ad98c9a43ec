// SPDX-License-Identifier: GPL-3.0-or-later
// tinhawk-bench: searches a fixed set of positions to a fixed depth and
// prints the total node count, the signature of the search's behaviour.
// Keys come from a fixed seed and every position gets a fresh table, so the
// count is the same on every run and in every build type; any change of it
// is a change of what the engine does. The engine's own reports go to the
// quiet host, so only the bench's lines remain.
//
//     tinhawk-bench [--full] [DEPTH]
//
// --full benches the full-strength mode (settings key full_strength 1) at its
// own default depth; its signature is kept beside the classic one's.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fullold/full.h"
#include "benchpositions.h"
#include "classic/search.h"

namespace {

constexpr int defaultDepth = 5;
constexpr int defaultFullDepth = 10;
constexpr uint32_t benchSeed = 20261216;

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    int arg = 1;
    const bool fullMode = argc > arg && std::strcmp(argv[arg], "--full") == 0;
    if (fullMode) arg++;
    int depth = fullMode ? defaultFullDepth : defaultDepth;
    if (argc > arg && !ParseNumber(argv[arg], depth)) depth = 0;
    if (depth < 1 || depth > 80 || argc > arg + 1) {
        printf("usage: tinhawk-bench [--full] [DEPTH 1..80]\n");
        return 1;
    }

    unsigned long totalNodes = 0;
    double totalSeconds = 0.0;
    int index = 0;
    for (const char* fen : benchPositions) {
        index++;
        // A fresh engine set up as for a new game, with the position from
        // the list and the default table.
        ResetEngineState();
        settings.full_strength = fullMode ? 1 : 0;
        const int loaded = SetUpGame(fen, benchSeed, 0);
        if (fullMode) fullold::ClearSearchState();
        if (!loaded) {
            printf("bad position %d: %s\n", index, fen);
            return 1;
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
        totalSeconds += seconds;
        const unsigned long positionNodes = fullMode ? (unsigned long)fullold::nodes : (unsigned long)nodeCount;
        totalNodes += positionNodes;

        char text[8] = "none   ";
        if (result.move.from != 0) FormatMove(result.move, text);
        printf("%2d %-7s %6d %10lu  %s\n", index, text, int(result.score), positionNodes, fen);
        if (moveListCount != 0 || pathMoveCount != 0) {
            printf("leak after position %d: %d move lists, %d path moves\n", index, int(moveListCount),
                   int(pathMoveCount));
            return 1;
        }
    }

    const unsigned long perSecond = totalSeconds > 0.0 ? (unsigned long)(double(totalNodes) / totalSeconds) : 0;
    printf("Nodes searched: %lu  nodes/s: %lu\n", totalNodes, perSecond);
    return 0;
}
