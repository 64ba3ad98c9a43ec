// SPDX-License-Identifier: GPL-3.0-or-later
// The time of one move, planned from the GUI's raw limits: a soft limit
// after which no new iteration begins and a hard one at which the search
// stops inside an iteration. Pure functions of their arguments, so that
// every clock situation can be tried without a clock; the engine reads the
// host's clock and compares.
#pragma once

#include <cstdint>

#include "contract/contract.h"

namespace full {

// Milliseconds counted from the start of the search (of the ponder search,
// when it was one).
struct TimePlan {
    bool timed = false;          // a clock or a fixed time per move governs the search
    bool fixedMoveTime = false;  // the GUI's move time: spent in full, no aim
    int64_t optimumMs = 0;       // what a move is meant to take on average
    int64_t hardMs = 0;          // the search stops inside an iteration here
};

// The plan for the side to move (0 White, 1 Black). A clock of -1 is not
// given; any other negative clock or time counts as none left. Infinite
// searches and those without a clock or move time are not timed.
TimePlan PlanTime(const GoLimits& limits, int side, int64_t moveOverheadMs);

// What the last iterations said about how settled the search is.
struct SearchTrend {
    int stableIterations = 0;  // finished iterations in a row with the same best move (0: it changed in the last)
    int scoreDrop = 0;         // centipawns the score fell since the iteration before (negative: it rose)
    int bestMoveShare = 0;     // thousandths of the last iteration's root nodes spent below the best move
};

// The point after which no new iteration begins: the aim stretched when the
// best move has just changed or the score fell, cut when the best move has
// held for iterations or took nearly all the nodes; never past half the hard
// limit on a clock, since the next iteration takes longer than all before it.
int64_t SoftLimit(const TimePlan& plan, const SearchTrend& trend);

}  // namespace full
