// SPDX-License-Identifier: GPL-3.0-or-later
// Quiescence search and the move-ordering rule: the ordering examples that
// decide the search's first moves, the root sort, the stand-pat rules, the
// line Quiesce explains its score with, and its value against a plain
// capture minimax.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "reference_search.h"
#include "search_setup.h"
#include "classic/internals.h"

namespace {

using searchtest::FindMove;
using searchtest::PrepareDirectSearch;
using searchtest::SetUpPosition;
using searchtest::TextOf;

// A probe that found nothing: the node uses the static score alone.
const TtHit noEntry = [] {
    TtHit hit{};
    hit.depth = -1;
    return hit;
}();

struct OrderingCase {
    const char* name;
    const char* fen;
    const char* lastMove;  // played first (sets lastTo), or null
    const char* first[2];  // from, to of the move searched first
    const char* second[2];
};

// Each pair differs first in the rule its name gives.
const OrderingCase orderingCases[] = {
    // Black's knight went to e5; taking it there beats winning the queen.
    {"recapture before a bigger capture", "4k3/8/8/3q4/2n1P3/5N2/8/3RK2R b - - 0 1", "c4e5",
     {"f3", "e5"}, {"e4", "d5"}},
    {"queen promotion before a capture", "1r2k3/P7/8/8/8/8/8/1R2K3 w - - 0 1", nullptr,
     {"a7", "a8"}, {"b1", "b8"}},
    {"more valuable victim first", "4k3/8/8/1r3q2/3N4/8/8/4K3 w - - 0 1", nullptr,
     {"d4", "f5"}, {"d4", "b5"}},
    {"capture before quiet move", "4k3/8/3p4/8/2N5/8/8/4K3 w - - 0 1", nullptr,
     {"c4", "d6"}, {"e1", "e2"}},
    {"cheaper attacker on the same victim", "4k3/8/8/3r4/4P3/8/8/3QK3 w - - 0 1", nullptr,
     {"e4", "d5"}, {"d1", "d5"}},
    {"cheaper piece among quiet moves", "4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1", nullptr,
     {"e2", "e3"}, {"g1", "f3"}},
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const OrderingCase& c, std::ostream* os) { *os << c.name; }

class OrderingTest : public ::testing::TestWithParam<OrderingCase> {};

TEST_P(OrderingTest, FirstMoveComesFirst) {
    const OrderingCase& c = GetParam();
    ASSERT_TRUE(SetUpPosition(c.fen));
    PrepareDirectSearch();
    if (c.lastMove) {
        const std::string last(c.lastMove);
        MakeMove(FindMove(last.substr(0, 2).c_str(), last.substr(2, 2).c_str()));
    }
    const Move a = FindMove(c.first[0], c.first[1]);
    const Move b = FindMove(c.second[0], c.second[1]);
    EXPECT_EQ(CompareMoves(a, b), -1);
    EXPECT_EQ(CompareMoves(b, a), 1);
    EXPECT_EQ(CompareMoves(a, a), 0);
}

INSTANTIATE_TEST_SUITE_P(Rules, OrderingTest, ::testing::ValuesIn(orderingCases),
                         [](const auto& testCase) {
                             std::string name = testCase.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// Two recaptures skip the promotion, victim and exchange rules: the same
// pawn taking back on the last move's square ties whatever it promotes to,
// while elsewhere the queen promotion comes first.
TEST(OrderingRecaptures, SkipToTheMovingPiece) {
    ASSERT_TRUE(SetUpPosition("r3k3/1P6/8/8/8/8/8/4K2R b - - 0 1"));
    PrepareDirectSearch();
    MakeMove(FindMove("a8", "a7"));
    MakeMove(FindMove("h1", "h2"));
    MakeMove(FindMove("a7", "a8"));
    // Now a8 is lastTo and the b7 pawn can take there.
    const Move toQueen = FindMove("b7", "a8", QUEEN);
    const Move toKnight = FindMove("b7", "a8", KNIGHT);
    EXPECT_EQ(CompareMoves(toQueen, toKnight), 0);
    // Two moves later the last move went elsewhere.
    MakeMove(FindMove("h2", "h1"));
    MakeMove(FindMove("e8", "d8"));
    EXPECT_EQ(CompareMoves(FindMove("b7", "a8", QUEEN), FindMove("b7", "a8", KNIGHT)), -1);
}

// The two late rules need the history table and the working tables.
TEST(OrderingLateRules, HistoryThenPositionalGain) {
    ASSERT_TRUE(SetUpPosition("4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1"));
    PrepareDirectSearch();
    const Move toCentre = FindMove("g1", "f3");
    const Move toEdge = FindMove("g1", "h3");
    const int16_t* table = GetEvalTable(KNIGHT | WHITE, WHITE);
    // The tables of this build must tell the two squares apart.
    ASSERT_NE(table[toCentre.to], table[toEdge.to]);
    const int byGain = table[toCentre.to] > table[toEdge.to] ? -1 : 1;
    EXPECT_EQ(CompareMoves(toCentre, toEdge), byGain);

    // Any history outweighs the tables.
    historyTable[WHITE][toEdge.from][toEdge.to] = 1;
    EXPECT_EQ(CompareMoves(toEdge, toCentre), -1);
    historyTable[WHITE][toCentre.from][toCentre.to] = 2;
    EXPECT_EQ(CompareMoves(toCentre, toEdge), -1);
    // Black's counters do not count for White.
    historyTable[BLACK][toEdge.from][toEdge.to] = 100;
    EXPECT_EQ(CompareMoves(toCentre, toEdge), -1);
}

// A sorted list has no later move the rule puts before an earlier one.
TEST(SortMoves, BestFirstByTheRule) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (const char* fen : fens) {
        ASSERT_TRUE(SetUpPosition(fen));
        PrepareDirectSearch();
        MoveList list = nullptr;
        uint8_t count = 0;
        GenerateMoves(list, count);
        std::vector<Move> before(list, list + count);
        SortMoves(list, count);
        for (int i = 0; i < count; i++)
            for (int j = i + 1; j < count; j++)
                EXPECT_NE(CompareMoves(list[j], list[i]), -1) << fen << " at " << i << "," << j;
        // A permutation of the same moves.
        for (const Move& m : before) {
            int seen = 0;
            for (int i = 0; i < count; i++) seen += SameMove(list[i], m);
            EXPECT_EQ(seen, 1);
        }
        FreeMoveList(list);
    }
}

// The search's heaps (BestFirst) order by words; they must take the moves
// out in exactly the order a heap under CompareMoves does, ties and history
// changes between take-outs included (with a live history), and Peek must
// name each move before it is taken out. A settled history is read once,
// when the heap is built. The words cache what they take from the piece
// values, so values changed after an earlier heap must be seen too.
TEST(OrderWords, TakeOutTheMovesAsCompareMovesDoes) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "1r2k3/P1P5/8/3q4/2n1P3/5N2/8/3RK2R w - - 0 1",
    };
    for (const char* fen : fens) {
        for (const char* last : {"", "lastTo", "values"}) {
          for (const HistoryUse use : {HistoryUse::Live, HistoryUse::Settled}) {
            const bool live = use == HistoryUse::Live;
            SCOPED_TRACE(std::string(fen) + " " + last + (live ? " live" : " settled"));
            ASSERT_TRUE(SetUpPosition(fen));
            PrepareDirectSearch();
            if (std::string(last) == "values") {
                // Knights above rooks, bishops level with pawns.
                SetPieceValue(KNIGHT, 700);
                SetPieceValue(BISHOP, pieceValue[PAWN]);
            }
            MoveList list = nullptr;
            uint8_t count = 0;
            GenerateMoves(list, count);
            ASSERT_GT(count, 3);
            // A recapture square that some moves go to, and a few ties broken
            // by history only.
            if (std::string(last) == "lastTo") lastTo = list[count / 2].to;
            for (int i = 0; i < count; i += 3) historyTable[sideToMove][list[i].from][list[i].to] = uint16_t(i % 4);
            std::vector<Move> byCompare(list, list + count);
            BestFirst moves(list, count, use);
            const int lastPosition = count - 1;
            for (int node = count / 2 - 1; node >= 1; node--)
                SiftDown(byCompare.data(), node, lastPosition, HeapTop::Best);
            for (int top = lastPosition; top >= 0; top--) {
                if (top > 0) SiftDown(byCompare.data(), 0, top, HeapTop::Best);
                const Move expected = byCompare[0];
                if (top > 0) byCompare[0] = byCompare[top];
                // The search requests the table slot of the move Peek names.
                Move peeked{};
                ASSERT_TRUE(moves.Peek(peeked));
                EXPECT_TRUE(SameMove(peeked, expected)) << "peek before take-out " << lastPosition - top;
                Move taken{};
                ASSERT_TRUE(moves.Next(taken));
                EXPECT_TRUE(SameMove(taken, expected)) << "take-out " << lastPosition - top;
                // A searched move's subtree changes the counters under a live heap.
                if (live) {
                    historyTable[sideToMove][expected.to][expected.from] += 7;
                    historyTable[sideToMove][list[top].from][list[top].to] += uint16_t(top % 3);
                }
            }
            Move none{};
            EXPECT_FALSE(moves.Peek(none));
            EXPECT_FALSE(moves.Next(none));
            FreeMoveList(list);
          }
        }
    }
}

class QuiesceTest : public ::testing::Test {
protected:
    void Start(const char* fen) {
        ASSERT_TRUE(SetUpPosition(fen));
        PrepareDirectSearch();
        lists = moveListCount;
        nodes = pathMoveCount;
    }
    void TearDown() override {
        FreePath(path);
        EXPECT_EQ(moveListCount, lists);
        EXPECT_EQ(pathMoveCount, nodes);
    }
    PathMove* path = nullptr;
    uint16_t lists = 0, nodes = 0;
};

TEST_F(QuiesceTest, StandPatAtBetaCutsOffAndClearsThePath) {
    Start("4k3/8/8/3p4/4P3/8/8/Q3K3 w - - 0 1");
    const int16_t standPat = Evaluate(startPly).score;
    path = NewPathMove();  // a stale line must not survive the cut-off
    path->move = FindMove("e4", "d5");
    const int16_t score = Quiesce(-infinityScore, int16_t(standPat - 10), &path, &noEntry);
    EXPECT_EQ(score, standPat);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(leafNodeCount, 1u);
    EXPECT_EQ(intNodeCount, 0u);
}

TEST_F(QuiesceTest, QuietPositionIsTheStaticScore) {
    Start("4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1");
    const int16_t standPat = Evaluate(startPly).score;
    EXPECT_EQ(Quiesce(-infinityScore, infinityScore, &path, &noEntry), standPat);
    EXPECT_EQ(path, nullptr);
}

TEST_F(QuiesceTest, WinningCaptureLeavesItsLine) {
    // Pawn takes the hanging queen; the rook cannot retake anything back.
    Start("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    const int16_t score = Quiesce(-infinityScore, infinityScore, &path, &noEntry);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(TextOf(path), " e4xd5 ");
    EXPECT_TRUE(SameMove(path->move, FindMove("e4", "d5")));
    EXPECT_EQ(path->next, nullptr);  // black has no capture afterwards
    MakeMove(path->move);
    EXPECT_EQ(score, -Evaluate(startPly).score);
    UnmakeMove();
}

TEST_F(QuiesceTest, InCheckEveryEvasionCounts) {
    // Black is in check with only quiet king moves: quiescence must search
    // them rather than stand pat on the in-check marker.
    Start("3k4/8/8/8/8/8/8/3RK3 b - - 0 1");
    const int16_t score = Quiesce(-infinityScore, infinityScore, &path, &noEntry);
    EXPECT_GT(score, -mateThreshold);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(board[path->move.from], KING | BLACK);
}

TEST_F(QuiesceTest, PathMoveIsSearchedFirstAndOnce) {
    // With the path holding the best capture, the node must reach the same
    // score with fewer (or equal) nodes than without it, and never search
    // the path move a second time: the node count with the path equals the
    // count of a search in which that move happens to come first anyway.
    Start("4k3/8/2n5/3q4/4P3/8/8/4K3 w - - 0 1");
    const Move capture = FindMove("e4", "d5");
    const int16_t plain = Quiesce(-infinityScore, infinityScore, &path, &noEntry);
    const uint32_t plainNodes = nodeCount;
    FreePath(path);
    path = NewPathMove();
    SetPathMove(path, capture);
    nodeCount = 0;
    const int16_t withPath = Quiesce(-infinityScore, infinityScore, &path, &noEntry);
    EXPECT_EQ(withPath, plain);
    EXPECT_EQ(nodeCount, plainNodes);  // e4xd5 is the only capture: searched once
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(SameMove(path->move, capture));
}

// Fail-soft alpha-beta with the full window is the capture minimax exactly;
// inside a window its answer is a bound on the same side of the window.
TEST_F(QuiesceTest, AgreesWithCaptureMinimax) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (const char* fen : fens) {
        Start(fen);
        transpo = 0;
        const int expected = searchtest::ReferenceQuiesce();
        EXPECT_EQ(Quiesce(-infinityScore, infinityScore, &path, nullptr), expected) << fen;
        for (int offset : {-150, -20, 0, 20, 150}) {
            const int16_t alpha = int16_t(expected + offset - 30), beta = int16_t(expected + offset + 30);
            FreePath(path);
            path = nullptr;
            const int16_t v = Quiesce(alpha, beta, &path, nullptr);
            EXPECT_TRUE(searchtest::ConsistentWithValue(v, alpha, beta, expected)) << fen;
        }
        FreePath(path);
        path = nullptr;
    }
}

// Near the end of the per-ply histories quiescence makes no move.
TEST_F(QuiesceTest, PlyGuardStopsAtTheHistoryLimit) {
    Start("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    const uint16_t ply = gamePly;
    const int16_t standPat = Evaluate(startPly).score;
    // Move the game to the guard ply, with the same position (the guard ply
    // is even, like the ply of the FEN, so the key stays valid).
    ASSERT_EQ((quiescePlyLimit - ply) % 2, 0);
    hashHistory[quiescePlyLimit] = hashHistory[ply];
    castlingHistory[quiescePlyLimit] = castlingHistory[ply];
    epHistory[quiescePlyLimit] = epHistory[ply];
    irreversiblePly[quiescePlyLimit] = quiescePlyLimit;
    gamePly = quiescePlyLimit;
    startPly = gamePly;
    EXPECT_EQ(Quiesce(-infinityScore, infinityScore, &path, &noEntry), standPat);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(gamePly, quiescePlyLimit);
    gamePly = ply;
}

// The stand-pat score: the evaluation with the table entry of the node.
class StandPatTest : public ::testing::Test {
protected:
    void Load(const char* fen) {
        ASSERT_TRUE(SetUpPosition(fen));
        startPly = gamePly;
    }
    // The entry a probe would have found.
    static TtHit Entry(int8_t depth, int16_t value, Bound flag, uint32_t nodes) {
        TtHit hit{};
        hit.depth = depth;
        hit.value = value;
        hit.flag = flag;
        hit.nodes = nodes;
        return hit;
    }
    static int16_t WithEntry(int8_t depth, int16_t value, Bound flag, uint32_t nodes) {
        const TtHit hit = Entry(depth, value, flag, nodes);
        return StandPat(&hit);
    }
    // Material and piece-square sums of the side to move against the other.
    static int16_t StaticScore() {
        uint8_t side = sideToMove, other = side ^ 1;
        return int16_t((material[side] + pieceSquareSum[side]) - (material[other] + pieceSquareSum[other]));
    }
};

// The table entry of a quiet position bounds or replaces the static score,
// whether the caller passes it or the stand pat looks it up itself.
TEST_F(StandPatTest, TableEntryBoundsTheStaticScore) {
    Load("rnbqkb1r/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    const int16_t s = StandPat(&noEntry);
    ASSERT_EQ(s, StaticScore());
    const struct {
        const char* name;
        Bound flag;
        int16_t value;
        int16_t expected;
    } cases[] = {
        {"exact replaces", ExactScore, int16_t(s + 77), int16_t(s + 77)},
        {"upper bound below lowers", UpperBound, int16_t(s - 50), int16_t(s - 50)},
        {"upper bound above keeps", UpperBound, int16_t(s + 50), s},
        {"lower bound above raises", LowerBound, int16_t(s + 50), int16_t(s + 50)},
        {"lower bound below keeps", LowerBound, int16_t(s - 50), s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithEntry(4, c.value, c.flag, 10), c.expected);
        EXPECT_EQ(WithEntry(0, c.value, c.flag, 10), c.expected) << "depth is not compared";
        EXPECT_EQ(WithEntry(-1, c.value, c.flag, 10), s) << "depth -1 means no entry";
        TtStore(3, c.flag, Move{0, 0, 0, 0, 0}, c.value, 10);
        EXPECT_EQ(StandPat(nullptr), c.expected) << "looked up in the table";
        transpo = 0;
        EXPECT_EQ(StandPat(nullptr), s) << "table switched off";
        transpo = 1;
        ttValue = 0;
        EXPECT_EQ(WithEntry(4, c.value, c.flag, 10), s) << "table values switched off";
        EXPECT_EQ(StandPat(nullptr), s) << "table values switched off";
        ttValue = 1;
    }
}

TEST_F(StandPatTest, TableNeverOverridesCheckMateOrStalemate) {
    const struct {
        const char* fen;
        int16_t expected;
    } cases[] = {
        {"6k1/8/8/8/8/4N3/6PP/4r2K w - - 0 1", -infinityScore},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", -mateScore},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        Load(c.fen);
        EXPECT_EQ(WithEntry(5, 1234, ExactScore, 10), c.expected);
        TtStore(5, ExactScore, Move{0, 0, 0, 0, 0}, 1234, 10);
        EXPECT_EQ(StandPat(nullptr), c.expected);
    }
}

// Under BigAll a used table value credits its subtree to the node counters.
TEST_F(StandPatTest, BigAllCreditsTableNodes) {
    Load("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    const struct {
        KeepMethod method;
        uint8_t ttValueSwitch;
        int8_t depth;
        uint32_t credited;
    } cases[] = {{KeepBigAll, 1, 3, 1234}, {KeepBigAll, 1, -1, 0}, {KeepBigAll, 0, 3, 0},
                 {KeepBig1, 1, 3, 0}, {KeepNew, 1, 3, 0}};
    for (const auto& c : cases) {
        keepMethod = c.method;
        ttValue = c.ttValueSwitch;
        nodeCount = 100;
        tableNodeCount = 7;
        WithEntry(c.depth, 0, UpperBound, 1234);
        EXPECT_EQ(nodeCount, 100 + c.credited) << "keep method " << c.method;
        EXPECT_EQ(tableNodeCount, 7 + c.credited) << "keep method " << c.method;
    }
}

}  // namespace
