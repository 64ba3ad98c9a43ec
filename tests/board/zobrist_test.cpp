// SPDX-License-Identifier: GPL-3.0-or-later
// Zobrist keys: the generator against the C library's drand48, the draw
// order, the uniqueness check and the keys of positions reached by moves.
#include <cstdlib>

#include "boardtest.h"

using namespace boardtest;

namespace {

// Holds the hash-key code to exact bit values. Some tests seed the key fill and the C library's
// generator alike, so one draw too many or too few shifts each later key and shows up as a
// mismatch. Others overwrite global key tables on purpose, or play moves and compare the key
// stored per ply in hashHistory with ComputeKey or with an XOR built by hand from the tables.
class ZobristTest : public BoardTest {};

TEST_F(ZobristTest, GeneratorIsDrand48) {
    // The documented first step from seed 0.
    SeedRandom(0);
    // Seed 0 starts the 48-bit state at 0x330E, and 0x330E * 0x5DEECE66D + 0xB modulo 2^48 is
    // 0x2BBB62DC5101. Dividing by 2^48 is exact in a double, so plain equality is sound here.
    EXPECT_EQ(NextRandom(), double(0x2BBB62DC5101ULL) / double(1ULL << 48));
    for (uint32_t seed : {0u, 1u, 1700000000u, 0xFFFFFFFFu}) {
        SeedRandom(seed);
        srand48(long(seed));
        for (int i = 0; i < 1000; i++) ASSERT_EQ(NextRandom(), drand48()) << "seed " << seed;
    }
}

// Key words as the fill draws them, for checking the draw order.
uint64_t DrawReferenceKey() {
    auto word = [] {
        for (;;) {
            // drand48 stays below 1, so the word is at most 0xFFFFFFFE. A zero word is drawn
            // again, which uses up an extra draw.
            uint32_t w = uint32_t(int64_t(drand48() * 4294967295.0));
            if (w) return uint64_t(w);
        }
    };
    // The low word needs its own statement: C++ leaves the order of the two operands of | open,
    // and a swap would exchange the halves.
    uint64_t low = word();
    return low | (word() << 32);
}

TEST_F(ZobristTest, DrawOrder) {
    const uint32_t seed = 77;
    InitHashKeys(seed);
    srand48(seed);
    std::vector<uint64_t> draws;
    for (int i = 0; i < 872; i++) draws.push_back(DrawReferenceKey());
    // Per square 12 keys then the file's en-passant key; per file 8 such
    // groups, then movedHash and the four castling keys: 109 draws per file.
    EXPECT_EQ(pawnHashTable[WHITE][Sq("a1")], draws[0]);
    EXPECT_EQ(pawnHashTable[BLACK][Sq("a1")], draws[1]);
    EXPECT_EQ(kingHashTable[BLACK][Sq("a1")], draws[11]);
    EXPECT_EQ(pawnHashTable[WHITE][Sq("a2")], draws[13]);
    // An en-passant key is drawn on all eight squares of a file and the last one stays: a8 is
    // group 7, so 7 * 13 + 12 = draw 103.
    EXPECT_EQ(enPassantHashTable[1], draws[7 * 13 + 12]);
    EXPECT_EQ(knightHashTable[WHITE][Sq("b1")], draws[109 + 2]);
    // movedHash and the castling keys are likewise redrawn per file, so the values from the
    // h-file's block, starting at 7 * 109 = 763, survive.
    EXPECT_EQ(movedHash, draws[7 * 109 + 104]);
    EXPECT_EQ(castlingHashTable[WHITE][0], draws[7 * 109 + 105]);
    EXPECT_EQ(castlingHashTable[BLACK][1], draws[7 * 109 + 108]);
}

TEST_F(ZobristTest, FreshKeysAreNonZeroUniqueAndOnlyOnTheBoard) {
    InitHashKeys();  // from the clock
    const uint64_t (*tables[])[squareEntries] = {pawnHashTable, knightHashTable, bishopHashTable,
                                                 rookHashTable, queenHashTable, kingHashTable};
    for (auto table : tables)
        for (int colour = 0; colour < 2; colour++)
            for (int s = 0; s < squareEntries; s++) {
                bool onBoard = FileOf(Square(s)) >= 1 && FileOf(Square(s)) <= 8 && s >= A1;
                if (onBoard) {
                    // The halves are tested apart because a key with one zero half would still be
                    // non-zero as a whole.
                    EXPECT_NE(KeyLow(table[colour][s]), 0u);
                    EXPECT_NE(KeyHigh(table[colour][s]), 0u);
                } else {
                    EXPECT_EQ(table[colour][s], 0u);
                }
            }
    EXPECT_EQ(Quietly([] { CheckHashKeys(); }), "");
}

TEST_F(ZobristTest, DuplicatesAreReportedInWalkOrder) {
    // Two pairs of equal keys give four lines, since both members of a pair are reported.
    pawnHashTable[WHITE][Sq("a1")] = knightHashTable[BLACK][Sq("b2")];
    movedHash = castlingHashTable[BLACK][1];
    EXPECT_EQ(Quietly([] { CheckHashKeys(); }),
              "ERROR: pawnHashTable[ White ][ a1 ] not unique\n"
              "ERROR: knightHashTable[ Black ][ b2 ] not unique\n"
              "ERROR: movedHash not unique\n"
              "ERROR: castlingHashTable[ Black ][ 1 ] not unique\n");
}

TEST_F(ZobristTest, PieceCodeWithoutKindGetsZeroKeys) {
    const uint64_t* table = nullptr;
    EXPECT_EQ(Quietly([&] { table = GetHashTable(0x81, WHITE); }),
              "ERROR: wrong piece 129 in GetHashTable\n");
    for (int s = 0; s < squareEntries; s++) EXPECT_EQ(table[s], 0u);
    EXPECT_EQ(GetHashTable(KNIGHT | BLACK, BLACK), knightHashTable[BLACK]);
}

TEST_F(ZobristTest, StartKeyAndKnightsThereAndBack) {
    StartPosition();
    uint64_t start = hashHistory[0];
    EXPECT_EQ(start, ComputeKey());
    for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
        Play(move);
        EXPECT_EQ(irreversiblePly[gamePly], 0);
    }
    EXPECT_EQ(gamePly, 4);
    EXPECT_EQ(hashHistory[4], start);
    EXPECT_NE(hashHistory[2], hashHistory[0]);  // other knight squares
}

TEST_F(ZobristTest, EnPassantFileComesAndGoes) {
    StartPosition();
    Play("e2e4");
    EXPECT_EQ(epHistory[1], Sq("e3"));
    const uint64_t* pawns = pawnHashTable[WHITE];
    // The e-file is number 5. Its key enters although no black pawn stands ready to capture on e3.
    EXPECT_EQ(hashHistory[1],
              hashHistory[0] ^ pawns[Sq("e2")] ^ pawns[Sq("e4")] ^ enPassantHashTable[5] ^ movedHash);
    Play("g8f6");
    EXPECT_EQ(epHistory[2], NO_EP);
    const uint64_t* knights = knightHashTable[BLACK];
    // XORing the same file key a second time takes it out again.
    EXPECT_EQ(hashHistory[2], hashHistory[1] ^ knights[Sq("g8")] ^ knights[Sq("f6")] ^
                                  enPassantHashTable[5] ^ movedHash);
}

}  // namespace
