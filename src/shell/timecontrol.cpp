// Time management: the clock commands turn into the two limits the search
// honours, timeBudget (milliseconds) and maxDepth. The budget is computed
// when "time" arrives, not when the search starts.
#include <cctype>
#include <cstdint>

#include "search/search.h"
#include "shell/shell.h"

namespace {

int32_t ClampToInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

// A hard stop in milliseconds with room for the way back to the GUI; never
// 0, which would mean no limit.
int64_t HardLimitFor(int64_t milliseconds) {
    const int64_t margin = milliseconds / 10 < 50 ? milliseconds / 10 : 50;
    return milliseconds - margin > 1 ? milliseconds - margin : 1;
}

}  // namespace

int ParseNumber(const char* text, int& value) {
    while (isspace((unsigned char)*text)) text++;
    bool negative = *text == '-';
    if (*text == '+' || *text == '-') text++;
    if (!isdigit((unsigned char)*text)) return 0;
    int64_t number = 0;
    for (; isdigit((unsigned char)*text); text++) {
        number = number * 10 + (*text - '0');
        if (number > int64_t(INT32_MAX) + 1) number = int64_t(INT32_MAX) + 1;
    }
    value = ClampToInt32(negative ? -number : number);
    return 1;
}

// "level" MPS BASE INC: only the moves per control matter; sudden death
// (0 moves) is planned as if 40 moves had to be made.
void SetLevel(int movesPerTimeControl) {
    movesPerControl = movesPerTimeControl == 0 ? 40 : movesPerTimeControl;
}

// "otim": the opponent's clock in centiseconds, kept in sixths so that it
// compares with the engine's clock in ClockCommand.
void OpponentClockCommand(int32_t centiseconds) {
    opponentClock = centiseconds / 6;
}

// "time": the engine's clock in centiseconds. The budget is
// T x (lead + timeAdjust + controlTerm) / 600 milliseconds, where the lead
// rewards being ahead on the clock and controlTerm counts the plies left
// until the time control (frozen once it has been reached).
void ClockCommand(int32_t centiseconds) {
    // 1. Both clocks in the same unit.
    int32_t engineClock = centiseconds / 6;
    // 2. The lead over the opponent, if any.
    int64_t lead = engineClock > opponentClock ? (int64_t(engineClock) - opponentClock) / 180 : 0;
    // 3. The remaining-plies term; reaching the control exactly adds to the
    //    additive term instead.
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

// "st": seconds per move, a fixed budget until the next "time".
void SecondsPerMoveCommand(int32_t seconds) {
    timeBudget = ClampToInt32(int64_t(seconds) * 1000);
    // The GUI's clock runs out at the full time: stop the search before it.
    hardTimeLimit = ClampToInt32(HardLimitFor(int64_t(seconds) * 1000));
}

// "sd": a depth limit that lasts until the next game; the budget becomes
// one no search reaches, so the depth decides. The limit is a signed byte:
// 300 is stored as 44, 256 as 0.
void DepthCommand(int32_t depth) {
    maxDepth = int8_t(depth);
    timeBudget = depthOnlyBudget;
    hardTimeLimit = 0;
}
