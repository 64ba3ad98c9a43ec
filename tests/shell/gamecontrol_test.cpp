// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's turn in-process, where the draw flags can be set directly:
// the offer that stands until ply 300..380, the insufficient-material claim,
// the chat lines of ICS mode, what the turn does with the end of a game and
// with "?", and the opponent's move words.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <regex>

#include "shell/shell.h"
#include "transcript.h"

namespace {

class EngineTurnFixture : public testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home_ = cwd;
        ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
        ResetEngineState();
        icsMode = 0;
        moveNowRequest = 0;
        NewGame();
    }

    // A fresh game with the engine to move and a one-ply search.
    static void NewGame() {
        testing::internal::CaptureStdout();
        InitGame();
        testing::internal::GetCapturedStdout();
        maxDepth = 1;
        timeBudget = depthOnlyBudget;
        postMode = 0;
        SetEngineSide(sideToMove);
    }
    void TearDown() override { ASSERT_EQ(chdir(home_.c_str()), 0); }

    // Runs one turn; returns what it printed.
    std::string Turn(int& result) {
        testing::internal::CaptureStdout();
        result = EngineTurn();
        return testing::internal::GetCapturedStdout();
    }

    std::string home_;
    transcript::TempDir dir_;
};

// A pending offer is repeated with every move and lapses only when it is
// made at ply 300, 320, 340, 360 or 380.
TEST_F(EngineTurnFixture, PendingOfferLapsesOnlyAtTheListedPlies) {
    const std::regex offerThenMove("\noffer draw\nmove  [a-h][1-8]-[a-h][1-8] \n");
    struct {
        int plies;
        int pendingAfter;
    } cases[] = {{0, 1}, {299, 1}, {300, 0}, {301, 1}, {320, 0}, {380, 0}, {400, 1}};
    for (auto c : cases) {
        NewGame();
        settings.use_draw_offer = 1;
        drawishMaterial = 1;
        movesPlayed = c.plies;
        int result = 0;
        std::string printed = Turn(result);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(std::regex_search(printed, offerThenMove)) << c.plies << printed;
        EXPECT_EQ(drawishMaterial, c.pendingAfter) << c.plies;
        EXPECT_EQ(movesPlayed, c.plies + 1);
        EXPECT_EQ(gamePly, 1);
    }
}

TEST_F(EngineTurnFixture, NoOffersWithoutTheSetting) {
    drawishMaterial = 1;
    int result = 0;
    std::string printed = Turn(result);
    EXPECT_EQ(printed.find("offer"), std::string::npos);
    // The flag keeps its value when offers are off.
    EXPECT_EQ(drawishMaterial, 1);
}

// With material that cannot mate the turn claims the draw instead of
// moving, and the command loop ends.
TEST_F(EngineTurnFixture, InsufficientMaterialClaimsTheDraw) {
    insufficientMaterial = 1;
    int result = 1;
    std::string printed = Turn(result);
    EXPECT_EQ(result, 0);
    const std::string claim = "\n[Tinhawk] claiming draw (insufficiant material)\ngame is a draw\n";
    ASSERT_GE(printed.size(), claim.size());
    EXPECT_EQ(printed.substr(printed.size() - claim.size()), claim);
    EXPECT_EQ(printed.find("move"), std::string::npos);
    EXPECT_EQ(gamePly, 0);
    EXPECT_EQ(movesPlayed, 0);
}

TEST_F(EngineTurnFixture, ChatLinesInIcsMode) {
    icsMode = 1;
    settings.use_draw_offer = 1;
    drawishMaterial = 1;
    int result = 0;
    std::string printed = Turn(result);
    std::smatch move;
    ASSERT_TRUE(std::regex_search(printed, move, std::regex("move ( [a-h][1-8]-[a-h][1-8] )\n")));
    EXPECT_NE(printed.find("\noffer draw\ntellics say offer draw\nmove "), std::string::npos) << printed;
    EXPECT_NE(printed.find("tellics whisper kibitz " + move[1].str() + "\n"), std::string::npos) << printed;

    testing::internal::CaptureStdout();
    AnswerDrawOffer();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\noffer draw\ntellics say offer draw\n");
}

// "?" stops the next search at once (iteration 1's first move only, scored
// 0) and then no more: the request is used up by that search.
TEST_F(EngineTurnFixture, MoveNowRequestIsOneShot) {
    maxDepth = 20;
    moveNowRequest = 1;
    int result = 0;
    Turn(result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(lastScore, 0);
    EXPECT_EQ(moveNowRequest, 0);
    EXPECT_EQ(gamePly, 1);
}

// No legal move on the engine's turn: the search announces mate or
// stalemate, and the turn puts the engine into force mode on the black side
// with no stop request left for the next game's search.
TEST_F(EngineTurnFixture, MateAndStalemateEndThePlay) {
    const struct {
        const char* fen;
        const char* announcement;
    } cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "[Tinhawk] Mate\nopponent mates\n"},
        {"7K/5q2/6k1/8/8/8/8/8 w - - 0 1", "[Tinhawk] Stalemate\ngame is a draw\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        NewGame();
        ASSERT_EQ(LoadFen(c.fen), 1);
        ScaleBaseTables();
        SetEngineSide(WHITE);
        lastScore = 1234;
        int result = 0;
        const std::string printed = Turn(result);
        EXPECT_EQ(result, 1);
        EXPECT_NE(printed.find(c.announcement), std::string::npos) << printed;
        EXPECT_EQ(printed.find("move "), std::string::npos) << printed;
        EXPECT_EQ(forceMode, 1);
        EXPECT_EQ(engineSide, BLACK);
        EXPECT_EQ(moveNowRequest, 0);
        EXPECT_EQ(lastScore, 1234);
    }
}

// The first empty move word of a game passes silently, a later one is an
// error; a word that plays a move counts it in movesPlayed, one that does
// not leaves the count.
TEST_F(EngineTurnFixture, MoveWordsAndTheirCount) {
    SetForceMode(1);
    ASSERT_EQ(firstMoveFlag, 1);
    char word[256] = "";
    testing::internal::CaptureStdout();
    PlayMoveWord(word);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(firstMoveFlag, 0);
    testing::internal::CaptureStdout();
    PlayMoveWord(word);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: (move required)\n");
    EXPECT_EQ(gamePly, 0);

    strcpy(word, "e2e5");
    testing::internal::CaptureStdout();
    PlayMoveWord(word);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error (ambiguous move): e2-e5\n");
    EXPECT_EQ(movesPlayed, 0);
    strcpy(word, "e2e4");
    PlayMoveWord(word);
    EXPECT_EQ(movesPlayed, 1);
    EXPECT_EQ(gamePly, 1);
}

}  // namespace
