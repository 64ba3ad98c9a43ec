// SPDX-License-Identifier: GPL-3.0-or-later
// Thinking output: the move-line printer, the three forms of the thinking
// line and the rule that picks one, and the statistics lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "search_setup.h"
#include "shell/shell.h"

namespace {

// The moves of a line from the start position, the engine playing White,
// and their texts.
const char* const moveSquares[][2] = {{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}, {"f1", "b5"},
                                      {"a7", "a6"}, {"b5", "a4"}, {"g8", "f6"}, {"e1", "g1"}, {"f8", "e7"},
                                      {"f1", "e1"}, {"b7", "b5"}, {"a4", "b3"}};
const char* const moveTexts[] = {" e2-e4 ", " e7-e5 ", " g1-f3 ", " b8-c6 ", " f1-b5 ",
                                 " a7-a6 ", " b5-a4 ", " g8-f6 ", "  0-0  ", " f8-e7 ",
                                 " f1-e1 ", " b7-b5 ", " a4-b3 "};
const std::string row = "\n                     ";  // a line end and 21 blanks
const std::string column = "        ";

// Each node gets its move in its own position, as the search gives it.
PathMove* LineOf(int length) {
    EXPECT_TRUE(searchtest::SetUpPosition(nullptr));
    PathMove* line = nullptr;
    PathMove** end = &line;
    for (int i = 0; i < length; i++) {
        *end = NewPathMove();
        SetPathMove(*end, searchtest::FindMove(moveSquares[i][0], moveSquares[i][1]));
        MakeMove((*end)->move);
        end = &(*end)->next;
    }
    for (int i = 0; i < length; i++) UnmakeMove();
    return line;
}

std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; i++) all += text;
    return all;
}

// The texts of moves from .. to - 1, each in its eight columns.
std::string Columns(int from, int to) {
    std::string all;
    for (int i = from; i < to; i++) all += std::string(moveTexts[i]) + " ";
    return all;
}

std::string Printed(const PathMove* line) {
    testing::internal::CaptureStdout();
    PrintLine(line);
    return testing::internal::GetCapturedStdout();
}

TEST(PrintLine, RowsOfSixColumnsPaddedToTheEnd) {
    struct Case {
        int length;
        std::string expected;
    };
    const Case cases[] = {
        {0, ""},
        {1, Columns(0, 1) + Repeat(column, 5)},
        {3, Columns(0, 3) + Repeat(column, 3)},
        {6, Columns(0, 6)},
        {7, Columns(0, 6) + row + Columns(6, 7) + Repeat(column, 5)},
        {13, Columns(0, 6) + row + Columns(6, 12) + row + Columns(12, 13) + Repeat(column, 5)},
    };
    for (const Case& c : cases) {
        PathMove* line = LineOf(c.length);
        int i = 0;
        for (const PathMove* node = line; node != nullptr; node = node->next, i++)
            EXPECT_EQ(searchtest::TextOf(node), moveTexts[i]);
        EXPECT_EQ(Printed(line), c.expected) << c.length << " nodes";
        FreePath(line);
    }
    // A quiescence move keeps its mark in the column.
    PathMove* line = LineOf(1);
    MarkQuiescence(line);
    EXPECT_EQ(Printed(line), ". e2-e4 " + Repeat(column, 5));
    FreePath(line);
}

TEST(ElapsedTime, TruncatedToCentiseconds) {
    const double base = 1700000000.0;  // clock readings are this large
    struct Case {
        double seconds;
        int centiseconds;
    };
    const Case cases[] = {
        {0.0, 0},
        {0.009, 0},
        {0.5, 50},
        {1.234, 123},
        {(base + 0.5) - base, 50},
        {(base + 0.29) - base, 29},
        {(base + 12.345) - base, 1234},
    };
    for (const Case& c : cases) EXPECT_EQ(ElapsedCentiseconds(c.seconds), c.centiseconds) << c.seconds;
}

// A fresh engine with a line for root move 0; the tests set the output
// flags of the search's request.
class ThinkingLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        refTable[0] = LineOf(3);
        nodeCount = 20000;
    }
    void TearDown() override {
        FreePath(refTable[0]);
        refTable[0] = nullptr;
    }

    // Prints iteration n with 1.231 s on the clock. A busy machine can stall
    // the call past the next centisecond; such a try is repeated, so that
    // the line is always judged with 123 on the clock.
    static std::string Think(int n, int16_t score) {
        std::string out;
        for (int attempt = 0; attempt < 20; attempt++) {
            startTime = ReadClockSeconds() - 1.231;
            testing::internal::CaptureStdout();
            ThinkingLine(n, score);
            out = testing::internal::GetCapturedStdout();
            if (ElapsedCentiseconds(ReadClockSeconds() - startTime) == 123) break;
        }
        return out;
    }
};

TEST_F(ThinkingLineTest, PlainFormAndDepthRange) {
    const std::string moves = Columns(0, 3) + Repeat(column, 3) + "\n";
    searchRequest.post = 1;
    searchRequest.ics = searchRequest.boardEdited = mateFoundInAnalysis = 0;
    EXPECT_EQ(Think(5, 35), " 5 35 123 20000 " + moves);
    EXPECT_EQ(Think(31, -140), "31 -140 123 20000 " + moves);
    // Deep iterations (pawn endings reach them quickly) show their number.
    EXPECT_EQ(Think(32, 0), "32 0 123 20000 " + moves);
    EXPECT_EQ(Think(80, 9997), "80 9997 123 20000 " + moves);
}

TEST_F(ThinkingLineTest, TheFirstMatchingRuleChoosesTheForm) {
    const std::string moves = Columns(0, 3) + Repeat(column, 3);
    const std::string plain = " 5 35 123 20000 " + moves + "\n";
    const std::string chat =
        "tellics whisper kibitz  5 tellics whisper kibitz 35 tellics whisper kibitz 123 "
        "tellics whisper kibitz 20000 " +
        moves + "\n";
    const std::string mate = " 5 35 123 20000 " + moves + " (--> Shortest mate found!)\n";
    struct Case {
        int32_t post, ics, edited, mateFound;
        std::string expected;
    };
    const Case cases[] = {
        {1, 0, 0, 0, plain}, {0, 0, 0, 0, ""},    {0, 1, 0, 0, chat},
        {1, 1, 0, 0, chat},  {1, 1, 1, 1, mate},  {1, 0, 1, 1, mate},
        {0, 1, 1, 1, ""},    {1, 0, 1, 0, plain}, {1, 0, 0, 1, plain},
    };
    for (const Case& c : cases) {
        searchRequest.post = c.post;
        searchRequest.ics = c.ics;
        searchRequest.boardEdited = c.edited;
        mateFoundInAnalysis = c.mateFound;
        EXPECT_EQ(Think(5, 35), c.expected)
            << "post " << c.post << " ics " << c.ics << " edited " << c.edited << " mate "
            << c.mateFound;
    }
}

// The statistics block, with show_hash_stats on and off, on a fresh engine
// with a small empty table.
class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        testing::internal::CaptureStdout();
        InitTransTable(10);
        testing::internal::GetCapturedStdout();
    }
    template <typename Printer>
    static std::string Capture(Printer printer) {
        testing::internal::CaptureStdout();
        printer();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(StatisticsTest, LinesAndTheirRates) {
    settings.show_hash_stats = 1;
    searchCounters = SearchCounters{};
    searchCounters.nodeCount = 1000;
    searchCounters.intNodeCount = 300;
    searchCounters.leafNodeCount = 600;
    searchCounters.quiesNodeCount = 100;
    lastIterationTime = 0.3;
    EXPECT_EQ(Capture(ReportNodeStatistics),
              "1000 nodes (int:300, leaf:600, quies:100), 3333 n/s\n");
    lastIterationTime = 0.0;
    EXPECT_EQ(Capture(ReportNodeStatistics), "1000 nodes (int:300, leaf:600, quies:100), 0 n/s\n");
    nodeCount = 0;
    lastIterationTime = 2.0;
    EXPECT_EQ(Capture(ReportNodeStatistics), "0 nodes (int:300, leaf:600, quies:100), 0 n/s\n");

    searchCounters.ttReads = 10;
    searchCounters.ttHits = 4;
    searchCounters.ttWrites = 7;
    searchCounters.ttCollisions = 3;
    EXPECT_EQ(Capture(ReportTableStatistics),
              "0 filled ( 0.00%), 10 reads, 4 hits (40.00%) 7 writes\n"
              "3 collisions, 0 expected\n");
    ttReads = ttHits = 0;
    EXPECT_EQ(Capture(ReportTableStatistics),
              "0 filled ( 0.00%), 0 reads, 0 hits ( 0.00%) 7 writes\n"
              "3 collisions, 0 expected\n");
    EXPECT_EQ(Capture(ReportRemainingPositions), "[0 positions remaining in transposition table]\n");

    generatedMoves = 305;
    generateCalls = 10;
    EXPECT_EQ(Capture(ReportMoveStatistics), "305 moves in 10 times (30.50)\n");
    generateCalls = 0;
    EXPECT_EQ(Capture(ReportMoveStatistics), "305 moves in 0 times ( 0.00)\n");
}

TEST_F(StatisticsTest, PrintedOnlyWhenAskedFor) {
    settings.show_hash_stats = 0;
    EXPECT_EQ(Capture(ReportNodeStatistics), "");
    EXPECT_EQ(Capture(ReportTableStatistics), "");
    EXPECT_EQ(Capture(ReportRemainingPositions), "");
    EXPECT_EQ(Capture(ReportMoveStatistics), "");
    // Without the table there is nothing to report about it.
    settings.show_hash_stats = 1;
    transpo = 0;
    EXPECT_EQ(Capture(ReportTableStatistics), "");
    EXPECT_EQ(Capture(ReportRemainingPositions), "");
    EXPECT_NE(Capture(ReportNodeStatistics), "");
}

}  // namespace
