// SPDX-License-Identifier: GPL-3.0-or-later
// Positions and searches through the binary in UCI: FEN fields (castling
// rights, en passant, the move clock), the moves as game history, the
// score in centipawns and mate distances, the limits of "go", and the
// thinking lines at the same moments and with the same figures as the
// CECP thinking lines of the same search.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "ucitest.h"

namespace {

using namespace ucitest;

// Every search test runs in both modes: classic and full strength.
struct Mode {
    const char* name;
    const char* settings;
    bool full;
};
void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

class UciPosition : public testing::TestWithParam<Mode> {
protected:
    std::vector<std::string> Run(const std::string& input, const std::string& extra = "") const {
        return RunUci(GetParam().full ? input : classicMode + input, GetParam().settings + extra);
    }
};
using UciGo = UciPosition;

const Mode modes[] = {{"classic", "*key_seed 4711\n", false},
                      {"full_strength", "*key_seed 4711\n*full_strength 1\n", true}};

// Every castling-right combination, for both colours: a castling in the
// move list is legal exactly when the FEN grants its right (nothing else
// stands in its way in this position), and the search after it answers
// with a legal move of the position that results.
TEST_P(UciPosition, CastlingRightsOfTheFen) {
    const std::string board = "r3k2r/8/8/8/8/8/8/R3K2R";
    struct Castle { char right; const char* side; const char* move; };
    const Castle castles[] = {{'K', "w", "e1g1"}, {'Q', "w", "e1c1"}, {'k', "b", "e8g8"}, {'q', "b", "e8c8"}};
    for (int mask = 0; mask < 16; mask++) {
        std::string rights;
        for (int i = 0; i < 4; i++)
            if (mask & (1 << i)) rights += castles[i].right;
        if (rights.empty()) rights = "-";
        std::string input;
        for (const Castle& c : castles)
            input += "position fen " + board + " " + c.side + " " + rights + " - 0 1 moves " + c.move + "\ngo depth 1\n";
        const auto searches = Searches(Run(input));
        ASSERT_EQ(searches.size(), 4u) << rights;
        for (int i = 0; i < 4; i++) {
            const Castle& c = castles[i];
            const bool granted = rights.find(c.right) != std::string::npos;
            const std::string fen = board + " " + c.side + " " + rights + " - 0 1";
            bool refused = false;
            for (const std::string& line : searches[i])
                if (line == std::string("info string illegal move ") + c.move + ": the position stops before it")
                    refused = true;
            EXPECT_EQ(refused, !granted) << fen << " moves " << c.move;
            const auto legal = granted ? LegalMoves(fen, {c.move}) : LegalMoves(fen);
            EXPECT_TRUE(boardtest::Contains(legal, BestMove(searches[i]))) << fen << ": " << BestMove(searches[i]);
        }
    }
}

TEST_P(UciPosition, EnPassantFromTheFenAndFromTheMoves) {
    const std::string withSquare = "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3";
    const std::string withoutSquare = "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3";
    const auto lines = Run("position fen " + withSquare + " moves d4e3\ngo depth 1\n" +
                              "position fen " + withoutSquare + " moves d4e3\ngo depth 1\n" +
                              "position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6\ngo depth 1\n");
    const auto searches = Searches(lines);
    ASSERT_EQ(searches.size(), 3u);
    EXPECT_EQ(searches[0].front().rfind("info string", 0), std::string::npos);
    EXPECT_EQ(searches[1].front(), "info string illegal move d4e3: the position stops before it");
    EXPECT_EQ(searches[2].front().rfind("info string", 0), std::string::npos);
    EXPECT_TRUE(boardtest::Contains(LegalMoves(withSquare, {"d4e3"}), BestMove(searches[0])));
    EXPECT_TRUE(boardtest::Contains(LegalMoves(withoutSquare), BestMove(searches[1])));
    EXPECT_TRUE(boardtest::Contains(
        LegalMoves("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"e2e4", "a7a6", "e4e5", "d7d5", "e5d6"}),
        BestMove(searches[2])));
}

// The FEN's move clock and the moves after it count to the fifty-move
// rule: a queen up, every quiet move of White ends the game drawn.
TEST_P(UciPosition, FiftyMoveRuleCountsClockAndMoves) {
    const auto searches = Searches(Run("position fen 7k/8/8/8/8/8/8/K2Q4 w - - 0 60\ngo depth 3\n"
                                          "position fen 7k/8/8/8/8/8/8/K2Q4 w - - 99 80\ngo depth 3\n"
                                          "position fen 7k/8/8/8/8/8/8/K2Q4 w - - 97 79 moves a1b1 h8g8\ngo depth 3\n"));
    ASSERT_EQ(searches.size(), 3u);
    const std::string free = LastScore(searches[0]);
    ASSERT_EQ(free.rfind("cp ", 0), 0u) << free;
    EXPECT_GT(std::stoi(free.substr(3)), 500);
    EXPECT_EQ(LastScore(searches[1]), "cp 0");
    EXPECT_EQ(LastScore(searches[2]), "cp 0");
}

// The moves are the game's history: the side a queen down finds the third
// repetition of a position they passed through twice, which the bare FEN
// lacks.
TEST_P(UciPosition, RepetitionOfTheMovesHistory) {
    const std::string fen = "7k/8/8/8/8/8/2Q5/K7 b - - 0 1";
    const auto searches = Searches(Run("position fen " + fen + "\ngo depth 3\n" + "position fen " + fen +
                                          " moves h8g8 c2d2 g8h8 d2c2 h8g8 c2d2 g8h8 d2c2\ngo depth 3\n"));
    ASSERT_EQ(searches.size(), 2u);
    const std::string bare = LastScore(searches[0]);
    ASSERT_EQ(bare.rfind("cp ", 0), 0u) << bare;
    EXPECT_LT(std::stoi(bare.substr(3)), -500);
    EXPECT_EQ(LastScore(searches[1]), "cp 0");
    EXPECT_EQ(BestMove(searches[1]), "h8g8");
}

// The table is kept from one "position" to the next until "ucinewgame":
// a board searched with one side to move, then with the other, and clocks
// of either parity, must not meet the other side's entries. Each search's
// move is one of its own position's, with no internal-error line.
TEST_P(UciPosition, OneTableForBothSidesOfABoard) {
    const char* const boards[] = {"8/8/3K4/8/5k2/8/8/8", "k7/8/1K6/8/8/8/8/7R", "4k3/8/8/3pP3/8/8/8/4K3",
                                  "r3k2r/pp3ppp/8/8/8/8/PP3PPP/R3K2R"};
    for (const char* placement : boards) {
        std::string input;
        std::vector<std::string> fens;
        for (const char* side : {"b", "w", "b", "w"}) {
            for (const char* clock : {"0", "1"}) {
                const std::string rights = placement[0] == 'r' ? "KQkq" : "-";
                fens.push_back(std::string(placement) + " " + side + " " + rights + " - " + clock + " 1");
                input += "position fen " + fens.back() + "\ngo depth 4\n";
            }
        }
        const auto searches = Searches(Run(input));
        ASSERT_EQ(searches.size(), fens.size()) << placement;
        for (size_t i = 0; i < fens.size(); i++) {
            for (const std::string& line : searches[i])
                EXPECT_EQ(line.rfind("info string", 0), std::string::npos) << fens[i] << ": " << line;
            EXPECT_TRUE(boardtest::Contains(LegalMoves(fens[i]), BestMove(searches[i])))
                << fens[i] << ": " << BestMove(searches[i]);
        }
    }
}

// A GUI's session, recorded (long move lists, a game past the ply limit,
// malformed words, odd limits) that once met another side's table entry:
// every "go" has its one "bestmove" and no line reports an internal error.
TEST_P(UciPosition, RecordedMixedSession) {
#ifdef TINHAWK_CHECKS
    // Its "go depth 21" takes half a minute with a position check at every
    // move; the Release run replays it, the fuzzers cover the checked build.
    GTEST_SKIP() << "recorded session: Release builds only";
#endif
    std::ifstream file(std::string(TINHAWK_TEST_DATA) + "/uci-mixed-session.txt");
    std::string line, input;
    int goes = 0;
    ASSERT_TRUE(std::getline(file, line) && line == "uci");
    while (std::getline(file, line)) {
        input += line + "\n";
        goes += line.rfind("go", 0) == 0;
    }
    const auto lines = Run(input);
    int bestmoves = 0;
    for (const std::string& answer : lines) {
        EXPECT_EQ(answer.rfind("info string error", 0), std::string::npos) << answer;
        bestmoves += answer.rfind("bestmove ", 0) == 0;
    }
    EXPECT_EQ(goes, 10);
    EXPECT_EQ(bestmoves, goes);
}

TEST_P(UciGo, MateScoresInMovesBothWays) {
    const auto searches = Searches(Run("position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\ngo depth 4\n"
                                          "position fen k7/8/1K6/8/8/8/8/7R b - - 0 1\ngo depth 4\n"
                                          "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\ngo mate 1\n"));
    ASSERT_EQ(searches.size(), 3u);
    EXPECT_EQ(LastScore(searches[0]), "mate 1");
    EXPECT_EQ(BestMove(searches[0]), "a1a8");
    EXPECT_EQ(LastScore(searches[1]), "mate -1");
    EXPECT_EQ(BestMove(searches[1]), "a8b8");
    EXPECT_EQ(LastScore(searches[2]), "mate 1");
    EXPECT_EQ(BestMove(searches[2]), "a1a8");
}

// "mate N" searches no deeper than a mate in N needs (2N - 1 plies).
TEST_P(UciGo, MateLimitsTheDepth) {
    const auto searches = Searches(Run("position startpos\ngo mate 2\n"));
    ASSERT_EQ(searches.size(), 1u);
    const auto infos = InfoLines(searches[0]);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(Field(infos.back(), "depth"), "3");
}

TEST_P(UciGo, DepthSearchmovesAndNodes) {
    const auto searches = Searches(Run("position startpos\ngo depth 4\n"
                                          "position startpos\ngo depth 3 searchmoves a2a3 h2h3\n"
                                          "position startpos moves e2e4\ngo nodes 3000\n"
                                          "position startpos\ngo depth searchmoves g2g3 b2b3\n"));
    ASSERT_EQ(searches.size(), 4u);
    // A limit without its number takes no keyword for it.
    const std::string named = BestMove(searches[3]);
    EXPECT_TRUE(named == "g2g3" || named == "b2b3") << named;
    EXPECT_EQ(Field(InfoLines(searches[0]).back(), "depth"), "4");
    for (const std::string& info : InfoLines(searches[1])) {
        const std::string first = Field(info, "pv");
        EXPECT_TRUE(first == "a2a3" || first == "h2h3") << info;
    }
    const std::string chosen = BestMove(searches[1]);
    EXPECT_TRUE(chosen == "a2a3" || chosen == "h2h3") << chosen;
    // The node limit is looked at every few thousand nodes: the search ends
    // long before the depth limit, within a few polls of the limit.
    const auto infos = InfoLines(searches[2]);
    ASSERT_FALSE(infos.empty());
    EXPECT_LT(std::stoi(Field(infos.back(), "depth")), 10);
    EXPECT_LT(std::stoull(Field(infos.back(), "nodes")), 3000u + 3 * 4096u);
    EXPECT_TRUE(boardtest::Contains(
        LegalMoves("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"e2e4"}), BestMove(searches[2])));
}

// Limits at or below zero (a GUI's fallen flag, a depth of 0) still give a
// move at once: one iteration.
TEST_P(UciGo, LimitsAtZeroGiveOneIteration) {
    const auto searches = Searches(Run("position startpos\ngo depth 0 mate 9223372036854775807\n"
                                          "position startpos moves e2e4\ngo wtime 5000 btime -120\n"
                                          "position startpos\ngo wtime -1 btime 5000\n"
                                          "position startpos\ngo movetime 0\n"));
    ASSERT_EQ(searches.size(), 4u);
    for (const auto& search : searches) {
        const auto infos = InfoLines(search);
        ASSERT_FALSE(infos.empty());
        EXPECT_EQ(Field(infos.back(), "depth"), "1") << infos.back();
        EXPECT_NE(BestMove(search), "0000");
    }
}

// Every info line has the fields in order, moves in coordinates.
TEST_P(UciGo, InfoLineFormat) {
    const std::regex format(
        "info depth [0-9]+ seldepth [0-9]+ score (cp -?[0-9]+|mate -?[0-9]+)( lowerbound| upperbound)? "
        "nodes [0-9]+ nps [0-9]+ time [0-9]+ hashfull [0-9]+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+");
    const auto lines = Run("position startpos moves e2e4 e7e5 g1f3\ngo depth 5\n"
                              "position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1\ngo depth 4\n");
    const auto searches = Searches(lines);
    ASSERT_EQ(searches.size(), 2u);
    for (const auto& search : searches) {
        for (const std::string& line : InfoLines(search)) EXPECT_TRUE(std::regex_match(line, format)) << line;
    }
    EXPECT_EQ(BestMove(searches[1]), "b7b8q");
}

// The CECP thinking lines of the same search (same keys, same table, same
// settings) are the oracle: one info line for each of them, with the same
// depth, nodes and moves, and the score in centipawns whatever the pawn
// value is (here 200, so a CECP score of s shows as s / 2).
TEST_P(UciGo, SameMomentsAndFiguresAsCecpThinking) {
    const std::string settings = std::string(GetParam().settings) + "*pawn_value 200\n";
    const transcript::Result cecp =
        transcript::RunWithSettings(settings, "xboard\nprotover 2\nnew\npost\nsd 6\ngo\nforce\nquit\n");
    const std::regex thinking("^ *([0-9]+) (-?[0-9]+) [0-9]+ ([0-9]+) (.*)$");
    std::vector<std::string> cecpText;
    {
        std::istringstream text(cecp.out);
        std::string line;
        // A long line goes on in rows under its first move.
        const std::string continuation(21, ' ');
        while (std::getline(text, line)) {
            if (!cecpText.empty() && line.rfind(continuation, 0) == 0) cecpText.back() += line;
            else cecpText.push_back(line);
        }
    }
    const auto uciSearches =
        Searches(RunUci(std::string(GetParam().full ? "" : classicMode) + "position startpos\ngo depth 6\n", settings));
    ASSERT_EQ(uciSearches.size(), 1u);
    const auto infos = InfoLines(uciSearches[0]);
    size_t k = 0;
    for (const std::string& line : cecpText) {
        std::smatch m;
        if (!std::regex_match(line, m, thinking)) continue;
        ASSERT_LT(k, infos.size()) << "more CECP thinking lines than info lines";
        const std::string& info = infos[k++];
        EXPECT_EQ(Field(info, "depth"), m[1].str()) << info;
        EXPECT_EQ(Field(info, "nodes"), m[3].str()) << info;
        // Full strength thinks in centipawns whatever the pawn value is.
        const int cecpScore = std::stoi(m[2].str());
        EXPECT_EQ(Field(info, "cp"), std::to_string(GetParam().full ? cecpScore : cecpScore * 100 / 200)) << info;
        // The same number of moves in the line.
        std::istringstream cecpMoves(m[4].str());
        int count = 0;
        std::string w;
        while (cecpMoves >> w) count++;
        const size_t pv = info.find(" pv ");
        ASSERT_NE(pv, std::string::npos);
        std::istringstream uciMoves(info.substr(pv + 4));
        int uciCount = 0;
        while (uciMoves >> w) uciCount++;
        EXPECT_EQ(uciCount, count) << info << " / " << line;
    }
    EXPECT_EQ(k, infos.size()) << "more info lines than CECP thinking lines";
    EXPECT_GT(k, 5u);
    // The CECP move ("move  b1-c3 ") names the same squares.
    std::istringstream moveLine(cecp.out.substr(cecp.out.find("\nmove ") + 6));
    std::string move;
    moveLine >> move;
    ASSERT_EQ(move.size(), 5u) << move;
    EXPECT_EQ(BestMove(uciSearches[0]), move.substr(0, 2) + move.substr(3, 2));
}

INSTANTIATE_TEST_SUITE_P(Modes, UciPosition, testing::ValuesIn(modes),
                         [](const testing::TestParamInfo<Mode>& mode) { return std::string(mode.param.name); });
INSTANTIATE_TEST_SUITE_P(Modes, UciGo, testing::ValuesIn(modes),
                         [](const testing::TestParamInfo<Mode>& mode) { return std::string(mode.param.name); });

}  // namespace
