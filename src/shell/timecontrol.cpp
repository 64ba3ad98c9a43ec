// SPDX-License-Identifier: GPL-3.0-or-later
// Time management: the clock commands turn into the limits the search
// honours, timeBudget and hardTimeLimit (milliseconds) and maxDepth. The
// budget is computed from the latest clocks when the engine's turn starts.
#include <cstdint>

#include "shell/shell.h"

namespace {

// A hard stop in milliseconds with room for the way back to the GUI; never
// 0, which would mean no limit.
int64_t HardLimitFor(int64_t milliseconds) {
    const int64_t margin = milliseconds / 10 < 50 ? milliseconds / 10 : 50;
    return milliseconds - margin > 1 ? milliseconds - margin : 1;
}

}  // namespace

// "level" MPS BASE INC: only the moves per control matter; sudden death
// (0 moves) is planned as if 40 moves had to be made.
void SetLevel(int movesPerTimeControl) {
    movesPerControl = movesPerTimeControl == 0 ? 40 : movesPerTimeControl;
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

// The budget of the turn about to start is
// T x (lead + timeAdjust + controlTerm) / 600 milliseconds, where the lead
// rewards being ahead on the clock and controlTerm counts the plies left
// until the time control (frozen once it has been reached). An opponent
// clock not yet heard of in this game counts as equal to the engine's.
void PlanTurnBudget() {
    if (!budgetFromClock) return;
    const int32_t centiseconds = engineClock;
    // 1. Both clocks in the same unit.
    int32_t ownClock = centiseconds / 6;
    int32_t otherClock = opponentClockKnown ? opponentClock : ownClock;
    // 2. The lead over the opponent, if any.
    int64_t lead = ownClock > otherClock ? (int64_t(ownClock) - otherClock) / 180 : 0;
    // 3. The remaining-plies term; reaching the control exactly adds to the
    //    additive term instead. KEEP: movesPlayed counts plies of both sides
    //    and movesPerControl one side's moves, so the control counts as
    //    reached halfway; the budget formula is tuned with this.
    if (movesPlayed < movesPerControl) {
        controlTerm = ClampToInt32(2 * int64_t(movesPerControl) - movesPlayed + lead);
    } else if (movesPlayed == movesPerControl) {
        timeAdjust = ClampToInt32(int64_t(timeAdjust) + 10);
    }
    // 4. The product is formed in 64 bits: a long clock or a large lead
    //    would overflow 32 bits.
    int64_t product = int64_t(centiseconds) * (lead + timeAdjust + controlTerm);
    timeBudget = ClampToInt32(product / 600);
    // 5. The hard stop: the budget only decides whether another iteration
    //    begins, so a search is also cut off at a fifth of the clock.
    hardTimeLimit = ClampToInt32(HardLimitFor(int64_t(centiseconds) * 10 / 5));
}

// "st": seconds per move, a fixed budget until the next "level" or "st".
// xboard keeps sending "time" and "otim" in this mode; they must not turn a
// fixed time per move into a share of the clock.
void SecondsPerMoveCommand(int32_t seconds) {
    fixedTimePerMove = 1;
    budgetFromClock = 0;
    timeBudget = ClampToInt32(int64_t(seconds) * 1000);
    // The GUI's flag falls at the full time, and on a busy machine the reply
    // can take a good part of a second to reach it: stop the search a fifth
    // of the time per move early, but never more than a quarter second.
    const int64_t milliseconds = int64_t(seconds) * 1000;
    const int64_t margin = milliseconds / 5 < 250 ? milliseconds / 5 : 250;
    hardTimeLimit = ClampToInt32(milliseconds - margin > 1 ? milliseconds - margin : 1);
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

// Every new game starts without a clock of its own: until a clock command
// arrives the budget is 0, and the opponent's clock must be heard again.
void ResetGameClocks() {
    timeBudget = 0;
    hardTimeLimit = 0;
    controlTerm = 0;
    budgetFromClock = 0;
    fixedTimePerMove = 0;
    opponentClockKnown = 0;
}
