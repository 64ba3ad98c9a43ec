// SPDX-License-Identifier: GPL-3.0-or-later
// The plan of time. On a clock: the usable time (the clock less what the GUI
// and the pipes take of every move still to come) over the moves to go, with
// three quarters of the increment; the most a move may take is four times
// that, but at most three tenths of the usable time, and never so much that
// less than the overhead is left on the clock. A move begins no iteration
// after six tenths of its aim, since the next iteration takes longer than
// all before it.
#include "full/timeman.h"

#include <algorithm>

namespace full {

namespace {

// About 35 years: times beyond it are clamped, so that no product below
// can overflow whatever the GUI sent.
constexpr int64_t longestMs = int64_t(1) << 40;
constexpr int64_t largestOverheadMs = 60000;

// A time as the plan reads it: -1 (not given) stays, other negatives are
// nothing left, huge ones are clamped.
int64_t Sane(int64_t ms) {
    if (ms == -1) return -1;
    return std::clamp<int64_t>(ms, 0, longestMs);
}

// The most a move may take from a clock and still leave the overhead on it;
// a clock below twice the overhead gives half of what is left.
int64_t ClockCap(int64_t clockMs, int64_t overheadMs) {
    const int64_t cap = clockMs > 2 * overheadMs ? clockMs - overheadMs : clockMs / 2;
    return std::max<int64_t>(cap, 1);
}

}  // namespace

TimePlan PlanTime(const GoLimits& limits, int side, int64_t moveOverheadMs) {
    TimePlan plan;
    if (limits.infinite) return plan;
    side = side == 1 ? 1 : 0;
    const int64_t overhead = std::clamp<int64_t>(moveOverheadMs, 0, largestOverheadMs);
    const int64_t clock = Sane(limits.timeMs[side]);
    const int64_t moveTime = Sane(limits.moveTimeMs);

    if (moveTime >= 0) {
        plan.timed = true;
        plan.fixedMoveTime = true;
        int64_t hard = moveTime > 2 * overhead ? moveTime - overhead : moveTime / 2;
        if (clock >= 0) hard = std::min(hard, ClockCap(clock, overhead));
        plan.hardMs = std::max<int64_t>(hard, 1);
        plan.optimumMs = plan.hardMs;
        return plan;
    }
    if (clock < 0) return plan;

    plan.timed = true;
    const int64_t increment = std::max<int64_t>(Sane(limits.incrementMs[side]), 0);
    // Moves still to come on this clock: the control's, or a horizon that
    // keeps a sudden-death clock from running dry.
    const int64_t moves = limits.movesToGo > 0 ? std::min<int64_t>(limits.movesToGo, 50) : 30;
    const int64_t usable = std::max<int64_t>(clock - overhead * (moves + 1), 0);
    const int64_t optimum = usable / (moves + 1) + increment * 3 / 4;
    // At most three tenths of what is usable: even a control in which every
    // move runs to the most leaves the later moves their overhead.
    const int64_t maximum = std::min(optimum * 4, usable * 3 / 10 + increment * 3 / 4);
    plan.hardMs = std::max<int64_t>(std::min(maximum, ClockCap(clock, overhead)), 1);
    plan.optimumMs = std::clamp<int64_t>(optimum, 1, plan.hardMs);
    return plan;
}

int64_t SoftLimit(const TimePlan& plan, const SearchTrend& trend) {
    if (!plan.timed) return 0;
    // The GUI's move time is there to be used: any iteration may begin.
    if (plan.fixedMoveTime) return plan.hardMs;
    // Thousandths of the aim.
    int64_t factor = trend.stableIterations == 0 ? 1500 : trend.stableIterations >= 3 ? 600 : 1000;
    // A falling score asks for a deeper look before the move is played;
    // below 20 centipawns it is the search's noise.
    if (trend.scoreDrop >= 20) factor = factor * (1000 + std::min(trend.scoreDrop, 120) * 1000 / 120) / 1000;
    // A best move that took nearly every node has no rival in sight.
    if (trend.bestMoveShare >= 900) factor = factor * 7 / 10;
    else if (trend.bestMoveShare >= 750) factor = factor * 85 / 100;
    factor = std::clamp<int64_t>(factor, 350, 2500);
    const int64_t soft = plan.optimumMs * factor / 1000 * 6 / 10;
    return std::clamp<int64_t>(soft, 1, std::max<int64_t>(plan.hardMs / 2, 1));
}

}  // namespace full
