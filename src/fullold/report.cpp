// SPDX-License-Identifier: GPL-3.0-or-later
// The thinking line of the full-strength search, once per finished
// iteration, and the end of the game at the root: both handed to the host,
// which words them in its protocol. This mode prints nothing itself.
#include "fullold/full.h"

namespace fullold {

int MateMoves(int score) {
    if (score > mateBound) return (mateValue - score + 1) / 2;
    if (score < -mateBound) return -((mateValue + score) / 2);
    return 0;
}

void ReportIteration(const SearchRequest& request, int depth, int selectiveDepth, int score, int centiseconds,
                     uint64_t nodeTotal, const Move* line, int length, ScoreBound bound) {
    // Each node's text is made from its own position: play the line while
    // the nodes are set, then take it back.
    PathMove* first = nullptr;
    PathMove** tail = &first;
    int played = 0;
    for (int i = 0; i < length; i++) {
        PathMove* node = NewPathMove();
        SetPathMove(node, line[i]);
        *tail = node;
        tail = &node->next;
        MakeMove(line[i]);
        played++;
    }
    while (played-- > 0) UnmakeMove();

    ThinkingReport report{};
    report.request = &request;
    report.depth = depth;
    report.score = score;
    report.centipawns = score;
    report.mateMoves = MateMoves(score);
    report.bound = bound;
    report.centipawnUnits = true;
    report.centiseconds = centiseconds;
    report.nodes = nodeTotal;
    report.selectiveDepth = selectiveDepth;
    report.tableUse = TableUse();
    report.line = first;
    CurrentHost().Thinking(report);
    FreePath(first);
}

void ReportGameEnd(bool mated) { CurrentHost().SearchEnded(mated ? RootEnd::Mated : RootEnd::Stalemate); }

}  // namespace fullold
