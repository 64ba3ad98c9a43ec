// SPDX-License-Identifier: GPL-3.0-or-later
// Strength levels through the real binary in UCI: a search at a level is
// the search "go nodes N" runs for the level's N (one thread, one line,
// whatever Threads and MultiPV say), the GUI's own limits still apply, the
// classic mode ignores the level, and switching the limit off gives the
// engine its full search back. With the keys fixed (key_seed) and one
// thread, a node-limited search is the same from run to run, so a level's
// thinking lines are compared with the oracle's line by line, time and
// nodes per second left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "session.h"  // first: its parameter "settings" would shadow the engine's record
#include "play/play.h"
#include "ucitest.h"

namespace {

using namespace ucitest;

std::string Level(int elo) {
    return "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value " + std::to_string(elo) + "\n";
}

std::string NodesLimit(int elo) { return "go nodes " + std::to_string(LevelNodes(elo)) + "\n"; }

// A search's lines without what the clock decides.
std::vector<std::string> WithoutTimes(const std::vector<std::string>& search) {
    static const std::regex times(" (time|nps) [0-9]+");
    std::vector<std::string> kept;
    for (const std::string& line : search) kept.push_back(std::regex_replace(line, times, ""));
    return kept;
}

uint64_t Nodes(const std::string& line) { return std::strtoull(Field(line, "nodes").c_str(), nullptr, 10); }

struct LevelCase {
    const char* name;
    int elo;                 // the level whose nodes bound every line
    std::string options;     // set before the position
    std::string go;          // the search at the level
    std::string oracle;      // options and go line of the same search without a level
    std::string infoStrings; // what the options answer
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class UciLevel : public testing::TestWithParam<LevelCase> {};

TEST_P(UciLevel, SearchesAsItsNodeLimit) {
    const LevelCase& c = GetParam();
    const std::string position = "position startpos moves e2e4 c7c5 g1f3\n";
    const std::vector<std::string> lines = RunUci(c.options + position + c.go);
    const std::vector<std::string> oracle = RunUci(position + c.oracle);
    const auto searches = Searches(lines);
    const auto oracles = Searches(oracle);
    ASSERT_EQ(searches.size(), 1u) << c.name;
    ASSERT_EQ(oracles.size(), 1u) << c.name;
    std::string told;
    for (const std::string& line : lines)
        if (line.rfind("info string ", 0) == 0) told += line + "\n";
    EXPECT_EQ(told, c.infoStrings) << c.name;
    const std::vector<std::string> legal = LegalMoves(
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"e2e4", "c7c5", "g1f3"});
    EXPECT_NE(std::find(legal.begin(), legal.end(), BestMove(searches[0])), legal.end()) << searches[0].back();
    for (const std::string& line : InfoLines(searches[0])) {
        EXPECT_LE(Nodes(line), LevelNodes(c.elo)) << c.name << ": " << line;
        EXPECT_EQ(Field(line, "multipv"), "") << c.name << ": " << line;
    }
    std::vector<std::string> searched = WithoutTimes(searches[0]);
    // The option's answers come before the search; the oracle has none.
    searched.erase(std::remove_if(searched.begin(), searched.end(),
                                  [](const std::string& line) { return line.rfind("info string ", 0) == 0; }),
                   searched.end());
    EXPECT_EQ(searched, WithoutTimes(oracles[0])) << c.name;
}

const LevelCase levelCases[] = {
    {"on a clock", 1700, Level(1700), "go wtime 60000 btime 60000 winc 1000 binc 1000\n", NodesLimit(1700), ""},
    {"between two anchors, move time", 1650, Level(1650), "go movetime 5000\n", NodesLimit(1650), ""},
    {"one thread and one line whatever the options",
     1400, "setoption name Threads value 2\nsetoption name MultiPV value 3\n" + Level(1400),
     "go wtime 60000 btime 60000\n", NodesLimit(1400), ""},
    {"the strongest level", 2790, Level(2790), "go wtime 600000 btime 600000\n", NodesLimit(2790), ""},
    {"Elo above the range plays the strongest level", 2790, Level(5000), "go wtime 600000 btime 600000\n",
     NodesLimit(2790), "info string UCI_Elo 5000 clamped: it takes 1400 to 2790\n"},
    {"Elo below the range plays the weakest level", 1400, Level(0), "go wtime 60000 btime 60000\n", NodesLimit(1400),
     "info string UCI_Elo 0 clamped: it takes 1400 to 2790\n"},
    {"the level set before the switch", 1700,
     "setoption name UCI_Elo value 1700\nsetoption name UCI_LimitStrength value true\n", "go wtime 60000 btime 60000\n",
     NodesLimit(1700), ""},
    {"fewer nodes asked than the level's", 2790, Level(2790), "go nodes 700 wtime 60000 btime 60000\n",
     "go nodes 700\n", ""},
    // The clock's own rule holds at a level: an empty clock (Black's, to
    // move) gets one iteration.
    {"an empty clock", 2790, Level(2790), "go wtime 60000 btime 0\n", "go wtime 60000 btime 0\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Levels, UciLevel, testing::ValuesIn(levelCases),
                         [](const testing::TestParamInfo<LevelCase>& param) {
                             std::string name;
                             for (const char* p = param.param.name; *p; p++)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A level and then none: the search without the limit runs far past the
// level's nodes, on the lines MultiPV asks for again, and as deep as the
// same search of a fresh engine.
TEST(UciLevelSwitch, OffAgainPlaysUnlimited) {
    const std::string position = "ucinewgame\nposition startpos moves d2d4\n";
    const std::vector<std::string> lines =
        RunUci("setoption name MultiPV value 2\n" + Level(1400) + position + "go wtime 60000 btime 60000\n" +
               "setoption name UCI_LimitStrength value false\n" + position + "go depth 9\n");
    const auto searches = Searches(lines);
    ASSERT_EQ(searches.size(), 2u);
    const std::vector<std::string> limited = InfoLines(searches[0]), unlimited = InfoLines(searches[1]);
    ASSERT_FALSE(limited.empty());
    ASSERT_FALSE(unlimited.empty());
    for (const std::string& line : limited) EXPECT_LE(Nodes(line), LevelNodes(1400)) << line;
    EXPECT_GT(Nodes(unlimited.back()), 10 * LevelNodes(1400)) << unlimited.back();
    EXPECT_EQ(Field(unlimited.back(), "multipv"), "2") << unlimited.back();
    const auto fresh = Searches(RunUci("setoption name MultiPV value 2\n" + position + "go depth 9\n"));
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(WithoutTimes(searches[1]), WithoutTimes(fresh[0]));
}

// Analysis is not play: "go infinite" at a level runs past the level's
// nodes until the GUI stops it.
TEST(UciLevelSwitch, AnalysisIsNotLimited) {
    uci_session::Session engine("*key_seed 4711\n");
    engine.Send("uci");
    ASSERT_GE(engine.WaitFor("uciok", 10000), 0);
    engine.Send(Level(1400) + "position startpos\ngo infinite");
    const int deep = engine.WaitFor("info depth 7 ", 30000);
    ASSERT_GE(deep, 0) << "the analysis stopped short of depth 7";
    EXPECT_GT(Nodes(engine.Lines()[size_t(deep)].text), LevelNodes(1400));
    engine.Send("stop");
    ASSERT_GE(engine.WaitFor("bestmove ", 10000, size_t(deep)), 0);
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(10000), 0);
}

// The classic mode takes the options and ignores them: its search is the
// same with a level as without.
TEST(UciLevelSwitch, ClassicModeIgnoresTheLevel) {
    const std::string search = "position startpos moves e2e4 e7e5\ngo depth 4\n";
    const auto limited = Searches(RunUci(classicMode + Level(1400) + search));
    const auto plain = Searches(RunUci(classicMode + search));
    ASSERT_EQ(limited.size(), 1u);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(WithoutTimes(limited[0]), WithoutTimes(plain[0]));
    EXPECT_GT(Nodes(InfoLines(limited[0]).back()), LevelNodes(1400));
}

// The table of levels: the nodes never fall as the Elo rises, and a level
// beyond the bounds has the nodes of the nearest bound.
TEST(LevelNodes, RiseWithTheEloAndStopAtTheBounds) {
    for (int elo = weakestLevelElo; elo < strongestLevelElo; elo++)
        EXPECT_LE(LevelNodes(elo), LevelNodes(elo + 1)) << elo;
    EXPECT_LT(LevelNodes(weakestLevelElo), LevelNodes(strongestLevelElo));
    EXPECT_EQ(LevelNodes(0), LevelNodes(weakestLevelElo));
    EXPECT_EQ(LevelNodes(9999), LevelNodes(strongestLevelElo));
    EXPECT_EQ(ClampLevelElo(-5), weakestLevelElo);
    EXPECT_EQ(ClampLevelElo(1800), 1800);
    EXPECT_EQ(ClampLevelElo(1LL << 40), strongestLevelElo);
}

}  // namespace
