// SPDX-License-Identifier: GPL-3.0-or-later
// The static evaluation. Its legal-move test is checked against the move
// generator on every node of perft walks; hand positions cover what short
// walks from the usual test positions never meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "classic/eval.h"
#include "classic/search.h"

namespace {

// The root ply of the mate distances (the search's startPly).
uint16_t rootPly = 0;

// Material and piece-square sums, stopped short of the mate scores (a
// dozen extra queens would otherwise score as a mate).
int16_t StaticScore() {
    uint8_t side = sideToMove, other = side ^ 1;
    // The score is from the mover's point of view. The sum is formed in int and clamped before it
    // is narrowed, so a large material lead cannot wrap around in int16_t.
    const int score = (material[side] + pieceSquareSum[side]) - (material[other] + pieceSquareSum[other]);
    return int16_t(std::clamp(score, 1 - mateThreshold, mateThreshold - 1));
}

// Depends on two things set elsewhere: rootPly must match the loaded position, and the fixture
// must have set up the game with noTable.
int16_t EvaluateWithoutTable() { return Evaluate(rootPly).score; }

// Walks the legal-move tree and compares Evaluate's verdict with the
// generator's at every node. Counts the leaves so that the walk itself can
// be checked against the known perft numbers.
class OracleWalk {
public:
    explicit OracleWalk(const std::string& position) : fen(position) {}

    // Makes the current ply the root, so a mate found n plies down is expected as n - mateScore.
    // The leaf count is never reset, so an object is good for one run.
    uint64_t Run(int depth) {
        rootPly = gamePly;
        Node(depth);
        return leaves;
    }

    int failures = 0;
    int mates = 0, stalemates = 0, checks = 0;

private:
    void Fail(const std::string& what) {
        // The first five failures are printed. The sixth is counted silently, which is what ends
        // the move loops in Node, so one broken rule does not flood the log.
        if (++failures > 5) return;
        std::string line;
        for (const Move& m : path) {
            char text[6];
            CoordinateText(m, text);
            line += ' ';
            line += text;
        }
        ADD_FAILURE() << what << "\n  position: " << fen << "\n  moves:" << line;
    }

    // Checks one node, then its children, and leaves the position as it found it. Evaluate is
    // called before GenerateMoves, so its verdict cannot lean on the scan the generator makes for
    // this node.
    void Node(int depth) {
        uint8_t side = sideToMove;
        bool inCheck = IsSquareAttacked(kingSquare[side], side ^ 1);
        uint8_t before[boardEntries];
        memcpy(before, board, sizeof board);
        int16_t score = EvaluateWithoutTable();
        if (memcmp(before, board, sizeof board) != 0) Fail("Evaluate changed the board");

        MoveList list = nullptr;
        uint8_t count = 0;
        GenerateMoves(list, count);
        if (count == 0) {
            // With mateScore 10000, a mate two plies below the root must score 2 - 10000 = -9998.
            // Without check the same empty list is a stalemate and scores 0.
            int16_t expected = inCheck ? int16_t(gamePly - rootPly - mateScore) : int16_t(0);
            (inCheck ? mates : stalemates)++;
            if (score != expected)
                Fail("no legal move: expected " + std::to_string(expected) + ", got " +
                     std::to_string(score));
        } else if (inCheck) {
            checks++;
            // In check with a legal evasion there is no static score to compare. Evaluate answers
            // with -infinityScore, which differs from both the mate score and the clamped static
            // score.
            if (score != -infinityScore)
                Fail(std::to_string(count) + " evasions, but Evaluate gave " + std::to_string(score));
        } else if (score != StaticScore()) {
            Fail(std::to_string(count) + " moves, expected the static score " +
                 std::to_string(StaticScore()) + ", got " + std::to_string(score));
        }

        // Perft counts positions at the full depth, so a mate or stalemate reached earlier is
        // checked above but adds no leaf. This exit has to free the list as well.
        if (depth == 0 || count == 0) {
            if (depth == 0) leaves++;
            FreeMoveList(list);
            return;
        }
        // The list must outlive the recursion, because the next move is read from it after the
        // child returns. Path and board are stepped back together, so a failure report shows the
        // moves leading to the current node.
        for (int i = 0; i < count && failures <= 5; i++) {
            path.push_back(list[i]);
            MakeMove(list[i]);
            Node(depth - 1);
            UnmakeMove();
            path.pop_back();
        }
        FreeMoveList(list);
    }

    std::string fen;
    std::vector<Move> path;
    uint64_t leaves = 0;
};

// A fresh engine with a new game: fixed keys, no table.
class EvaluateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::testing::internal::CaptureStdout();
        // The reset comes before the new game, and the fixed seed gives each test the same hash
        // keys.
        ResetEngineState();
        SetUpGame(nullptr, 20240601u, noTable);
        ::testing::internal::GetCapturedStdout();
    }
    void Load(const char* fen) {
        // A failed ASSERT leaves this helper but not the calling test. The root has to follow
        // gamePly because a FEN with a running fifty-move clock loads at a later ply than 0.
        ASSERT_EQ(LoadFen(fen), 1) << fen;
        rootPly = gamePly;
    }
};

// Every node of the suite's perft trees, to the deepest depth whose leaf
// count stays small enough for a unit test.
TEST_F(EvaluateTest, AgreesWithGeneratorOnPerftWalks) {
    const uint64_t leafBudget = 30000;
    std::ifstream in(std::string(TINHAWK_TEST_DATA) + "/perft.epd");
    ASSERT_TRUE(in) << "tests/data/perft.epd is missing";
    std::string line;
    int positions = 0, mates = 0, stalemates = 0, checks = 0;
    while (std::getline(in, line)) {
        size_t semicolon = line.find(';');
        if (semicolon == std::string::npos) continue;
        std::string fen = line.substr(0, semicolon);
        int depth = 0;
        uint64_t expected = 0;
        std::istringstream fields(line.substr(semicolon));
        std::string field;
        // The text starts at the first semicolon, so the first field is empty and sscanf rejects
        // it.
        while (std::getline(fields, field, ';')) {
            int d = 0;
            unsigned long long n = 0;
            // Keeps the deepest depth within the budget: for counts 20, 400, 8902 and 197281 the
            // walk goes to depth 3 and expects 8902 leaves.
            if (sscanf(field.c_str(), " D%d %llu", &d, &n) == 2 && n <= leafBudget && d > depth) {
                depth = d;
                expected = n;
            }
        }
        // Even depth 1 may be over budget or absent; the line is then skipped and not counted in
        // positions.
        if (depth == 0) continue;
        SCOPED_TRACE(fen);
        ASSERT_EQ(LoadFen(fen.c_str()), 1);
        OracleWalk walk(fen);
        EXPECT_EQ(walk.Run(depth), expected) << "the walk itself went wrong at depth " << depth;
        EXPECT_EQ(walk.failures, 0);
        // Lists still allocated after the walk would mean that a path through Node or Evaluate
        // does not free what it generated.
        EXPECT_EQ(moveListCount, 0);
        positions++;
        mates += walk.mates;
        stalemates += walk.stalemates;
        checks += walk.checks;
    }
    // Without a minimum, a file whose lines no longer parse would skip the loop body and let the
    // agreement checks pass on nothing.
    EXPECT_GE(positions, 5);
    // The walks must reach both kinds of node the test is about.
    EXPECT_GT(mates, 0);
    EXPECT_GT(stalemates, 0);
    EXPECT_GT(checks, 0);
    RecordProperty("positions", positions);
    RecordProperty("mates", mates);
    RecordProperty("stalemates", stalemates);
    RecordProperty("checks", checks);
}

struct HandCase {
    const char* name;
    const char* fen;
    Verdict verdict;
};

// The other men are placed so that the verdict hangs on a single rule. In the case on the king's
// rank, exd6 would lift both pawns off the fifth rank and open the line from the rook on a5 to the
// king on h5. The rook on g8 and the two bishops cover the king's squares and e6 blocks the push,
// so it is stalemate. Moving a man must keep that balance.
const HandCase handCases[] = {
    {"fool's mate", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", Verdict::Mated},
    {"stalemate with a queen up", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", Verdict::Stalemate},
    {"double check, boxed king, the queen could block the rook",
     "r6k/8/8/3Q4/8/8/1Pn5/KR6 w - - 0 1", Verdict::Mated},
    {"pinned bishop moves along the pin", "4k2q/8/8/8/8/p2b4/PB6/K7 w - - 0 1", Verdict::Quiet},
    {"pinned knight never moves", "4k2q/8/8/8/8/p2b4/PN6/K7 w - - 0 1", Verdict::Stalemate},
    {"bishop pinned on a rank never moves", "4k3/8/8/8/8/p7/P7/KB5r w - - 0 1",
     Verdict::Stalemate},
    {"rook pinned on a diagonal never moves", "4k2q/8/8/8/8/p2b4/PR6/K7 w - - 0 1",
     Verdict::Stalemate},
    {"pawn pinned on a diagonal neither pushes nor takes off the pin line",
     "4k2q/8/8/8/8/p2b4/PP6/K7 w - - 0 1", Verdict::Stalemate},
    {"a pawn pinned on its file cannot take the checking knight",
     "r6k/8/8/8/8/1npb4/P7/K7 w - - 0 1", Verdict::Mated},
    {"only move takes the checking rook", "6k1/8/8/4R3/8/8/6PP/4r2K w - - 0 1", Verdict::InCheck},
    {"only move blocks on the back rank", "6k1/8/8/8/8/4N3/6PP/4r2K w - - 0 1", Verdict::InCheck},
    {"only move is a double step block (white)", "7k/8/8/r7/r6K/r7/3P4/8 w - - 0 1",
     Verdict::InCheck},
    {"double step block through an occupied square", "7k/8/8/r7/r6K/3p4/3Pn3/5b2 w - - 0 1",
     Verdict::Mated},
    {"a pawn pinned on a diagonal cannot block", "4k3/8/8/7r/K6r/1P6/8/1n1b4 w - - 0 1",
     Verdict::Mated},
    {"a pinned knight cannot block", "4k3/8/8/7r/K6r/1N6/8/1n1b4 w - - 0 1", Verdict::Mated},
    {"a pinned bishop cannot leave its pin line to block", "4k3/8/8/7r/K6r/1B6/8/1n1b4 w - - 0 1",
     Verdict::Mated},
    {"only move: a pinned bishop takes its pinner", "4k3/8/8/8/8/p1qb4/PB6/K7 w - - 0 1",
     Verdict::Quiet},
    {"only moves are knight captures", "4k2N/5p2/6p1/8/8/p2b4/P7/K7 w - - 0 1", Verdict::Quiet},
    {"only move is a pawn capture", "1r5k/8/4pn2/4P3/8/p7/P7/K7 w - - 0 1", Verdict::Quiet},
    {"only move is a double step block (black)", "8/3p4/R7/R6k/R7/8/8/7K b - - 0 1",
     Verdict::InCheck},
    {"only move is en passant", "1r5k/8/4p3/3pP3/8/p7/P7/K7 w - d6 0 1", Verdict::Quiet},
    {"en passant would open the king's rank", "k4br1/8/4p3/r2pP2K/8/8/8/4b3 w - d6 0 1",
     Verdict::Stalemate},
    {"en passant with the rook on another rank, king on the edge",
     "k4br1/8/r3p3/3pP2K/8/8/8/4b3 w - d6 0 1", Verdict::Quiet},
    {"en passant would open a diagonal through the captured pawn",
     "q1k5/b7/4p3/3pP3/8/8/r7/7K w - d6 0 1", Verdict::Stalemate},
    {"en passant with the queen off that diagonal", "1qk5/b7/4p3/3pP3/8/8/r7/7K w - d6 0 1",
     Verdict::Quiet},
    {"en passant takes the checking pawn", "1r5k/8/p7/Pp1n4/K7/7r/8/8 w - b6 0 1",
     Verdict::InCheck},
    {"en passant of the checker would open a diagonal", "1r5k/8/p1b5/Pp1n4/K7/7r/8/8 w - b6 0 1",
     Verdict::Mated},
    {"en passant of the checker by a pawn pinned on its file",
     "r6k/8/2p5/Pp1n4/K7/7r/8/8 w - b6 0 1", Verdict::Mated},
    {"black en passant would open the king's rank", "4B3/8/8/8/R2Pp2k/4P3/8/K4BR1 b - d3 0 1",
     Verdict::Stalemate},
};

// What the walk cannot promise to meet: each verdict must be the expected
// one and must agree with the generator, for the position and two plies on.
TEST_F(EvaluateTest, HandPositions) {
    for (const HandCase& c : handCases) {
        SCOPED_TRACE(c.name);
        Load(c.fen);
        const Evaluation evaluation = Evaluate(rootPly);
        const int16_t score = evaluation.score;
        EXPECT_EQ(evaluation.verdict, c.verdict);
        switch (c.verdict) {
            // Load made the current ply the root, so the distance is 0 and the mate score appears
            // without a ply correction.
            case Verdict::Mated: EXPECT_EQ(score, -mateScore); break;
            case Verdict::Stalemate: EXPECT_EQ(score, 0); break;
            case Verdict::InCheck: EXPECT_EQ(score, -infinityScore); break;
            case Verdict::Quiet: EXPECT_EQ(score, StaticScore()); break;
        }
        // The expected verdicts are written by hand; the walk confirms them independently against
        // the generator, including after replies that change pins or en-passant rights.
        OracleWalk walk(c.fen);
        walk.Run(2);
        EXPECT_EQ(walk.failures, 0);
    }
}

TEST_F(EvaluateTest, MateScoreCountsPliesFromTheRoot) {
    // The clock of 8 puts the loaded position at ply 8 or later, so going back up to 5 plies for
    // the root stays above 0 and cannot wrap in uint16_t.
    Load("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 8 6");
    const struct {
        int distance;
        int16_t score;
    } cases[] = {{0, -10000}, {2, -9998}, {5, -9995}};
    for (const auto& c : cases) {
        // Shifts the root instead of playing moves: at distance 5 the score is 5 - 10000 = -9995,
        // so a later mate is less bad for the side being mated.
        rootPly = uint16_t(gamePly - c.distance);
        EXPECT_EQ(EvaluateWithoutTable(), c.score) << "distance " << c.distance;
    }
}

// A third checker exists only in an edited position: reported, scored as mate.
TEST_F(EvaluateTest, ThreeCheckersReportedAndScoredAsMate) {
    // The rooks on a1 and h1 and the knight on d3 all attack e1. The loader accepts this because
    // it is the side to move that is in check.
    Load("k7/8/8/8/8/3n4/8/r3K2r w - - 0 1");
    ::testing::internal::CaptureStdout();
    int16_t score = EvaluateWithoutTable();
    // The comparison covers the whole captured output, so a second report or other printing during
    // the call would fail too.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error (times in check): 3\n");
    EXPECT_EQ(score, -mateScore);
}

}  // namespace
