// SPDX-License-Identifier: GPL-3.0-or-later
// Board editing and take-back: the edit sub-protocol and the piece parser
// in-process (where the board itself can be inspected), and transcripts of
// the binary for the messages and for what the GUI sees afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <regex>

#include "board/board.h"
#include "shell/shell.h"
#include "transcript.h"

namespace {

// Standard input of this process read from a text, for the edit lines.
class StdinFeed {
public:
    explicit StdinFeed(const std::string& text) {
        dir_.Write("stdin.txt", text);
        EXPECT_NE(freopen((dir_.Path() + "/stdin.txt").c_str(), "r", stdin), nullptr);
    }
    ~StdinFeed() { EXPECT_NE(freopen("/dev/null", "r", stdin), nullptr); }

private:
    transcript::TempDir dir_;
};

// One game set up for the whole suite, in a directory without settings file.
class EditFixture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home_ = cwd;
        dir_ = new transcript::TempDir;
        ASSERT_EQ(chdir(dir_->Path().c_str()), 0);
        testing::internal::CaptureStdout();
        InitGame();
        gameInitialized = 1;
        testing::internal::GetCapturedStdout();
    }
    static void TearDownTestSuite() {
        ASSERT_EQ(chdir(home_.c_str()), 0);
        delete dir_;
    }

    // Runs the edit on the given lines; returns what it printed.
    static std::string Edit(const std::string& lines, uint8_t sideBefore = WHITE) {
        sideToMove = sideBefore;
        StdinFeed feed(lines);
        testing::internal::CaptureStdout();
        EditBoard();
        return testing::internal::GetCapturedStdout();
    }

    static void ExpectConsistent() {
        EXPECT_EQ(hashHistory[gamePly], ComputeKey());
        const char* fault = PositionFault(0);
        EXPECT_EQ(fault, nullptr) << fault;
    }

    static inline std::string home_;
    static inline transcript::TempDir* dir_ = nullptr;
};

// ClearBoard prints the empty line of the piece-square sums; nothing else.
const std::string clearLine = "\n";

TEST_F(EditFixture, PlacesPiecesWithColourSwitch) {
    EXPECT_EQ(Edit("#\nPe2\nKe1\nc\nKe8\n.\n"), clearLine);
    EXPECT_EQ(board[MakeSquare(5, 2)], PAWN | WHITE);
    EXPECT_EQ(board[E1], KING | WHITE);
    EXPECT_EQ(board[E8], KING | BLACK);
    EXPECT_EQ(pieceCount[WHITE], 2);
    EXPECT_EQ(pieceCount[BLACK], 1);
    EXPECT_EQ(kingSquare[WHITE], E1);
    EXPECT_EQ(kingSquare[BLACK], E8);
    EXPECT_EQ(sideToMove, WHITE);
    EXPECT_EQ(castlingHistory[0], 0);
    EXPECT_EQ(epHistory[0], NO_EP);
    EXPECT_EQ(gamePly, 0);
    EXPECT_EQ(boardEdited, 1);
    ExpectConsistent();
}

TEST_F(EditFixture, IgnoresOtherLinesAndRejectsOccupiedSquares) {
    std::string printed = Edit("Ke1\npe2\nxe2\nZe2\nPi2\nP9\nK\n\nPe2\nPe2\nc\nKe8\n.\nPd2\n");
    EXPECT_EQ(printed, clearLine + "ERROR: wrong square in piece 'WPe2'\n");
    EXPECT_EQ(pieceCount[WHITE], 2);
    EXPECT_EQ(pieceCount[BLACK], 1);
    // The edit ended at '.': the line after it was not read as a piece.
    EXPECT_EQ(board[MakeSquare(4, 2)], EMPTY);
    ExpectConsistent();
}

TEST_F(EditFixture, HashLineClearsPiecesPlacedBeforeIt) {
    Edit("Qd1\nKe1\n#\nKe2\nc\nKe8\n.\n");
    EXPECT_EQ(board[MakeSquare(4, 1)], EMPTY);
    EXPECT_EQ(board[E1], EMPTY);
    EXPECT_EQ(kingSquare[WHITE], MakeSquare(5, 2));
    EXPECT_EQ(pieceCount[WHITE], 1);
    ExpectConsistent();
}

// The side to move is the one chosen before "edit"; kings and rooks on
// their home squares may castle on that side, and the key says so.
TEST_F(EditFixture, KeepsSideToMoveAndGrantsHomeCastlingRights) {
    struct {
        const char* lines;
        uint8_t side;
        uint8_t rights;
    } cases[] = {
        {"#\nKe1\nRh1\nRa1\nc\nKe8\nRa8\nRh8\n.\n", BLACK, WS | WL | BS | BL},
        {"#\nKe1\nRh1\nRa1\nc\nKe8\nRa8\n.\n", WHITE, WS | WL | BL},
        {"#\nKd1\nRh1\nRa1\nc\nKe8\nRb8\nRh8\n.\n", BLACK, BS},
        // A rook of the other colour on the corner gives no right.
        {"#\nKe1\nc\nRh1\nKe8\n.\n", WHITE, 0},
        {"#\nKe1\nRh1\nc\nKe8\n.\n", BLACK, WS},
    };
    for (const auto& c : cases) {
        Edit(c.lines, c.side);
        EXPECT_EQ(sideToMove, c.side) << c.lines;
        EXPECT_EQ(castlingHistory[0], c.rights) << c.lines;
        EXPECT_EQ(epHistory[0], NO_EP);
        ExpectConsistent();
    }
}

struct PieceCase {
    const char* text;
    const char* message;  // "" when the piece is placed
    Square square;
    Piece piece;
};

TEST_F(EditFixture, ParsePieceTexts) {
    const PieceCase cases[] = {
        {"WPe2", "", MakeSquare(5, 2), PAWN | WHITE},
        {"we3", "", MakeSquare(5, 3), PAWN | WHITE},  // three characters: a pawn
        {"bqd8", "", MakeSquare(4, 8), QUEEN | BLACK},
        {"BNG8", "", MakeSquare(7, 8), KNIGHT | BLACK},
        {"WBc1", "", C1, BISHOP | WHITE},
        {"BRa8", "", A8, ROOK | BLACK},
        {"WKe1", "", E1, KING | WHITE},
        {"XPe2", "ERROR: Unknown color in piece 'XPe2'\n", 0, 0},
        {"", "ERROR: Unknown color in piece ''\n", 0, 0},
        {"WXe2", "ERROR: unknown piece in piece 'WXe2'\n", 0, 0},
        {"W", "ERROR: unknown piece in piece 'W'\n", 0, 0},
        {"WPi2", "ERROR: wrong square in piece 'WPi2'\n", 0, 0},
        {"WPe9", "ERROR: wrong square in piece 'WPe9'\n", 0, 0},
        {"WPe0", "ERROR: wrong square in piece 'WPe0'\n", 0, 0},
        {"WQ", "ERROR: wrong square in piece 'WQ'\n", 0, 0},
        {"WQe", "ERROR: wrong square in piece 'WQe'\n", 0, 0},
        {"WPe2", "ERROR: wrong square in piece 'WPe2'\n", 0, 0},  // occupied now
        {"WKd1", "ERROR: second king in piece 'WKd1'\n", 0, 0},
    };
    Edit(".\n");
    for (const PieceCase& c : cases) {
        testing::internal::CaptureStdout();
        ParsePiece(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.text;
        if (c.piece != 0) {
            EXPECT_EQ(board[c.square], c.piece) << c.text;
        }
    }
    ExpectConsistent();
}

// The piece list of a colour holds 16 entries: a 17th piece is refused.
TEST_F(EditFixture, SeventeenthPieceIsRefused) {
    std::string lines = "#\nKe1\n";
    for (char file = 'a'; file <= 'h'; file++) lines += std::string("Q") + file + "3\n";
    for (char file = 'a'; file <= 'g'; file++) lines += std::string("Q") + file + "4\n";
    lines += "Qh4\nc\nKe8\n.\n";
    EXPECT_EQ(Edit(lines), clearLine + "ERROR: too many pieces in piece 'WQh4'\n");
    EXPECT_EQ(pieceCount[WHITE], 16);
    EXPECT_EQ(board[MakeSquare(8, 4)], EMPTY);
    ExpectConsistent();
}

// ---------------------------------------------------------------------------
// Transcripts. "ping" lines bracket the part of the output under test, so
// the reports of the game set-up around it do not matter.
// ---------------------------------------------------------------------------

using transcript::Between;

struct UndoCase {
    const char* name;
    const char* input;     // after "xboard"; "ping 1" and "ping 2" bracket the expectation
    const char* expected;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

class UndoTranscript : public testing::TestWithParam<UndoCase> {};

TEST_P(UndoTranscript, PrintsExactly) {
    const UndoCase& c = GetParam();
    transcript::Result run = transcript::Run(std::string("xboard\n") + c.input);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(Between(run.out, "pong 1\n", "pong 2\n"), c.expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitStatus, 0);
}

// A Black-to-move game: the first move, then "edit" (which keeps the side).
#define BLACK_TO_MOVE "new\nforce\na2a3\nedit\n#\nKe1\nPd2\nc\nKe8\nPd7\n.\n"

INSTANTIATE_TEST_SUITE_P(
    TakeBack, UndoTranscript,
    testing::Values(
        UndoCase{"NothingToTakeBack", "new\nforce\nping 1\nundo\nundo 3\nping 2\n",
                 "ERROR: no moves to take back\nERROR: no moves to take back\n"},
        UndoCase{"CountIsLimitedToTheHistory", "new\nforce\ne2e4\ne7e5\nping 1\nundo 3\nping 2\n",
                 "Undoing move 1... e7-e5 \nUndoing move 1. e2-e4 \n"},
        UndoCase{"NonNumberTakesBackOne", "new\nforce\ne2e4\ne7e5\nping 1\nundo back\nping 2\n",
                 "Undoing move 1... e7-e5 \n"},
        UndoCase{"ZeroAndNegativeTakeNothing", "new\nforce\ne2e4\nping 1\nundo 0\nundo -1\nping 2\n", ""},
        UndoCase{"RemoveTakesBackTwo", "new\nforce\ne2e4\ne7e5\ng1f3\nping 1\nremove\nping 2\n",
                 "Undoing move 2. g1-f3 \nUndoing move 1... e7-e5 \n"},
        // The first move of a game is played, even a2a3.
        UndoCase{"A2A3IsAMove", "new\nforce\na2a3\nping 1\nundo\nping 2\n", "Undoing move 1. a2-a3 \n"},
        // A game that began with Black to move numbers Black's first move 1...
        UndoCase{"BlackToMoveNumbering", BLACK_TO_MOVE "d7d5\nd2d4\nping 1\nundo 2\nping 2\n",
                 "Undoing move 2. d2-d4 \nUndoing move 1... d7-d5 \n"},
        // After a take-back the game goes on from the earlier position.
        UndoCase{"PlayContinuesAfterUndo", "new\nforce\ne2e4\nundo\nping 1\nd2d4\nd7d5\nundo 2\nping 2\n",
                 "Undoing move 1... d7-d5 \nUndoing move 1. d2-d4 \n"},
        // Kings and rooks at home after an edit may castle.
        UndoCase{"CastlingAfterEdit", "new\nforce\nedit\n#\nKe1\nRh1\nc\nKe8\n.\ne1g1\nping 1\nundo\nping 2\n",
                 "Undoing move 1. e1-g1 \n"},
        UndoCase{"EditMessages", "new\nforce\nping 1\nedit\nKe1\nPe2\nPe2\npe3\nxe4\nc\nKe8\n.\nping 2\n",
                 "\nERROR: wrong square in piece 'WPe2'\n"}),
    [](const testing::TestParamInfo<UndoCase>& testCase) { return std::string(testCase.param.name); });

// The engine's first move after a set-up shows whose turn the engine sees.
struct SideCase {
    const char* name;
    const char* input;
    const char* movePattern;  // the whole "move" line
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class EditedSideToMove : public testing::TestWithParam<SideCase> {};

TEST_P(EditedSideToMove, EngineMovesTheRightSide) {
    const SideCase& c = GetParam();
    transcript::Result run = transcript::Run(std::string("xboard\n") + c.input);
    ASSERT_FALSE(run.timedOut);
    std::vector<std::string> moves = transcript::LinesStartingWith(run.out, "move ");
    ASSERT_EQ(moves.size(), 1u) << run.out;
    EXPECT_TRUE(std::regex_match(moves[0], std::regex(c.movePattern))) << moves[0];
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    SetUp, EditedSideToMove,
    testing::Values(
        SideCase{"EditKeepsWhite", "new\nforce\nedit\n#\nKe1\nc\nKe8\n.\nsd 2\ngo\n", "move  e1-[a-h][12] "},
        SideCase{"FirstMoveThenEditGivesBlack", "new\nforce\na2a3\nedit\n#\nPa2\nKe1\nc\nKe8\n.\nsd 2\ngo\n",
                 "move  e8-[a-h][78] "},
        SideCase{"BlackThenEditGivesBlack", "new\nforce\nblack\nforce\nedit\n#\nPb2\nKe1\nc\nKe8\n.\nsd 2\ngo\n",
                 "move  e8-[a-h][78] "},
        // The GUI's colour commands before "go" name the side to move.
        SideCase{"ColourCommandsBeforeGo",
                 "new\nforce\nedit\n#\nKe1\nc\nKe8\n.\ncomputer\nblack\ntime 100\notim 100\nwhite\nsd 2\ngo\n",
                 "move  e1-[a-h][12] "},
        // Once a move has been made they no longer turn the board.
        SideCase{"ColourCommandsMidGame", "new\nforce\ne2e4\nwhite\nsd 1\ngo\n", "move  [a-h][78]-[a-h][56] "},
        // A person at a terminal can start with a move: the game is set up
        // first and the engine answers as Black.
        SideCase{"MoveBeforeAnyGame", "e2e4\n", "move  [a-h][78][-x][a-h][1-8] "},
        // An opponent who really opens with a2a3 gets an answer to it.
        SideCase{"A2A3FromTheOpponent", "new\nsd 2\na2a3\n", "move  [a-h][78][-x][a-h][1-8] "}),
    [](const testing::TestParamInfo<SideCase>& testCase) { return std::string(testCase.param.name); });

// Commands that need a game set one up first when none exists.
TEST(GameOnDemand, UndoEditAnalyzeBeforeAnyGame) {
    transcript::Result run = transcript::Run("xboard\nundo\nping 1\n");
    EXPECT_NE(run.out.find("Initializing transposition table"), std::string::npos);
    EXPECT_NE(run.out.find("ERROR: no moves to take back\npong 1\n"), std::string::npos);

    run = transcript::Run("xboard\nedit\nKe1\nc\nKe8\n.\nforce\nsd 1\ngo\n");
    EXPECT_EQ(transcript::LinesStartingWith(run.out, "move  e1-").size(), 1u) << run.out;

    run = transcript::RunSteps({{0, "xboard\nanalyze\n"}, {1000, "exit\n"}});
    EXPECT_NE(run.out.find("Initializing transposition table"), std::string::npos);
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\n 1 -?[0-9]+ [0-9]+ [0-9]+ ")));
}

}  // namespace
