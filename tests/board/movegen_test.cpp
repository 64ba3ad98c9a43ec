// SPDX-License-Identifier: GPL-3.0-or-later
// Move generation, evasions and attack detection: the generation order and
// the edge cases perft counts cannot see.
#include <unistd.h>

#include <cstdio>

#include "boardtest.h"

using namespace boardtest;

namespace {

// Loads positions from FEN text, generates their legal moves and compares the coordinate texts
// with hand-written lists, sometimes in exact order and sometimes only for the presence or absence
// of single moves. Generation also leaves behind a scan of checks and pins, which the capture
// generator reads, so a capture test has to generate for the same position first. The attack tests
// run that scan and the square queries directly and read the shared results. Lists taken straight
// from a generator must be freed, because the fixture's TearDown expects none to be left.
class MoveGenTest : public BoardTest {};

// A square one rank up is 16 higher and one file to the right is 1 higher. The knight on b1
// therefore tries +33 (c3) before +31 (a3), and the g1 knight gives h3 before f3 for the same
// reason. Each pawn gives its single step before its double step.
TEST_F(MoveGenTest, StartPositionOrderFollowsListAndDirections) {
    StartPosition();
    // The counters are compared as differences, so whatever earlier calls left in them does not
    // matter. GeneratedText must generate exactly once for the +1 to hold.
    uint32_t callsBefore = generateCalls, movesBefore = generatedMoves;
    std::vector<std::string> expected = {"b1c3", "b1a3", "g1h3", "g1f3", "a2a3", "a2a4", "b2b3",
                                         "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                         "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
    EXPECT_EQ(GeneratedText(), expected);
    EXPECT_EQ(generateCalls, callsBefore + 1);
    EXPECT_EQ(generatedMoves, movesBefore + 20);
}

// Positions whose whole move list, in order, is known.
struct OrderCase {
    const char* name;
    const char* fen;
    std::vector<std::string> moves;
};

// In these lists the king's moves come last and follow one direction order: +16, -16, +1, -1, +17,
// +15, -15, -17. The king on e4 shows the full round: e5, e3, f4, d4, f5, d5, f3, d3. A promoting
// pawn gives queen, knight, rook, bishop. Against a check along a line, the blocking squares are
// tried from the king outwards, so h3a3 precedes h6a6 with the king on a1.
const OrderCase orderCases[] = {
    {"pinned knight has no moves", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1",
     {"e1f1", "e1d1", "e1f2", "e1d2"}},
    {"pinned bishop moves along the pin both ways",
     "7k/8/5q2/8/8/2B5/8/K7 w - - 0 1",
     {"c3d4", "c3e5", "c3f6", "c3b2", "a1a2", "a1b1", "a1b2"}},
    {"promotions queen knight rook bishop", "k7/4P3/8/8/8/8/8/4K3 w - - 0 1",
     {"e7e8q", "e7e8n", "e7e8r", "e7e8b", "e1e2", "e1f1", "e1d1", "e1f2", "e1d2"}},
    {"king may not step back along the checking line", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1",
     {"e1e2", "e1f2", "e1d2"}},
    {"double check leaves king moves only", "4k3/8/8/8/8/5n2/R7/4K2r w - - 0 1",
     {"e1e2", "e1f2"}},
    {"knight checker taken by a free knight", "4k3/8/8/8/8/5n2/3N4/4K3 w - - 0 1",
     {"d2f3", "e1e2", "e1f1", "e1d1", "e1f2"}},
    {"knight checker not taken by a pinned knight", "4k3/8/8/b7/8/5n2/3N4/4K3 w - - 0 1",
     {"e1e2", "e1f1", "e1d1", "e1f2"}},
    {"checking pawn taken en passant, then king moves", "4k3/8/8/2Pp4/4K3/8/8/8 w - d6 0 1",
     {"c5d6", "e4e5", "e4e3", "e4f4", "e4d4", "e4f5", "e4d5", "e4f3", "e4d3"}},
    {"interposition before king moves", "r3k3/8/8/8/7R/8/8/K7 w - - 0 1",
     {"h4a4", "a1b1", "a1b2"}},
    {"blocks from the king outwards", "r3k3/8/7R/8/8/7R/8/K7 w - - 0 1",
     {"h3a3", "h6a6", "a1b1", "a1b2"}},
    {"double step blocks on the fourth rank", "4k3/8/8/8/K6r/8/4P3/8 w - - 0 1",
     {"e2e4", "a4a5", "a4a3", "a4b5", "a4b3"}},
    {"promotions block on the eighth rank", "K6r/4P3/8/8/8/8/8/4k3 w - - 0 1",
     {"e7e8q", "e7e8n", "e7e8r", "e7e8b", "a8a7", "a8b7"}},
};

TEST_F(MoveGenTest, OrderOfKnownLists) {
    for (const OrderCase& c : orderCases) {
        SCOPED_TRACE(c.name);
        Load(c.fen);
        // Whole vectors are compared, so a missing, extra or swapped move fails the case.
        EXPECT_EQ(GeneratedText(), c.moves);
    }
}

// Positions where one move must be present and another absent.
struct PresenceCase {
    const char* name;
    const char* fen;
    // Neither list has to be complete: a generated move that stands in neither of them goes
    // unnoticed.
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// En passant empties two squares at once, which a plain pin test does not cover. With the king on
// a5 and a rook on h5, e5d6 removes both pawns from the fifth rank and exposes the king, while
// e5e6 leaves the d5 pawn as a shield. For castling, only the squares the king stands on, crosses
// or reaches must be free of attack. An attacked b1 is therefore harmless, but an occupied b1
// blocks the rook's way.
const PresenceCase presenceCases[] = {
    {"en passant opening the rank to a rook", "4k3/8/8/K2pP2r/8/8/8/8 w - d6 0 1",
     {"e5e6"}, {"e5d6"}},
    {"en passant with the rook on another rank", "4k3/8/8/K2pP3/7r/8/8/8 w - d6 0 1",
     {"e5d6"}, {}},
    {"en passant opening a diagonal through the captured pawn", "8/5b2/8/2Pp4/8/1K6/8/k7 w - d6 0 1",
     {"c5c6"}, {"c5d6"}},
    {"checking pawn not taken en passant by a file-pinned pawn",
     "2r1k3/8/8/2Pp4/2K5/8/8/8 w - d6 0 1", {"c4d5"}, {"c5d6"}},
    {"long castling with b1 attacked", "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1c1", "e1g1"}, {}},
    {"long castling with b1 occupied", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", {"e1g1"}, {"e1c1"}},
    {"short castling through an attacked f1", "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1c1"},
     {"e1g1"}},
    {"long castling onto an attacked c1", "2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1"}, {"e1c1"}},
    {"no castling out of check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1f1"}, {"e1g1", "e1c1"}},
    {"black castles both ways", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", {"e8g8", "e8c8"}, {}},
};

TEST_F(MoveGenTest, EdgeCasesOfLegality) {
    for (const PresenceCase& c : presenceCases) {
        SCOPED_TRACE(c.name);
        Load(c.fen);
        std::vector<std::string> moves = GeneratedText();
        for (const std::string& m : c.present) EXPECT_TRUE(Contains(moves, m)) << m;
        for (const std::string& m : c.absent) EXPECT_FALSE(Contains(moves, m)) << m;
    }
}

// One position offers a plain and a capturing promotion, en passant, both castlings, a capture and
// a quiet step. Flags combine by or, so b7a8n carries PROMOTION and CAPTURE together. En passant
// records the black pawn as captured although the target square d6 is empty.
TEST_F(MoveGenTest, MoveFieldsFollowTheirKinds) {
    Load("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
    struct Expect {
        const char* move;
        uint8_t captured, promotion, flags;
    } expects[] = {
        {"b7b8q", 0, QUEEN | WHITE, PROMOTION},
        {"b7a8n", ROOK | BLACK, KNIGHT | WHITE, PROMOTION | CAPTURE},
        {"e5d6", PAWN | BLACK, 0, EN_PASSANT | CAPTURE},
        {"e1g1", 0, 0, SHORT_CASTLE},
        {"e1c1", 0, 0, LONG_CASTLE},
        {"a1a8", ROOK | BLACK, 0, CAPTURE},
        {"e5e6", 0, 0, 0},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.move);
        Move m = FindMove(e.move);
        EXPECT_EQ(m.captured, e.captured);
        EXPECT_EQ(m.promotion, e.promotion);
        EXPECT_EQ(m.flags, e.flags);
    }
    // The position above has no white pawn on its second rank, so the double step needs another
    // board.
    StartPosition();
    EXPECT_EQ(FindMove("e2e4").flags, DOUBLE_STEP);
}

// The pawn on e7 has nothing to take, yet its four promotions to the empty e8 belong to the
// capture list. The king's quiet moves do not.
TEST_F(MoveGenTest, CapturesOfAPromotingPawn) {
    Load("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    Generate();  // the capture generator uses this scan
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateCaptures(list, count);
    // An assertion that ends the test here keeps the loop below from reading entries that were not
    // generated.
    ASSERT_EQ(count, 4);
    const char* expected[] = {"e7e8q", "e7e8n", "e7e8r", "e7e8b"};
    for (int i = 0; i < 4; i++) EXPECT_EQ(Coordinates(list[i]), expected[i]);
    FreeMoveList(list);
}

#ifdef TINHAWK_CHECKS
// The capture generator reads the check and pin scan; in checked builds a
// scan of another position (here the one before a move) is caught.
TEST_F(MoveGenTest, CaptureGeneratorNeedsTheScanOfItsPosition) {
    Load("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    Generate();
    // White's king move changes the position but not the scan, which still describes the board
    // before it.
    Play("e1d1");
    MoveList list = nullptr;
    uint8_t count = 0;
    // The message goes to standard output; the child sends it where the
    // death test reads.
    EXPECT_DEATH(
        {
            fflush(stdout);
            dup2(2, 1);
            GenerateCaptures(list, count);
        },
        "position check failed in GenerateCaptures");
    // The death test ran in a child process, so list and count are untouched here. Taking the move
    // back restores the position the scan was made for, and the generator then finds the one
    // capture, e4d5.
    UnmakeMove();
    GenerateCaptures(list, count);
    EXPECT_EQ(count, 1);
    FreeMoveList(list);
}
#endif

// Black is stalemated: the queen on b6 covers a7, b7 and b8 without giving check.
TEST_F(MoveGenTest, NoMoveHandsOutNothingButCounts) {
    Load("k7/8/1Q6/8/8/8/8/7K b - - 0 1");
    uint32_t callsBefore = generateCalls;
    MoveList list = reinterpret_cast<MoveList>(&callsBefore);  // must stay untouched
    // A count that is not zero beforehand shows that GenerateMoves writes the zero itself.
    uint8_t count = 99;
    GenerateMoves(list, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, reinterpret_cast<MoveList>(&callsBefore));
    EXPECT_EQ(moveListCount, 0);
    EXPECT_EQ(generateCalls, callsBefore + 1);
}

TEST_F(MoveGenTest, CrowdedSetUpStaysWithinTheList) {
    // Fifteen queens cannot occur in a game, but an edited board may hold
    // them; the count is stockfish's.
    Load("kr2QQQ1/rr6/3Q4/Q5Q1/2Q1Q3/Q6Q/1Q3Q2/QQ1Q3K w - - 0 1");
    // The total still fits the uint8_t count used by Generate, which ends at 255.
    EXPECT_EQ(Generate().size(), 214u);
}

// Squares and directions are checked as plain numbers here. Directions of checks and pins point
// from the king towards the attacking piece.
class AttackTest : public BoardTest {};

TEST_F(AttackTest, CheckersInScanOrder) {
    Load("4k3/8/8/1B6/8/8/8/4K3 b - - 0 1");
    ScanChecksAndPins();
    EXPECT_EQ(checkCount, 1);
    EXPECT_EQ(checkers[0].square, Sq("b5"));
    // From e8 to b5 each step goes one rank down and one file left: -16 - 1 = -17.
    EXPECT_EQ(checkers[0].direction, -17);
    // The unused second entry has direction 0, but so does a knight check, so only checkCount
    // tells how many entries are valid.
    EXPECT_EQ(checkers[1].direction, 0);

    // Rays before knights.
    Load("4k3/8/3N4/8/8/8/8/4RK2 b - - 0 1");
    ScanChecksAndPins();
    EXPECT_EQ(checkCount, 2);
    EXPECT_EQ(checkers[0].square, Sq("e1"));
    EXPECT_EQ(checkers[0].direction, -16);
    EXPECT_EQ(checkers[1].square, Sq("d6"));
    EXPECT_EQ(checkers[1].direction, 0);
}

TEST_F(AttackTest, PinDirections) {
    Load("7k/8/5q2/8/8/2B5/8/K7 w - - 0 1");
    ScanChecksAndPins();
    // The entry is indexed by the pinned piece's square, not the pinner's. From the king on a1 the
    // line runs through c3 to the queen on f6, one rank up and one file right per step: 16 + 1 =
    // 17.
    EXPECT_EQ(pinDirection[Sq("c3")], 17);
    Load("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
    ScanChecksAndPins();
    EXPECT_EQ(pinDirection[Sq("e2")], 16);
    // A pin found in one scan is gone in the next when the pinner has left.
    Load("4k3/8/8/8/8/8/4N3/4K3 w - - 0 1");
    // The old pin is written by hand, so the entry is non-zero before the scan whatever loading
    // the position did to it.
    pinDirection[Sq("e2")] = 16;
    ScanChecksAndPins();
    EXPECT_EQ(pinDirection[Sq("e2")], 0);
}

// The attacking side is an argument and need not be the side to move: White is to move in the
// first position, yet Black's king is asked about too. A pawn attacks diagonally forward only, so
// e4 covers d5 and f5 but neither e5, where it could step, nor d3 behind it.
TEST_F(AttackTest, SquareAttacks) {
    Load("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
    struct Case {
        const char* square;
        uint8_t by;
        int attacked;
    } cases[] = {
        {"d5", WHITE, 1}, {"f5", WHITE, 1}, {"e5", WHITE, 0}, {"d3", WHITE, 0},  // pawn
        {"d7", BLACK, 1}, {"f8", BLACK, 1}, {"e6", BLACK, 0},                    // king
        {"d2", WHITE, 1}, {"e3", BLACK, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSquareAttacked(Sq(c.square), c.by), c.attacked) << c.square;

    Load("4k3/8/8/8/8/8/1q6/4K3 w - - 0 1");
    EXPECT_EQ(IsSquareAttacked(Sq("h8"), BLACK), 1);  // queen along the long diagonal
    EXPECT_EQ(IsSquareAttacked(Sq("b8"), BLACK), 1);  // and the file
    EXPECT_EQ(IsSquareAttacked(Sq("d4"), BLACK), 1);  // the short diagonal b2-d4
    // The square c4 is a knight's jump from b2 and lies on none of the queen's lines.
    EXPECT_EQ(IsSquareAttacked(Sq("c4"), BLACK), 0);
}

TEST_F(AttackTest, FirstPieceOnRay) {
    Load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    RayHit hit{};
    // Rays are picked by square and direction index: 3 runs towards the a-file and 2 towards the
    // h-file. The result is 1 with the hit filled in when a piece is met, and 0 when the ray ends
    // first.
    EXPECT_EQ(FirstPieceOnRay(14, orthogonalRays[Sq("e1")][3], hit), 1);  // direction -1
    EXPECT_EQ(hit.square, Sq("a1"));
    EXPECT_EQ(hit.piece, ROOK | WHITE);
    EXPECT_EQ(FirstPieceOnRay(14, orthogonalRays[Sq("e1")][2], hit), 0);  // empty to h1
    EXPECT_EQ(FirstPieceOnRay(14, orthogonalRays[Sq("h1")][2], hit), 0);  // no ray at all
}

}  // namespace
