// SPDX-License-Identifier: GPL-3.0-or-later
// The search driver: iterative deepening over the root moves with an
// aspiration window for the first move and zero windows for the others, the
// refutation lines of the root moves, and the stop rules (clock, depth
// limit, shortest mate, lost position, and in analysis a waiting input line).
#include <cstring>

#include "classic/internals.h"

namespace {

// The deepest iteration any search runs, and the root ply from which mate
// distances are counted in very long games.
constexpr int depthCeiling = 80;
constexpr uint16_t startPlyCeiling = 455;

// Moves root move `index` (and its line) to the front; the moves before it
// shift one place back, so the rest keeps its order.
void MoveToFront(Move* list, int index) {
    const Move move = list[index];
    PathMove* line = refTable[index];
    for (int j = index; j > 0; j--) {
        list[j] = list[j - 1];
        refTable[j] = refTable[j - 1];
    }
    list[0] = move;
    refTable[0] = line;
}

}  // namespace

void LookForStop() {
    lastInputPoll = nodeCount;
    if (pollInput && InputPending()) stopSearch = 1;
    if (pollInput && searchRequest.nodeLimit != 0 && nodeCount >= searchRequest.nodeLimit) stopSearch = 1;
    if (!pollClock) return;
    const int32_t hardStop = searchRequest.hardTimeLimit;
    if (hardStop > 0 && ReadClockMilliseconds() - searchStartMs >= hardStop) {
        stopSearch = 1;
        stoppedByClock = 1;
    }
    if (searchRequest.moveNow != nullptr && searchRequest.moveNow()) stopSearch = 1;
}

// The root sort is a heap sort with the worst move on top, so that the
// list comes out best first.
void SortMoves(Move* list, int count) {
    for (int node = count / 2 - 1; node >= 1; node--) SiftDown(list, node, count - 1, HeapTop::Worst);
    for (int last = count - 1; last >= 1; last--) {
        SiftDown(list, 0, last, HeapTop::Worst);
        const Move worst = list[0];
        list[0] = list[last];
        list[last] = worst;
    }
}

SearchResult Think(const SearchRequest& request) {
    // 1. Clocks, counters and the one-shot stop request. The rate of the
    //    node line belongs to this search: when no iteration runs, an
    //    earlier search's time must not be reported with its nodes.
    searchState = SearchState{request};
    const int64_t startMs = ReadClockMilliseconds();
    searchStartMs = startMs;
    ResetGenerationCounts();
    stopSearch = request.stopAtOnce ? 1 : 0;
    startTime = ReadClockSeconds();
    for (PathMove*& slot : refTable) slot = nullptr;
    searchCounters = SearchCounters{};
    // Analysis looks at the input from iteration 2 on: its first iteration
    // always runs whole and shows its line. A front end that reads its input
    // beside the search (UCI) is watched from the start.
    pollInput = request.watchInput ? 1 : 0;
    // A game search with a hard stop or someone to ask for "?" is watched
    // once the first root move of iteration 1 has its score, so that a move
    // is never played unsearched; after that, in every iteration, quiescence
    // included (iteration 1 can take seconds when pieces are valued 0).
    const uint8_t watchedSearch =
        !request.analyze && (request.hardTimeLimit > 0 || request.moveNow != nullptr) ? 1 : 0;
    SearchResult result{};
    result.score = request.previousScore;

    // 2. Depth limit 0: only the quiescence score, no move.
    if (request.maxDepth == 0) {
        PreparePieceSquareTables();
        Quiesce(-infinityScore, infinityScore, &refTable[0], nullptr);
        FreePath(refTable[0]);
        refTable[0] = nullptr;
        result.stopped = stopSearch;
        return result;
    }

    // 3. Depth limit and the root ply.
    const int depthLimit = request.maxDepth < depthCeiling ? request.maxDepth : depthCeiling;
    startPly = gamePly;
    if (gamePly > startPlyCeiling) {
        if (!startPlyWarned) Tell(MessageId::StartPlyTooBig);
        startPlyWarned = 1;
        startPly = startPlyCeiling;
    }

    // 4. The table before the search.
    if (transpo) {
        if (!timeStamp) ClearStaleEntries();
        ReportRemainingPositions();
    }

    // 5. Fresh history counters and working piece-square tables.
    memset(historyTable, 0, sizeof historyTable);
    PreparePieceSquareTables();

    // 6. Root moves; none is mate or stalemate, announced here (the host
    //    words it: the mated side is the engine's, so the GUI hears it
    //    concede).
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    if (count == 0) {
        if (IsSquareAttacked(kingSquare[sideToMove], sideToMove ^ 1)) {
            CurrentHost().SearchEnded(RootEnd::Mated);
            result.mated = 1;
        } else {
            CurrentHost().SearchEnded(RootEnd::Stalemate);
            result.stalemate = 1;
        }
        // The announcement ends the game; the shell acts on it.
        result.stopped = stopSearch;
        return result;
    }

    // 6a. Only the root moves asked for, when the request names some that
    //     are legal here; the others drop out of the list.
    if (request.rootMoveCount > 0) {
        uint8_t kept = 0;
        for (int j = 0; j < count; j++) {
            for (int k = 0; k < request.rootMoveCount; k++) {
                if (SameMove(list[j], request.rootMoves[k])) {
                    list[kept++] = list[j];
                    break;
                }
            }
        }
        if (kept > 0) count = kept;
    }

    // 7. Order the root list once; later only improving moves move.
    SortMoves(list, count);

    // 8. The table's move for the root goes to the front.
    if (transpo) {
        TtHit hit{};
        if (TtProbe(hit)) {
            if (!TtMoveFits(hit.move)) {
                ReportUnfitTableMove(hit.move, 1);
                illegalTtMoves = 1;
            } else if (ttMove) {
                for (int j = 0; j < count; j++) {
                    if (SameMove(list[j], hit.move)) {
                        MoveToFront(list, j);
                        break;
                    }
                }
            }
        }
    }

    // 9. One line per root move, starting with the move itself.
    for (int j = 0; j < count; j++) {
        PathMove* node = NewPathMove();
        SetPathMove(node, list[j]);
        refTable[j] = node;
    }

    // 10. Iterations.
    const int16_t pawn = int16_t(pieceValue[PAWN | WHITE]);
    int16_t best = request.previousScore;
    bool mateEnded = false;
    int n = 1;
    for (; n <= depthLimit; n++) {
        // 10.1 The root is an interior node once per iteration.
        nodeCount++;
        intNodeCount++;

        // 10.2 The clock (never in analysis), or in analysis a waiting line.
        //      Iteration 1 always runs: even with no time left the move sent
        //      must be searched, not the first one of the sorted list.
        if (request.analyze) {
            if (n > 1 && InputPending()) {
                stopSearch = 1;
                break;
            }
        } else if (n > 1 && (ReadClockMilliseconds() - startMs >= request.timeBudget ||
                             (request.moveNow != nullptr && request.moveNow()))) {
            stopSearch = 1;
            break;
        }
        if (n > 1 && request.watchInput &&
            (InputPending() || (request.nodeLimit != 0 && nodeCount >= request.nodeLimit))) {
            stopSearch = 1;
            break;
        }
        pollClock = n > 1 ? watchedSearch : 0;
        pollInput = (n > 1 && request.analyze) || request.watchInput ? 1 : 0;

        // 10.3 Root loop.
        const int8_t childDepth = int8_t(n - 1);
        for (int j = 0; j < count; j++) {
            PlayMove(list[j]);
            if (j == 0) {
                // Aspiration window of one pawn around the last score.
                int16_t alpha = -infinityScore, beta = infinityScore;
                if (n > 1) {
                    alpha = int16_t(best - pawn);
                    beta = int16_t(best + pawn);
                }
                const int16_t r = int16_t(-Search(childDepth, int16_t(-beta), int16_t(-alpha), &refTable[0]->next));
                if (stopSearch) {
                    // Cut by the hard stop, the iteration has nothing to
                    // show: the last line stays the last finished one.
                    if (n == 1) best = 0;
                    if (!stoppedByClock) ThinkingLine(n, best);
                } else if (r >= beta) {
                    // The bound first, then the re-searched score, so that
                    // the last line always carries the score of the move.
                    ThinkingLine(n, r, ScoreBound::Lower);
                    best = int16_t(-Search(childDepth, -infinityScore, int16_t(-r), &refTable[0]->next));
                    // An abandoned re-search leaves only the bound.
                    if (stopSearch) best = r;
                    else ThinkingLine(n, best);
                } else if (r <= alpha) {
                    ThinkingLine(n, r, ScoreBound::Upper);
                    best = int16_t(-Search(childDepth, int16_t(-r), infinityScore, &refTable[0]->next));
                    if (stopSearch) best = r;
                    else ThinkingLine(n, best);
                } else {
                    best = r;
                    ThinkingLine(n, best);
                }
                UnmakeMove();
            } else {
                const int16_t r = int16_t(
                    -Search(childDepth, int16_t(-best - 1), int16_t(-best), &refTable[j]->next));
                const bool better = r > best && !stopSearch;
                if (better) {
                    best = int16_t(-Search(childDepth, -infinityScore, int16_t(-r), &refTable[j]->next));
                    // Abandoned in the re-search, the move has still proved
                    // better than the old first move by r.
                    if (stopSearch) best = r;
                }
                UnmakeMove();
                // A new first move is shown at once: the GUI records the
                // last line as the reason for the move it is sent.
                if (better) {
                    MoveToFront(list, j);
                    ThinkingLine(n, best);
                }
            }
            if (n == 1 && j == 0) pollClock = watchedSearch;
            if (stopSearch) break;

            // The shortest mate an iteration can find ends the search,
            // except in analysis, which only marks its thinking line.
            if (best == mateScore - n) {
                if (request.analyze) {
                    mateFoundInAnalysis = 1;
                } else {
                    Tell(MessageId::ShortestMateFound);
                    stopSearch = 1;
                    mateEnded = true;
                    break;
                }
            }
            // A mate as short as the one asked for ends the search too.
            if (request.mateMoves > 0 && best >= mateScore - (2 * request.mateMoves - 1)) {
                stopSearch = 1;
                mateEnded = true;
                break;
            }
        }

        // 10.4 Time of the finished root loop, for the rate.
        lastIterationTime = ReadClockSeconds() - startTime;

        // 10.5 History bonus of the best root move.
        if (!(list[0].flags & CAPTURE)) {
            uint16_t& counter = historyTable[sideToMove][list[0].from][list[0].to];
            counter = uint16_t(counter + uint16_t(1u << (n & 31)));
        }

        // 10.6 A lost position ends the search, except in analysis.
        if (!request.analyze && best <= -mateThreshold) {
            Tell(MessageId::BestValueLoses);
            break;
        }

        // 10.7 Stopped, or on to the next depth.
        if (stopSearch) break;
    }

    // 11. The result; release the root list and every line.
    result.move = list[0];
    result.score = best;
    FreeMoveList(list);
    for (PathMove*& slot : refTable) {
        FreePath(slot);
        slot = nullptr;
    }

    // 12. Report only the nodes actually searched.
    const uint32_t subtreeNodes = nodeCount;
    nodeCount -= tableNodeCount;

    // 13. Node statistics.
    ReportNodeStatistics();

    // 14. Store the root, then the table statistics.
    if (transpo) {
        const int storedDepth = n - 1 > 31 ? 31 : n - 1;
        TtStore(storedDepth, ExactScore, result.move, best, subtreeNodes);
        ReportTableStatistics();
        if (illegalTtMoves != 0) Tell(MessageId::UnfitTableMoves, illegalTtMoves);
    }

    // 15. Move-generation statistics.
    ReportMoveStatistics();
    result.stopped = stopSearch && !mateEnded;
    pollInput = 0;
    pollClock = 0;
    stoppedByClock = 0;
    return result;
}
