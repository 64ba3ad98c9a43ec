// SPDX-License-Identifier: GPL-3.0-or-later
// What a search reports: the thinking line of each iteration and the
// statistics of a search, handed to the host, which words them.
#include <cmath>

#include "classic/search.h"

// Both clock readings are whole milliseconds, but their difference as a
// double can land a hair below the true value (0.5 s as 0.4999999); rounding
// to the millisecond first makes the truncation to centiseconds exact.
int ElapsedCentiseconds(double seconds) {
    long long milliseconds = std::llround(seconds * 1000.0);
    return int(milliseconds / 10);
}

void ThinkingLine(int n, int16_t score, ScoreBound bound) {
    ThinkingReport report{};
    report.request = &searchRequest;
    report.depth = n;
    report.score = score;
    const int pawn = pieceValue[PAWN | WHITE];
    report.centipawns = pawn > 0 ? int(int64_t(score) * 100 / pawn) : score;
    // Mated at distance d scores d - mateScore from the root; d plies are
    // (d + 1) / 2 moves.
    if (score >= mateThreshold) report.mateMoves = (mateScore - score + 1) / 2;
    else if (score <= -mateThreshold) report.mateMoves = -((mateScore + score + 1) / 2);
    report.bound = bound;
    report.shortestMate = searchRequest.boardEdited && mateFoundInAnalysis;
    report.centiseconds = ElapsedCentiseconds(ReadClockSeconds() - startTime);
    report.nodes = nodeCount;
    report.line = refTable[0];
    CurrentHost().Thinking(report);
}

void ReportRemainingPositions() {
    if (!transpo || !settings.show_hash_stats) return;
    Tell(MessageId::RemainingPositions, int64_t(CountFilledEntries()));
}

void ReportNodeStatistics() {
    if (!settings.show_hash_stats) return;
    uint64_t perSecond = 0;
    if (nodeCount != 0 && lastIterationTime > 0.0) perSecond = uint64_t(double(nodeCount) / lastIterationTime);
    MessageData data;
    data.number[0] = nodeCount;
    data.number[1] = intNodeCount;
    data.number[2] = leafNodeCount;
    data.number[3] = quiesNodeCount;
    data.number[4] = int64_t(perSecond);
    Tell(MessageId::NodeStatistics, data);
}

void ReportTableStatistics() {
    if (!transpo || !settings.show_hash_stats) return;
    const uint64_t filled = CountFilledEntries();
    MessageData data;
    data.number[0] = int64_t(filled);
    data.number[1] = ttReads;
    data.number[2] = ttHits;
    data.number[3] = ttWrites;
    data.number[4] = ttCollisions;
    data.number[5] = int64_t(ExpectedCollisions(filled + ttCollisions));
    data.real[0] = FilledPercentage(filled);
    // A search that never probed has no hit rate; 0 rather than nan.
    data.real[1] = ttReads ? double(ttHits) * 100.0 / double(ttReads) : 0.0;
    Tell(MessageId::TableStatistics, data);
}

void ReportMoveStatistics() {
    if (!settings.show_hash_stats) return;
    MessageData data;
    data.number[0] = generatedMoves;
    data.number[1] = generateCalls;
    data.real[0] = generateCalls ? double(generatedMoves) / double(generateCalls) : 0.0;
    Tell(MessageId::MoveStatistics, data);
}
