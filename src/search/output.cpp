// Thinking output: the per-iteration line in the protocol's form (or as a
// chat command for a chess server), the printer of move lines, and the
// statistics block of a search.
#include <cmath>
#include <cstdio>

#include "search/search.h"

namespace {

// A continuation row starts under the first move column: the four numbers
// of a thinking line take about this width.
const char* const continuationRow = "\n                     ";
const char* const emptyColumn = "        ";
constexpr int movesPerRow = 6;

void PrintPlainLine(int depth, int16_t score, int centiseconds, bool mateFound) {
    printf("%2d ", depth);
    printf("%d ", score);
    printf("%d ", centiseconds);
    printf("%lu ", (unsigned long)nodeCount);
    PrintLine(refTable[0]);
    if (mateFound) printf(" (%s)", "--> Shortest mate found!");
    printf("\n");
}

void PrintChatLine(int depth, int16_t score, int centiseconds) {
    printf("tellics whisper kibitz %2d ", depth);
    printf("tellics whisper kibitz %d ", score);
    printf("tellics whisper kibitz %d ", centiseconds);
    printf("tellics whisper kibitz %lu ", (unsigned long)nodeCount);
    PrintLine(refTable[0]);
    printf("\n");
}

}  // namespace

// Both clock readings are whole milliseconds, but their difference as a
// double can land a hair below the true value (0.5 s as 0.4999999); rounding
// to the millisecond first makes the truncation to centiseconds exact.
int ElapsedCentiseconds(double seconds) {
    long long milliseconds = std::llround(seconds * 1000.0);
    return int(milliseconds / 10);
}

void ThinkingLine(int n, int16_t score) {
    int depth = n;
    int centiseconds = ElapsedCentiseconds(ReadClockSeconds() - startTime);

    // The first matching rule decides: a mate found in an edited position,
    // then the server relay, then the plain "post" output.
    const SearchRequest& shown = searchRequest;
    if (shown.boardEdited && mateFoundInAnalysis) {
        if (shown.post) PrintPlainLine(depth, score, centiseconds, true);
    } else if (shown.ics) {
        PrintChatLine(depth, score, centiseconds);
    } else if (shown.post) {
        PrintPlainLine(depth, score, centiseconds, false);
    }
}

void PrintLine(const PathMove* line) {
    int m = 0;
    for (const PathMove* node = line; node != nullptr; node = node->next, m++) {
        if (m > 0 && m % movesPerRow == 0) printf("%s", continuationRow);
        char text[8];
        PathText(node, text);
        printf("%-8s", text);
    }
    for (int pad = (movesPerRow - m % movesPerRow) % movesPerRow; pad > 0; pad--)
        printf("%s", emptyColumn);
}

void PrintRemainingPositions() {
    if (!transpo || !settings.show_hash_stats) return;
    printf("[%lu positions remaining in transposition table]\n", CountFilledEntries());
}

void PrintNodeStatistics() {
    if (!settings.show_hash_stats) return;
    unsigned long perSecond = 0;
    if (nodeCount != 0 && lastIterationTime > 0.0)
        perSecond = (unsigned long)(double(nodeCount) / lastIterationTime);
    printf("%lu nodes (int:%lu, leaf:%lu, quies:%lu), %lu n/s\n", (unsigned long)nodeCount,
           (unsigned long)intNodeCount, (unsigned long)leafNodeCount,
           (unsigned long)quiesNodeCount, perSecond);
}

void PrintTableStatistics() {
    if (!transpo || !settings.show_hash_stats) return;
    unsigned long filled = CountFilledEntries();
    // A search that never probed has no hit rate; print 0 rather than nan.
    double hitRate = ttReads ? double(ttHits) * 100.0 / double(ttReads) : 0.0;
    printf("%lu filled (%5.2f%%), %lu reads, %lu hits (%5.2f%%) %lu writes\n", filled,
           FilledPercentage(filled), (unsigned long)ttReads, (unsigned long)ttHits, hitRate,
           (unsigned long)ttWrites);
    printf("%lu collisions, %lu expected\n", (unsigned long)ttCollisions,
           ExpectedCollisions(filled + ttCollisions));
}

void PrintMoveStatistics() {
    if (!settings.show_hash_stats) return;
    double perCall = generateCalls ? double(generatedMoves) / double(generateCalls) : 0.0;
    printf("%lu moves in %lu times (%5.2f)\n", (unsigned long)generatedMoves,
           (unsigned long)generateCalls, perCall);
}
