// SPDX-License-Identifier: GPL-3.0-or-later
// The alpha-beta search: its value against a plain negamax, draws, mate and
// stalemate leaves, the table's move next to the refutation move, the fit
// test of table moves, and the counts of lists and line nodes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "reference_search.h"
#include "search_setup.h"

namespace {

using searchtest::FindMove;
using searchtest::PrepareDirectSearch;
using searchtest::SetUpPosition;
using searchtest::TextOf;

class SearchTest : public ::testing::Test {
protected:
    void Start(const char* fen) {
        ASSERT_TRUE(SetUpPosition(fen));
        PrepareDirectSearch();
        lists = moveListCount;
        nodes = pathMoveCount;
    }
    void Release() {
        FreePath(line);
        line = nullptr;
    }
    void TearDown() override {
        Release();
        EXPECT_EQ(moveListCount, lists);
        EXPECT_EQ(pathMoveCount, nodes);
    }
    PathMove* line = nullptr;
    uint16_t lists = 0, nodes = 0;
};

struct ValueCase {
    const char* fen;
    int depth;
};

const ValueCase valueCases[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 2},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 3},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
    {"2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", 3},
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3},
};

// Without the table and the refutation lines (which on purpose search a
// node's first move before its check extension, and may hand quiescence a
// quiet move), the principal-variation search with the full window returns
// the alpha-beta value of these positions. Inside a narrower window it
// promises less; see WindowedSearchKeepsTheBoundsItPromises.
TEST_F(SearchTest, AgreesWithPlainAlphaBeta) {
    for (const ValueCase& c : valueCases) {
        Start(c.fen);
        transpo = 0;
        ref = 0;
        const int expected = searchtest::ReferenceSearch(c.depth);
        EXPECT_EQ(Search(int8_t(c.depth), -infinityScore, infinityScore, &line), expected) << c.fen;
        ASSERT_NE(line, nullptr);
        Release();
        EXPECT_EQ(moveListCount, lists);
        EXPECT_EQ(pathMoveCount, nodes);
    }
}

// What a window guarantees. A later move of a node is taken when its
// zero-window score beats the best score so far (not alpha), and is then
// searched again with the window (score, 16000), its new score replacing
// the best one. While every move so far has failed low, that score is only
// an upper bound, and the search again can fail lower still: the node
// returns a score below alpha, on the right side of the window, but lower
// than the value of a move it searched before (a bound that is too low).
// Its parent reads that as a fail-high bound that is too high, and two
// plies further up such a bound can lead a re-search astray: in
// 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w at depth 4 the window (144, 194)
// returns 4, while the value, 187, lies inside it. What holds for every
// window is what follows from exact children:
// - quiescence (no such rule) answers every window with a fail-soft bound;
// - a depth-1 search not in check, whose children are quiescence searches,
//   returns the value when it lies inside the window and a true lower bound
//   when it fails high; when it fails low, only the side is certain.
TEST_F(SearchTest, WindowedSearchKeepsTheBoundsItPromises) {
    std::vector<std::string> fens;
    for (const ValueCase& c : valueCases) fens.push_back(c.fen);
    std::ifstream in(std::string(TINHAWK_TEST_DATA) + "/perft.epd");
    ASSERT_TRUE(in) << "tests/data/perft.epd is missing";
    for (std::string entry; std::getline(in, entry);)
        if (!entry.empty()) fens.push_back(entry.substr(0, entry.find(';')));
    int depthOneRoots = 0;
    for (const std::string& fen : fens) {
        Release();
        Start(fen.c_str());
        transpo = 0;
        ref = 0;
        const int quiet = searchtest::ReferenceQuiesce();
        const bool inCheck = IsSquareAttacked(kingSquare[sideToMove], sideToMove ^ 1);
        const int value = searchtest::ReferenceSearch(1);
        if (!inCheck) depthOneRoots++;
        for (int width : {1, 2, 40, 300}) {
            for (int offset = -320; offset <= 320; offset += 8) {
                int16_t alpha = int16_t(quiet + offset), beta = int16_t(alpha + width);
                Release();
                const int16_t q = Quiesce(alpha, beta, &line, nullptr);
                EXPECT_TRUE(searchtest::ConsistentWithValue(q, alpha, beta, quiet)) << fen;
                if (inCheck) continue;
                alpha = int16_t(value + offset);
                beta = int16_t(alpha + width);
                Release();
                const int16_t v = Search(1, alpha, beta, &line);
                if (v <= alpha) EXPECT_LE(value, alpha) << fen << " window " << alpha << " " << beta << ": " << v;
                else if (v >= beta) EXPECT_GE(value, v) << fen << " window " << alpha << " " << beta;
                else EXPECT_EQ(v, value) << fen << " window " << alpha << " " << beta;
            }
        }
    }
    EXPECT_GT(depthOneRoots, 25);
    Release();
}

// The table changes how much is searched, not what a deeper search finds
// in these positions; the line's first move is a legal move of the root.
TEST_F(SearchTest, TableKeepsTheValueOfForcedLines) {
    Start("r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1");
    for (int depth = 1; depth <= 3; depth++) Search(int8_t(depth), -infinityScore, infinityScore, &line);
    EXPECT_EQ(Search(3, -infinityScore, infinityScore, &line), mateScore - 3);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(SameMove(line->move, FindMove("d5", "f6")));
}

TEST_F(SearchTest, MateAndStalemateAreLeaves) {
    // Mated two plies below the root: the distance counts.
    Start("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    MakeMove(FindMove("d1", "d8"));
    startPly = uint16_t(gamePly - 2);
    EXPECT_EQ(Search(2, -infinityScore, infinityScore, &line), 2 - mateScore);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(leafNodeCount, 1u);
    EXPECT_EQ(intNodeCount, 0u);
    UnmakeMove();

    Start("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(Search(3, -infinityScore, infinityScore, &line), 0);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(leafNodeCount, 1u);
    EXPECT_EQ(intNodeCount, 0u);
}

// White is a queen up, but the position already stood on the board two
// plies before the search began: it is a draw at once.
TEST_F(SearchTest, RepetitionWithTheGameBeforeTheRoot) {
    Start("4k3/8/8/8/8/8/8/Q3K1N1 w - - 0 1");
    MakeMove(FindMove("g1", "f3"));
    MakeMove(FindMove("e8", "d8"));
    MakeMove(FindMove("f3", "g1"));
    MakeMove(FindMove("d8", "e8"));
    PrepareDirectSearch();
    EXPECT_EQ(Search(3, -infinityScore, infinityScore, &line), 0);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(nodeCount, 1u);
    EXPECT_EQ(leafNodeCount, 1u);
    EXPECT_EQ(ttReads, 0u);  // decided before the table is asked
    for (int i = 0; i < 4; i++) UnmakeMove();
}

TEST_F(SearchTest, FiftyMoveRule) {
    Start("4k3/8/8/8/8/8/8/Q3K3 w - - 100 80");
    EXPECT_EQ(Search(2, -infinityScore, infinityScore, &line), 0);
    EXPECT_EQ(nodeCount, 1u);
    // One ply earlier the queen still counts, and the fifty moves end
    // only below the root.
    Start("4k3/8/8/8/8/8/8/Q3K3 w - - 98 80");
    EXPECT_GT(Search(1, -infinityScore, infinityScore, &line), 500);
    Release();
    EXPECT_EQ(Search(2, -infinityScore, infinityScore, &line), 0);
}

// A table move equal to the refutation move is searched once: the node
// counts are those of the same search without the table move.
TEST_F(SearchTest, TableMoveEqualToRefutationMoveSearchedOnce) {
    const char* fen = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
    uint32_t counts[2];
    for (int withTableMove = 0; withTableMove < 2; withTableMove++) {
        Start(fen);
        const Move move = FindMove("a3", "a4");  // far from the first in order
        line = NewPathMove();
        SetPathMove(line, move);
        // Too shallow to cut the node off, but its move is offered.
        if (withTableMove) TtStore(0, ExactScore, move, 0, 1);
        ttHits = 0;
        Search(3, -infinityScore, infinityScore, &line);
        if (withTableMove) {
            EXPECT_GE(ttHits, 1u);
        }
        counts[withTableMove] = nodeCount;
        Release();
    }
    EXPECT_EQ(counts[0], counts[1]);
}

// A table move that does not fit the board is reported (as an internal
// error, never as a protocol "Illegal move") and ignored.
TEST_F(SearchTest, TableMoveThatDoesNotFitIsIgnored) {
    Start("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    Move foreign{};
    foreign.from = MakeSquare(4, 2);  // d2: empty
    foreign.to = MakeSquare(4, 4);
    TtStore(5, ExactScore, foreign, 777, 1);
    testing::internal::CaptureStdout();
    const int16_t score = Search(1, -infinityScore, infinityScore, &line);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(score, 777);
    EXPECT_EQ(illegalTtMoves, 1u);
    // The empty from square formats with the notation's '#'.
    EXPECT_EQ(out, "ERROR: Illegal move: #d2-d4 \nERROR: Error (Illegal move): #d2-d4 \n");
}

TEST(TableMoveFit, BoardTests) {
    ASSERT_TRUE(SetUpPosition("4k3/8/8/3pP3/8/8/8/R3K3 w - d6 0 1"));
    const Move enPassant = FindMove("e5", "d6");
    EXPECT_TRUE(TtMoveFits(enPassant));
    EXPECT_TRUE(TtMoveFits(FindMove("a1", "a8")));
    Move m = FindMove("a1", "a8");
    m.from = MakeSquare(2, 1);  // b1: nothing there
    EXPECT_FALSE(TtMoveFits(m));
    m = FindMove("e1", "d1");
    m.to = MakeSquare(4, 5);  // d5 holds a black pawn, but no capture claimed
    EXPECT_FALSE(TtMoveFits(m));
    m.captured = PAWN | BLACK;
    m.flags = CAPTURE;
    m.to = MakeSquare(5, 8);  // e8 holds the king
    EXPECT_FALSE(TtMoveFits(m));
    m = enPassant;
    m.to = MakeSquare(4, 5);  // en passant onto the pawn's own square
    EXPECT_FALSE(TtMoveFits(m));
    m = FindMove("a1", "a8");
    sideToMove = BLACK;  // a white piece for black to move
    EXPECT_FALSE(TtMoveFits(m));
    sideToMove = WHITE;
}

// Depth 0 hands over to quiescence and marks the first line move.
TEST_F(SearchTest, DepthZeroMarksTheQuiescenceLine) {
    Start("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    Search(0, -infinityScore, infinityScore, &line);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(TextOf(line), ". e4xd5");
    // Searched again at depth 1 the mark goes.
    Search(1, -infinityScore, infinityScore, &line);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(TextOf(line), " e4xd5 ");
}

// Close to the end of the per-ply histories the search hands over to
// quiescence, which stops making moves in time: nothing is written beyond
// the histories (the sanitizer builds check the memory).
TEST_F(SearchTest, PlyGuardAtTheEndOfTheHistories) {
    Start("3qk3/8/8/8/8/8/8/3QK3 w - - 0 1");
    const uint16_t ply = gamePly;
    // A ply just below the guard, of the same parity (the key depends on it).
    const uint16_t late = uint16_t(searchPlyLimit - 1 - ((searchPlyLimit - 1 - ply) & 1));
    hashHistory[late] = hashHistory[ply];
    castlingHistory[late] = castlingHistory[ply];
    epHistory[late] = epHistory[ply];
    irreversiblePly[late] = late;
    gamePly = late;
    startPly = late;
    transpo = 0;
    const int16_t score = Search(6, -infinityScore, infinityScore, &line);
    EXPECT_GT(score, -infinityScore);
    EXPECT_LT(score, infinityScore);
    EXPECT_EQ(gamePly, late);
    gamePly = ply;
}

}  // namespace
