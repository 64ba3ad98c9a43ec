// SPDX-License-Identifier: GPL-3.0-or-later
// The search driver: mates found with the right score at the right depth,
// the stop rules, the announcements at the root, the edge cases of the
// budget and the depth limit, and the analysis stop on waiting input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "reference_search.h"
#include "search_setup.h"

namespace {

using searchtest::FindMove;
using searchtest::MoveText;
using searchtest::SetUpPosition;

class ThinkTest : public ::testing::Test {
protected:
    void Start(const char* fen) {
        ASSERT_TRUE(SetUpPosition(fen));
        request = searchtest::Request(80);
        request.previousScore = 1234;
        lists = moveListCount;
        nodes = pathMoveCount;
    }
    // Runs the driver on the request and returns what it printed.
    std::string Run(int depth) {
        request.maxDepth = int8_t(depth);
        testing::internal::CaptureStdout();
        result = Think(request);
        best = result.move;
        score = result.score;
        return testing::internal::GetCapturedStdout();
    }
    // The depth the driver stored for the root.
    int StoredRootDepth() {
        TtHit hit{};
        startPly = gamePly;
        return TtProbe(hit) ? hit.depth : -1;
    }
    void TearDown() override {
        EXPECT_EQ(moveListCount, lists);
        EXPECT_EQ(pathMoveCount, nodes);
    }
    SearchRequest request;
    SearchResult result{};
    Move best{};
    int16_t score = 1234;
    uint16_t lists = 0, nodes = 0;
};

struct MateCase {
    const char* fen;
    const char* from;
    const char* to;
    int moves;  // mate in this many moves
};

const MateCase mateCases[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1", "d8", 1},
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "d5", "f6", 2},
    {"r1bqr1k1/pp3ppp/2p5/8/3n4/2P3P1/PP1QNP1P/R3KB1R b KQ - 0 1", "d4", "f3", 2},
    {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "f6", "a6", 3},
    {"2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", "b1", "g6", 3},
};

// A mate in m is 2m - 1 plies: its score 10000 - (2m - 1) is the shortest
// mate of iteration 2m - 1, which ends the search there (stored depth 2m - 2).
TEST_F(ThinkTest, FindsMatesAndStopsAtTheirDepth) {
    for (const MateCase& c : mateCases) {
        Start(c.fen);
        const Move expected = FindMove(c.from, c.to);
        const int plies = 2 * c.moves - 1;
        const std::string out = Run(20);
        EXPECT_EQ(score, mateScore - plies) << c.fen;
        EXPECT_TRUE(SameMove(best, expected)) << c.fen << ": " << MoveText(best);
        EXPECT_NE(out.find("--> Shortest mate found, stop searching\n"), std::string::npos) << c.fen;
        EXPECT_EQ(StoredRootDepth(), plies - 1) << c.fen;
        EXPECT_EQ(moveListCount, lists);
        EXPECT_EQ(pathMoveCount, nodes);
    }
}

// In analysis the shortest mate does not stop the search.
TEST_F(ThinkTest, AnalysisGoesOnAfterTheShortestMate) {
    Start("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    searchtest::PipedInput input;
    request.analyze = 1;
    SetForceMode(1);
    const std::string out = Run(3);
    EXPECT_EQ(out.find("Shortest mate found, stop"), std::string::npos);
    EXPECT_EQ(score, mateScore - 1);
    EXPECT_EQ(StoredRootDepth(), 3);
    EXPECT_EQ(mateFoundInAnalysis, 1);
}

// The engine's side is mated: after one iteration the search gives up.
TEST_F(ThinkTest, LostPositionStopsTheSearch) {
    // Black's only move is Kb8, and Rh8 mates.
    Start("k7/8/1K6/8/8/8/8/7R b - - 0 1");
    const std::string out = Run(10);
    EXPECT_EQ(score, 2 - mateScore);
    EXPECT_NE(out.find("--> Best value loses, stop searching\n"), std::string::npos);
    EXPECT_EQ(StoredRootDepth(), 1);
}

// Without the table the driver's score is the negamax value of the root at
// the last depth, whatever the aspiration windows and zero windows did.
TEST_F(ThinkTest, ScoreIsTheRootValue) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (const char* fen : fens) {
        Start(fen);
        transpo = 0;
        ref = 0;
        startPly = gamePly;
        PreparePieceSquareTables();
        const int expected = searchtest::ReferenceRoot(3);
        Run(3);
        EXPECT_EQ(score, expected) << fen;
    }
}

// With no time left iteration 1 still runs: after 1.f3 e5 2.g4 the move
// sent is the mate, not the first move of the sorted list, and the search
// stops before iteration 2.
TEST_F(ThinkTest, ZeroBudgetStillRunsIterationOne) {
    Start("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2");
    request.timeBudget = 0;
    request.post = 1;
    std::string out = Run(20);
    EXPECT_TRUE(SameMove(best, FindMove("d8", "h4"))) << MoveText(best);
    EXPECT_EQ(score, mateScore - 1);
    EXPECT_NE(out.find("\n 1 9999 "), std::string::npos) << out;

    Start("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    request.timeBudget = 0;
    request.post = 1;
    out = Run(20);
    EXPECT_NE(out.find("\n 1 "), std::string::npos) << out;
    EXPECT_EQ(out.find("\n 2 "), std::string::npos) << out;
    EXPECT_EQ(StoredRootDepth(), 1);
}

// A search that runs no iteration (a depth limit above 127 read as a signed
// byte) reports no nodes and no rate, whatever an earlier search left.
TEST_F(ThinkTest, NoIterationReportsNoRate) {
    Start("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    settings.show_hash_stats = 1;
    lastIterationTime = 0.001;
    const std::string out = Run(int8_t(200));
    EXPECT_NE(out.find("0 nodes (int:0, leaf:0, quies:0), 0 n/s\n"), std::string::npos) << out;
    EXPECT_EQ(score, 1234);
}

// A timed search is cut off inside an iteration by the hard stop: it
// returns a legal move (the best of the last finished iteration) long before
// the depth limit, with every list and line freed.
TEST_F(ThinkTest, HardStopEndsALongIteration) {
    Start("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8");
    request.hardTimeLimit = 300;
    Run(60);
    EXPECT_NE(best.from, 0);
    EXPECT_EQ(result.stopped, 1);
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    bool legal = false;
    for (int i = 0; i < count; i++) legal = legal || SameMove(list[i], best);
    FreeMoveList(list);
    EXPECT_TRUE(legal) << MoveText(best);
    // The stored root depth shows that the search ended far below 60.
    EXPECT_LT(StoredRootDepth(), 30);
}

TEST_F(ThinkTest, DepthZeroGivesNoMove) {
    Start("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    request.post = 1;
    EXPECT_EQ(Run(0), "\n");  // the sums' empty line, nothing else
    EXPECT_EQ(best.from, 0);
    EXPECT_EQ(score, 1234);
}

// A table move found for the root goes to the front of the list.
TEST_F(ThinkTest, TableMoveFirstAtTheRoot) {
    Start("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const Move stored = FindMove("a2", "a3");
    startPly = gamePly;
    TtStore(3, ExactScore, stored, 0, 1);
    Run(int8_t(200));  // no iteration: the list order is what comes back
    EXPECT_TRUE(SameMove(best, stored));
}

// "?" between searches: only the first move's depth-0 search of iteration 1
// runs, its thinking line is printed, and the score is 0. (That the request
// is one-shot is the shell's part: EngineTurnFixture.MoveNowRequestIsOneShot.)
TEST_F(ThinkTest, MoveNowRequestStopsAtOnce) {
    Start("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    request.stopAtOnce = 1;
    request.post = 1;
    const std::string out = Run(20);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(result.stopped, 1);
    EXPECT_EQ(out.rfind("\n 1 0 ", 0), 0u) << out;
    EXPECT_EQ(StoredRootDepth(), 0);
}

struct RootEndCase {
    const char* fen;
    const char* output;
    int mated;  // else stalemate
};

// No legal move at the root: the announcement, no move, the score kept, and
// the result says which end it is (the shell then puts the engine into
// force mode on the black side: EngineTurnFixture.MateAndStalemateEndThePlay).
// The mated side is the engine's own, so it tells the GUI that the opponent
// mates.
TEST_F(ThinkTest, MateAndStalemateAtTheRoot) {
    const RootEndCase cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "\n[Tinhawk] Mate\nopponent mates\n", 1},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "\n[Tinhawk] Stalemate\ngame is a draw\n", 0},
    };
    for (const RootEndCase& c : cases) {
        Start(c.fen);
        EXPECT_EQ(Run(10), c.output);
        EXPECT_EQ(best.from, 0);
        EXPECT_EQ(score, 1234);
        EXPECT_EQ(result.mated, c.mated);
        EXPECT_EQ(result.stalemate, 1 - c.mated);
    }
}

// An analysis search ends when a line waits on the input (here after its
// first iteration) and leaves the line for the command loop.
TEST_F(ThinkTest, AnalysisStopsOnWaitingInput) {
    Start("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    searchtest::PipedInput input;
    EXPECT_EQ(InputPending(), 0);
    ASSERT_TRUE(input.Write("exit\n"));
    EXPECT_EQ(InputPending(), 1);

    request.analyze = 1;
    SetForceMode(1);
    Run(80);  // would run for hours without the stop
    EXPECT_EQ(stopSearch, 1);
    EXPECT_EQ(result.stopped, 1);
    EXPECT_NE(best.from, 0);
    EXPECT_EQ(StoredRootDepth(), 1);  // stopped before iteration 2
    char text[8] = {};
    EXPECT_EQ(read(0, text, sizeof text), 5);
    EXPECT_STREQ(text, "exit\n");
}

// Inside an iteration the search itself looks at the input every few
// thousand nodes while the driver asks it to.
TEST_F(ThinkTest, SearchPollsTheInputInAnalysis) {
    Start("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    searchtest::PipedInput input;
    ASSERT_TRUE(input.Write("undo\n"));

    searchtest::PrepareDirectSearch();
    PathMove* line = nullptr;
    pollInput = 0;
    Search(2, -infinityScore, infinityScore, &line);  // not analysing: never looks
    EXPECT_EQ(stopSearch, 0);
    FreePath(line);
    line = nullptr;

    pollInput = 1;
    lastInputPoll = nodeCount - inputPollInterval;  // due at the next node
    EXPECT_EQ(Search(6, -infinityScore, infinityScore, &line), -infinityScore);
    EXPECT_EQ(stopSearch, 1);
    pollInput = 0;
    FreePath(line);
}

TEST(InputPendingTest, EndOfInputCounts) {
    searchtest::PipedInput input;
    input.CloseWriter();
    EXPECT_EQ(InputPending(), 1);
}

}  // namespace
