// SPDX-License-Identifier: GPL-3.0-or-later
// The routines both front ends call; see play.h.
#include "play/play.h"

void ReadGameSettings() { ReadSettings(settingsFileName); }

uint32_t GameKeySeed() { return settings.key_seed != 0 ? uint32_t(settings.key_seed) : keysFromClock; }

namespace {

// A hard stop in milliseconds with room for the way back to the GUI; never
// 0, which would mean no limit.
int64_t HardLimitFor(int64_t milliseconds) {
    const int64_t margin = milliseconds / 10 < 50 ? milliseconds / 10 : 50;
    return milliseconds - margin > 1 ? milliseconds - margin : 1;
}

}  // namespace

// The budget of the turn about to start is
// T x (lead + timeAdjust + controlTerm) / 600 milliseconds, where the lead
// rewards being ahead on the clock and controlTerm counts the plies left
// until the time control (frozen once it has been reached). An opponent
// clock not known counts as equal to the engine's.
TurnBudget PlanClockBudget(const ClockReading& clocks, ClockPlanState& state) {
    const int32_t centiseconds = clocks.ownCentiseconds;
    // 1. Both clocks in the same unit.
    int32_t ownClock = centiseconds / 6;
    int32_t otherClock = clocks.opponentKnown ? clocks.opponentSixths : ownClock;
    // 2. The lead over the opponent, if any.
    int64_t lead = ownClock > otherClock ? (int64_t(ownClock) - otherClock) / 180 : 0;
    // 3. The remaining-plies term; reaching the control exactly adds to the
    //    additive term instead. KEEP: movesPlayed counts plies of both sides
    //    and movesPerControl one side's moves, so the control counts as
    //    reached halfway; the budget formula is tuned with this.
    if (clocks.movesPlayed < clocks.movesPerControl) {
        state.controlTerm = ClampToInt32(2 * int64_t(clocks.movesPerControl) - clocks.movesPlayed + lead);
    } else if (clocks.movesPlayed == clocks.movesPerControl) {
        state.timeAdjust = ClampToInt32(int64_t(state.timeAdjust) + 10);
    }
    // 4. The product is formed in 64 bits: a long clock or a large lead
    //    would overflow 32 bits.
    int64_t product = int64_t(centiseconds) * (lead + state.timeAdjust + state.controlTerm);
    TurnBudget budget{};
    budget.timeBudget = ClampToInt32(product / 600);
    // 5. The hard stop: the budget only decides whether another iteration
    //    begins, so a search is also cut off at a fifth of the clock.
    int64_t hard = HardLimitFor(int64_t(centiseconds) * 10 / 5);
    // 6. An increment comes back after the move: it is added to both, but
    //    the hard stop stays below four fifths of the clock the move is made
    //    on, so the increment can never cost the game on time.
    if (clocks.incrementMs > 0) {
        const int64_t ceiling = HardLimitFor(int64_t(centiseconds) * 10 * 4 / 5);
        hard = hard + clocks.incrementMs < ceiling ? hard + clocks.incrementMs : ceiling;
        if (hard < 1) hard = 1;
        int64_t planned = int64_t(budget.timeBudget) + clocks.incrementMs;
        budget.timeBudget = ClampToInt32(planned < hard ? planned : hard);
    }
    budget.hardTimeLimit = ClampToInt32(hard);
    return budget;
}

TurnBudget PlanFixedTime(int64_t milliseconds) {
    TurnBudget budget{};
    budget.timeBudget = ClampToInt32(milliseconds);
    // The GUI's flag falls at the full time, and on a busy machine the reply
    // can take a good part of a second to reach it.
    const int64_t margin = milliseconds / 5 < 250 ? milliseconds / 5 : 250;
    budget.hardTimeLimit = ClampToInt32(milliseconds - margin > 1 ? milliseconds - margin : 1);
    return budget;
}

int PrepareGameSearch(bool gameHasMoves) {
    const int switched = EndgameReached();
    if (gameHasMoves) AnalyseMaterial();
    return switched;
}

PlayOutcome SearchSideToMove(const SearchRequest& request, const GoLimits& limits) {
    SetEngineSide(sideToMove);
    if (FullStrengthChosen()) return SearchFullStrength(request, limits);
    PlayOutcome outcome;
    outcome.result = Think(request);
    return outcome;
}
