// SPDX-License-Identifier: GPL-3.0-or-later
// What a GUI records from the engine, through the binary: the last thinking
// line before a move names that move with its score, clocks and fixed times
// are used as xboard sends them, deep iterations print their number, a mate
// leaves no stop request behind, won endings bring no draw offers, and a
// "force" before the first game holds for it.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>

#include "transcript.h"

namespace {

using transcript::LinesStartingWith;

const std::regex thinkingLine("^ *([0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+) +(\\S+).*");

struct Thought {
    int depth;
    int score;
    int centiseconds;
    std::string firstMove;
};

// Every engine move paired with the thinking line printed last before it.
struct MoveAndThought {
    std::string move;
    bool thought = false;
    Thought last{};
};

std::vector<MoveAndThought> MovesWithTheirLastLines(const std::string& out) {
    std::vector<MoveAndThought> result;
    std::istringstream lines(out);
    std::string line;
    bool haveThought = false;
    Thought last{};
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, thinkingLine)) {
            last = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), m[5]};
            haveThought = true;
        } else if (line.rfind("move ", 0) == 0) {
            std::istringstream words(line.substr(5));
            MoveAndThought entry;
            words >> entry.move;
            entry.thought = haveThought;
            entry.last = last;
            result.push_back(entry);
            haveThought = false;
        }
    }
    return result;
}

std::vector<Thought> ThinkingLines(const std::string& out) {
    std::vector<Thought> result;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, thinkingLine))
            result.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), m[5]});
    }
    return result;
}

const std::string foolsMate = "xboard\nnew\nforce\nf2f3\ne7e5\ng2g4\npost\n";

// The mate in one after 1.f3 e5 2.g4 is found by a later root move of
// iteration 1: its line, with the mate score, is the last one before the move.
TEST(ThinkingLines, TheLastLineNamesTheMoveSent) {
    transcript::Result run = transcript::Run(foolsMate + "sd 4\ngo\n");
    std::vector<MoveAndThought> moves = MovesWithTheirLastLines(run.out);
    ASSERT_EQ(moves.size(), 1u) << run.out;
    EXPECT_EQ(moves[0].move, "d8-h4");
    ASSERT_TRUE(moves[0].thought) << run.out;
    EXPECT_EQ(moves[0].last.depth, 1);
    EXPECT_EQ(moves[0].last.score, 9999);
    EXPECT_EQ(moves[0].last.firstMove, "d8-h4");
}

// Over whole self-played games (aspiration fail-highs and fail-lows, new
// leaders late in an iteration) every move is the one the last line shows.
TEST(ThinkingLines, EveryMoveMatchesItsLastLine) {
    const char* games[] = {
        "xboard\nnew\npost\nforce\nsd 5\n",
        "xboard\nnew\npost\nforce\nsd 4\nedit\n#\nKg1\nQd1\nRa1\nRf1\nPa2\nPb2\nPf2\nPg2\nPh2\nNc3\nBe3\n"
        "c\nKg8\nQd8\nRa8\nRf8\nPa7\nPb7\nPf7\nPg7\nPh7\nNc6\nBc5\n.\n",
    };
    for (const char* game : games) {
        std::string input = game;
        for (int i = 0; i < 24; i++) input += "go\n";
        transcript::Result run = transcript::Run(input);
        std::vector<MoveAndThought> moves = MovesWithTheirLastLines(run.out);
        EXPECT_GE(moves.size(), 10u) << run.out;
        for (const MoveAndThought& m : moves) {
            ASSERT_TRUE(m.thought) << m.move;
            EXPECT_EQ(m.last.firstMove, m.move) << run.out;
        }
    }
}

// Iterations past 31 (quick in a blocked pawn ending) print their own number.
TEST(ThinkingLines, DeepIterationsPrintTheirNumber) {
    transcript::Result run =
        transcript::Run("xboard\nnew\nforce\npost\nedit\n#\nKe1\nPe4\nc\nKe8\nPe5\n.\nsd 34\ngo\n");
    int deepest = 0;
    for (const Thought& t : ThinkingLines(run.out)) deepest = std::max(deepest, t.depth);
    EXPECT_EQ(deepest, 34) << run.out;
    EXPECT_EQ(run.out.find("\n 0 "), std::string::npos) << run.out;
}

// With no time left (a budget of 0 ms) iteration 1 still runs, so the mate in
// one is played instead of the first sorted move.
TEST(Clocks, NoTimeLeftStillFindsTheMateInOne) {
    transcript::Result run = transcript::Run(foolsMate + "level 40 5 0\ntime 4\notim 4\ngo\n");
    std::vector<std::string> moves = LinesStartingWith(run.out, "move ");
    ASSERT_EQ(moves.size(), 1u) << run.out;
    EXPECT_EQ(moves[0], "move  d8-h4 ");
}

// "st" holds while xboard keeps sending the clocks: with "st 1" and a clock
// of one second (a budget of 23 ms and a hard stop at 180 ms from the clock)
// the engine still thinks for about its second.
TEST(Clocks, FixedTimePerMoveOutlivesTheClocks) {
    const auto start = std::chrono::steady_clock::now();
    transcript::Result run = transcript::Run("xboard\nnew\nst 1\ntime 100\notim 100\ne2e4\n");
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_EQ(LinesStartingWith(run.out, "move ").size(), 1u) << run.out;
    EXPECT_GE(elapsed.count(), 800) << run.out;
}

// After a mate the next search is a full one, after a new game or a take-back.
TEST(StopRequest, AMateLeavesNoneBehind) {
    const std::string mated = "xboard\nnew\nforce\nf2f3\ne7e5\ng2g4\nd8h4\npost\nsd 3\ngo\n";
    const char* afterwards[] = {"new\npost\nsd 3\ngo\n", "undo\nundo\nsd 3\ngo\n"};
    for (const char* next : afterwards) {
        transcript::Result run = transcript::Run(mated + next);
        ASSERT_NE(run.out.find("[Tinhawk] Mate\n"), std::string::npos) << run.out;
        const std::string rest = run.out.substr(run.out.find("[Tinhawk] Mate\n"));
        int deepest = 0;
        for (const Thought& t : ThinkingLines(rest)) deepest = std::max(deepest, t.depth);
        EXPECT_EQ(deepest, 3) << next << rest;
        EXPECT_EQ(LinesStartingWith(rest, "move ").size(), 1u) << next << rest;
    }
}

// Two rooks against a bare king win: no draw offer with the engine's moves,
// and the opponent's offer to the winning side is declined.
TEST(DrawOffers, NoneInAWonEnding) {
    transcript::TempDir dir;
    dir.Write("tinhawk.ini", "*use_draw_offer 1\n");
    transcript::Options options;
    options.workDir = dir.Path();
    transcript::Result run = transcript::Run(
        "xboard\nnew\nforce\nedit\n#\nKa1\nRb2\nRc3\nc\nKh5\n.\nsd 3\ngo\ngo\ngo\ndraw\n", options);
    EXPECT_EQ(LinesStartingWith(run.out, "move ").size(), 3u) << run.out;
    EXPECT_EQ(run.out.find("offer draw"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("draw declined!"), std::string::npos) << run.out;
}

// "force" before the first game: moves are recorded, not answered, until "go".
TEST(ForceMode, SentBeforeTheFirstGameHolds) {
    transcript::Result run = transcript::Run("xboard\nforce\ne2e4\ne7e5\nping 1\nsd 2\ngo\n");
    const std::string beforeGo = run.out.substr(0, run.out.find("pong 1\n"));
    EXPECT_TRUE(LinesStartingWith(beforeGo, "move ").empty()) << run.out;
    EXPECT_EQ(LinesStartingWith(run.out, "move ").size(), 1u) << run.out;
}

}  // namespace
