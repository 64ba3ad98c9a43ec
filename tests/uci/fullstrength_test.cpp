// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength engine's options through the real binary: threads
// changed between searches, refused values, several lines (MultiPV), and
// pondering ("go ponder" with "stop" or "ponderhit"), in both modes where
// UCI offers them. Every move the engine names is checked against the
// board's own generator; timings are bounded only generously, since the
// machine is shared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "session.h"
#include "ucitest.h"

namespace {

using uci_session::Session;
using namespace ucitest;

const std::string startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

bool Contains(const std::vector<std::string>& moves, const std::string& move) {
    return std::find(moves.begin(), moves.end(), move) != moves.end();
}

// A score of an info line as one number, mates beyond every centipawn
// score, nearer mates better.
long ScoreValue(const std::string& line) {
    const std::string cp = Field(line, "cp");
    if (!cp.empty()) return std::strtol(cp.c_str(), nullptr, 10);
    const long mate = std::strtol(Field(line, "mate").c_str(), nullptr, 10);
    return mate > 0 ? 1000000 - mate : -1000000 - mate;
}

std::string FirstPvMove(const std::string& line) { return Field(line, "pv"); }

// The info lines of one depth, by their "multipv" rank.
std::vector<std::string> LinesOfDepth(const std::vector<std::string>& search, int depth) {
    std::vector<std::string> found;
    for (const std::string& line : InfoLines(search))
        if (Field(line, "depth") == std::to_string(depth)) found.push_back(line);
    return found;
}

// The bestmove is legal, and so is its expected reply after it.
void ExpectLegalAnswer(const std::vector<std::string>& search, const std::string& fen,
                       const std::vector<std::string>& moves, const std::string& what) {
    ASSERT_FALSE(search.empty()) << what;
    const std::string best = BestMove(search);
    EXPECT_TRUE(Contains(LegalMoves(fen, moves), best)) << what << ": " << search.back();
    const std::string reply = PonderMove(search);
    if (reply.empty()) return;
    std::vector<std::string> after = moves;
    after.push_back(best);
    EXPECT_TRUE(Contains(LegalMoves(fen, after), reply)) << what << ": " << search.back();
}

// ---------------------------------------------------------------------------
// Refused values
// ---------------------------------------------------------------------------

// A value outside the range is refused with the range named, and the value
// in force stays: a search afterwards still runs and plays legally.
TEST(UciFullStrengthOptions, RefusesValuesOutOfRange) {
    const std::vector<std::string> lines =
        RunUci("setoption name Threads value 0\nsetoption name MultiPV value 0\nsetoption name Threads value 257\n"
               "position startpos\ngo depth 4\n");
    const std::vector<std::string> expected = {"info string Threads 0 refused: it takes 1 to 256",
                                               "info string MultiPV 0 refused: it takes 1 to 256",
                                               "info string Threads 257 refused: it takes 1 to 256"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), expected);
    const auto searches = Searches(lines);
    ASSERT_EQ(searches.size(), 1u);
    ExpectLegalAnswer(searches[0], startFen, {}, "after the refusals");
    // MultiPV stayed 1: one line per depth, without a rank.
    for (const std::string& line : InfoLines(searches[0])) EXPECT_EQ(Field(line, "multipv"), "") << line;
}

// The largest table is what the option list offers; one megabyte more is
// refused with that maximum named.
TEST(UciFullStrengthOptions, RefusesHashAboveTheMachinesMaximum) {
    const transcript::Result listed = transcript::RunWithSettings("", "uci\n");
    const std::vector<std::string> hash = transcript::LinesStartingWith(listed.out, "option name Hash ");
    ASSERT_EQ(hash.size(), 1u) << listed.out;
    const std::string most = Field(hash[0], "max");
    ASSERT_FALSE(most.empty()) << hash[0];
    const long long tooMany = std::atoll(most.c_str()) + 1;
    const std::vector<std::string> lines =
        RunUci("setoption name Hash value " + std::to_string(tooMany) + "\nisready\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "info string Hash " + std::to_string(tooMany) +
                            " refused: this machine allows at most " + most + " MB");
    EXPECT_EQ(lines[1], "readyok");
}

// Threads changed between searches: each search, with its own count of
// threads, runs to its depth and plays legally.
TEST(UciFullStrengthOptions, ThreadsChangedBetweenSearches) {
    const std::vector<std::string> moves = {"e2e4", "e7e5", "g1f3"};
    const std::string position = "position startpos moves e2e4 e7e5 g1f3\n";
    const std::vector<std::string> lines = RunUci(
        "setoption name Threads value 1\n" + position + "go depth 7\n" +
        "setoption name Threads value 2\n" + position + "go depth 7\n" +
        "setoption name Threads value 1\n" + position + "go depth 7\n");
    const auto searches = Searches(lines);
    ASSERT_EQ(searches.size(), 3u);
    for (size_t i = 0; i < searches.size(); i++) {
        const std::string what = "search " + std::to_string(i + 1);
        ExpectLegalAnswer(searches[i], startFen, moves, what);
        const std::vector<std::string> infos = InfoLines(searches[i]);
        ASSERT_FALSE(infos.empty()) << what;
        EXPECT_EQ(Field(infos.back(), "depth"), "7") << what;
        EXPECT_GT(std::atoll(Field(infos.back(), "nodes").c_str()), 0) << what;
    }
}

// ---------------------------------------------------------------------------
// Several lines
// ---------------------------------------------------------------------------

// Every depth shows lines 1..3, each with a score and a principal
// variation of its own; at the last depth the scores do not rise with the
// rank and the lines start with different moves, the first of them the
// bestmove.
TEST(UciMultiPv, ThreeLinesAtEveryDepth) {
    const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    const std::vector<std::string> lines =
        RunUci("setoption name MultiPV value 3\nposition fen " + fen + "\ngo depth 5\n");
    const auto searches = Searches(lines);
    ASSERT_EQ(searches.size(), 1u);
    ExpectLegalAnswer(searches[0], fen, {}, "MultiPV 3");
    const std::vector<std::string> legal = LegalMoves(fen);
    for (int depth = 1; depth <= 5; depth++) {
        const std::vector<std::string> ranked = LinesOfDepth(searches[0], depth);
        ASSERT_EQ(ranked.size(), 3u) << "depth " << depth;
        std::set<std::string> firstMoves;
        for (size_t k = 0; k < ranked.size(); k++) {
            EXPECT_EQ(Field(ranked[k], "multipv"), std::to_string(k + 1)) << ranked[k];
            EXPECT_FALSE(Field(ranked[k], "score").empty()) << ranked[k];
            EXPECT_TRUE(Contains(legal, FirstPvMove(ranked[k]))) << ranked[k];
            firstMoves.insert(FirstPvMove(ranked[k]));
        }
        EXPECT_EQ(firstMoves.size(), 3u) << "depth " << depth;
    }
    const std::vector<std::string> last = LinesOfDepth(searches[0], 5);
    for (size_t k = 1; k < last.size(); k++) EXPECT_GE(ScoreValue(last[k - 1]), ScoreValue(last[k])) << last[k];
    EXPECT_EQ(FirstPvMove(last[0]), BestMove(searches[0]));
}

// With fewer legal moves than lines asked for, each depth shows one line
// per legal move.
TEST(UciMultiPv, NoMoreLinesThanLegalMoves) {
    // The white king, checked along the first rank, has a2 and b2.
    const std::string fen = "k7/8/8/8/8/8/8/K6r w - - 0 1";
    const std::vector<std::string> legal = LegalMoves(fen);
    ASSERT_EQ(legal.size(), 2u);
    const std::vector<std::string> lines =
        RunUci("setoption name MultiPV value 5\nposition fen " + fen + "\ngo depth 4\n");
    const auto searches = Searches(lines);
    ASSERT_EQ(searches.size(), 1u);
    ExpectLegalAnswer(searches[0], fen, {}, "two legal moves");
    for (int depth = 1; depth <= 4; depth++) {
        const std::vector<std::string> ranked = LinesOfDepth(searches[0], depth);
        ASSERT_EQ(ranked.size(), 2u) << "depth " << depth;
        std::set<std::string> firstMoves;
        for (const std::string& line : ranked) firstMoves.insert(FirstPvMove(line));
        EXPECT_EQ(firstMoves, std::set<std::string>(legal.begin(), legal.end())) << "depth " << depth;
    }
}

// "searchmoves" with several lines: only the named moves are shown, as
// many lines as moves named when that is fewer than asked for.
TEST(UciMultiPv, SearchMovesLimitTheLines) {
    const std::vector<std::string> lines =
        RunUci("setoption name MultiPV value 3\nposition startpos\ngo depth 5 searchmoves a2a3 h2h4\n");
    const auto searches = Searches(lines);
    ASSERT_EQ(searches.size(), 1u);
    const std::set<std::string> named = {"a2a3", "h2h4"};
    EXPECT_EQ(named.count(BestMove(searches[0])), 1u) << searches[0].back();
    ExpectLegalAnswer(searches[0], startFen, {}, "searchmoves");
    for (int depth = 1; depth <= 5; depth++) {
        const std::vector<std::string> ranked = LinesOfDepth(searches[0], depth);
        ASSERT_EQ(ranked.size(), 2u) << "depth " << depth;
        std::set<std::string> firstMoves;
        for (const std::string& line : ranked) firstMoves.insert(FirstPvMove(line));
        EXPECT_EQ(firstMoves, named) << "depth " << depth;
    }
}

// ---------------------------------------------------------------------------
// Pondering
// ---------------------------------------------------------------------------

// Far above what an answer takes, far below the searches' own length.
constexpr int promptMs = 2000;

// Starts a UCI session in the position after 1. e4 e5 with the options.
void Begin(Session& engine, const std::string& options) {
    engine.Send("uci");
    ASSERT_GE(engine.WaitFor("uciok", 10000), 0);
    if (!options.empty()) engine.Send(options);
    engine.Send("position startpos moves e2e4 e7e5");
    engine.Send("isready");
    ASSERT_GE(engine.WaitFor("readyok", 10000), 0);
}

std::vector<std::string> TextFrom(const Session& engine, size_t from, size_t to) {
    std::vector<std::string> texts;
    for (size_t i = from; i < to && i < engine.Count(); i++) texts.push_back(engine.Lines()[i].text);
    return texts;
}

// Starts GO (a "go ponder") after 1. e4 e5 and lets it run DRAIN ms, in
// which no bestmove may come. Returns the first line of the search.
size_t StartPonder(Session& engine, const std::string& options, const char* go, int drainMs, const char* what) {
    Begin(engine, options);
    const size_t start = engine.Count();
    engine.Send(go);
    engine.Drain(drainMs);
    EXPECT_EQ(engine.WaitFor("bestmove", 0, start), -1) << what << ": bestmove before the GUI's line";
    return start;
}

// The search's answer at BEST is legal; the engine still answers
// "isready", then (when ALONE) with no second bestmove, and quits.
void FinishPonder(Session& engine, size_t start, int best, bool alone, const char* what) {
    std::vector<std::string> search = TextFrom(engine, start, size_t(best) + 1);
    ExpectLegalAnswer(search, startFen, {"e2e4", "e7e5"}, what);
    engine.Send("isready");
    ASSERT_GE(engine.WaitFor("readyok", 10000, size_t(best)), 0) << what;
    if (alone) {
        EXPECT_EQ(engine.WaitFor("bestmove", 0, size_t(best) + 1), -1) << what << ": a second bestmove";
    }
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(10000), 0) << what;
}

// "go ponder" on long clocks: no bestmove until "stop", then exactly one,
// legal, with a legal expected reply.
void PonderThenStop(const std::string& options, const char* what) {
    Session engine;
    const size_t start = StartPonder(engine, options, "go ponder wtime 600000 btime 600000", 1500, what);
    const size_t beforeStop = engine.Count();
    engine.Send("stop");
    const int best = engine.WaitFor("bestmove", promptMs + 3000, beforeStop);
    ASSERT_GE(best, 0) << what << ": no bestmove after the stop";
    FinishPonder(engine, start, best, true, what);
}

TEST(UciPonder, StopEndsThePonderSearch) { PonderThenStop("", "full strength"); }
TEST(UciPonder, StopEndsThePonderSearchWithTwoThreads) {
    PonderThenStop("setoption name Threads value 2", "two threads");
}
TEST(UciPonder, StopEndsThePonderSearchInTheClassicMode) {
    PonderThenStop("setoption name Classic Mode value true", "classic");
}

// "go ponder" on clocks that have run low: the search, which would long
// be over as the engine's own turn, waits for the "ponderhit" and then
// answers soon, legally.
void PonderThenHit(const std::string& options, const char* what) {
    Session engine;
    const size_t start = StartPonder(engine, options, "go ponder wtime 200 btime 200", 500, what);
    const size_t beforeHit = engine.Count();
    const long long hitAt = engine.Send("ponderhit");
    const int best = engine.WaitFor("bestmove", promptMs + 3000, beforeHit);
    ASSERT_GE(best, 0) << what << ": no bestmove after the ponderhit";
    const long long took = engine.Lines()[size_t(best)].atMs - hitAt;
    std::cout << "[ measured ] " << what << " bestmove after ponderhit: " << took << " ms\n";
    EXPECT_LT(took, promptMs) << what;
    FinishPonder(engine, start, best, true, what);
}

TEST(UciPonder, PonderhitOnALowClockAnswersSoon) { PonderThenHit("", "full strength"); }
TEST(UciPonder, PonderhitOnALowClockAnswersSoonInTheClassicMode) {
    PonderThenHit("setoption name Classic Mode value true", "classic");
}
// At a strength level the ponder search ends at the level's nodes, long
// before the hit: the bestmove still waits for it.
TEST(UciPonder, PonderhitAtALevelAnswersSoon) {
    PonderThenHit("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1700", "level 1700");
}

// A ponder search waits for the GUI, so whatever else the GUI sends before
// "ponderhit" or "stop" must not leave it waiting for ever: an unknown line
// is answered as unknown at once, and a command that belongs after a
// "stop" ends the ponder search as "stop" does.
struct PonderInterruption {
    const char* what;
    const char* options;
    std::vector<const char*> lines;
    const char* unknownWord;  // the unknown command the engine must name, or null
};

TEST(UciPonder, OtherLinesDuringAPonderSearchDoNotHangIt) {
    const PonderInterruption cases[] = {
        {"unknown line, then ponderhit", "", {"xyzzy plugh", "ponderhit"}, "xyzzy"},
        {"unknown line, then stop", "", {"frobnicate", "stop"}, "frobnicate"},
        {"unknown line, then ponderhit, classic", "setoption name Classic Mode value true",
         {"xyzzy", "ponderhit"}, "xyzzy"},
        {"position without stop", "", {"position startpos moves e2e4 e7e5 g1f3"}, nullptr},
        {"go without stop", "", {"go depth 1"}, nullptr},
    };
    for (const PonderInterruption& test : cases) {
        Session engine;
        const size_t start = StartPonder(engine, test.options, "go ponder wtime 200 btime 200", 500, test.what);
        const size_t before = engine.Count();
        for (const char* line : test.lines) engine.Send(line);
        const int best = engine.WaitFor("bestmove", promptMs + 3000, before);
        ASSERT_GE(best, 0) << test.what << ": the ponder search never ended";
        if (test.unknownWord) {
            const int unknown = engine.WaitFor(std::string("info string unknown command: ") + test.unknownWord, 0, before);
            EXPECT_GE(unknown, 0) << test.what << ": the unknown line was not named";
        }
        // A "go" sent without "stop" gets its own bestmove after this one.
        FinishPonder(engine, start, best, test.lines.back() != std::string("go depth 1"), test.what);
    }
}

// A whole game's worth of "bestmove X ponder Y" in a script: every Y is
// legal after its X, in several positions and both modes.
TEST(UciPonder, ExpectedRepliesAreLegal) {
    const std::vector<std::string> fens = {
        startFen,
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    };
    for (const std::string& mode : {std::string(), classicMode}) {
        std::string input = mode;
        for (const std::string& fen : fens) input += "position fen " + fen + "\ngo depth 6\n";
        const auto searches = Searches(RunUci(input));
        ASSERT_EQ(searches.size(), fens.size());
        int withReply = 0;
        for (size_t i = 0; i < fens.size(); i++) {
            ExpectLegalAnswer(searches[i], fens[i], {}, fens[i]);
            if (!PonderMove(searches[i]).empty()) withReply++;
        }
        // Full strength names a reply whenever its line has one; the
        // classic mode names none.
        if (mode.empty()) EXPECT_GT(withReply, 0);
        else EXPECT_EQ(withReply, 0);
    }
}

}  // namespace
