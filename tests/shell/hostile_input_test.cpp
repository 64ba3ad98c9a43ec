// SPDX-License-Identifier: GPL-3.0-or-later
// Input a careless or hostile GUI may send, through the real binary:
// set-ups that cannot arise in a game, take-backs after searches (which the
// checked build verifies move by move), settings values at the edge of the
// engine's arithmetic, and the fixed key seed that makes a run replayable.
// In the sanitizer build every one of these runs under AddressSanitizer and
// UndefinedBehaviorSanitizer, so an overflow or a bad access fails the test
// through the report on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "transcript.h"

namespace {

using transcript::Count;
using transcript::Between;
using transcript::LinesStartingWith;
using transcript::RunWithSettings;
using transcript::WithoutClockReadings;
using transcript::counters;

const std::string refusal = "tellusererror Illegal position\n";

void ExpectCleanEnd(const transcript::Result& run) {
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.find("ERROR: position check failed"), std::string::npos) << run.out;
    ASSERT_GE(run.out.size(), counters.size());
    EXPECT_EQ(run.out.substr(run.out.size() - counters.size()), counters);
}

// The fixed key seed makes every run the same.
transcript::Result RunSeeded(const std::string& input) { return RunWithSettings("*key_seed 4711\n", input); }

// The same for input given in steps, for analyses that run between them.
transcript::Result RunStepsSeeded(const std::vector<transcript::Step>& steps) {
    transcript::TempDir dir;
    dir.Write("tinhawk.ini", "*key_seed 4711\n");
    transcript::Options options;
    options.workDir = dir.Path();
    return transcript::RunSteps(steps, options);
}

// ---------------------------------------------------------------------------
// Set-ups that cannot arise in a game
// ---------------------------------------------------------------------------

// The command sequences that crashed the engine, took a king or hung it:
// each is refused once, nothing is searched, no move is sent, and the
// engine still answers.
TEST(ImpossibleSetUp, ReportedSequencesAreRefused) {
    const char* sequences[] = {
        // White to move with the black king in check: the search took it.
        "xboard\nnew\nsd 2\nforce\nedit\n#\nKe1\nQe6\nBe2\nc\nKg4\n.\nwhite\ngo\nping 1\n",
        // No white king.
        "new\nsd 2\nedit\nQe6\nBe2\nc\nKg4\n.\ngo\nping 1\n",
        // No white king, and a knight attacking the black one.
        "xboard\nedit\nNc4\nBc3\nc\nKe5\n.\nwhite\ngo\nping 1\n",
    };
    for (const char* input : sequences) {
        SCOPED_TRACE(input);
        transcript::Result run = RunSeeded(input);
        ExpectCleanEnd(run);
        EXPECT_EQ(Count(run.out, refusal), 1);
        EXPECT_EQ(Count(run.out, "pong 1\n"), 1);
        EXPECT_TRUE(LinesStartingWith(run.out, "move").empty()) << run.out;
    }
}

// A king-less set-up followed by "analyze" used to search for ever.
TEST(ImpossibleSetUp, AnalysisOfAKinglessBoardAnswers) {
    transcript::Result run = RunStepsSeeded(
        {{0, "xboard\nnew\nedit\n#\nQe6\nc\nKg4\n.\nanalyze\n"}, {300, "ping 1\ne2e4\n"}, {300, "exit\nping 2\n"}});
    ExpectCleanEnd(run);
    EXPECT_EQ(Count(run.out, refusal), 1);
    EXPECT_NE(run.out.find("pong 1\nIllegal move: e2e4\npong 2\n"), std::string::npos) << run.out;
}

struct RefusalCase {
    const char* name;
    const char* input;     // after "xboard\nnew\nforce\nping 1\n"; ends with "ping 9"
    const char* expected;  // everything between "pong 1" and "pong 9"
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, PrintsExactly) {
    const RefusalCase& c = GetParam();
    transcript::Result run = RunSeeded(std::string("xboard\nnew\nforce\nping 1\n") + c.input);
    ExpectCleanEnd(run);
    EXPECT_EQ(Between(run.out, "pong 1\n", "pong 9\n"), c.expected);
}

// Each edit prints the empty line of clearing the board first.
INSTANTIATE_TEST_SUITE_P(
    ImpossibleSetUp, Refusal,
    testing::Values(
        // Without both kings the edit itself is refused, before any "go".
        RefusalCase{"NoKingRefusedAtTheEndOfTheEdit", "edit\n#\nQe6\nc\nKg4\n.\nping 2\ngo\nping 9\n",
                    "\ntellusererror Illegal position\npong 2\n"},
        RefusalCase{"TwoKingsOfAColourCannotBePlaced", "edit\n#\nKe1\nKd1\nc\nKe8\n.\nping 9\n",
                    "\nERROR: second king in piece 'WKd1'\n"},
        // The other faults show once the side to move is known.
        RefusalCase{"PawnOnTheLastRank", "edit\n#\nKe1\nPa8\nc\nKe8\n.\nping 2\ngo\nping 9\n",
                    "\npong 2\ntellusererror Illegal position\n"},
        RefusalCase{"PawnOnTheFirstRank", "edit\n#\nKe1\nc\nPh1\nKe8\n.\nping 2\ngo\nping 9\n",
                    "\npong 2\ntellusererror Illegal position\n"},
        RefusalCase{"SideNotToMoveInCheck", "edit\n#\nKe1\nc\nRe2\nKa8\n.\nping 2\nblack\ngo\nping 9\n",
                    "\npong 2\ntellusererror Illegal position\n"},
        RefusalCase{"TripleCheck", "edit\n#\nKe1\nc\nNd3\nNf3\nRe8\nKa8\n.\nping 2\ngo\nping 9\n",
                    "\npong 2\ntellusererror Illegal position\n"},
        RefusalCase{"KingsSideBySide", "edit\n#\nKe1\nc\nKe2\n.\nping 2\ngo\nping 9\n",
                    "\npong 2\ntellusererror Illegal position\n"},
        // The GUI's own move in such a position is refused too: it would take the king.
        RefusalCase{"MoveThatTakesTheKing", "edit\n#\nKe1\nQe7\nc\nKe8\n.\ne7e8\nping 9\n",
                    "\ntellusererror Illegal position\nIllegal move: e7e8\n"},
        // Refused once; until the next edit every move is answered as
        // illegal, no search starts, and every other command is answered.
        RefusalCase{"StateLastsUntilTheNextEdit",
                    "edit\n#\nKe1\nQe6\nBe2\nc\nKg4\n.\nwhite\ngo\nping 2\ne2e3\nQe6\ngo\nanalyze\nping 3\n"
                    "exit\nsd 1\ngo\nundo\nedit\n#\nKe1\nQe6\nc\nKb8\n.\ne1d1\nundo\nping 9\n",
                    "\ntellusererror Illegal position\npong 2\nIllegal move: e2e3\nIllegal move: Qe6\npong 3\n\n"
                    "depth set to 1\nERROR: no moves to take back\n\nUndoing move 1. e1-d1 \n"},
        RefusalCase{"EditStillRefusesAgain", "edit\n#\nKe1\n.\nedit\n#\nKe1\nc\nKe2\n.\ngo\ne1d1\nping 9\n",
                    "\ntellusererror Illegal position\n\ntellusererror Illegal position\nIllegal move: e1d1\n"}),
    [](const testing::TestParamInfo<RefusalCase>& testCase) { return std::string(testCase.param.name); });

TEST(ImpossibleSetUp, NewGameClearsTheRefusal) {
    transcript::Result run =
        RunSeeded("xboard\nnew\nforce\nedit\n#\nKe1\n.\nnew\nforce\nping 1\ne2e4\nundo\nping 2\n");
    ExpectCleanEnd(run);
    EXPECT_EQ(Count(run.out, refusal), 1);
    EXPECT_EQ(Between(run.out, "pong 1\n", "pong 2\n"), "Undoing move 1. e2-e4 \n");
}

// Positions that can arise in a game are searched as before, in check too.
TEST(ImpossibleSetUp, PossibleSetUpsAreSearched) {
    const char* setUps[] = {
        "#\nKe1\nc\nRe2\nKa8\n.\n",           // White to move, in check
        "#\nKe1\nc\nNd3\nRe8\nKa8\n.\n",       // double check
        "#\nKe1\nPa7\nc\nKe8\nPh2\n.\n",       // pawns one step from promotion
    };
    for (const char* setUp : setUps) {
        SCOPED_TRACE(setUp);
        transcript::Result run = RunSeeded(std::string("xboard\nnew\nforce\nedit\n") + setUp + "sd 2\ngo\n");
        ExpectCleanEnd(run);
        EXPECT_EQ(Count(run.out, "tellusererror"), 0);
        EXPECT_EQ(LinesStartingWith(run.out, "move ").size(), 1u) << run.out;
    }
}

// ---------------------------------------------------------------------------
// Take-backs after searches. The checked build compares every position
// after UnmakeMove with the one before the move; a search in between
// rebuilds the sums, so only the board, lists and key are compared.
// ---------------------------------------------------------------------------
TEST(TakeBack, AfterSearchesInTheCheckedBuild) {
    struct {
        const char* input;
        int undone;  // "Undoing move" lines
    } cases[] = {
        {"xboard\nprotover 2\nnew\nsd 2\ne2e4\nd2d4\ng1f3\nremove\nping 9\n", 2},
        {"xboard\nnew\nsd 2\ne2e4\nd2d4\nundo 3\ng1f3\nundo\nundo\nping 9\n", 5},
        {"xboard\nnew\nsd 3\ne2e4\nd2d4\nc2c4\nundo 99\nundo\nping 9\n", 6},
        {"xboard\nnew\nsd 2\ne2e4\nundo 0\nundo -3\nundo x\nremove\nremove\nping 9\n", 3},
        // The engine plays both sides, everything is taken back, and a
        // "remove" after one more move finds a single ply.
        {"xboard\nnew\nforce\nsd 2\ngo\ngo\ngo\ngo\ngo\nforce\nundo 5\ngo\nforce\nremove\nping 9\n", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        transcript::Result run = RunSeeded(c.input);
        ExpectCleanEnd(run);
        EXPECT_EQ(Count(run.out, "pong 9\n"), 1);
        EXPECT_EQ(int(LinesStartingWith(run.out, "Undoing move").size()), c.undone) << run.out;
    }
}

// An analysis searches between the moves and their take-back.
TEST(TakeBack, AfterAnalysis) {
    transcript::Result run = RunStepsSeeded(
        {{0, "xboard\nnew\nforce\ne2e4\ne7e5\nanalyze\n"}, {300, "g1f3\n"}, {300, "undo 2\n"}, {300, "exit\nping 9\n"}});
    ExpectCleanEnd(run);
    EXPECT_EQ(LinesStartingWith(run.out, "Undoing move").size(), 2u) << run.out;
    EXPECT_EQ(Count(run.out, "pong 9\n"), 1);
}

// ---------------------------------------------------------------------------
// Settings values that overflowed the engine's arithmetic: each is clamped
// to its key's range, named in an ERROR line, and the game goes on.
// ---------------------------------------------------------------------------
struct RangeCase {
    const char* name;
    const char* settings;
    const char* input;
    const char* error;  // the ERROR line
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class SettingsRange : public testing::TestWithParam<RangeCase> {};

TEST_P(SettingsRange, ClampedAndPlayed) {
    const RangeCase& c = GetParam();
    transcript::Result run = RunWithSettings(std::string("*key_seed 4711\n") + c.settings, c.input);
    ExpectCleanEnd(run);
    EXPECT_EQ(Count(run.out, std::string(c.error) + "\n"), 1) << run.out;
    EXPECT_EQ(Count(run.out, "pong 1\n"), 1);
    EXPECT_EQ(LinesStartingWith(run.out, "move ").size(), 1u) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Reproducers, SettingsRange,
    testing::Values(
        // The resignation test negated -2147483648.
        RangeCase{"ResignScore", "*use_resign 1\n*resign_score -300000000\n", "xboard\nnew\nsd 1\ngo\nping 1\n",
                  "ERROR: tinhawk.ini: resign_score -300000000 out of range 0..3276, using 0"},
        // The bishop pair's bonus was added to 2147483647.
        RangeCase{"BishopValue", "*bishop_value 2147483647\n",
                  "xboard\nnew\nforce\nedit\n#\nKe1\nBc1\nBf1\nc\nKe8\nRa8\nRh8\n.\nsd 2\ne1d2\ne8d8\ngo\nping 1\n",
                  "ERROR: tinhawk.ini: bishop_value 2147483647 out of range 0..800, using 800"},
        // A lone pawn doubled 2000000000.
        RangeCase{"PawnValue", "*pawn_value 2000000000\n",
                  "xboard\nnew\nsd 1\nedit\n#\nKe1\nPe2\nc\nKe8\n.\ne1d1\nping 1\n",
                  "ERROR: tinhawk.ini: pawn_value 2000000000 out of range 0..500, using 500"},
        // Two rooks against a queen: the rook bonus was added to 2147483647.
        RangeCase{"RookValueEndgame", "*rook_value_endgame 2147483647\n",
                  "xboard\nnew\nsd 1\nedit\n#\nKe1\nQd1\nc\nKe8\nRa8\nRh8\n.\ne1e2\nping 1\n",
                  "ERROR: tinhawk.ini: rook_value_endgame 2147483647 out of range 0..1300, using 1300"},
        // Castling in the search added 2147483647 to a square value.
        RangeCase{"CastlingIncentive", "*castling_incentive 2147483647\n",
                  "xboard\nnew\nforce\nedit\n#\nKe1\nRh1\nRa1\nPa2\nc\nKe8\nRa8\nRh8\nPh7\n.\nsd 3\ngo\nping 1\n",
                  "ERROR: tinhawk.ini: castling_incentive 2147483647 out of range -1000..1000, using 1000"}),
    [](const testing::TestParamInfo<RangeCase>& testCase) { return std::string(testCase.param.name); });

// ---------------------------------------------------------------------------
// A fixed key seed replays a run: the same input and settings file give the
// same output, table statistics and node counts included. Only the clock
// readings (thinking times and the node rate) differ from run to run.
// ---------------------------------------------------------------------------
TEST(KeySeed, SameInputGivesTheSameOutput) {
    const std::string settings = "*key_seed 20261216\n*show_hash_stats 1\n";
    const std::string input =
        "xboard\nnew\nsd 3\ne2e4\nd2d4\ng1f3\nundo\nb1c3\nforce\nedit\n#\nKe1\nRh1\nPd4\nc\nKe8\nPd5\nNg8\n.\n"
        "sd 4\ngo\n";
    transcript::Options options;
    options.args = {"-hash-3"};
    transcript::Result one = RunWithSettings(settings, input, options);
    // The clock seed changes every second: without the fixed seed the two
    // runs would draw other keys and fill other table slots.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    transcript::Result two = RunWithSettings(settings, input, options);
    ExpectCleanEnd(one);
    ExpectCleanEnd(two);
    EXPECT_NE(one.out.find("[tinhawk] key seed = 20261216\n"), std::string::npos);
    EXPECT_EQ(LinesStartingWith(one.out, "move ").size(), 6u) << one.out;
    EXPECT_EQ(WithoutClockReadings(one.out), WithoutClockReadings(two.out));
}

}  // namespace
