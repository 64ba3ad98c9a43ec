// SPDX-License-Identifier: GPL-3.0-or-later
// Where tinhawk-selfplay's games start (tools/openings.h): the openings
// files read whole and fit to play (legal, distinct, the game not over, the
// test file's recorded moves leading to its positions, the two files
// apart), and the tuner's random openings drawn again from their seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "full/engine.h"
#include "full/position.h"
#include "openings.h"

namespace {

std::string DataFile(const char* name) { return std::string(TINHAWK_TEST_DATA) + "/" + name; }

std::string Placement(const std::string& fen) {
    std::istringstream in(fen);
    std::string field, out;
    for (int i = 0; i < 4 && in >> field; i++) out += (i ? " " : "") + field;
    return out;
}

// Both files: every position sets up, has a move to play and material to
// mate with. The test file's positions come once each and are not the
// matches' file's. (The matches' file reaches two positions twice, by
// transposed move orders: its openings 29 and 34, 32 and 45.)
TEST(SelfplayOpenings, FilesAreFitToPlay) {
    const std::vector<std::string> matches = selfplay::ReadOpenings(DataFile("openings.epd").c_str());
    const std::vector<std::string> tests = selfplay::ReadOpenings(DataFile("sprt-openings.epd").c_str());
    EXPECT_EQ(matches.size(), 51u);
    EXPECT_GE(tests.size(), 500u);
    full::Position position;
    full::Move list[full::maxMoves];
    for (const std::vector<std::string>* file : {&matches, &tests}) {
        for (const std::string& fen : *file) {
            std::string why;
            ASSERT_TRUE(position.SetFen(fen, &why)) << fen << ": " << why;
            EXPECT_GT(position.GenerateLegal(list), 0) << fen;
            EXPECT_FALSE(position.InsufficientMaterial()) << fen;
        }
    }
    std::set<std::string> seen;
    for (const std::string& fen : matches) seen.insert(Placement(fen));
    for (const std::string& fen : tests) EXPECT_TRUE(seen.insert(Placement(fen)).second) << "again: " << fen;
    EXPECT_TRUE(selfplay::ReadOpenings(DataFile("no-such-file.epd").c_str()).empty());
}

// The test file records the moves that made each position (c0) and
// stockfish's score (c1): the moves, played from the start on this
// engine's board, lead to the position, 6 to 8 of them, and the score is
// within the 60 centipawns the file was made with.
TEST(SelfplayOpenings, TestFileMovesLeadToItsPositions) {
    std::ifstream in(DataFile("sprt-openings.epd"));
    ASSERT_TRUE(in);
    std::string line;
    int checked = 0;
    full::Position position;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t c0 = line.find("c0 \""), c1 = line.find("c1 \"");
        ASSERT_NE(c0, std::string::npos) << line;
        ASSERT_NE(c1, std::string::npos) << line;
        const std::string moves = line.substr(c0 + 4, line.find('"', c0 + 4) - c0 - 4);
        position.SetFen(full::Position::startFen);
        std::istringstream words(moves);
        std::string word;
        int plies = 0;
        while (words >> word) {
            full::Move found;
            full::Move list[full::maxMoves];
            const int count = position.GenerateLegal(list);
            for (int i = 0; i < count; i++)
                if (full::Position::MoveText(list[i]) == word) found = list[i];
            ASSERT_TRUE(found) << word << " in " << line;
            position.MakeMove(found);
            plies++;
        }
        EXPECT_GE(plies, 6) << line;
        EXPECT_LE(plies, 8) << line;
        EXPECT_EQ(Placement(position.Fen()), Placement(line)) << line;
        const std::string score = line.substr(c1);
        const std::size_t colon = score.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        EXPECT_LE(std::abs(atoi(score.c_str() + colon + 2)), 60) << line;
        checked++;
    }
    EXPECT_GE(checked, 500);
}

// The same seed gives the same openings, another seed others; each is new,
// not over, and within the margin by a search of the same kind; with one
// ply, each is the start position after one of its twenty moves.
TEST(SelfplayOpenings, RandomOpeningsComeAgainWithTheirSeed) {
    selfplay::RandomOpeningRules rules;
    rules.plies = 8;
    rules.seed = 7;
    rules.count = 3;
    const std::vector<std::string> first = selfplay::RandomOpenings(rules);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(selfplay::RandomOpenings(rules), first);
    rules.seed = 8;
    const std::vector<std::string> other = selfplay::RandomOpenings(rules);
    ASSERT_EQ(other.size(), 3u);
    EXPECT_NE(other, first);
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 3u);

    full::Engine judge;
    judge.ResizeTable(16);
    full::Position position;
    full::Move list[full::maxMoves];
    for (const std::string& fen : first) {
        ASSERT_TRUE(position.SetFen(fen)) << fen;
        EXPECT_EQ(position.SideToMove(), full::White) << fen;
        EXPECT_GT(position.GenerateLegal(list), 0) << fen;
        judge.NewGame();
        ASSERT_TRUE(judge.SetPosition(fen, {})) << fen;
        EXPECT_LE(std::abs(judge.SearchSilently(0, rules.nodes).score), rules.margin) << fen;
    }

    rules.plies = 1;
    rules.count = 4;
    std::set<std::string> afterOneMove;
    position.SetFen(full::Position::startFen);
    const int count = position.GenerateLegal(list);
    for (int i = 0; i < count; i++) {
        position.MakeMove(list[i]);
        afterOneMove.insert(position.Fen());
        position.UnmakeMove();
    }
    ASSERT_EQ(afterOneMove.size(), 20u);
    for (const std::string& fen : selfplay::RandomOpenings(rules)) EXPECT_EQ(afterOneMove.count(fen), 1u) << fen;
}

}  // namespace
