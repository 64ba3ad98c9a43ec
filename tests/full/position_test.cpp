// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength engine's bitboard position: perft against every count
// of tests/data/perft.epd by both ways the search generates (all legal
// moves at once, or captures and quiets / evasions filtered by IsLegal);
// random games from every suite position with each incremental part
// recounted after every move, the single-move tests (pseudo-legality,
// legality, check) checked against generation and against making the
// move; FEN, draws and the exchange evaluator on tables of cases; and, in
// the deep tier, random positions against stockfish's perft.
//
// The deep tier's tests run when TINHAWK_DEEP=1 is set (ctest registers
// them as full.position-deep, label deep, in Release builds); otherwise
// they report themselves skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "full/position.h"

namespace {

using full::Move;
using full::Position;

struct SuiteLine {
    std::string fen;
    std::vector<uint64_t> counts;  // counts[d - 1]: perft at depth d
};

std::vector<SuiteLine> PerftSuite() {
    std::vector<SuiteLine> suite;
    std::ifstream in(std::string(TINHAWK_TEST_DATA) + "/perft.epd");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        SuiteLine entry;
        std::istringstream fields(line);
        std::getline(fields, entry.fen, ';');
        while (!entry.fen.empty() && entry.fen.back() == ' ') entry.fen.pop_back();
        for (std::string item; std::getline(fields, item, ';');) {
            int depth = 0;
            unsigned long long count = 0;
            if (sscanf(item.c_str(), " D%d %llu", &depth, &count) == 2 && depth == int(entry.counts.size()) + 1)
                entry.counts.push_back(count);
            else
                ADD_FAILURE() << "unreadable depth entry '" << item << "' in " << line;
        }
        suite.push_back(entry);
    }
    EXPECT_EQ(suite.size(), 27u) << "tests/data/perft.epd is missing or changed";
    return suite;
}

bool DeepTier() {
    const char* deep = std::getenv("TINHAWK_DEEP");
    return deep && std::string(deep) == "1";
}
#define SKIP_UNLESS_DEEP()                                                                                \
    if (!DeepTier()) GTEST_SKIP() << "deep tier: runs as full.position-deep (label deep) or with TINHAWK_DEEP=1"

void Load(Position& pos, const std::string& fen) {
    std::string why;
    ASSERT_TRUE(pos.SetFen(fen, &why)) << fen << ": " << why;
}

// The pseudo-legal moves as the search's staged generation makes them.
std::vector<Move> Staged(const Position& pos) {
    Move list[full::maxMoves];
    int count;
    if (pos.InCheck()) {
        count = pos.GenerateEvasions(list);
    } else {
        count = pos.GenerateCaptures(list);
        count += pos.GenerateQuiets(list + count);
    }
    return std::vector<Move>(list, list + count);
}

std::vector<Move> Legal(const Position& pos) {
    Move list[full::maxMoves];
    return std::vector<Move>(list, list + pos.GenerateLegal(list));
}

uint64_t PerftLegal(Position& pos, int depth) {
    Move list[full::maxMoves];
    const int count = pos.GenerateLegal(list);
    if (depth == 1) return uint64_t(count);
    uint64_t nodes = 0;
    for (int i = 0; i < count; i++) {
        pos.MakeMove(list[i]);
        nodes += PerftLegal(pos, depth - 1);
        pos.UnmakeMove();
    }
    return nodes;
}

uint64_t PerftStaged(Position& pos, int depth) {
    Move list[full::maxMoves];
    int count;
    if (pos.InCheck()) {
        count = pos.GenerateEvasions(list);
    } else {
        count = pos.GenerateCaptures(list);
        count += pos.GenerateQuiets(list + count);
    }
    uint64_t nodes = 0;
    for (int i = 0; i < count; i++) {
        if (!pos.IsLegal(list[i])) continue;
        if (depth == 1) {
            nodes++;
            continue;
        }
        pos.MakeMove(list[i]);
        nodes += PerftStaged(pos, depth - 1);
        pos.UnmakeMove();
    }
    return nodes;
}

// Every count of the suite up to maxNodes, both ways.
void CheckSuite(uint64_t maxNodes, bool legalPath, bool stagedPath) {
    int checked = 0;
    for (const SuiteLine& line : PerftSuite()) {
        Position pos;
        Load(pos, line.fen);
        for (size_t d = 0; d < line.counts.size(); d++) {
            if (line.counts[d] > maxNodes) continue;
            const int depth = int(d) + 1;
            if (legalPath) {
                EXPECT_EQ(PerftLegal(pos, depth), line.counts[d]) << line.fen << " depth " << depth;
            }
            if (stagedPath) {
                EXPECT_EQ(PerftStaged(pos, depth), line.counts[d]) << line.fen << " depth " << depth << " (staged)";
            }
            EXPECT_EQ(pos.Fen(), Position(pos).Fen());
            checked++;
        }
        EXPECT_EQ(pos.Ply(), 0);
    }
    EXPECT_GT(checked, 90);
}

TEST(FullPosition, PerftSuiteBothWays) { CheckSuite(200000, true, true); }

TEST(FullPositionDeep, PerftSuiteEveryCountStaged) {
    SKIP_UNLESS_DEEP();
    // The tool's deep tier (full.perft-deep) counts by GenerateLegal.
    CheckSuite(UINT64_MAX, false, true);
}

// ---------------------------------------------------------------------------
// Random games from every suite position.

struct PlayoutStats {
    int nodes = 0, checks = 0, illegal = 0, enPassant = 0, castles = 0, promotions = 0, nullMoves = 0;
};

// The single-move tests in one position, against generation and against
// making each move; returns false on the first fault (already reported).
bool CheckNode(Position& pos, std::mt19937_64& random, PlayoutStats& stats) {
    std::string why;
    if (!pos.Consistent(&why)) {
        ADD_FAILURE() << pos.Fen() << ": " << why;
        return false;
    }
    const std::string fen = pos.Fen();
    const uint64_t key = pos.Key();

    // FEN round trip: the same position, keys and sums.
    Position copy;
    if (!copy.SetFen(fen, &why)) {
        ADD_FAILURE() << "own FEN refused: " << fen << ": " << why;
        return false;
    }
    EXPECT_EQ(copy.Fen(), fen);
    EXPECT_EQ(copy.Key(), key) << fen;
    EXPECT_EQ(copy.PawnKey(), pos.PawnKey()) << fen;
    EXPECT_EQ(copy.PsqMg(), pos.PsqMg()) << fen;
    EXPECT_EQ(copy.PsqEg(), pos.PsqEg()) << fen;
    EXPECT_EQ(copy.Checkers(), pos.Checkers()) << fen;

    const std::vector<Move> staged = Staged(pos);
    std::vector<Move> legal;
    std::vector<bool> pseudo(65536, false);
    for (Move m : staged) {
        if (pseudo[m.data]) ADD_FAILURE() << fen << ": generated twice: " << Position::MoveText(m);
        pseudo[m.data] = true;
        if (!pos.IsPseudoLegal(m)) {
            ADD_FAILURE() << fen << ": generated but not pseudo-legal: " << Position::MoveText(m) << " kind "
                          << int(m.Kind());
            return false;
        }
        // Legality against the king's safety after the move itself.
        const full::Color mover = pos.SideToMove();
        pos.MakeMove(m, true);
        const bool kingSafe = !pos.Attacked(pos.KingSquare(mover), ~mover);
        const bool check = pos.InCheck();
        pos.UnmakeMove();
        if (pos.IsLegal(m) != kingSafe) {
            ADD_FAILURE() << fen << ": IsLegal " << pos.IsLegal(m) << " for " << Position::MoveText(m);
            return false;
        }
        if (!kingSafe) {
            stats.illegal++;
            continue;
        }
        legal.push_back(m);
        if (pos.GivesCheck(m) != check) {
            ADD_FAILURE() << fen << ": GivesCheck " << pos.GivesCheck(m) << " for " << Position::MoveText(m);
            return false;
        }
        stats.checks += check;
    }

    // GenerateLegal gives the same moves.
    std::vector<Move> all = Legal(pos);
    auto byData = [](Move a, Move b) { return a.data < b.data; };
    std::sort(all.begin(), all.end(), byData);
    std::vector<Move> sortedLegal = legal;
    std::sort(sortedLegal.begin(), sortedLegal.end(), byData);
    if (all != sortedLegal) {
        ADD_FAILURE() << fen << ": GenerateLegal differs from the staged moves filtered by IsLegal";
        return false;
    }

    // Pseudo-legality of arbitrary values: exactly the generated ones.
    // Near misses first (each generated move's squares with every kind,
    // every target of each own piece), then random values.
    auto probe = [&](uint16_t value) {
        if (pos.IsPseudoLegal(Move(value)) != pseudo[value]) {
            ADD_FAILURE() << fen << ": IsPseudoLegal(" << value << " = " << Position::MoveText(Move(value))
                          << " kind " << (value >> 12) << ") is " << !pseudo[value];
            return false;
        }
        return true;
    };
    for (Move m : staged)
        for (int kind = 0; kind < 16; kind++)
            if (!probe(uint16_t((m.data & 0x0FFF) | (kind << 12)))) return false;
    for (full::Bitboard own = pos.Pieces(pos.SideToMove()); own;) {
        const int from = full::PopLsb(own);
        for (int to = 0; to < 64; to++)
            for (int kind : {0, 1, 4, 5, 11, 15})
                if (!probe(uint16_t(from | (to << 6) | (kind << 12)))) return false;
    }
    for (int i = 0; i < 200; i++)
        if (!probe(uint16_t(random()))) return false;

    // Make and unmake restore the position.
    for (Move m : legal) {
        pos.MakeMove(m);
        if (!pos.Consistent(&why)) {
            ADD_FAILURE() << fen << " after " << Position::MoveText(m) << ": " << why;
            return false;
        }
        pos.UnmakeMove();
        stats.enPassant += m.Kind() == full::EnPassantMove;
        stats.castles += m.IsCastle();
        stats.promotions += m.IsPromotion();
    }
    EXPECT_EQ(pos.Fen(), fen);
    EXPECT_EQ(pos.Key(), key);

    // The exchange value and the threshold test agree.
    for (Move m : staged) {
        const int value = pos.See(m);
        for (int threshold : {value - 1, value, value + 1, 0, -100, 100})
            if (pos.SeeAtLeast(m, threshold) != (value >= threshold)) {
                ADD_FAILURE() << fen << ": See(" << Position::MoveText(m) << ") = " << value << " but SeeAtLeast("
                              << threshold << ") = " << pos.SeeAtLeast(m, threshold);
                return false;
            }
    }
    stats.nodes++;
    return true;
}

TEST(FullPosition, RandomGamesKeepEveryInvariant) {
    std::mt19937_64 random(20261218);
    PlayoutStats stats;
    for (const SuiteLine& line : PerftSuite()) {
        for (int game = 0; game < 4; game++) {
            Position pos;
            Load(pos, line.fen);
            const std::string startFen = pos.Fen();
            const uint64_t startKey = pos.Key();
            int made = 0;
            for (int ply = 0; ply < 40; ply++) {
                if (!CheckNode(pos, random, stats)) return;
                const std::vector<Move> legal = Legal(pos);
                if (legal.empty()) break;
                // Now and then a null move, as the search makes them.
                if (!pos.InCheck() && random() % 8 == 0) {
                    const std::string before = pos.Fen();
                    pos.MakeNullMove();
                    stats.nullMoves++;
                    std::string why;
                    ASSERT_TRUE(pos.Consistent(&why)) << before << " after a null move: " << why;
                    if (!CheckNode(pos, random, stats)) return;
                    pos.UnmakeNullMove();
                    ASSERT_EQ(pos.Fen(), before);
                }
                pos.MakeMove(legal[random() % legal.size()]);
                made++;
            }
            ASSERT_EQ(pos.Ply(), made);
            while (made--) pos.UnmakeMove();
            EXPECT_EQ(pos.Fen(), startFen);
            EXPECT_EQ(pos.Key(), startKey);
        }
    }
    // The games reached what they are meant to cover.
    EXPECT_GT(stats.nodes, 2000);
    EXPECT_GT(stats.checks, 100);
    EXPECT_GT(stats.illegal, 100);
    EXPECT_GT(stats.enPassant, 10);
    EXPECT_GT(stats.castles, 50);
    EXPECT_GT(stats.promotions, 50);
    EXPECT_GT(stats.nullMoves, 100);
}

// ---------------------------------------------------------------------------
// FEN.

TEST(FullPosition, FenRefusesMalformedAndIllegalPositions) {
    const char* refused[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",          // no en-passant field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x",  // a seventh field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",             // seven ranks
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",  // nine ranks
        "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",     // a short rank
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // a long rank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",   // a long rank
        "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // an unknown letter
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",    // an unknown side
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1",    // an unknown right
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKq - 0 1",     // a right twice
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",   // no such square
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",   // White to move, a white push
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",    // the clock not a number
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 -1",   // the move number negative
        "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",      // Black without a king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNK w kq - 0 1",      // two white kings
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNP w kq - 0 1",      // a pawn on the first rank
        "rnbqkbnP/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQq - 0 1",     // a pawn on the last rank
        "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",                             // Black, not to move, in check
        "8/8/8/8/8/8/8/3kK3 b - - 0 1",                                // kings side by side
        "4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1",                       // nine black pawns
        "QQQQQQQQ/QQQQQQQQ/QQk5/8/8/8/8/4K3 w - - 0 1",                // too many pieces
    };
    Position pos;
    Load(pos, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 20");
    pos.MakeMove(pos.FromPlain({4, 5, 0}));
    const std::string before = pos.Fen();
    for (const char* fen : refused) {
        std::string why;
        EXPECT_FALSE(pos.SetFen(fen, &why)) << fen;
        EXPECT_FALSE(why.empty()) << fen;
        EXPECT_EQ(pos.Fen(), before) << "changed by the refused " << fen;
        EXPECT_EQ(pos.Ply(), 1);
    }
}

TEST(FullPosition, FenKeepsOnlyWhatTheBoardAllows) {
    struct Case {
        const char* given;
        const char* kept;
    };
    const Case cases[] = {
        // Move counters may be missing.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", Position::startFen},
        {"  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR   b  KQkq  -  7 ",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 7 1"},
        // Rights without the king or rook at home are dropped.
        {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1"},
        {"1r2k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", "1r2k2r/8/8/8/8/8/8/R4K1R w k - 0 1"},
        // En passant only where a capture is legal.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
         "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3"},
        // The capturer is pinned along the rank once both pawns leave it.
        {"8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1", "8/8/8/8/k2pP2R/8/8/4K3 b - - 0 1"},
        // No pawn that could have made the push: no square.
        {"4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3p4/8/8/4K3 b - - 0 1"},
        // The pushing pawn gives check; taking it is the answer.
        {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1"},
        // A move number of 0 is read as 1.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    };
    for (const Case& c : cases) {
        Position pos;
        Load(pos, c.given);
        EXPECT_EQ(pos.Fen(), c.kept) << c.given;
        std::string why;
        EXPECT_TRUE(pos.Consistent(&why)) << c.given << ": " << why;
        // The key does not depend on how the square was written.
        Position again;
        Load(again, c.kept);
        EXPECT_EQ(again.Key(), pos.Key()) << c.given;
    }
}

TEST(FullPosition, MoveNumberAndClockFollowTheMoves) {
    Position pos;
    Load(pos, "4k3/8/8/8/8/8/4P3/4K2R b K - 12 30");
    const PlainMove moves[] = {{60, 59, 0}, {12, 28, 0}, {59, 60, 0}, {7, 6, 0}};
    const char* after[] = {"3k4/8/8/8/8/8/4P3/4K2R w K - 13 31", "3k4/8/8/8/4P3/8/8/4K2R b K - 0 31",
                           "4k3/8/8/8/4P3/8/8/4K2R w K - 1 32", "4k3/8/8/8/4P3/8/8/4K1R1 b - - 2 32"};
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(pos.PlayPlainMove(moves[i])) << i;
        EXPECT_EQ(pos.Fen(), after[i]);
        EXPECT_EQ(pos.Ply(), i + 1);
    }
}

// ---------------------------------------------------------------------------
// Moves between the layers.

TEST(FullPosition, PlainMovesAndText) {
    Position pos;
    Load(pos, "r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1");
    struct Case {
        PlainMove plain;
        const char* text;
        full::MoveKind kind;
    };
    const Case cases[] = {
        {{4, 6, 0}, "e1g1", full::KingCastle},
        {{4, 2, 0}, "e1c1", full::QueenCastle},
        {{49, 57, 'q'}, "b7b8q", full::PromoteQueen},
        {{49, 57, 'n'}, "b7b8n", full::PromoteKnight},
        {{49, 56, 'r'}, "b7a8r", full::CapturePromoteRook},
        {{0, 56, 0}, "a1a8", full::CaptureMove},
        {{7, 15, 0}, "h1h2", full::QuietMove},
    };
    for (const Case& c : cases) {
        const Move m = pos.FromPlain(c.plain);
        ASSERT_TRUE(m) << c.text;
        EXPECT_EQ(m.Kind(), c.kind) << c.text;
        EXPECT_EQ(Position::MoveText(m), c.text);
        EXPECT_EQ(Position::ToPlain(m), c.plain) << c.text;
    }
    // Not moves here: a promotion without its piece, a piece letter on an
    // ordinary move, castling through nothing legal, another side's piece.
    const PlainMove refused[] = {{49, 57, 0}, {7, 15, 'q'}, {4, 5, 'q'}, {60, 62, 0}, {12, 20, 0}, {0, 0, 0}};
    const std::string before = pos.Fen();
    for (const PlainMove& p : refused) {
        EXPECT_FALSE(pos.FromPlain(p)) << int(p.from) << "-" << int(p.to);
        EXPECT_FALSE(pos.PlayPlainMove(p));
        EXPECT_EQ(pos.Fen(), before);
    }
    EXPECT_EQ(Position::MoveText(Move()), "0000");
    EXPECT_TRUE(Position::ToPlain(Move()).IsNone());
}

// ---------------------------------------------------------------------------
// Draws and material.

void PlayAll(Position& pos, std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        bool played = false;
        for (Move m : Legal(pos))
            if (Position::MoveText(m) == text) {
                pos.MakeMove(m);
                played = true;
                break;
            }
        ASSERT_TRUE(played) << "no legal " << text << " in " << pos.Fen();
    }
}

TEST(FullPosition, RepetitionTwiceInsideTheSearchThreeTimesBefore) {
    Position pos;
    // Before the search (the root at the current ply): the third time.
    PlayAll(pos, {"g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_FALSE(pos.IsDraw(pos.Ply())) << "the start position a second time";
    PlayAll(pos, {"g1f3", "g8f6"});
    EXPECT_FALSE(pos.IsDraw(pos.Ply()));
    PlayAll(pos, {"f3g1", "f6g8"});
    EXPECT_TRUE(pos.IsDraw(pos.Ply())) << "the start position a third time";

    // Inside the search a position seen once after the root is a draw.
    Position inside;
    PlayAll(inside, {"g1f3", "g8f6", "b1c3", "b8c6", "f3g1", "f6g8", "g1f3"});
    EXPECT_FALSE(inside.IsDraw(0));
    PlayAll(inside, {"g8f6"});
    EXPECT_TRUE(inside.IsDraw(0)) << "after 1. Nf3 Nf6 2. Nc3 Nc6, seen at ply 4, after the root at ply 0";
    EXPECT_FALSE(inside.IsDraw(4)) << "the first time is the root itself";

    // A null move in between: the earlier position is not reached by moves.
    Position nulled;
    PlayAll(nulled, {"g1f3", "g8f6"});
    nulled.MakeNullMove();
    PlayAll(nulled, {"f6g8", "f3g1"});
    nulled.MakeNullMove();
    EXPECT_FALSE(nulled.IsDraw(0));

    // A pawn move or capture ends the history that can repeat.
    Position reset;
    PlayAll(reset, {"g1f3", "g8f6", "f3g1", "f6g8", "e2e4", "e7e5", "g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_TRUE(reset.IsDraw(0));
    EXPECT_FALSE(reset.IsDraw(10));
}

TEST(FullPosition, FiftyMovesButNotOverAMate) {
    Position pos;
    Load(pos, "7k/8/6K1/8/8/8/8/R7 w - - 99 80");
    EXPECT_FALSE(pos.IsDraw(0));
    PlayAll(pos, {"a1a2"});
    EXPECT_EQ(pos.Fifty(), 100);
    EXPECT_TRUE(pos.IsDraw(0));

    Load(pos, "7k/8/6K1/8/8/8/8/R7 w - - 99 80");
    PlayAll(pos, {"a1a8"});
    EXPECT_TRUE(pos.InCheck());
    EXPECT_FALSE(pos.IsDraw(0)) << "mate on the hundredth ply";

    Load(pos, "6k1/8/4K3/8/8/8/8/R7 w - - 99 80");
    PlayAll(pos, {"a1a8"});
    EXPECT_TRUE(pos.InCheck());
    EXPECT_TRUE(pos.IsDraw(0)) << "a check with a way out on the hundredth ply";
}

TEST(FullPosition, MaterialPhaseAndInsufficientMaterial) {
    struct Case {
        const char* fen;
        bool insufficient;
        int phase;
        int whiteNonPawn, blackNonPawn;
    };
    const Case cases[] = {
        {Position::startFen, false, 24, 3250, 3250},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true, 0, 0, 0},
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true, 1, 320, 0},
        {"4kb2/8/8/8/8/8/8/4K3 b - - 0 1", true, 1, 0, 330},
        {"4kb2/8/8/8/8/8/8/4KB2 w - - 0 1", false, 2, 330, 330},
        {"4k3/8/8/8/8/8/8/4KNN1 w - - 0 1", false, 2, 640, 0},
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", false, 0, 0, 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false, 2, 500, 0},
        {"4k3/8/8/8/8/8/8/QQQ1K3 w - - 0 1", false, 12, 2850, 0},
    };
    for (const Case& c : cases) {
        Position pos;
        Load(pos, c.fen);
        EXPECT_EQ(pos.InsufficientMaterial(), c.insufficient) << c.fen;
        EXPECT_EQ(pos.Phase(), c.phase) << c.fen;
        EXPECT_EQ(pos.NonPawnMaterial(full::White), c.whiteNonPawn) << c.fen;
        EXPECT_EQ(pos.NonPawnMaterial(full::Black), c.blackNonPawn) << c.fen;
    }
}

TEST(FullPosition, SumsAreTheWeightsOfThePieces) {
    // The start position is symmetric; one white knight more is its
    // material and square, from White's side.
    Position pos;
    EXPECT_EQ(pos.PsqMg(), 0);
    EXPECT_EQ(pos.PsqEg(), 0);
    Load(pos, "rnbqkb1r/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const full::Weights& w = pos.GetWeights();
    EXPECT_EQ(pos.PsqMg(), w.material[full::Knight].mg + w.pieceSquare[full::Knight][full::Flip(62)].mg);
    EXPECT_EQ(pos.PsqEg(), w.material[full::Knight].eg + w.pieceSquare[full::Knight][full::Flip(62)].eg);

    // Other weights are used from the next SetFen on.
    full::Weights doubled = full::weights;
    for (auto& pair : doubled.material) pair = {pair.mg * 2, pair.eg * 2};
    pos.UseWeights(&doubled);
    Load(pos, "rnbqkb1r/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(pos.PsqMg(), 2 * w.material[full::Knight].mg + w.pieceSquare[full::Knight][full::Flip(62)].mg);
    std::string why;
    PlayAll(pos, {"b1c3", "e7e5", "c3d5"});
    EXPECT_TRUE(pos.Consistent(&why)) << why;
}

// ---------------------------------------------------------------------------
// The exchange evaluator.

TEST(FullSee, KnownExchanges) {
    struct Case {
        const char* fen;
        const char* move;
        int value;
    };
    const Case cases[] = {
        // An undefended pawn.
        {"1k1r4/1pp4p/p7/4p3/8/P5P1/1PP4P/2K1R3 w - - 0 1", "e1e5", 100},
        // Knight takes pawn, knight takes knight; going on with rook, bishop,
        // queen, queen (from behind the bishop) would lose more for White.
        {"1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - - 0 1", "d3e5", 100 - 320},
        // A queen for a pawn defended by a pawn.
        {"4k3/8/3p4/4p3/8/8/8/4QK2 w - - 0 1", "e1e5", 100 - 950},
        // Rook takes rook, retaken, and the second rook behind takes back.
        {"4r1k1/8/8/4r3/8/8/4R3/4R1K1 w - - 0 1", "e2e5", 500},
        // The same with one defender more: the exchange stops at rook for rook.
        {"4r1k1/4r3/8/4r3/8/8/4R3/4R1K1 w - - 0 1", "e2e5", 0},
        // Pawn takes a knight a pawn defends; with a bishop behind the
        // capturing pawn (x-ray) the recapture would cost Black the pawn too.
        {"4k3/1p6/2n5/3P4/8/8/8/4K3 w - - 0 1", "d5c6", 320 - 100},
        {"4k3/1p6/2n5/3P4/8/5B2/8/4K3 w - - 0 1", "d5c6", 320},
        // A piece defended by the king only, taken by a lone rook and by a
        // rook with a second one behind: the king may not take back then.
        {"4k3/4p3/8/8/8/8/8/4RK2 w - - 0 1", "e1e7", 100 - 500},
        {"4k3/4p3/8/8/8/8/4R3/4RK2 w - - 0 1", "e2e7", 100},
        // En passant on an undefended pawn, and on a defended one.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
        {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
        // A quiet move onto a square a pawn attacks, and one nothing attacks.
        {"4k3/8/4p3/8/8/2N5/8/4K3 w - - 0 1", "c3d5", -320},
        {"4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", "c3d5", 0},
        // A promotion counts as a pawn move; castling exchanges nothing.
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 0},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", -100},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0},
    };
    for (const Case& c : cases) {
        Position pos;
        Load(pos, c.fen);
        Move move;
        for (Move m : Legal(pos))
            if (Position::MoveText(m) == c.move) move = m;
        ASSERT_TRUE(move) << c.move << " in " << c.fen;
        EXPECT_EQ(pos.See(move), c.value) << c.move << " in " << c.fen;
        EXPECT_TRUE(pos.SeeAtLeast(move, c.value)) << c.move << " in " << c.fen;
        EXPECT_FALSE(pos.SeeAtLeast(move, c.value + 1)) << c.move << " in " << c.fen;
    }
}

// ---------------------------------------------------------------------------
// Against stockfish (deep tier).

constexpr const char* stockfishPath = "/usr/games/stockfish";

// Perft divide of each position by stockfish, through a pipe: one map of
// move text to count per position, in order.
std::vector<std::map<std::string, uint64_t>> StockfishDivide(const std::vector<std::string>& fens, int depth) {
    char scriptName[] = "/tmp/tinhawk-perft-XXXXXX";
    const int fd = mkstemp(scriptName);
    EXPECT_GE(fd, 0);
    FILE* script = fdopen(fd, "w");
    for (const std::string& fen : fens) fprintf(script, "position fen %s\ngo perft %d\n", fen.c_str(), depth);
    fprintf(script, "quit\n");
    fclose(script);
    std::vector<std::map<std::string, uint64_t>> divides;
    const std::string command = std::string(stockfishPath) + " < " + scriptName;
    FILE* out = popen(command.c_str(), "r");
    EXPECT_TRUE(out);
    std::map<std::string, uint64_t> current;
    char line[256];
    while (out && fgets(line, sizeof line, out)) {
        char move[16];
        unsigned long long count;
        if (strncmp(line, "Nodes searched", 14) == 0) {
            divides.push_back(current);
            current.clear();
        } else if (sscanf(line, "%15[a-h1-8qrbn]: %llu", move, &count) == 2) {
            current[move] = count;
        }
    }
    if (out) pclose(out);
    remove(scriptName);
    return divides;
}

TEST(FullPositionDeep, RandomPositionsAgreeWithStockfish) {
    SKIP_UNLESS_DEEP();
    if (FILE* probe = fopen(stockfishPath, "r")) {
        fclose(probe);
    } else {
        GTEST_SKIP() << "stockfish is not installed (" << stockfishPath << "): apt-get install stockfish";
    }
    // Positions from random games of every suite position, at random
    // lengths; a third of them with a bias towards captures, so that
    // promotions and thin material come up too.
    std::mt19937_64 random(20261219);
    std::vector<std::string> fens;
    for (const SuiteLine& line : PerftSuite()) {
        for (int game = 0; game < 20; game++) {
            Position pos;
            Load(pos, line.fen);
            const int length = int(random() % 60);
            for (int ply = 0; ply < length; ply++) {
                std::vector<Move> legal = Legal(pos);
                if (legal.empty()) break;
                std::vector<Move> captures;
                for (Move m : legal)
                    if (!m.IsQuiet()) captures.push_back(m);
                if (game % 3 == 0 && !captures.empty()) legal = captures;
                pos.MakeMove(legal[random() % legal.size()]);
            }
            fens.push_back(pos.Fen());
        }
    }
    const int depth = 3;
    const auto divides = StockfishDivide(fens, depth);
    int compared = 0;
    ASSERT_EQ(divides.size(), fens.size()) << "stockfish answered fewer positions";
    for (size_t i = 0; i < fens.size(); i++) {
        Position pos;
        Load(pos, fens[i]);
        std::map<std::string, uint64_t> ours;
        for (Move m : Legal(pos)) {
            pos.MakeMove(m);
            ours[Position::MoveText(m)] = PerftLegal(pos, depth - 1);
            pos.UnmakeMove();
        }
        EXPECT_EQ(ours, divides[i]) << fens[i];
        compared += !ours.empty();
    }
    EXPECT_GT(compared, 400) << "too few positions with moves";
}

}  // namespace
