// SPDX-License-Identifier: GPL-3.0-or-later
// Make and unmake: the incremental updates a perft walk cannot see (the sum
// adjustments, castling rights by square, the redo shortcut, the list
// permutation after a capture).
#include <cstring>

#include "boardtest.h"

using namespace boardtest;

namespace {

class MakeMoveTest : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        // Zero working tables: the sums then move by the adjustments only.
        static const int16_t zeros[pieceKinds][2][squareEntries] = {};
        SetPieceSquareTables(zeros);
    }
};

TEST_F(MakeMoveTest, CastlingAddsTheIncentiveLongHalfOfIt) {
    struct Case {
        int32_t incentive;
        const char* move;
        int expected;
    } cases[] = {{80, "e1g1", 80}, {80, "e1c1", 40}, {81, "e1c1", 40}, {-81, "e1c1", -40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        SetCastlingIncentive(c.incentive);
        Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
        int16_t before = pieceSquareSum[WHITE];
        Play(c.move);
        EXPECT_EQ(pieceSquareSum[WHITE] - before, c.expected);
        UnmakeMove();
        EXPECT_EQ(pieceSquareSum[WHITE], before);
    }
}

TEST_F(MakeMoveTest, CaptureCostsTheBonusEnPassantDoesNot) {
    SetCaptureBonus(80);
    Load("r3k3/8/8/3pP3/8/8/8/R3K3 w - d6 0 1");
    int16_t before = pieceSquareSum[BLACK];
    int32_t materialBefore = material[BLACK];
    Play("e5d6");
    EXPECT_EQ(pieceSquareSum[BLACK], before);
    EXPECT_EQ(material[BLACK], materialBefore - pieceValue[PAWN]);
    EXPECT_EQ(board[Sq("d5")], EMPTY);
    UnmakeMove();
    Play("a1a8");
    EXPECT_EQ(pieceSquareSum[BLACK], before - 80);
    EXPECT_EQ(material[BLACK], materialBefore - pieceValue[ROOK]);
}

TEST_F(MakeMoveTest, CastlingRightsBySquareAndKingMove) {
    Load("r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq - 0 1");
    Play("b2h8");  // a bishop takes the rook: the right goes with the rook
    EXPECT_EQ(castlingHistory[gamePly], WS | WL | BL);
    Play("e8d8");  // the king takes the last black right
    EXPECT_EQ(castlingHistory[gamePly], WS | WL);
    Play("a1a8");  // a rook leaving its corner
    EXPECT_EQ(castlingHistory[gamePly], WS);
    EXPECT_EQ(hashHistory[gamePly], ComputeKey());
}

TEST_F(MakeMoveTest, UnderPromotionChangesMaterialNotCount) {
    Load("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
    int32_t before = material[WHITE];
    Play("e7e8n");
    EXPECT_EQ(material[WHITE], before + pieceValue[KNIGHT] - pieceValue[PAWN]);
    EXPECT_EQ(pieceCount[WHITE], 2);
    EXPECT_EQ(board[Sq("e8")], KNIGHT | WHITE);
    UnmakeMove();
    EXPECT_EQ(material[WHITE], before);
    EXPECT_EQ(board[Sq("e7")], PAWN | WHITE);
}

TEST_F(MakeMoveTest, TakenBackCaptureReturnsAtTheEndOfTheList) {
    Load("4k3/8/8/8/8/8/r7/3qK2n w - - 0 1");  // black list: k, r, q, n
    Play("e1d1");
    EXPECT_EQ(pieceCount[BLACK], 3);
    UnmakeMove();
    // The knight that was last fills the queen's slot; the queen comes last.
    ASSERT_EQ(pieceCount[BLACK], 4);
    EXPECT_EQ(pieceList[BLACK][2].square, Sq("h1"));
    EXPECT_EQ(pieceList[BLACK][3].square, Sq("d1"));
    EXPECT_EQ(pieceList[BLACK][3].piece, QUEEN | BLACK);
    EXPECT_EQ(PositionFault(1), nullptr);
}

TEST_F(MakeMoveTest, RedoShortcutKeepsTheStoredText) {
    auto TextAt = [](uint16_t ply) {
        char text[8];
        PlyNotation(ply, text);
        return std::string(text);
    };
    Load("4k3/4p3/8/3p4/4P3/8/8/4K3 w - - 0 1");
    SetEngineSide(WHITE);
    SetForceMode(0);
    Play("e4d5");
    EXPECT_EQ(TextAt(0), " e4xd5 ");
    EXPECT_EQ(redoLimit, 1);
    Play("e7e5");
    UnmakeMove();
    UnmakeMove();
    EXPECT_EQ(redoLimit, 2);
    // The stored move again, in a context that would write it as e4-d5: no
    // new text, limit unchanged.
    SetEngineSide(BLACK);
    Play("e4d5");
    EXPECT_EQ(TextAt(0), " e4xd5 ");
    EXPECT_EQ(redoLimit, 2);
    UnmakeMove();
    Play("e1e2");  // another move: stored, and the limit drops to it
    EXPECT_EQ(TextAt(0), " e1-e2 ");
    EXPECT_EQ(redoLimit, 1);
    EXPECT_EQ(lastTo, Sq("e2"));
    UnmakeMove();
    EXPECT_EQ(lastTo, 0);
}

TEST_F(MakeMoveTest, LastToFollowsThePly) {
    StartPosition();
    Play("e2e4");
    Play("e7e5");
    Play("g1f3");
    UnmakeMove();
    EXPECT_EQ(lastTo, Sq("e5"));
}

// The count starts at the FEN's clock, whichever side moves first and
// whatever the clock's parity (the loader may start the game a ply later).
TEST_F(MakeMoveTest, FiftyMoveCountFromTheLoadedClock) {
    const auto count = [] { return gamePly - irreversiblePly[gamePly]; };
    Load("4k3/8/8/8/8/8/4P3/R3K3 w - - 37 60");
    EXPECT_EQ(count(), 37);
    Play("a1a7");
    EXPECT_EQ(count(), 38);
    Play("e8f8");
    EXPECT_EQ(count(), 39);
    Play("e2e3");
    EXPECT_EQ(count(), 0);
    Load("4k3/4p3/8/8/8/8/8/R3K3 b - - 98 60");
    EXPECT_EQ(count(), 98);
    Play("e8f8");
    EXPECT_EQ(count(), 99);
    Play("a1a2");
    Play("e7e5");
    EXPECT_EQ(count(), 0);
}

}  // namespace
