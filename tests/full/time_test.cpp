// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength mode's time plan, played through whole time controls
// with the hard stop the front ends compute (PlanClockBudget): a control
// spent at the aim ends with a little time left and never at zero, and one
// in which every move runs to the most the plan allows never flags.
#include <gtest/gtest.h>

#include "fullold/full.h"
#include "play/play.h"

namespace {

struct Control {
    const char* name;
    int movesPerControl;  // 0: sudden death
    int64_t baseMs;
    int32_t incrementMs;
};

// What every move costs beside the thinking: the GUI, the pipes.
constexpr int64_t latencyMs = 20;

struct Spent {
    int64_t leftMs;     // the clock after the last move (before any new control)
    int64_t lowestMs;   // the lowest the clock was before a move
    int64_t longestMs;  // the longest single move
};

// Plays one control of `moves` moves, each taking the aim or the most of
// the plan, and returns the clock. A sudden-death game is played for 60
// moves: without an increment no plan survives an endless game in which
// every move pays the latency, and the reserve the plan keeps for 30 more
// moves once the clock is spent is what stands behind the 60.
Spent PlayControl(const Control& c, bool everyMoveToTheMost) {
    const int moves = c.movesPerControl > 0 ? c.movesPerControl : 60;
    int64_t clock = c.baseMs;
    ClockPlanState state;
    Spent spent{clock, clock, 0};
    for (int i = 0; i < moves; i++) {
        ClockReading reading;
        reading.ownCentiseconds = int32_t(clock / 10);
        reading.opponentSixths = reading.ownCentiseconds / 6;
        reading.opponentKnown = true;
        reading.movesPlayed = 2 * i;
        reading.movesPerControl = c.movesPerControl > 0 ? c.movesPerControl : 40;
        reading.incrementMs = c.incrementMs;
        const TurnBudget budget = PlanClockBudget(reading, state);
        const int32_t toGo = c.movesPerControl > 0 ? c.movesPerControl - i : 0;
        const fullold::TimePlan plan = fullold::PlanMoveTime(clock, toGo, c.incrementMs, budget.hardTimeLimit);
        EXPECT_LE(plan.optimumMs, plan.maximumMs) << c.name << " move " << i + 1;
        EXPECT_LE(plan.maximumMs, budget.hardTimeLimit) << c.name << " move " << i + 1;
        EXPECT_GT(plan.optimumMs, 0) << c.name << " move " << i + 1;
        // The aim is where no new iteration begins past six tenths of it (scaled
        // up to 1.5 times when the best move changes), so a move ends
        // near the aim on average; the most is where it is cut off.
        const int64_t took = (everyMoveToTheMost ? plan.maximumMs : plan.optimumMs) + latencyMs;
        spent.longestMs = took > spent.longestMs ? took : spent.longestMs;
        clock -= took;
        clock += c.incrementMs;
        spent.lowestMs = clock < spent.lowestMs ? clock : spent.lowestMs;
        if (clock <= 0) break;
    }
    spent.leftMs = clock;
    return spent;
}

const Control controls[] = {
    {"40 moves in 10 s", 40, 10000, 0},  {"40 moves in 30 s", 40, 30000, 0}, {"40 moves in 2 s", 40, 2000, 0},
    {"40 moves in 5 min", 40, 300000, 0}, {"20 moves in 1 min", 20, 60000, 0}, {"1 min sudden death", 0, 60000, 0},
    {"10 s + 0.1 s", 0, 10000, 100},      {"3 min + 2 s", 0, 180000, 2000},
};

TEST(FullTime, AControlAtTheAimUsesTheClockAndKeepsAReserve) {
    for (const Control& c : controls) {
        const Spent spent = PlayControl(c, false);
        EXPECT_GT(spent.lowestMs, 0) << c.name;
        if (c.movesPerControl > 0) {
            // Most of the clock is used, a reserve kept for the moves that
            // run past their aim.
            EXPECT_LT(spent.leftMs, c.baseMs / 5) << c.name;
            EXPECT_GT(spent.leftMs, c.baseMs / 50) << c.name;
        }
    }
}

TEST(FullTime, EveryMoveToTheMostStillNeverFlags) {
    for (const Control& c : controls) {
        const Spent spent = PlayControl(c, true);
        EXPECT_GT(spent.lowestMs, 0) << c.name << ", longest move " << spent.longestMs;
    }
}

// A fixed clock share is no plan: with one move to go the aim is the most
// the hard stop allows, with forty a small share.
TEST(FullTime, TheAimFollowsTheMovesToGo) {
    const fullold::TimePlan last = fullold::PlanMoveTime(10000, 1, 0, 2000);
    EXPECT_EQ(last.maximumMs, 2000);
    EXPECT_EQ(last.optimumMs, 2000);
    const fullold::TimePlan first = fullold::PlanMoveTime(10000, 40, 0, 2000);
    EXPECT_LT(first.optimumMs, 300);
    EXPECT_GT(first.optimumMs, 150);
}

}  // namespace
