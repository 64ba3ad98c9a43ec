// SPDX-License-Identifier: GPL-3.0-or-later
// Piece values, base and working piece-square tables, and the material
// analysis with its flags.
#include "boardtest.h"

using namespace boardtest;

namespace {

// BoardTest starts every test with the flags and settings as a fresh
// process has them.
class MaterialTest : public BoardTest {
  protected:
    // Loads the position before naming the engine's side, and analyses last, so the analysis sees
    // both. Flags and piece values are not reset here: what an earlier call in the same test left
    // behind carries over, and some tests rely on that.
    void Analyse(const char* fen, uint8_t engine) {
        Load(fen);
        SetEngineSide(engine);
        AnalyseMaterial();
    }
};

// The table is indexed by piece code, so each kind has one entry per colour and both must agree.
// Codes 0 and 1 carry no kind bit and must be worth nothing.
TEST_F(MaterialTest, DefaultValuesAndStartMaterial) {
    const int expected[][2] = {{PAWN, 140}, {KNIGHT, 400}, {BISHOP, 470},
                               {ROOK, 640}, {QUEEN, 1200}, {KING, 3200}};
    for (const auto& e : expected) {
        EXPECT_EQ(pieceValue[e[0]], e[1]);
        EXPECT_EQ(pieceValue[e[0] | WHITE], e[1]);
    }
    EXPECT_EQ(pieceValue[0], 0);
    EXPECT_EQ(pieceValue[1], 0);
    StartPosition();
    // The king counts too: 8 * 140 + 2 * 400 + 2 * 470 + 2 * 640 + 1200 + 3200 = 8540.
    EXPECT_EQ(material[WHITE], 8540);
    EXPECT_EQ(material[BLACK], 8540);
}

// The move heaps order attackers by the rank of their value, so the ranks
// must order the kinds exactly as the values do, ties included, whatever
// the settings make of the values.
TEST_F(MaterialTest, ValueRanksOrderTheKindsAsTheValuesDo) {
    const uint16_t cases[][pieceKinds] = {
        {140, 400, 470, 640, 1200, 3200},  // the defaults
        {100, 300, 300, 500, 900, 0},      // equal minor pieces, a king worth nothing
        {500, 500, 500, 500, 500, 500},    // all equal
        {0, 1800, 800, 1300, 1800, 65535}, // extremes of the settings' ranges
    };
    for (const auto& values : cases) {
        // Kinds are single bits, so PAWN shifted by i walks from pawn to king in the order of the
        // columns. Only the colourless code is set, yet the white codes are read below, so one
        // call must serve both colours.
        for (int i = 0; i < pieceKinds; i++) SetPieceValue(Piece(PAWN << i), values[i]);
        for (int a = 0; a < pieceKinds; a++) {
            for (int b = 0; b < pieceKinds; b++) {
                // One piece of each colour: when a equals b, this also checks that both colours of
                // a kind share a rank.
                const Piece pa = Piece(PAWN << a), pb = Piece((PAWN << b) | WHITE);
                // The sign of the comparison: 400 against 470 gives 0 - 1 = -1, and equal values
                // give 0, so a tie in value demands a tie in rank.
                const int byValue = (values[a] > values[b]) - (values[a] < values[b]);
                const int byRank = (pieceValueRank[pa] > pieceValueRank[pb]) - (pieceValueRank[pa] < pieceValueRank[pb]);
                EXPECT_EQ(byRank, byValue) << "kinds " << a << " and " << b << ", values " << values[a] << " "
                                           << values[b];
            }
        }
    }
}

TEST_F(MaterialTest, ScalingStartsFromTheStoredValuesEveryTime) {
    StartPosition();  // 32 placements and one more request, as a new game does
    // Scaling its own result would show at once: 160 / 7 is 22, but 22 / 7 is only 3.
    for (int repeat = 0; repeat < 3; repeat++) ScaleBaseTables();
    for (int kind = 0; kind < pieceKinds; kind++)
        for (int s = 0; s < squareEntries; s++)
            ASSERT_EQ(middlegameBase[kind][s], initialMiddlegameBase[kind][s] / 7) << kind << " " << s;
    EXPECT_EQ(middlegameBase[5][Sq("e4")], 22);  // 160 / 7

    // The flag has to be set before SetPieceValues, and that call has to come before the scaling,
    // for the endgame set to be divided by 6. Two scalings in a row must still give 160 / 6 = 26,
    // not 26 / 6 = 4.
    endgameFlag = 1;
    SetPieceValues();
    ScaleBaseTables();
    ScaleBaseTables();
    EXPECT_EQ(endgameBase[0][Sq("a1")], 8 / 6);
    EXPECT_EQ(endgameBase[5][Sq("d5")], 160 / 6);
    EXPECT_EQ(middlegameBase[5][Sq("e4")], 22);  // the other set is left alone
}

// With the default settings these two entries would shrink to 160 / 7 = 22 and 16 / 7 = 2. For the
// pawn values listed here they must stay whole.
TEST_F(MaterialTest, PawnValuesWithoutADivisorKeepTheStoredValues) {
    for (int32_t value : {0, 600, 1000, 1200}) {
        SCOPED_TRACE(value);
        settings.pawn_value = value;
        SetPieceValues();
        ScaleBaseTables();
        EXPECT_EQ(middlegameBase[5][Sq("e4")], 160);
        EXPECT_EQ(middlegameBase[0][Sq("d2")], 16);
    }
}

TEST_F(MaterialTest, WorkingPawnTablesAddTheRankTerm) {
    StartPosition();
    Quietly([] { PreparePieceSquareTables(); });
    const int16_t(*mg)[squareEntries] = middlegameBase;
    // The base entry is read at the pawn's own square for either colour; only the added term
    // depends on the side. In the middlegame a White pawn gets 42 on e2 and 12 on e7, and a Black
    // pawn gets 42 on e7.
    EXPECT_EQ(GetEvalTable(PAWN | WHITE, WHITE)[Sq("e2")], mg[0][Sq("e2")] + 42);
    EXPECT_EQ(GetEvalTable(PAWN | WHITE, WHITE)[Sq("e7")], mg[0][Sq("e7")] + 12);
    EXPECT_EQ(GetEvalTable(PAWN, BLACK)[Sq("e7")], mg[0][Sq("e7")] + 42);
    // Knights and kings get no such term: the knight's entry is the same for both colours, and the
    // king's is the bare scaled base, 160 / 7 = 22.
    EXPECT_EQ(GetEvalTable(KNIGHT | WHITE, WHITE)[Sq("f3")], GetEvalTable(KNIGHT, BLACK)[Sq("f3")]);
    EXPECT_EQ(GetEvalTable(KING, BLACK)[Sq("e4")], 22);
    // Rebuilding the tables changes what the pieces on the board are worth, so the running sum
    // must match one counted afresh.
    EXPECT_EQ(pieceSquareSum[WHITE], ScratchPieceSquareSum(WHITE));

    endgameFlag = 1;
    SetPieceValues();
    ScaleBaseTables();
    Quietly([] { PreparePieceSquareTables(); });
    const int16_t(*eg)[squareEntries] = endgameBase;
    // In the endgame the term turns round: 42 now goes to the pawn one step from promotion.
    EXPECT_EQ(GetEvalTable(PAWN | WHITE, WHITE)[Sq("e7")], eg[0][Sq("e7")] + 42);
    EXPECT_EQ(GetEvalTable(PAWN, BLACK)[Sq("e2")], eg[0][Sq("e2")] + 42);
}

TEST_F(MaterialTest, SumsOfAnEmptyBoardPrintTheirLine) {
    Quietly([] { ClearBoard(); });
    // Values other than zero, so that the zeros below can only come from the computation.
    pieceSquareSum[WHITE] = pieceSquareSum[BLACK] = 5;
    EXPECT_EQ(Quietly([] { ComputePieceSquareSums(); }), "\n");
    EXPECT_EQ(pieceSquareSum[WHITE], 0);
    EXPECT_EQ(pieceSquareSum[BLACK], 0);
}

TEST_F(MaterialTest, PieceCodeWithoutKindGetsZeroTable) {
    // The error must still yield a table readable over its full length, so a caller can index the
    // result without a check.
    const int16_t* table = nullptr;
    EXPECT_EQ(Quietly([&] { table = GetEvalTable(1, WHITE); }),
              "ERROR: wrong piece 1 in GetEvalTable\n");
    for (int s = 0; s < squareEntries; s++) EXPECT_EQ(table[s], 0);
}

// The middlegame and endgame settings both change, and the piece value follows the middlegame one,
// from 140 to 280. The second analysis of the same board must not make it 560.
TEST_F(MaterialTest, LonePawnDoublesOncePerProcess) {
    Analyse("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", WHITE);
    EXPECT_EQ(settings.pawn_value, 280);
    EXPECT_EQ(settings.pawn_value_endgame, 320);
    EXPECT_EQ(pieceValue[PAWN | WHITE], 280);
    EXPECT_EQ(captureBonus, 80);
    AnalyseMaterial();
    EXPECT_EQ(settings.pawn_value, 280);
}

TEST_F(MaterialTest, BishopBonusFollowsThePair) {
    Analyse("4k3/8/8/3nn3/8/8/8/2B1KB2 w - - 0 1", WHITE);  // more knights against the pair
    EXPECT_EQ(bishopBonus, 1);
    EXPECT_EQ(pieceValue[BISHOP], 470);
    // This analysis starts from the bonus the first one set. Losing the pair must clear it and
    // take 70 off the bishop, 470 to 400, for both colours.
    Analyse("4k3/8/8/3nn3/8/8/8/4KB2 w - - 0 1", WHITE);  // one bishop lost
    EXPECT_EQ(bishopBonus, 0);
    EXPECT_EQ(bishopDoubleBonus, 0);
    EXPECT_EQ(pieceValue[BISHOP], 400);
    EXPECT_EQ(pieceValue[BISHOP | WHITE], 400);
}

TEST_F(MaterialTest, QueenAgainstRooksAndBishops) {
    // Both kinds gain 70 over their defaults: 640 to 710 and 470 to 540.
    Analyse("3qk3/8/8/8/8/8/8/R1B1KB1R w - - 0 1", WHITE);
    EXPECT_EQ(pieceValue[ROOK], 710);
    EXPECT_EQ(pieceValue[BISHOP], 540);
    // Seen by the engine playing the queen: no rook bonus, and the bishop
    // bonus goes because the engine has no bishop pair.
    rookBonus = bishopDoubleBonus = 0;
    // Only the flags were cleared by hand; the raised values of 710 and 540 are still in place, so
    // the analysis itself must bring them down.
    Analyse("3qk3/8/8/8/8/8/8/R1B1KB1R w - - 0 1", BLACK);
    EXPECT_EQ(pieceValue[ROOK], 640);
    EXPECT_EQ(pieceValue[BISHOP], 400);
}

TEST_F(MaterialTest, DrawFlags) {
    struct Case {
        const char* name;
        const char* fen;
        // The first two are inputs, the claim setting and the endgame flag; the last two are the
        // flags expected. The knight rows switch the inputs off one at a time to show that
        // insufficient material needs both.
        int32_t insufDraw, endgame, insufficient, drawish;
    } cases[] = {
        {"knight, endgame, claims on", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 1, 1, 1, 0},
        {"knight, middlegame", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 1, 0, 0, 0},
        {"knight, claims off", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 0, 1, 0, 0},
        {"bare kings, endgame", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1, 1, 1, 0},
        {"rook, endgame", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1, 1, 0, 0},
        // Two rooks or two bishops of one side against a bare king win.
        {"two white rooks", "4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 0, 0, 0, 0},
        {"two black rooks", "r3k2r/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 0},
        {"two black bishops", "2b1kb2/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 0},
        {"two white bishops", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 0, 0, 0, 0},
        {"a rook each", "r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 0, 0, 1},
        {"white rook against black bishop", "4k3/8/8/8/2b5/8/8/R3K3 w - - 0 1", 0, 0, 0, 1},
        {"black rook against white bishop", "r3k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 0, 0, 0, 0},
        {"two knights", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", 0, 0, 0, 1},
        {"a knight each", "1n2k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 0, 0, 0, 1},
        {"three pieces", "4k3/8/8/8/8/8/8/RN2KN2 w - - 0 1", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so that a 1 from the row before cannot pass for this row's result.
        insufficientMaterial = drawishMaterial = 0;
        settings.use_insuf_draw = c.insufDraw;
        endgameFlag = c.endgame;
        // The engine plays Black in every row, so the expected flags hold for that side. Swapping
        // the colours of rook and bishop changes the drawish flag.
        Analyse(c.fen, BLACK);
        EXPECT_EQ(insufficientMaterial, c.insufficient);
        EXPECT_EQ(drawishMaterial, c.drawish);
    }
}

}  // namespace
