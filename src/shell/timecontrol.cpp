// SPDX-License-Identifier: GPL-3.0-or-later
// Time management: the clock commands turn into the limits the search
// honours, timeBudget and hardTimeLimit (milliseconds) and maxDepth. The
// budget is computed from the latest clocks when the engine's turn starts.
#include <cstdint>

#include "shell/shell.h"


// "level" MPS BASE INC: only the moves per control matter; sudden death
// (0 moves) is planned as if 40 moves had to be made.
void SetLevel(int movesPerTimeControl) {
    movesPerControl = movesPerTimeControl == 0 ? 40 : movesPerTimeControl;
    suddenDeath = movesPerTimeControl == 0 ? 1 : 0;
    fixedTimePerMove = 0;
}

// "otim": the opponent's clock in centiseconds, kept in sixths so that it
// compares with the engine's clock in PlanTurnBudget.
void OpponentClockCommand(int32_t centiseconds) {
    opponentClock = centiseconds / 6;
    opponentClockKnown = 1;
}

// "time": the engine's clock in centiseconds. xboard sends it before "otim",
// so the budget waits for the engine's turn, when both clocks are in; a
// fixed time per move ("st") stays in force and only the clock is noted.
void ClockCommand(int32_t centiseconds) {
    engineClock = centiseconds;
    if (!fixedTimePerMove) budgetFromClock = 1;
}

// The budget of the turn about to start, from the latest "time" and "otim"
// by the planning both front ends share (PlanClockBudget); the level's
// increment is not counted in.
void PlanTurnBudget() {
    if (!budgetFromClock) return;
    ClockReading clocks;
    clocks.ownCentiseconds = engineClock;
    clocks.opponentSixths = opponentClock;
    clocks.opponentKnown = opponentClockKnown != 0;
    clocks.movesPlayed = movesPlayed;
    clocks.movesPerControl = movesPerControl;
    ClockPlanState state{timeAdjust, controlTerm};
    const TurnBudget budget = PlanClockBudget(clocks, state);
    timeAdjust = state.timeAdjust;
    controlTerm = state.controlTerm;
    timeBudget = budget.timeBudget;
    hardTimeLimit = budget.hardTimeLimit;
}

// "st": seconds per move, a fixed budget until the next "level" or "st".
// xboard keeps sending "time" and "otim" in this mode; they must not turn a
// fixed time per move into a share of the clock.
void SecondsPerMoveCommand(int32_t seconds) {
    fixedTimePerMove = 1;
    budgetFromClock = 0;
    const TurnBudget budget = PlanFixedTime(int64_t(seconds) * 1000);
    timeBudget = budget.timeBudget;
    hardTimeLimit = budget.hardTimeLimit;
}

// "sd": a depth limit that lasts until the next game; the budget becomes
// one no search reaches, so the depth decides. The limit is a signed byte:
// 300 is stored as 44, 256 as 0.
void DepthCommand(int32_t depth) {
    maxDepth = int8_t(depth);
    timeBudget = depthOnlyBudget;
    hardTimeLimit = 0;
    budgetFromClock = 0;
}
