// SPDX-License-Identifier: GPL-3.0-or-later
// A plain alpha-beta without table, lines, ordering or principal-variation
// windows, with the same rules as the engine's search (draws, mate distance,
// check extension, the quiescence stand-pat, the ply guards). With the full
// window it gives the exact value, which the engine's fail-soft search must
// return too (and inside any window a bound consistent with it); the tests
// use it as the oracle for Search and Quiesce.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "board/board.h"
#include "classic/eval.h"
#include "classic/search.h"

namespace searchtest {

inline bool ReferenceDraw() {
    const int first = irreversiblePly[gamePly];
    if (gamePly - first >= 100) return true;
    for (int ply = gamePly - 2; ply >= first; ply -= 2)
        if (hashHistory[ply] == hashHistory[gamePly]) return true;
    return false;
}

// Textbook fail-hard alpha-beta: no ordering rule, no lines, no table. With the full window it returns the exact value.
inline int ReferenceQuiesce(int alpha, int beta) {
    const int standPat = Evaluate(startPly).score;
    if (standPat >= beta) return beta;
    if (standPat > alpha) alpha = standPat;
    if (gamePly >= quiescePlyLimit) return alpha;
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateCaptures(list, count);
    // Biggest victim first, only to keep the oracle fast.
    std::stable_sort(list, list + count, [](const Move& a, const Move& b) { return a.captured > b.captured; });
    for (int i = 0; i < count && alpha < beta; i++) {
        MakeMove(list[i]);
        const int score = -ReferenceQuiesce(-beta, -alpha);
        UnmakeMove();
        if (score > alpha) alpha = score < beta ? score : beta;
    }
    FreeMoveList(list);
    return alpha;
}

inline int ReferenceSearch(int depth, int alpha, int beta) {
    if (ReferenceDraw()) return alpha > 0 ? alpha : beta < 0 ? beta : 0;
    if (depth == 0 || gamePly >= searchPlyLimit) return ReferenceQuiesce(alpha, beta);
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    if (count == 0) {
        const int value = IsSquareAttacked(kingSquare[sideToMove], sideToMove ^ 1) ? gamePly - startPly - 10000 : 0;
        return value < alpha ? alpha : value > beta ? beta : value;
    }
    if (checkCount) depth++;
    std::stable_sort(list, list + count, [](const Move& a, const Move& b) { return a.captured > b.captured; });
    for (int i = 0; i < count && alpha < beta; i++) {
        MakeMove(list[i]);
        const int score = -ReferenceSearch(depth - 1, -beta, -alpha);
        UnmakeMove();
        if (score > alpha) alpha = score < beta ? score : beta;
    }
    FreeMoveList(list);
    return alpha;
}

// The root of an iteration: the best of the moves searched one ply less.
inline int ReferenceRoot(int depth) {
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    int best = -16000;
    for (int i = 0; i < count; i++) {
        MakeMove(list[i]);
        const int score = -ReferenceSearch(depth - 1, -16000, -best);
        UnmakeMove();
        if (score > best) best = score;
    }
    FreeMoveList(list);
    return best;
}

inline int ReferenceQuiesce() { return ReferenceQuiesce(-16000, 16000); }
inline int ReferenceSearch(int depth) { return ReferenceSearch(depth, -16000, 16000); }

// A fail-soft answer v for the window (alpha, beta) is consistent with the
// true value: an upper bound at or below alpha, a lower bound at or above
// beta, and exact inside.
inline ::testing::AssertionResult ConsistentWithValue(int v, int alpha, int beta, int value) {
    const bool ok = v <= alpha ? value <= v : v >= beta ? value >= v : value == v;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "answer " << v << " in window (" << alpha << ", " << beta
                                         << ") against value " << value;
}

}  // namespace searchtest
