// SPDX-License-Identifier: GPL-3.0-or-later
// Move text: the seven characters of both sides in and out of force mode,
// and the GUI's words matched to legal moves.
#include <cstring>

#include "boardtest.h"

using namespace boardtest;

namespace {

// Checks move text in both directions: moves written as text, and words turned back into moves.
// The written form depends on the engine's side and on force mode, which are shared globals, so
// each case loads its position and sets both before it formats or parses. Parsing rewrites the
// word in place, plays the matching legal move and reports success, so the tests look at the
// buffer, the printed output and the game ply together. The coordinate functions are tested apart,
// since their text does not depend on that context.
class NotationTest : public BoardTest {
  protected:
    // The move must be legal in the loaded position, or FindMove fails the test. The buffer holds
    // the seven characters and the terminator.
    std::string Text(const std::string& move) {
        Move m = FindMove(move);
        char text[8];
        FormatMove(m, text);
        return text;
    }
};

// Whether a move is the engine's follows from comparing the engine's side with the side to move in
// the FEN. An x is written only for the engine's captures outside force mode. Castling words are
// written for the engine's side in either mode, while the opponent's castling shows the king's
// squares. A promotion letter takes the place of the trailing space, which keeps the length at
// seven.
TEST_F(NotationTest, SevenCharactersForBothSides) {
    struct Case {
        const char* fen;
        uint8_t engine;
        int force;
        const char* move;
        const char* text;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", BLACK, 0, "e2e4", " e2-e4 "},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", WHITE, 0, "g1f3", " g1-f3 "},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", WHITE, 0, "e4d5", " e4xd5 "},  // the engine's
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", BLACK, 0, "e4d5", " e4-d5 "},  // the opponent's
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", WHITE, 1, "e4d5", " e4-d5 "},  // force mode
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE, 0, "e1g1", "  0-0  "},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE, 1, "e1c1", " 0-0-0 "},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", BLACK, 0, "e1g1", " e1-g1 "},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", BLACK, 1, "e1c1", " e1-c1 "},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK, 0, "e8g8", "  0-0  "},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", WHITE, 0, "e8g8", " e8-g8 "},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", WHITE, 0, "e8c8", " e8-c8 "},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", BLACK, 0, "e7e8q", " e7-e8q"},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", BLACK, 0, "e7e8n", " e7-e8n"},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", WHITE, 0, "e7d8r", " e7xd8r"},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", WHITE, 0, "e7e8b", " e7-e8b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Load(c.fen);
        SetEngineSide(c.engine);
        SetForceMode(c.force);
        EXPECT_EQ(Text(c.move), c.text);
    }
}

// The text of a played move is the one of the moment it was played: neither
// the context nor the board of later moments changes it.
TEST_F(NotationTest, MakeMoveStoresTheTextOfItsMoment) {
    const char* fen = "r3k2r/8/8/3p4/4P3/8/8/R3K2R w KQkq - 0 1";
    struct Case {
        uint8_t engine;
        int force;
        const char* move;
        const char* text;
    } cases[] = {
        {WHITE, 0, "e4d5", " e4xd5 "}, {BLACK, 0, "e4d5", " e4-d5 "}, {WHITE, 1, "e4d5", " e4-d5 "},
        {WHITE, 0, "e1g1", "  0-0  "}, {BLACK, 0, "e1g1", " e1-g1 "}, {BLACK, 1, "e1c1", " e1-c1 "},
        {WHITE, 0, "a1a8", " a1xa8 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        Load(fen);
        SetEngineSide(c.engine);
        SetForceMode(c.force);
        Play(c.move);
        // Both settings are turned round before the text is read. A text built only on reading
        // would then differ: the first case would give e4-d5 instead of e4xd5.
        SetEngineSide(c.engine ^ 1);
        SetForceMode(!c.force);
        // Any legal reply serves; it only has to change the board and advance the ply.
        Play(GeneratedText().front());
        char text[8];
        PlyNotation(0, text);
        EXPECT_STREQ(text, c.text);
        UnmakeMove();
        UnmakeMove();
        PlyNotation(0, text);  // taken back, still the stored text
        EXPECT_STREQ(text, c.text);
    }
}

// A word handed to ParseMove, the form it must have in the buffer afterwards and the move that
// must be played. The same type serves the refused words, whose last field is empty.
struct ParseCase {
    const char* name;
    const char* fen;
    uint8_t engine;
    int force;
    const char* word;
    const char* rewritten;
    const char* played;  // coordinates of the move played, "" for none
};

const char* const castlingFen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const promotionFen = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";

// The rewritten word takes the form FormatMove gives the move in the same context, without the
// outer spaces. That is why e1g1 becomes 0-0 for the engine's king but e1-g1 for a rook or for the
// opponent. A missing promotion letter is not added to the word: it stays e7-e8 although the queen
// is played. Capital letters become small ones.
const ParseCase parseCases[] = {
    {"opponent's castling by king squares", castlingFen, BLACK, 0, "e1g1", "e1-g1", "e1g1"},
    {"engine's castling in force mode", castlingFen, WHITE, 1, "e1g1", "0-0", "e1g1"},
    {"engine's long castling in force mode", castlingFen, WHITE, 1, "e1c1", "0-0-0", "e1c1"},
    {"castling words only for the king", "4k3/4p3/8/8/8/8/8/K3R3 w - - 0 1", WHITE, 1, "e1g1",
     "e1-g1", "e1g1"},
    {"opponent's capture without x", "4k3/8/8/4p3/3P4/8/8/4K3 w - - 0 1", BLACK, 0, "d4e5", "d4-e5",
     "d4e5"},
    {"separator given outside force mode", startFen, BLACK, 0, "e2-e4", "e2-e4", "e2e4"},
    {"pawn move", startFen, BLACK, 0, "e2e4", "e2-e4", "e2e4"},
    {"promotion letter", promotionFen, BLACK, 0, "e7e8n", "e7-e8n", "e7e8n"},
    {"capital promotion letter", promotionFen, BLACK, 0, "e7e8R", "e7-e8r", "e7e8r"},
    {"no letter plays the queen", promotionFen, BLACK, 0, "e7e8", "e7-e8", "e7e8q"},
    {"letter kept for the engine's side", promotionFen, WHITE, 1, "e7e8B", "e7-e8b", "e7e8b"},
    {"other trailing characters dropped", startFen, BLACK, 0, "e2e4+", "e2-e4", "e2e4"},
    {"letter that names no promotion dropped", promotionFen, BLACK, 0, "e7e8k", "e7-e8", "e7e8q"},
};

TEST_F(NotationTest, WordsPlayTheirMoves) {
    for (const ParseCase& c : parseCases) {
        SCOPED_TRACE(c.name);
        Load(c.fen);
        SetEngineSide(c.engine);
        SetForceMode(c.force);
        // The move is looked up first, because after ParseMove has played it the position is a
        // different one.
        Move expected = FindMove(c.played);
        // The buffer needs room beyond the word itself, since the rewriting can lengthen it: e1c1
        // becomes 0-0-0.
        char word[256];
        strcpy(word, c.word);
        int played = 0;
        EXPECT_EQ(Quietly([&] { played = ParseMove(word); }), "");
        EXPECT_STREQ(word, c.rewritten);
        // Without a played move the entry moveHistory[0] would say nothing about this word, so the
        // test stops here.
        ASSERT_EQ(gamePly, 1);
        EXPECT_TRUE(SameMove(moveHistory[0], expected));
        EXPECT_EQ(played, 1);
    }
}

// In force mode a hyphen goes in after the second character and two more characters follow, so
// e2-e4 turns into e2--e and matches nothing. The same happens to d4xe5 outside force mode, as x
// is not taken for a separator. In the castling case the rook on f8 bars short castling while long
// castling is legal. Its word 0-0-0 begins with 0-0, so a bare prefix match would play the wrong
// move.
const ParseCase refusedCases[] = {
    {"illegal move", startFen, BLACK, 0, "e2e5", "e2-e5", ""},
    {"separator in force mode", startFen, BLACK, 1, "e2-e4", "e2--e", ""},
    {"capture written with x", "4k3/8/8/4p3/3P4/8/8/4K3 w - - 0 1", BLACK, 0, "d4xe5", "d4-xe", ""},
    {"short castling word never plays long castling", "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", WHITE,
     1, "e1g1", "0-0", ""},
    {"word too short to name a move", startFen, BLACK, 0, "e2", "e2", ""},
    {"separator word too short to name a move", startFen, BLACK, 0, "e2-", "e2-", ""},
};

TEST_F(NotationTest, WordsThatMatchNoMove) {
    for (const ParseCase& c : refusedCases) {
        SCOPED_TRACE(c.name);
        Load(c.fen);
        SetEngineSide(c.engine);
        SetForceMode(c.force);
        char word[256];
        strcpy(word, c.word);
        // Starting from 1 shows that the 0 expected below really comes from ParseMove.
        int played = 1;
        std::string output = Quietly([&] { played = ParseMove(word); });
        EXPECT_STREQ(word, c.rewritten);
        // The message quotes the rewritten word, not the one typed.
        EXPECT_EQ(output, "Error (ambiguous move): " + std::string(c.rewritten) + "\n");
        EXPECT_EQ(gamePly, 0);
        EXPECT_EQ(played, 0);
    }
}

// Coordinate text both ways: every legal move of positions full of special
// moves writes a text that names that move and no other; words that name no
// legal move find nothing.
TEST_F(NotationTest, CoordinateTextNamesEachLegalMoveAlone) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    };
    for (const char* fen : fens) {
        Load(fen);
        for (const Move& move : Generate()) {
            // Four coordinate characters, a possible promotion letter and the terminator.
            char text[6];
            CoordinateText(move, text);
            Move found{};
            ASSERT_TRUE(FindCoordinateMove(text, found)) << fen << " " << text;
            // If two legal moves shared a text, the search would return the same move for both and
            // one of them would fail here.
            EXPECT_TRUE(SameMove(found, move)) << fen << " " << text;
        }
    }
    // These words are read more strictly than those of ParseMove: a promotion without its letter
    // finds nothing instead of the queen, and a surplus letter as in e2e4q is refused. Capital
    // promotion letters are still accepted and come back small.
    struct Case {
        const char* fen;
        const char* word;
        bool legal;
        const char* text;  // the found move's text
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", true, "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", true, "e8c8"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8N", true, "b7b8n"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", false, ""},    // a promotion needs its piece
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8k", false, ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e5", false, ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4q", false, ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e7e5", false, ""},  // not the side to move
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2", false, ""},
    };
    for (const Case& c : cases) {
        Load(c.fen);
        Move found{};
        EXPECT_EQ(FindCoordinateMove(c.word, found), c.legal) << c.word;
        // For a refused word only the return value counts; the contents of found are not looked
        // at.
        if (!c.legal) continue;
        char text[6];
        CoordinateText(found, text);
        EXPECT_STREQ(text, c.text);
    }
}

// The game is moved to its last usable ply by hand instead of playing that many moves. One more
// move must be accepted and the next one refused.
TEST_F(NotationTest, NoMovePastTheGamePlyLimit) {
    StartPosition();
    // The history of ply 0 copied to the ply just below the limit.
    uint16_t ply = gamePlyLimit - 1;
    castlingHistory[ply] = castlingHistory[0];
    epHistory[ply] = epHistory[0];
    // The fifty-move count is the distance from this ply to the current one, so it now spans the
    // whole game.
    irreversiblePly[ply] = 0;
    gamePly = ply;
    hashHistory[ply] = ComputeKey();
    // Even plies belong to White and odd ones to Black, so the side follows from the limit's
    // parity and the words below are chosen to suit either outcome.
    sideToMove = (ply & 1) ? BLACK : WHITE;
    const char* move = sideToMove == WHITE ? "e2e4" : "e7e5";
    char word[8];
    strcpy(word, move);
    EXPECT_EQ(Quietly([&] { ParseMove(word); }), "");
    // The move from the ply below the limit is still played and brings the game exactly to the
    // limit.
    EXPECT_EQ(gamePly, gamePlyLimit);
    strcpy(word, "g1f3");
    // Either knight move is legal on this board, so only the ply limit can be the reason for the
    // refusal.
    if (sideToMove == BLACK) strcpy(word, "g8f6");
    std::string output = Quietly([&] { ParseMove(word); });
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix. It also tells this refusal from the message for a word that matches no move, which
    // begins differently.
    EXPECT_EQ(output.rfind("ERROR: ", 0), 0u) << output;
    EXPECT_EQ(gamePly, gamePlyLimit);
}

}  // namespace
