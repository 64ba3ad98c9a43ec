// SPDX-License-Identifier: GPL-3.0-or-later
// The new engine's time manager, without a clock: a table of clock
// situations (sane and impossible) and the limits each must give, whole
// time controls played at the soft and at the hard limit without a flag,
// and the soft limit's answer to how settled the search is.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "full/timeman.h"

namespace {

using full::PlanTime;
using full::SearchTrend;
using full::SoftLimit;
using full::TimePlan;

constexpr int64_t overheadMs = 30;
constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();

GoLimits Clock(int64_t ownMs, int64_t incrementMs = 0, int32_t movesToGo = 0) {
    GoLimits limits;
    limits.timeMs[0] = ownMs;
    limits.timeMs[1] = 1000;  // the opponent's: never read
    limits.incrementMs[0] = incrementMs;
    limits.incrementMs[1] = 99999;
    limits.movesToGo = movesToGo;
    return limits;
}

struct ClockCase {
    const char* name;
    GoLimits limits;
    int64_t overhead;
    bool timed;
    int64_t hardLow, hardHigh;        // the hard limit's bounds
    int64_t optimumLow, optimumHigh;  // the aim's bounds
};

std::vector<ClockCase> ClockCases() {
    GoLimits moveTime;
    moveTime.moveTimeMs = 5000;
    GoLimits moveTimeShortClock = Clock(1000);
    moveTimeShortClock.moveTimeMs = 5000;
    GoLimits tinyMoveTime;
    tinyMoveTime.moveTimeMs = 10;
    GoLimits negativeMoveTime;
    negativeMoveTime.moveTimeMs = -50;
    GoLimits hugeMoveTime;
    hugeMoveTime.moveTimeMs = int64Max;
    GoLimits infinite = Clock(60000);
    infinite.infinite = true;
    GoLimits depthOnly;
    depthOnly.depth = 8;
    GoLimits blackOnly;
    blackOnly.timeMs[1] = 60000;  // White to move has no clock given
    return {
        // Sane controls: the aim is the clock over the moves to go (and
        // three quarters of the increment), the most four times that.
        {"40 moves in 5 min, fresh", Clock(300000, 0, 40), overheadMs, true, 25000, 30000, 6500, 7500},
        {"1 move to go, 10 s", Clock(10000, 0, 1), overheadMs, true, 2900, 3000, 2900, 3000},
        {"sudden death 1 min", Clock(60000), overheadMs, true, 7000, 8000, 1800, 2000},
        {"3 min + 2 s", Clock(180000, 2000), overheadMs, true, 28000, 30000, 6800, 7400},
        {"2 s left + 1 s increment", Clock(2000, 1000), overheadMs, true, 1000, 1350, 500, 1000},
        {"move time 5 s", moveTime, overheadMs, true, 4970, 4970, 4970, 4970},
        {"move time beyond the clock", moveTimeShortClock, overheadMs, true, 970, 970, 970, 970},
        {"move time 10 ms", tinyMoveTime, overheadMs, true, 5, 5, 5, 5},
        // Not timed.
        {"infinite", infinite, overheadMs, false, 0, 0, 0, 0},
        {"depth alone", depthOnly, overheadMs, false, 0, 0, 0, 0},
        {"the side to move has no clock", blackOnly, overheadMs, false, 0, 0, 0, 0},
        // Impossible or absurd values: a short, safe move.
        {"negative clock", Clock(-500), overheadMs, true, 1, 1, 1, 1},
        {"most negative clock", Clock(int64Min, int64Min, -5), overheadMs, true, 1, 1, 1, 1},
        {"zero clock", Clock(0), overheadMs, true, 1, 1, 1, 1},
        {"clock below the overhead", Clock(40), overheadMs, true, 1, 20, 1, 20},
        {"negative moves to go", Clock(60000, 0, -3), overheadMs, true, 7000, 8000, 1800, 2000},
        {"absurd moves to go", Clock(60000, 0, std::numeric_limits<int32_t>::max()), overheadMs, true, 4000, 5000,
         1000, 1200},
        {"increment larger than the clock", Clock(500, 5000), overheadMs, true, 1, 470, 1, 470},
        {"negative increment", Clock(60000, -5000), overheadMs, true, 7000, 8000, 1800, 2000},
        {"largest clock and increment", Clock(int64Max, int64Max, 1), overheadMs, true, 1000000000, int64Max / 4,
         1000000000, int64Max / 4},
        {"negative move time", negativeMoveTime, overheadMs, true, 1, 1, 1, 1},
        {"largest move time", hugeMoveTime, overheadMs, true, 1000000000, int64Max / 4, 1000000000, int64Max / 4},
        {"negative overhead", Clock(60000), -100, true, 7000, 8000, 1800, 2000},
        {"largest overhead", Clock(60000), int64Max, true, 1, 30000, 1, 30000},
    };
}

TEST(TimeManager, ClockSituationsGiveLimitsWithinBounds) {
    for (const ClockCase& c : ClockCases()) {
        const TimePlan plan = PlanTime(c.limits, 0, c.overhead);
        ASSERT_EQ(plan.timed, c.timed) << c.name;
        if (!c.timed) continue;
        EXPECT_GE(plan.hardMs, c.hardLow) << c.name;
        EXPECT_LE(plan.hardMs, c.hardHigh) << c.name;
        EXPECT_GE(plan.optimumMs, c.optimumLow) << c.name;
        EXPECT_LE(plan.optimumMs, c.optimumHigh) << c.name;
        EXPECT_LE(plan.optimumMs, plan.hardMs) << c.name;
        EXPECT_GE(plan.optimumMs, 1) << c.name;
        // Never past the clock of the side to move, when it has one left.
        const int64_t clock = c.limits.timeMs[0];
        if (clock > 2 * overheadMs && c.overhead == overheadMs) {
            EXPECT_LE(plan.hardMs, clock - overheadMs) << c.name;
        }
        // Whatever the trend, the soft limit lies between 1 and the hard one.
        for (int stable : {0, 1, 5})
            for (int drop : {-500, 0, 50, 100000})
                for (int share : {0, 800, 1000}) {
                    const int64_t soft = SoftLimit(plan, SearchTrend{stable, drop, share});
                    EXPECT_GE(soft, 1) << c.name;
                    EXPECT_LE(soft, plan.hardMs) << c.name;
                }
    }
}

// Black's clock is read when Black is to move, and only then.
TEST(TimeManager, TheSideToMoveOwnsTheClock) {
    GoLimits limits;
    limits.timeMs[0] = 1000;
    limits.timeMs[1] = 600000;
    limits.incrementMs[1] = 1000;
    const TimePlan white = PlanTime(limits, 0, overheadMs);
    const TimePlan black = PlanTime(limits, 1, overheadMs);
    EXPECT_LT(white.hardMs, 1000);
    EXPECT_GT(black.optimumMs, 10000);
    EXPECT_GT(black.hardMs, white.hardMs * 20);
}

struct Control {
    const char* name;
    int movesPerControl;  // 0: sudden death (played for 80 moves)
    int64_t baseMs;
    int64_t incrementMs;
};

const Control controls[] = {
    {"40 moves in 10 s", 40, 10000, 0},   {"40 moves in 30 s", 40, 30000, 0},  {"40 moves in 2 s", 40, 2000, 0},
    {"40 moves in 5 min", 40, 300000, 0}, {"20 moves in 1 min", 20, 60000, 0}, {"1 min sudden death", 0, 60000, 0},
    {"10 s + 0.1 s", 0, 10000, 100},      {"3 min + 2 s", 0, 180000, 2000},    {"1 s + 1 s", 0, 1000, 1000},
};

// What every move costs beside the thinking (the GUI, the pipes): less
// than the overhead the engine keeps back.
constexpr int64_t latencyMs = 20;

struct Spent {
    int64_t lowestMs;  // the lowest the clock was after a move
    int64_t leftMs;    // the clock after the last move of the control
};

// Plays a control; each move takes `take` of its plan.
template <typename Take>
Spent PlayControl(const Control& c, Take take) {
    const int moves = c.movesPerControl > 0 ? c.movesPerControl : 80;
    int64_t clock = c.baseMs;
    Spent spent{clock, clock};
    for (int i = 0; i < moves; i++) {
        GoLimits limits = Clock(clock, c.incrementMs, c.movesPerControl > 0 ? c.movesPerControl - i : 0);
        const TimePlan plan = PlanTime(limits, 0, overheadMs);
        EXPECT_TRUE(plan.timed);
        clock -= take(plan) + latencyMs;
        spent.lowestMs = std::min(spent.lowestMs, clock);
        if (clock <= 0) break;
        clock += c.incrementMs;
    }
    spent.leftMs = clock;
    return spent;
}

// The hard limit on every move, the worst the search can do, never flags.
TEST(TimeManager, EveryMoveToTheHardLimitNeverFlags) {
    for (const Control& c : controls) {
        const Spent spent = PlayControl(c, [](const TimePlan& plan) { return plan.hardMs; });
        EXPECT_GT(spent.lowestMs, 0) << c.name;
    }
}

// A move takes its aim on average: such a control uses most of its clock
// and keeps a reserve. One in which every search is unsettled and runs half
// as long again as its largest soft limit still does not flag.
TEST(TimeManager, ControlsAtTheAimUseTheClockAndKeepAReserve) {
    for (const Control& c : controls) {
        const Spent average = PlayControl(c, [](const TimePlan& plan) { return plan.optimumMs; });
        EXPECT_GT(average.lowestMs, 0) << c.name;
        if (c.movesPerControl > 0) {
            EXPECT_LT(average.leftMs, c.baseMs / 5) << c.name;
            EXPECT_GT(average.leftMs, c.baseMs / 50) << c.name;
        }
        const Spent unsettled = PlayControl(
            c, [](const TimePlan& plan) { return SoftLimit(plan, SearchTrend{0, 1000, 0}) * 3 / 2; });
        EXPECT_GT(unsettled.lowestMs, 0) << c.name;
    }
}

// The soft limit stretches for a new best move and a falling score, and
// shrinks for a settled one and one that took nearly every node.
TEST(TimeManager, TheSoftLimitFollowsTheTrend) {
    const TimePlan plan = PlanTime(Clock(300000, 0, 40), 0, overheadMs);
    const int64_t base = SoftLimit(plan, SearchTrend{1, 0, 500});
    EXPECT_NEAR(double(base), double(plan.optimumMs) * 0.6, 2.0);
    EXPECT_GT(SoftLimit(plan, SearchTrend{0, 0, 500}), base);
    EXPECT_LT(SoftLimit(plan, SearchTrend{3, 0, 500}), base);
    EXPECT_EQ(SoftLimit(plan, SearchTrend{1, 10, 500}), base);  // noise
    EXPECT_GT(SoftLimit(plan, SearchTrend{1, 60, 500}), base);
    EXPECT_GT(SoftLimit(plan, SearchTrend{1, 120, 500}), SoftLimit(plan, SearchTrend{1, 60, 500}));
    EXPECT_LT(SoftLimit(plan, SearchTrend{1, 0, 950}), base);
    EXPECT_LT(SoftLimit(plan, SearchTrend{1, 0, 950}), SoftLimit(plan, SearchTrend{1, 0, 800}));
    // Never past half the hard limit: the next iteration would not end in time.
    EXPECT_LE(SoftLimit(plan, SearchTrend{0, 100000, 0}), plan.hardMs / 2);

    // A move time is used in full: any iteration may begin before it.
    GoLimits fixed;
    fixed.moveTimeMs = 2000;
    const TimePlan fixedPlan = PlanTime(fixed, 1, overheadMs);
    EXPECT_EQ(SoftLimit(fixedPlan, SearchTrend{5, 0, 1000}), fixedPlan.hardMs);

    // Not timed: no soft limit.
    EXPECT_EQ(SoftLimit(TimePlan{}, SearchTrend{}), 0);
}

}  // namespace
