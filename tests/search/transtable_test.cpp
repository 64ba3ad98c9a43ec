// SPDX-License-Identifier: GPL-3.0-or-later
// The transposition table: entry packing, mate distances, the replacement
// policies in one and two levels, stale entries, the size rules and the
// initialisation report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "classic/eval.h"
#include "classic/search.h"

namespace {

// Drives the transposition table directly, with no search behind it. A test makes up a key, puts
// it into hashHistory at gamePly, where TtStore and TtProbe take it from, and then checks both
// what a probe returns and the raw words of the slots. The gap between gamePly and startPly stands
// for the distance from the root, and moving both together lets entries age. Tests change the
// engine's global switches freely because SetUp rebuilds the state before each fixture test;
// inside a test, loops over cases empty the slots themselves. The entry size is pinned because the
// size tests count 20 bytes per entry.
static_assert(sizeof(TtEntry) == 20, "an entry is five 32-bit words");

// A fresh engine with a small table (b = 10: 512 first-level slots), every
// switch at its default and keep method New, on an empty board whose keys
// the tests write themselves.
class TransTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        ResetEngineState();
        SetUpGame(nullptr, 99, 10);
        testing::internal::GetCapturedStdout();
        searchCounters = SearchCounters{};
        // The board, the side and the plies are set after SetUpGame, so that its own position does
        // not replace them.
        memset(board, 0, sizeof board);
        sideToMove = WHITE;
        // With startPly equal to gamePly the distance from the root is 0, so mate scores too come
        // back as stored unless a test moves one of the two plies.
        startPly = 100;
        gamePly = 100;
    }

    // A key with the given first-level index and check bits above it.
    static uint64_t Key(uint32_t index, uint32_t check, uint32_t high) {
        // With nrTtBits at 9, Key(7, 3, h) has the low word 3 * 512 + 7 = 1543. The index must
        // stay below 512, or it runs into the check bits. Two keys with the same index and
        // different check or high parts compete for the same slots.
        uint32_t low = (check << nrTtBits) | index;
        return (uint64_t(high) << 32) | low;
    }

    // The key goes into the history entry of the current ply, so a test that moves gamePly must do
    // so before it stores or probes.
    static void Store(uint64_t key, int depth, uint8_t flag, const Move& move, int16_t score,
                      uint32_t nodes) {
        hashHistory[gamePly] = key;
        TtStore(depth, Bound(flag), move, score, nodes);
    }

    // For tests where the move and the score do not matter: e2-e4 with score 25. Only the key,
    // depth, flag and node count are left to choose, which are what the keep methods compare.
    static void Store(uint64_t key, int depth, uint8_t flag, uint32_t nodes) {
        Store(key, depth, flag, Move{MakeSquare(5, 2), MakeSquare(5, 4), 0, 0, DOUBLE_STEP}, 25,
              nodes);
    }

    // The hit is also written on a miss, when its depth becomes -1, so a test must check the
    // result before it trusts the other fields.
    static bool Probe(uint64_t key, TtHit& hit) {
        hashHistory[gamePly] = key;
        return TtProbe(hit) == 1;
    }

    // These return references into the live table, so a later store changes what they show. In a
    // slot, the low two bits of word 0 are the flag, with 0 for an empty slot; word 1 is the high
    // half of the key, word 2 starts with the move's squares, word 3 is the node count and the low
    // byte of word 4 is the stamp.
    static const TtEntry& FirstSlot(uint64_t key) { return *TtFirstSlot(key); }
    // The two levels of an index lie side by side, so the second slot is the entry right after the
    // first.
    static const TtEntry& SecondSlot(uint64_t key) { return TtFirstSlot(key)[1]; }

};

std::string Describe(const Move& m) {
    char text[64];
    snprintf(text, sizeof text, "from %d to %d captured %d promotion %d flags %d", m.from, m.to,
             m.captured, m.promotion, m.flags);
    return text;
}

// ---------------------------------------------------------------------------
// Packing
// ---------------------------------------------------------------------------

TEST_F(TransTableTest, EveryPairOfSquaresSurvivesTheRoundTrip) {
    // One key serves all 4096 pairs: a store for the same position overwrites its entry, so each
    // probe sees the move just written.
    uint64_t key = Key(7, 3, 0x12345678);
    TtHit hit;
    for (int from = 0; from < 64; from++) {
        for (int to = 0; to < 64; to++) {
            Move move{MakeSquare(from / 8 + 1, from % 8 + 1), MakeSquare(to / 8 + 1, to % 8 + 1), 0,
                      0, 0};
            Store(key, 4, 1, move, 0, 1);
            ASSERT_TRUE(Probe(key, hit));
            ASSERT_TRUE(SameMove(hit.move, move)) << Describe(hit.move);
        }
    }
    // Compact squares are file-major: a2 is 1, b1 is 8.
    Store(key, 4, 1, Move{MakeSquare(1, 2), MakeSquare(2, 1), 0, 0, 0}, 0, 1);
    // The from square fills the top six bits of word 2 and the to square the six below. The first
    // shift needs no mask, as nothing lies above those bits in a 32-bit word.
    EXPECT_EQ(FirstSlot(key).word[2] >> 26, 1u);
    EXPECT_EQ((FirstSlot(key).word[2] >> 20) & 63, 8u);
}

TEST_F(TransTableTest, EveryMoveKindAndPromotionIsDecodedForTheSideToMove) {
    struct Kind {
        uint8_t flags;
        bool capture, enPassant, promotion;
    };
    const Kind kinds[] = {
        {0x00, false, false, false}, {DOUBLE_STEP, false, false, false},
        {SHORT_CASTLE, false, false, false}, {LONG_CASTLE, false, false, false},
        {EN_PASSANT | CAPTURE, true, true, false}, {CAPTURE, true, false, false},
        {PROMOTION, false, false, true}, {CAPTURE | PROMOTION, true, false, true},
    };
    const Piece promotions[] = {KNIGHT, BISHOP, ROOK, QUEEN};
    uint64_t key = Key(11, 5, 0xCAFE0001);
    Square from = MakeSquare(4, 7), to = MakeSquare(5, 8);

    for (uint8_t side : {WHITE, BLACK}) {
        sideToMove = side;
        // The victim has the colour opposite to the mover. It stays on the target square for the
        // quiet kinds too, which must still read back with nothing captured.
        Piece victim = side == WHITE ? Piece(ROOK) : Piece(KNIGHT | WHITE);
        board[to] = victim;
        for (const Kind& kind : kinds) {
            for (Piece promoted : promotions) {
                // The promotion piece is filled in for every kind, also for those that do not
                // promote, to show that the flags alone decide whether it comes back.
                Move stored{from, to, uint8_t(kind.capture ? victim : 0),
                            uint8_t(promoted | side), kind.flags};
                Store(key, 3, 1, stored, 0, 1);
                TtHit hit;
                ASSERT_TRUE(Probe(key, hit));
                Move expected = stored;
                expected.promotion = kind.promotion ? uint8_t(promoted | side) : 0;
                // For en passant the captured piece is a pawn of the other side, whatever stands
                // on the target square; here that is a rook or a knight.
                if (kind.enPassant) expected.captured = uint8_t(PAWN | (side == WHITE ? 0 : 1));
                EXPECT_TRUE(SameMove(hit.move, expected))
                    << "flags " << int(kind.flags) << " promotion " << int(promoted) << ": "
                    << Describe(hit.move);
            }
        }
    }
}

TEST_F(TransTableTest, UnknownFieldsPackAsZero) {
    uint64_t key = Key(2, 9, 77);
    TtHit hit;
    // The empty move and squares off the board read back as a1, flags the
    // kinds do not know as a quiet move.
    const Move odd[] = {
        {0, 0, 0, 0, 0},
        {16, 200, 0, 0, 0x40},
        {MakeSquare(3, 3), MakeSquare(3, 4), 0, 0, EN_PASSANT},
        {MakeSquare(3, 3), MakeSquare(3, 4), 0, uint8_t(KING | WHITE), PROMOTION},
    };
    // EN_PASSANT without CAPTURE is not a known kind and loses its flag. A promotion to a king
    // comes back as a knight in the colour of the side to move, which SetUp made white.
    const Move expected[] = {
        {A1, A1, 0, 0, 0},
        {A1, A1, 0, 0, 0},
        {MakeSquare(3, 3), MakeSquare(3, 4), 0, 0, 0},
        {MakeSquare(3, 3), MakeSquare(3, 4), 0, uint8_t(KNIGHT | WHITE), PROMOTION},
    };
    for (size_t i = 0; i < std::size(odd); i++) {
        Store(key, 1, 2, odd[i], 0, 1);
        ASSERT_TRUE(Probe(key, hit));
        EXPECT_TRUE(SameMove(hit.move, expected[i])) << i << ": " << Describe(hit.move);
    }
}

TEST_F(TransTableTest, DepthScoreNodesAndStampAreKept) {
    uint64_t key = Key(300, 1000, 0xFFFFFFFF);
    TtHit hit;
    struct Case {
        int depth;
        uint8_t flag;
        int16_t score;
        uint32_t nodes;
        int8_t depthRead;
    };
    // The cases reach the ends of the fields: a depth of 40 is cut to 31, scores run to 16000
    // either way, and the node count uses all 32 bits.
    const Case cases[] = {
        {0, 1, 0, 0, 0},           {31, 2, -16000, 1, 31},        {40, 3, 16000, 0xFFFFFFFF, 31},
        {7, 1, 9899, 123456, 7},   {12, 2, -9899, 99, 12},        {5, 3, -1, 42, 5},
    };
    // The ply 0x1FE does not fit in one byte, so the check of the stamp sees only its low byte,
    // 0xFE.
    startPly = 0x1FE;
    gamePly = startPly;
    for (const Case& c : cases) {
        Store(key, c.depth, c.flag, Move{E1, G1, 0, 0, SHORT_CASTLE}, c.score, c.nodes);
        ASSERT_TRUE(Probe(key, hit));
        EXPECT_EQ(hit.depth, c.depthRead);
        EXPECT_EQ(hit.flag, c.flag);
        EXPECT_EQ(hit.value, c.score);
        EXPECT_EQ(hit.nodes, c.nodes);
        EXPECT_EQ(FirstSlot(key).word[4] & 0xFF, 0xFEu);
    }
    // A depth of 40 stored as 31 compares as 31 under Deep: 30 does not
    // replace it, 31 does.
    keepMethod = KeepDeep;
    // With one level the loser is dropped, so word 1 of the first slot tells which key won. Both
    // entries are bounds with equal node counts, which leaves the depth to decide.
    twoLevelTable = 0;
    Store(key, 40, 2, 5);
    uint64_t other = Key(300, 1001, 0xFFFFFFFE);
    Store(other, 30, 2, 5);
    EXPECT_EQ(FirstSlot(key).word[1], KeyHigh(key));
    Store(other, 31, 2, 5);
    EXPECT_EQ(FirstSlot(key).word[1], KeyHigh(other));
}

// ---------------------------------------------------------------------------
// Mate scores travel with the distance from the root
// ---------------------------------------------------------------------------

TEST_F(TransTableTest, MateScoresAreReadRelativeToTheRoot) {
    struct Case {
        int16_t stored;
        int storeDistance, probeDistance;
        int16_t read;
    };
    // A mate score shifts by the difference of the distances: 9990 stored at 3 and probed at 5
    // reads 9990 + 3 - 5 = 9988, and probed nearer the root it grows. The shift starts at 9900
    // either way; 9899 is an ordinary score and stays. In the last case -16000 at distance 5 would
    // need -16005, so it is held at -16000 and the read adds the 5 back, giving -15995.
    const Case cases[] = {
        {9990, 3, 3, 9990},   {9990, 3, 5, 9988},   {-9990, 3, 5, -9988}, {9990, 5, 3, 9992},
        {9900, 0, 2, 9898},   {-9900, 0, 2, -9898}, {9899, 3, 5, 9899},   {-9899, 3, 5, -9899},
        // A bound pushed below the field by the distance keeps its sign.
        {-16000, 5, 5, -15995},
    };
    uint64_t key = Key(40, 2, 99);
    for (const Case& c : cases) {
        // Only gamePly moves, so the distance changes while the age of the entry does not.
        gamePly = uint16_t(startPly + c.storeDistance);
        Store(key, 2, 1, Move{}, c.stored, 1);
        gamePly = uint16_t(startPly + c.probeDistance);
        TtHit hit;
        ASSERT_TRUE(Probe(key, hit));
        EXPECT_EQ(hit.value, c.read) << c.stored << " stored at distance " << c.storeDistance;
    }
}

// ---------------------------------------------------------------------------
// Probing
// ---------------------------------------------------------------------------

TEST_F(TransTableTest, ProbeChecksBothKeyWordsAndCountsSlots) {
    uint64_t a = Key(9, 4, 500);
    Store(a, 3, 1, 10);
    TtHit hit;
    EXPECT_TRUE(Probe(a, hit));
    EXPECT_FALSE(Probe(Key(9, 4, 501), hit));  // other high word
    EXPECT_EQ(hit.depth, -1);
    EXPECT_FALSE(Probe(Key(9, 5, 500), hit));  // other check bits of the low word
    EXPECT_FALSE(Probe(Key(10, 4, 500), hit)); // empty slot: one read only
    // Hit, two reads each for the two mismatches (second slot empty), one read for the empty slot.
    EXPECT_EQ(ttReads, 6u);
    EXPECT_EQ(ttHits, 1u);

    twoLevelTable = 0;
    ttReads = 0;
    // With one level a mismatch in the first slot ends the probe, so the same miss costs one read
    // instead of two.
    EXPECT_FALSE(Probe(Key(9, 5, 500), hit));
    EXPECT_EQ(ttReads, 1u);
}

// ---------------------------------------------------------------------------
// Replacement
// ---------------------------------------------------------------------------

enum Slot { EMPTY_SLOT, OLD_ENTRY, NEW_ENTRY };

// One collision: an old entry is stored, then a new one with the same index, and first and second
// name what each slot must hold afterwards. The keep numbers are those of KeepMethod: 0 New, 1
// Old, 2 Deep, 3 Big1, 4 BigAll. Flag 1 is an exact score, 2 and 3 are bounds.
struct KeepCase {
    const char* name;
    int keep;
    uint8_t twoLevels, useFlagOn;
    int oldDepth;
    uint8_t oldFlag;
    uint32_t oldNodes;
    int newDepth;
    uint8_t newFlag;
    uint32_t newNodes;
    Slot first, second;
};

// Depth and nodes usually point opposite ways, so that only the intended rule can give the result:
// in "Deep, shallower" the new entry loses with depth 5 against 6 despite 900 nodes against 5.
// With one level and useFlag on, an exact score displaces a bound even under Old. With two levels
// that does not hold for Old, and New leaves the first slot alone and puts the newcomer into the
// second.
const KeepCase keepCases[] = {
    // One level.
    {"New", 0, 0, 1, 9, 2, 900, 1, 2, 5, NEW_ENTRY, EMPTY_SLOT},
    {"Old", 1, 0, 1, 1, 2, 5, 9, 2, 900, OLD_ENTRY, EMPTY_SLOT},
    {"Old, exact over bound", 1, 0, 1, 9, 3, 900, 1, 1, 5, NEW_ENTRY, EMPTY_SLOT},
    {"Old, exact over exact", 1, 0, 1, 9, 1, 900, 1, 1, 5, OLD_ENTRY, EMPTY_SLOT},
    {"Old, exact over bound without useFlag", 1, 0, 0, 9, 3, 900, 1, 1, 5, OLD_ENTRY, EMPTY_SLOT},
    {"Deep, shallower", 2, 0, 1, 6, 2, 5, 5, 2, 900, OLD_ENTRY, EMPTY_SLOT},
    {"Deep, equal", 2, 0, 1, 6, 2, 900, 6, 2, 5, NEW_ENTRY, EMPTY_SLOT},
    {"Deep, exact over bound", 2, 0, 1, 6, 2, 900, 1, 1, 5, NEW_ENTRY, EMPTY_SLOT},
    {"Big1, smaller", 3, 0, 1, 1, 2, 100, 9, 2, 99, OLD_ENTRY, EMPTY_SLOT},
    {"Big1, equal", 3, 0, 1, 9, 2, 100, 1, 2, 100, NEW_ENTRY, EMPTY_SLOT},
    {"BigAll, smaller", 4, 0, 1, 1, 2, 100, 9, 2, 99, OLD_ENTRY, EMPTY_SLOT},
    {"BigAll, larger", 4, 0, 1, 9, 2, 100, 1, 2, 101, NEW_ENTRY, EMPTY_SLOT},
    // Two levels: a winner pushes the old entry down, a loser goes down itself.
    {"2 New", 0, 1, 1, 1, 2, 5, 9, 2, 900, OLD_ENTRY, NEW_ENTRY},
    {"2 Old", 1, 1, 1, 1, 2, 5, 9, 2, 900, OLD_ENTRY, NEW_ENTRY},
    {"2 Old, exact over bound", 1, 1, 1, 9, 3, 900, 1, 1, 5, OLD_ENTRY, NEW_ENTRY},
    {"2 Deep, shallower", 2, 1, 1, 6, 2, 5, 5, 2, 900, OLD_ENTRY, NEW_ENTRY},
    {"2 Deep, equal", 2, 1, 1, 6, 2, 900, 6, 2, 5, NEW_ENTRY, OLD_ENTRY},
    {"2 Big1, smaller", 3, 1, 1, 1, 2, 100, 9, 2, 99, OLD_ENTRY, NEW_ENTRY},
    {"2 Big1, equal", 3, 1, 1, 9, 2, 100, 1, 2, 100, NEW_ENTRY, OLD_ENTRY},
    {"2 BigAll, smaller", 4, 1, 1, 1, 2, 100, 9, 2, 99, OLD_ENTRY, NEW_ENTRY},
    {"2 BigAll, larger", 4, 1, 1, 9, 2, 100, 1, 2, 101, NEW_ENTRY, OLD_ENTRY},
};

TEST_F(TransTableTest, KeepMethodsDecideCollisions) {
    const uint64_t oldKey = Key(21, 1, 0x0A0A0A0A), newKey = Key(21, 2, 0x0B0B0B0B);
    for (const KeepCase& c : keepCases) {
        SCOPED_TRACE(c.name);
        // Clearing word 0 is enough to empty a slot, because its flag bits become 0. The other
        // words keep old contents, so an empty slot is checked by its flag alone. The loop covers
        // both levels, 2 * 512 slots.
        for (uint32_t i = 0; i < (2u << nrTtBits); i++) transTable[i].word[0] = 0;
        ttCollisions = 0;
        keepMethod = KeepMethod(c.keep);
        twoLevelTable = c.twoLevels;
        useFlag = c.useFlagOn;

        Store(oldKey, c.oldDepth, c.oldFlag, c.oldNodes);
        Store(newKey, c.newDepth, c.newFlag, c.newNodes);

        EXPECT_EQ(ttCollisions, 1u);
        const TtEntry* slots[2] = {&FirstSlot(oldKey), &SecondSlot(oldKey)};
        const Slot want[2] = {c.first, c.second};
        for (int s = 0; s < 2; s++) {
            if (want[s] == EMPTY_SLOT) {
                EXPECT_EQ(slots[s]->word[0] & 3, 0u) << "slot " << s;
                continue;
            }
            const bool isNew = want[s] == NEW_ENTRY;
            EXPECT_EQ(slots[s]->word[1], KeyHigh(isNew ? newKey : oldKey)) << "slot " << s;
            EXPECT_EQ(slots[s]->word[3], isNew ? c.newNodes : c.oldNodes) << "slot " << s;
        }
        // What the slots hold is what probes find.
        TtHit hit;
        // A probe must find an entry in either slot, and must miss the one that was dropped.
        EXPECT_EQ(Probe(oldKey, hit), c.first == OLD_ENTRY || c.second == OLD_ENTRY);
        EXPECT_EQ(Probe(newKey, hit), c.first == NEW_ENTRY || c.second == NEW_ENTRY);
    }
}

TEST_F(TransTableTest, TwoLevelsKeepTheFirstPositionAndTheNewestCollision) {
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        for (uint32_t i = 0; i < (2u << nrTtBits); i++) transTable[i].word[0] = 0;
        keepMethod = KeepMethod(keep);
        const uint64_t a = Key(3, 1, 1), b = Key(3, 2, 2), c = Key(3, 3, 3);
        // All three share index 3: a takes the first slot, b the second, and c then displaces b
        // although b is deeper, exact and has 900 nodes against 2. The second level takes the
        // newest loser without comparing.
        Store(a, 1, 1, 1);
        Store(b, 9, 1, 900);
        Store(c, 2, 2, 2);
        TtHit hit;
        EXPECT_TRUE(Probe(a, hit));
        EXPECT_FALSE(Probe(b, hit));
        EXPECT_TRUE(Probe(c, hit));
        EXPECT_EQ(SecondSlot(a).word[1], KeyHigh(c));
    }
}

TEST_F(TransTableTest, TheSamePositionIsAlwaysOverwritten) {
    const uint64_t a = Key(50, 6, 0x600D);
    for (int twoLevels : {0, 1}) {
        for (int keep = 0; keep <= 4; keep++) {
            SCOPED_TRACE(testing::Message() << "keep " << keep << " levels " << twoLevels + 1);
            for (uint32_t i = 0; i < (2u << nrTtBits); i++) transTable[i].word[0] = 0;
            twoLevelTable = uint8_t(twoLevels);
            keepMethod = KeepMethod(keep);
            ttCollisions = 0;
            Store(a, 20, 1, 100000);
            // The second store is worse in depth, flag and nodes, yet it must win under every
            // method, since two entries for one position would make the probe's answer depend on
            // the slot order. It counts as no collision and leaves the second slot empty.
            Store(a, 1, 2, 3);
            TtHit hit;
            ASSERT_TRUE(Probe(a, hit));
            EXPECT_EQ(hit.depth, 1);
            EXPECT_EQ(hit.flag, 2);
            EXPECT_EQ(hit.nodes, 3u);
            EXPECT_EQ(ttCollisions, 0u);
            EXPECT_EQ(SecondSlot(a).word[0] & 3, 0u);
        }
    }
}

// ---------------------------------------------------------------------------
// Stale entries
// ---------------------------------------------------------------------------

TEST_F(TransTableTest, StaleEntriesGiveWayWhateverTheKeepMethod) {
    const uint64_t a = Key(77, 1, 0xA), b = Key(77, 2, 0xB);
    struct Case {
        uint16_t writtenAt, storedAt;
        bool stale;
    };
    // The age counts whole plies, past the stamp's low byte.
    const Case cases[] = {{10, 730, false}, {10, 731, true}, {0, 721, true}, {300, 600, false}};
    for (const Case& c : cases) {
        for (int twoLevels : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.writtenAt << " -> " << c.storedAt << ", levels "
                                            << twoLevels + 1);
            for (uint32_t i = 0; i < (2u << nrTtBits); i++) transTable[i].word[0] = 0;
            twoLevelTable = uint8_t(twoLevels);
            keepMethod = KeepOld;  // Old never gives way to a live entry
            ttCollisions = 0;
            startPly = gamePly = c.writtenAt;
            Store(a, 30, 1, 1000000);
            startPly = gamePly = c.storedAt;
            // The newcomer has depth 0, a bound and one node against an exact entry of depth 30
            // with a million nodes, so only age can let it win.
            Store(b, 0, 2, 1);

            // Displacing a stale entry is not counted as a collision.
            EXPECT_EQ(ttCollisions, c.stale ? 0u : 1u);
            EXPECT_EQ(FirstSlot(a).word[1], KeyHigh(c.stale ? b : a));
            if (twoLevels) {
                // With two levels a stale entry is pushed down into the second slot rather than
                // dropped, while a live one keeps the first slot and sends the newcomer down.
                EXPECT_EQ(SecondSlot(a).word[1], KeyHigh(c.stale ? a : b));
            }
        }
    }
    // With timeStamp off a store never ages anything out.
    for (uint32_t i = 0; i < (2u << nrTtBits); i++) transTable[i].word[0] = 0;
    timeStamp = 0;
    twoLevelTable = 0;
    startPly = gamePly = 0;
    Store(a, 30, 1, 1000000);
    // At age 900 the entry would be stale, but with timeStamp off Old keeps it.
    startPly = gamePly = 900;
    Store(b, 0, 2, 1);
    EXPECT_EQ(FirstSlot(a).word[1], KeyHigh(a));
}

TEST_F(TransTableTest, ClearStaleEntriesEmptiesOnlyOldSlotsOfBothLevels) {
    // With timeStamp off the stores retire nothing, so every removal below comes from
    // ClearStaleEntries, which works without that switch.
    timeStamp = 0;
    const uint64_t old1 = Key(1, 1, 1), recent = Key(2, 1, 2), oldSecond = Key(2, 2, 3);
    startPly = gamePly = 10;
    Store(old1, 1, 1, 1);
    startPly = gamePly = 300;
    Store(recent, 1, 1, 1);
    startPly = gamePly = 10;
    Store(oldSecond, 1, 1, 1);  // collides: New puts it into the second level
    ASSERT_EQ(SecondSlot(recent).word[1], KeyHigh(oldSecond));
    ASSERT_EQ(CountFilledEntries(), 3u);

    // At ply 735 the entries from ply 10 are 725 plies old and go; the one from ply 300 is 435 old
    // and stays, although its neighbour in the second slot is emptied.
    startPly = gamePly = 735;
    ClearStaleEntries();
    TtHit hit;
    EXPECT_FALSE(Probe(old1, hit));
    EXPECT_TRUE(Probe(recent, hit));
    EXPECT_FALSE(Probe(oldSecond, hit));
    EXPECT_EQ(CountFilledEntries(), 1u);
}

// ---------------------------------------------------------------------------
// Statistics
// ---------------------------------------------------------------------------

TEST_F(TransTableTest, StatisticsCountOnlyTheSlotsInUse) {
    Store(Key(4, 1, 1), 1, 1, 1);
    Store(Key(4, 2, 2), 1, 1, 1);  // second level
    EXPECT_EQ(CountFilledEntries(), 2u);
    // Two levels have 2 * 512 = 1024 slots, so two entries fill 200 / 1024 percent. With one level
    // the second slots are left out of both the count and the total, giving 100 / 512.
    EXPECT_DOUBLE_EQ(FilledPercentage(2), 200.0 / 1024);
    twoLevelTable = 0;
    EXPECT_EQ(CountFilledEntries(), 1u);
    EXPECT_DOUBLE_EQ(FilledPercentage(1), 100.0 / 512);
}

TEST_F(TransTableTest, ExpectedCollisionsFollowTheBirthdayEstimate) {
    // The estimate needs only the number of slots, so nrTtBits is changed without allocating a
    // table to match. No store or probe may run until the old value is back, or the index would
    // reach past the table.
    uint8_t bits = nrTtBits;
    // N = 262144 slots either way: one level of 2^18 or two of 2^17.
    nrTtBits = 18;
    twoLevelTable = 0;
    // 100000 positions spread at random over 262144 slots fill about 83137 of them, so about
    // 16862.9 land on a taken slot; the whole part is expected.
    EXPECT_EQ(ExpectedCollisions(100000), 16862u);
    EXPECT_EQ(ExpectedCollisions(0), 0u);
    nrTtBits = 17;
    twoLevelTable = 1;
    EXPECT_EQ(ExpectedCollisions(100000), 16862u);
    nrTtBits = bits;
}

// ---------------------------------------------------------------------------
// Size rules
// ---------------------------------------------------------------------------

// "memory" is a ceiling in megabytes: the largest supported table that fits
// (1.25, 2.5, 5, 10, 20, 80 or 160 MB), else the smallest.
TEST(TableSize, MemoryCommandChoosesTheLargestTableThatFits) {
    // The entry count is 2 to the given bits. 21 bits would take 40 MB but are not offered, so 40
    // to 79 stay at 20 bits. Zero, negative and too small sizes get the smallest table, 16 bits.
    const int cases[][2] = {
        {-5, 16}, {0, 16},  {1, 16},  {2, 16},  {3, 17},   {4, 17},   {5, 18},
        {9, 18},  {10, 19}, {17, 19}, {19, 19}, {20, 20},  {40, 20},  {68, 20},
        {79, 20}, {80, 22}, {84, 22}, {159, 22}, {160, 23}, {500, 23}, {2147483647, 23},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoryCommandBits(c[0]), c[1]) << c[0];
        // Never more bytes than the GUI allows, once the smallest table fits.
        if (c[0] >= 2) {
            // For 5 MB this is an exact fit: 262144 * 20 = 5242880 = 5 * 1048576. Both sides are
            // 64-bit, since the largest case would overflow an int.
            EXPECT_LE((int64_t(1) << c[1]) * 20, int64_t(c[0]) << 20) << c[0];
        }
    }
}

// ---------------------------------------------------------------------------
// Initialisation
// ---------------------------------------------------------------------------

TEST_F(TransTableTest, DefaultInitialisationReport) {
    // An entry is stored and three switches are turned off first, so the checks at the end show
    // that the initialisation itself empties the table and restores the defaults.
    Store(Key(1, 1, 1), 1, 1, 1);
    twoLevelTable = ttMove = timeStamp = 0;
    testing::internal::CaptureStdout();
    InitTransTable(0);
    std::string report = testing::internal::GetCapturedStdout();

    // The whole text is compared, so any change of wording, order or spacing in the report fails
    // here.
    EXPECT_EQ(report,
              "Choosing default transpo 1\n"
              "Choosing default ref 1\n"
              "Choosing default nrTtBits 19\n"
              "Choosing default twoLevelTable 1\n"
              "Choosing default ttValue 1\n"
              "Choosing default ttMove 1\n"
              "Choosing default timeStamp 1\n"
              "Choosing default useFlag 1\n"
              "\nSettings\n"
              "--------\n"
              "Refutation table   : true\n"
              "Transposition table: true\n"
              "\nClearing entries with age 721 ply\n"
              "Keepmethod   : New\n"
              "TwoLevelTable: true\n"
              "UseTtValue   : true\n"
              "UseTtMove    : true\n"
              "useFlag      : true\n"
              "timeStamp    : true\n"
              "Initializing transposition table (524288 entries * 20) --> 10485760 bytes\n");
    // The size of 19 bits in the report includes one bit for the second level, which leaves 18
    // index bits: 2 * 262144 = 524288 entries.
    EXPECT_EQ(nrTtBits, 18);
    EXPECT_EQ(twoLevelTable + ttMove + timeStamp, 3);
    EXPECT_EQ(CountFilledEntries(), 0u);
}

TEST_F(TransTableTest, KeepMethodComesFromTheFirstFlagInItsOrder) {
    struct Case {
        int32_t useNew, useOld, useDeep, useBig1, useBigAll;
        int previous;
        const char* name;
    };
    // The order is New, Big1, BigAll, Deep, Old, which is not the numeric order of the methods.
    // With no flag set the previous method stays, as in the last case. In the other cases the
    // previous method differs from the expected one, so leaving it unchanged would show.
    const Case cases[] = {
        {1, 1, 1, 1, 1, 4, "New"},   {0, 1, 1, 1, 1, 0, "Big1"}, {0, 1, 1, 0, 1, 0, "BigAll"},
        {0, 1, 1, 0, 0, 0, "Deep"},  {0, 1, 0, 0, 0, 0, "Old"},  {0, 0, 0, 0, 0, 2, "Deep"},
    };
    const char* names[] = {"New", "Old", "Deep", "Big1", "BigAll"};
    for (const Case& c : cases) {
        settings.Use_New = c.useNew;
        settings.Use_Old = c.useOld;
        settings.Use_Deep = c.useDeep;
        settings.Use_Big1 = c.useBig1;
        settings.Use_BigAll = c.useBigAll;
        keepMethod = KeepMethod(c.previous);
        testing::internal::CaptureStdout();
        InitTransTable(0);
        std::string report = testing::internal::GetCapturedStdout();
        // The names are indexed by the value of keepMethod, so their order must follow the
        // enumeration.
        EXPECT_STREQ(names[keepMethod], c.name);
        EXPECT_NE(report.find(std::string("Keepmethod   : ") + c.name + "\n"), std::string::npos);
    }
}

TEST_F(TransTableTest, TooFewIndexBitsEndTheEngine) {
    testing::internal::CaptureStdout();
    InitTransTable(8);  // 7 index bits: the smallest that works
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(nrTtBits, 7);

    // The table reports why and hands the end to the front end, which ends
    // the process.
    testing::internal::CaptureStdout();
    // One bit less leaves 6 index bits, below the minimum. The message must be printed before the
    // throw, as the capture is read right after it.
    EXPECT_THROW(InitTransTable(7), FatalCondition);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("\nERROR: nrTtBits must be at least 7.\n"), std::string::npos) << said;
}

}  // namespace
