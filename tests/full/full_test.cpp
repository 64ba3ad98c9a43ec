// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength mode's evaluation and search: colour symmetry of the
// evaluation and the exchange evaluator, a table of exchanges, and mates
// and winning captures found at a fixed depth. The mate distances and best
// moves were taken from stockfish 15.1 (depth 22).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "benchpositions.h"
#include "boardtest.h"
#include "fullold/full.h"

namespace {

using boardtest::Coordinates;
using boardtest::FindMove;
using boardtest::Quietly;

constexpr uint32_t keySeed = 20261217u;

// The position with the colours swapped: ranks mirrored, letters' case
// swapped, the other side to move, castling rights and en-passant square
// mirrored with them.
std::string MirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling = "-", ep = "-", halfmove = "0", fullmove = "1";
    in >> placement >> side >> castling >> ep >> halfmove >> fullmove;
    std::vector<std::string> ranks;
    std::stringstream rows(placement);
    for (std::string rank; std::getline(rows, rank, '/');) ranks.push_back(rank);
    std::string mirrored;
    for (int i = int(ranks.size()) - 1; i >= 0; i--) {
        for (char c : ranks[i]) mirrored += char(isupper(c) ? tolower(c) : islower(c) ? toupper(c) : c);
        if (i > 0) mirrored += '/';
    }
    std::string rights;
    for (char c : castling) rights += c == '-' ? '-' : char(isupper(c) ? tolower(c) : toupper(c));
    // KQkq order after the swap: white's rights first.
    std::string ordered;
    for (char c : std::string("KQkq"))
        if (rights.find(c) != std::string::npos) ordered += c;
    if (ordered.empty()) ordered = "-";
    if (ep != "-") ep[1] = char('1' + '8' - ep[1]);
    return mirrored + (side == "w" ? " b " : " w ") + ordered + " " + ep + " " + halfmove + " " + fullmove;
}

std::vector<std::string> SymmetryPositions() {
    std::vector<std::string> fens(std::begin(benchPositions), std::end(benchPositions));
    const std::vector<std::string> suite = boardtest::PerftSuiteFens();
    fens.insert(fens.end(), suite.begin(), suite.end());
    return fens;
}

class FullTest : public testing::Test {
  protected:
    void SetUp() override {
        Quietly([] { ResetEngineState(); });
        fullold::features = fullold::Features{};
    }
    void TearDown() override { EXPECT_EQ(moveListCount, 0) << "a move list leaked"; }

    // A new game on the position; withTable gives it the default table.
    static void Start(const std::string& fen, bool withTable) {
        int loaded = 0;
        Quietly([&] { loaded = SetUpGame(fen.c_str(), keySeed, withTable ? 0 : noTable); });
        ASSERT_EQ(loaded, 1) << fen;
        SetEngineSide(sideToMove);
        SetForceMode(0);
    }

    static fullold::ToolResult SearchTo(int depth) {
        fullold::ClearSearchState();
        fullold::ToolLimits limits;
        limits.depth = depth;
        return fullold::SearchFor(limits);
    }
};

// Every position of the perft suite and the bench: the evaluation, and the
// exchange value of every capture, are the same with the colours swapped.
TEST_F(FullTest, ColoursSwappedScoreTheSame) {
    const std::vector<std::string> fens = SymmetryPositions();
    ASSERT_GE(fens.size(), 50u);
    for (const std::string& fen : fens) {
        const std::string mirror = MirrorFen(fen);
        Start(fen, false);
        const int score = fullold::Evaluate();
        std::vector<std::pair<std::string, int>> exchanges;
        for (const Move& move : boardtest::Generate())
            if (move.flags & CAPTURE) exchanges.emplace_back(Coordinates(move), fullold::See(move));
        Start(mirror, false);
        EXPECT_EQ(fullold::Evaluate(), score) << fen << " against " << mirror;
        for (const auto& [text, value] : exchanges) {
            std::string flipped = text;
            flipped[1] = char('1' + '8' - text[1]);
            flipped[3] = char('1' + '8' - text[3]);
            EXPECT_EQ(fullold::See(FindMove(flipped)), value) << fen << " " << text;
        }
    }
}

struct ExchangeCase {
    const char* fen;
    const char* move;
    int value;
};

// Values: pawn 100, knight 320, bishop 330, rook 500, queen 950.
const ExchangeCase exchangeCases[] = {
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100},              // undefended
    {"4k3/4p3/3p4/8/8/8/3R4/4K3 w - - 0 1", "d2d6", -400},           // rook for a pawn
    {"4k3/8/1n6/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0},              // pawn for pawn
    {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},            // the rook behind decides
    {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", -400},         // two against two
    {"4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -850},            // queen for a pawn
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},              // en passant
    {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", 400},              // promotion, king takes back
    {"4k3/3p4/8/8/8/8/8/3RK3 w - - 0 1", "d1d7", -400},              // the king takes back
    {"4k3/3p4/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d7", 100},             // the king may not take back
    {"4k3/2p5/3b4/8/4N3/8/8/4K3 w - - 0 1", "e4d6", 10},             // knight for bishop
    {"4k3/8/5b2/8/3p4/8/1B6/4K3 w - - 0 1", "b2d4", -230},           // bishop for a pawn
    {"1k6/8/8/8/8/8/1r6/1R2K3 w - - 0 1", "b1b2", 500},              // defended by nobody
};

TEST_F(FullTest, ExchangeTable) {
    for (const ExchangeCase& c : exchangeCases) {
        Start(c.fen, false);
        EXPECT_EQ(fullold::See(FindMove(c.move)), c.value) << c.fen << " " << c.move;
    }
}

struct SolutionCase {
    const char* fen;
    int mateIn;             // moves; 0 for a material win
    const char* bestMove;   // null: several moves mate as fast
    int depth;
};

const SolutionCase solutionCases[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, "d1d8", 4},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1, "h5f7", 4},
    {"6k1/8/6K1/8/8/8/8/7Q w - - 0 1", 1, "h1a8", 4},
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 2, "d5f6", 6},
    {"2k5/8/1K6/8/8/8/8/7R w - - 0 1", 2, "h1d1", 6},
    {"k7/8/1K6/8/8/8/8/1Q6 w - - 0 1", 2, nullptr, 6},
    {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3, "f8c5", 8},
    {"1r5k/6pp/8/6N1/2Q5/8/6PP/6K1 w - - 0 1", 4, "g5f7", 10},
    {"rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 0, "f3h4", 6},
    {"6k1/5ppp/8/3q4/5N2/8/5PPP/6K1 w - - 0 1", 0, "f4d5", 6},
    {"3r2k1/5ppp/8/8/8/8/3Q1PPP/6K1 b - - 0 1", 0, "d8d2", 6},
};

TEST_F(FullTest, MatesAndWinningCapturesAtFixedDepth) {
    for (const SolutionCase& c : solutionCases) {
        Start(c.fen, true);
        const fullold::ToolResult result = SearchTo(c.depth);
        if (c.bestMove) {
            EXPECT_EQ(Coordinates(result.move), c.bestMove) << c.fen;
        }
        if (c.mateIn) {
            EXPECT_EQ(fullold::MateMoves(result.score), c.mateIn) << c.fen;
        } else {
            EXPECT_GE(result.score, 300) << c.fen;
        }
    }
}

// The protocol's mate form both ways, centipawns otherwise.
TEST_F(FullTest, MateMoves) {
    EXPECT_EQ(fullold::MateMoves(fullold::mateValue - 1), 1);
    EXPECT_EQ(fullold::MateMoves(fullold::mateValue - 3), 2);
    EXPECT_EQ(fullold::MateMoves(-fullold::mateValue + 2), -1);
    EXPECT_EQ(fullold::MateMoves(-fullold::mateValue + 4), -2);
    EXPECT_EQ(fullold::MateMoves(fullold::mateBound), 0);
    EXPECT_EQ(fullold::MateMoves(57), 0);
}

// The null move gives back the key and rights it found.
TEST_F(FullTest, NullMoveRestoresThePosition) {
    Start("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", false);
    const uint64_t key = hashHistory[gamePly];
    const uint16_t ply = gamePly;
    MakeNullMove();
    EXPECT_EQ(sideToMove, BLACK);
    EXPECT_EQ(hashHistory[gamePly], ComputeKey());
    UnmakeNullMove();
    EXPECT_EQ(gamePly, ply);
    EXPECT_EQ(sideToMove, WHITE);
    EXPECT_EQ(hashHistory[gamePly], key);
}

// Keeps what the full-strength search reports; the clock and the table's
// memory come from the host that was installed before.
class RecordingHost final : public Host {
public:
    explicit RecordingHost(Host& below) : under(below) {}
    std::vector<ThinkingReport> thoughts;
    std::vector<std::string> firstMoves;  // each thinking line's first move, as the host saw it
    std::vector<RootEnd> ends;

    int64_t Milliseconds() override { return under.Milliseconds(); }
    uint32_t CalendarSeconds() override { return 1; }
    bool InputWaiting() override { return false; }
    void* AllocateTable(std::size_t bytes) override { return under.AllocateTable(bytes); }
    void ReleaseTable(void* block) override { under.ReleaseTable(block); }
    bool ReadFile(const char*, std::string&) override { return false; }
    void Thinking(const ThinkingReport& report) override {
        thoughts.push_back(report);
        char text[8] = "";
        if (report.line) PathText(report.line, text);
        firstMoves.push_back(text);
        thoughts.back().line = nullptr;  // freed once the call returns
    }
    void SearchEnded(RootEnd end) override { ends.push_back(end); }
    void Message(MessageId, const MessageData&) override {}
    void TableMade(const TableReport&) override {}
    void TableReady() override {}

private:
    Host& under;
};

class FullHostTest : public FullTest {
  protected:
    RecordingHost* recorder = nullptr;
    Host* before = nullptr;
    void SetUp() override {
        FullTest::SetUp();
        recorder = new RecordingHost(CurrentHost());
        before = InstallHost(recorder);
        settings.full_strength = 1;
    }
    void TearDown() override {
        settings.full_strength = 0;
        InstallHost(before);
        delete recorder;
        FullTest::TearDown();
    }
    static SearchRequest Request(int depth) {
        SearchRequest request;
        request.maxDepth = int8_t(depth);
        request.timeBudget = depthOnlyBudget;
        request.post = 1;
        return request;
    }
};

// The thinking of the full-strength mode reaches the host as a report in
// centipawns with the mate in moves and the line as nodes the host can
// print; nothing is printed, and the line's nodes are given back.
TEST_F(FullHostTest, ThinkingGoesToTheHost) {
    Start("r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", true);
    fullold::ClearSearchState();
    testing::internal::CaptureStdout();
    const SearchResult result = Think(Request(4));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(pathMoveCount, 0) << "the thinking line's nodes leaked";
    ASSERT_EQ(recorder->thoughts.size(), 4u);
    for (size_t i = 0; i < recorder->thoughts.size(); i++) {
        const ThinkingReport& report = recorder->thoughts[i];
        EXPECT_TRUE(report.centipawnUnits);
        EXPECT_EQ(report.depth, int(i) + 1);
        EXPECT_EQ(report.bound, ScoreBound::Exact);
        EXPECT_EQ(report.mateMoves, 1);
        EXPECT_EQ(report.score, fullold::mateValue - 1);
        EXPECT_GT(report.nodes, 0u);
        EXPECT_EQ(recorder->firstMoves[i], " h5xf7 ");
    }
    char played[8];
    FormatMove(result.move, played);
    EXPECT_STREQ(played, " h5xf7 ");
    EXPECT_TRUE(recorder->ends.empty());

    // A quiet score is centipawns, no mate.
    recorder->thoughts.clear();
    Start("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", true);
    fullold::ClearSearchState();
    Think(Request(3));
    ASSERT_FALSE(recorder->thoughts.empty());
    EXPECT_EQ(recorder->thoughts.back().mateMoves, 0);
    EXPECT_EQ(recorder->thoughts.back().centipawns, recorder->thoughts.back().score);
    EXPECT_GT(recorder->thoughts.back().centipawns, 0);
}

// A search stopped inside an iteration may play a move that iteration
// found; the GUI must have seen that move at the head of the last line.
// Node limits stop the bench positions at many points of their searches.
TEST_F(FullHostTest, ThePlayedMoveHeadsTheLastLine) {
    int changedWhenStopped = 0;
    for (const char* fen : benchPositions) {
        for (uint64_t limit = 3000; limit <= 57000; limit += 9000) {
            recorder->thoughts.clear();
            recorder->firstMoves.clear();
            Start(fen, true);
            fullold::ClearSearchState();
            SearchRequest request = Request(60);
            request.nodeLimit = limit;
            request.watchInput = 1;  // the node limit is looked at with the input
            const SearchResult result = Think(request);
            ASSERT_FALSE(recorder->firstMoves.empty()) << fen << " at " << limit << " nodes";
            char played[8];
            FormatMove(result.move, played);
            EXPECT_EQ(recorder->firstMoves.back(), played) << fen << " at " << limit << " nodes";
            const size_t n = recorder->firstMoves.size();
            if (result.stopped && n >= 2 && recorder->thoughts.back().nodes >= limit &&
                recorder->firstMoves[n - 1] != recorder->firstMoves[n - 2])
                changedWhenStopped++;
        }
    }
    // The case that matters happened: an unfinished iteration changed the move.
    EXPECT_GT(changedWhenStopped, 0);
}

// No legal move at the root: the host hears mate or stalemate, and no
// thinking line comes.
TEST_F(FullHostTest, MateAndStalemateAtTheRootGoToTheHost) {
    const struct {
        const char* fen;
        RootEnd end;
        int mated, stalemate;
    } cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", RootEnd::Mated, 1, 0},
        {"7K/5q2/6k1/8/8/8/8/8 w - - 0 1", RootEnd::Stalemate, 0, 1},
    };
    for (const auto& c : cases) {
        recorder->ends.clear();
        Start(c.fen, true);
        testing::internal::CaptureStdout();
        const SearchResult result = Think(Request(4));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.fen;
        ASSERT_EQ(recorder->ends.size(), 1u) << c.fen;
        EXPECT_EQ(recorder->ends[0], c.end) << c.fen;
        EXPECT_EQ(result.mated, c.mated) << c.fen;
        EXPECT_EQ(result.stalemate, c.stalemate) << c.fen;
        EXPECT_TRUE(recorder->thoughts.empty()) << c.fen;
    }
}

// "Move now" is asked while a game search runs, inside the iterations as
// well as between them, and ends it with a move; analysis does not ask.
int moveNowCalls = 0;
constexpr uint64_t moveNowAfter = 30000;
int MoveNowAfterSomeNodes() {
    moveNowCalls++;
    return fullold::nodes >= moveNowAfter ? 1 : 0;
}

TEST_F(FullHostTest, MoveNowEndsTheSearch) {
    Start("r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9", true);
    fullold::ClearSearchState();
    moveNowCalls = 0;
    SearchRequest request = Request(12);
    request.moveNow = MoveNowAfterSomeNodes;
    const SearchResult result = Think(request);
    EXPECT_GT(moveNowCalls, 1);
    EXPECT_EQ(result.stopped, 1);
    EXPECT_NE(result.move.from, 0);
    // Asked every 2048 nodes, the search ends within that many of the
    // answer rather than at the end of its iteration.
    EXPECT_LT(fullold::nodes, moveNowAfter + 2048 + 64);

    // In analysis the request carries no question to ask.
    moveNowCalls = 0;
    fullold::ClearSearchState();
    request = Request(3);
    request.analyze = 1;
    request.moveNow = MoveNowAfterSomeNodes;
    Think(request);
    EXPECT_EQ(moveNowCalls, 0);
}

}  // namespace
