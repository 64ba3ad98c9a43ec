// SPDX-License-Identifier: GPL-3.0-or-later
// The time budget: the clock commands against the formula's worked
// examples and its rules at and after the time control.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "shell/shell.h"

namespace {

// The per-game values InitGame sets, with the time control of a fresh process.
void FreshGame(int moves, int played) {
    gameClocks = GameClocks{};
    timeControl = TimeControl{};
    SetLevel(moves);
    movesPlayed = played;
}

// "time" then the engine's turn, as xboard sends them.
void ClockThenTurn(int centiseconds) {
    ClockCommand(centiseconds);
    PlanTurnBudget();
}

struct BudgetCase {
    const char* name;
    int movesPerControl;
    int movesPlayed;
    int otim;         // centiseconds; -1: no "otim" in this game
    int time;         // centiseconds
    int expectedMs;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class ClockBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(ClockBudget, FollowsTheFormula) {
    const BudgetCase& c = GetParam();
    FreshGame(c.movesPerControl, c.movesPlayed);
    // xboard's order: "time" before "otim"; the budget waits for the turn.
    ClockCommand(c.time);
    if (c.otim >= 0) OpponentClockCommand(c.otim);
    PlanTurnBudget();
    EXPECT_EQ(timeBudget, c.expectedMs);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ClockBudget,
    testing::Values(
        // Five minutes each, 40 moves per control: 30000 x 140 / 600.
        BudgetCase{"EqualClocks", 40, 0, 30000, 30000, 7000},
        // No opponent clock: lead 27 counts twice, 30000 x 194 / 600.
        BudgetCase{"LeadCountsTwiceBeforeTheControl", 40, 0, 0, 30000, 9700},
        // The first move of a game: no "otim" yet, so the clocks count as equal
        // (15 minutes for 40 moves: 21 s, not the 46 s of a zero opponent clock).
        BudgetCase{"NoOpponentClockYetMeansEqualClocks", 40, 0, -1, 90000, 21000},
        // Behind on the clock there is no lead; remaining plies 2 x 40 - 10.
        BudgetCase{"BehindOnTheClock", 40, 10, 60000, 30000, 30000 * (60 + 70) / 600},
        // A clock whose product leaves 32 bits is clamped, not wrapped.
        BudgetCase{"HugeClockIsClamped", 40, 0, 0, 2000000000, INT_MAX},
        // Clock readings of any sign go through as they are.
        BudgetCase{"NegativeClock", 40, 0, 0, -600, -140}),
    [](const testing::TestParamInfo<BudgetCase>& testCase) { return std::string(testCase.param.name); });

TEST(ClockBudgetRules, ReachingTheControlRaisesTheAdditiveTerm) {
    FreshGame(40, 0);
    OpponentClockCommand(30000);
    ClockThenTurn(30000);
    ASSERT_EQ(controlTerm, 80);
    // Exactly at the control: 60 becomes 70, then 80 on a repeated "time";
    // the remaining-plies term keeps its last value.
    movesPlayed = 40;
    ClockThenTurn(30000);
    EXPECT_EQ(timeAdjust, 70);
    EXPECT_EQ(controlTerm, 80);
    EXPECT_EQ(timeBudget, 30000 * (70 + 80) / 600);
    ClockThenTurn(30000);
    EXPECT_EQ(timeAdjust, 80);
    // Past the control everything is frozen: the budget follows the clock alone.
    movesPlayed = 41;
    ClockThenTurn(12000);
    EXPECT_EQ(timeAdjust, 80);
    EXPECT_EQ(controlTerm, 80);
    EXPECT_EQ(timeBudget, 12000 * (80 + 80) / 600);
}

TEST(ClockBudgetRules, LevelZeroMeansForty) {
    SetLevel(0);
    EXPECT_EQ(movesPerControl, 40);
    SetLevel(25);
    EXPECT_EQ(movesPerControl, 25);
}

TEST(ClockBudgetRules, DepthLimitIsASignedByteAndOutlivesTheClock) {
    struct { int given; int stored; } depths[] = {{5, 5}, {300, 44}, {256, 0}, {200, -56}};
    for (auto d : depths) {
        DepthCommand(d.given);
        EXPECT_EQ(maxDepth, d.stored) << d.given;
        EXPECT_EQ(timeBudget, depthOnlyBudget);
    }
    // "sd 6" then "time": the depth stays, the budget comes from the clock.
    FreshGame(40, 0);
    DepthCommand(6);
    OpponentClockCommand(30000);
    ClockThenTurn(30000);
    EXPECT_EQ(maxDepth, 6);
    EXPECT_EQ(timeBudget, 7000);
}

// "st" holds until the next "level" or "st": the clocks xboard keeps sending
// in fixed-time mode are noted but do not replace it.
TEST(ClockBudgetRules, SecondsPerMoveOutlivesTheClocks) {
    FreshGame(40, 0);
    SecondsPerMoveCommand(120);
    EXPECT_EQ(timeBudget, 120000);
    ClockCommand(30000);
    OpponentClockCommand(30000);
    PlanTurnBudget();
    EXPECT_EQ(timeBudget, 120000);
    EXPECT_EQ(hardTimeLimit, 119750);
    SecondsPerMoveCommand(3000000);
    EXPECT_EQ(timeBudget, INT_MAX);
    // A level ends it: the next turn's budget comes from the clocks again.
    SetLevel(40);
    ClockThenTurn(30000);
    EXPECT_EQ(timeBudget, 7000);
    // A new game starts with no budget at all.
    gameClocks = GameClocks{};
    PlanTurnBudget();
    EXPECT_EQ(timeBudget, 0);
}

// The budget only decides whether an iteration begins; the hard stop bounds
// the whole search below the clock, with room for the reply to travel.
TEST(ClockBudgetRules, HardStopStaysInsideTheClock) {
    struct { const char* command; int value; int32_t hard; } cases[] = {
        {"time", 6000, 11950},  // a fifth of 60 s, less 50 ms
        {"time", 100, 180},     // a fifth of 1 s, less a tenth of it
        {"time", 0, 1},         // flag down: stop at once, but never "no limit"
        {"time", -500, 1},
        {"st", 5, 4750},        // a quarter second early at most
        {"st", 1, 800},         // a fifth of a short time per move
        {"st", 0, 1},
        {"sd", 6, 0},           // a depth-limited search has no clock
    };
    for (auto c : cases) {
        hardTimeLimit = 12345;
        FreshGame(40, 0);
        if (c.command[0] == 't') ClockThenTurn(c.value);
        else if (c.command[1] == 't') SecondsPerMoveCommand(c.value);
        else DepthCommand(c.value);
        EXPECT_EQ(hardTimeLimit, c.hard) << c.command << " " << c.value;
    }
}

TEST(ProtocolNumbers, ReadLikePercentDButClamped) {
    struct { const char* text; int ok; int value; } cases[] = {
        {"7", 1, 7},           {"  -12x", 1, -12},          {"+3", 1, 3},
        {"x7", 0, 0},          {"", 0, 0},                  {"-", 0, 0},
        {"99999999999", 1, INT_MAX}, {"-99999999999", 1, INT_MIN},
    };
    for (auto c : cases) {
        int value = 0;
        EXPECT_EQ(ParseNumber(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
