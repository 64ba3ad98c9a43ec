// SPDX-License-Identifier: GPL-3.0-or-later
// "isready", "stop" and "quit" while a search runs, infinite or on the
// clock: answered promptly, "isready" without ending the search. The
// delays are measured and reported; the only bound is a generous one
// that separates "answered at once" from "answered when the search ends".
#include <gtest/gtest.h>

#include <iostream>

#include "session.h"

namespace {

using uci_session::Session;

// Far above the few milliseconds an answer takes, far below the searches'
// own length (tens of seconds).
constexpr int promptMs = 2000;

void Report(const char* what, long long ms) {
    std::cout << "[ measured ] " << what << ": " << ms << " ms\n";
    testing::Test::RecordProperty(what, int(ms));
}

// Starts a search with `go`, lets it run a while, then asks "isready"
// (the search must go on), "stop" (bestmove) and measures both.
void ReadyThenStop(const std::string& go, const char* name, const std::string& settings = "") {
    Session engine(settings);
    engine.Send("uci");
    ASSERT_GE(engine.WaitFor("uciok", 5000), 0);
    engine.Send("position startpos moves e2e4 e7e5");
    engine.Send(go);
    engine.Drain(700);
    const size_t before = engine.Count();
    const long long askedAt = engine.Send("isready");
    const int ready = engine.WaitFor("readyok", promptMs + 1000, before);
    ASSERT_GE(ready, 0) << name << ": no readyok";
    const long long readyMs = engine.Lines()[size_t(ready)].atMs - askedAt;
    Report((std::string(name) + " isready").c_str(), readyMs);
    EXPECT_LT(readyMs, promptMs);
    // The search goes on: no bestmove for a while after the readyok.
    engine.Drain(500);
    EXPECT_EQ(engine.WaitFor("bestmove", 0, before), -1) << name << ": isready ended the search";
    const size_t afterReady = engine.Count();
    const long long stopAt = engine.Send("stop");
    const int best = engine.WaitFor("bestmove", promptMs + 1000, afterReady);
    ASSERT_GE(best, 0) << name << ": no bestmove after stop";
    const long long stopMs = engine.Lines()[size_t(best)].atMs - stopAt;
    Report((std::string(name) + " stop").c_str(), stopMs);
    EXPECT_LT(stopMs, promptMs);
    EXPECT_NE(engine.Lines()[size_t(best)].text, "bestmove 0000");
    // Exactly one bestmove, and the conversation goes on.
    engine.Send("isready");
    ASSERT_GE(engine.WaitFor("readyok", 5000, size_t(best)), 0);
    EXPECT_EQ(engine.WaitFor("bestmove", 0, size_t(best) + 1), -1);
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(5000), 0);
}

TEST(UciTiming, IsreadyAndStopDuringInfinite) { ReadyThenStop("go infinite", "infinite"); }

TEST(UciTiming, IsreadyAndStopDuringTimedSearch) {
    // Ten minutes on each clock: the budget is far longer than the test.
    ReadyThenStop("go wtime 600000 btime 600000 winc 1000 binc 1000", "clock");
}

TEST(UciTiming, IsreadyAndStopDuringMovetime) { ReadyThenStop("go movetime 30000", "movetime"); }

// The full-strength search watches the same input.
const std::string fullStrength = "*full_strength 1\n";
TEST(UciTiming, IsreadyAndStopDuringInfiniteAtFullStrength) {
    ReadyThenStop("go infinite", "full strength infinite", fullStrength);
}
TEST(UciTiming, IsreadyAndStopDuringTimedSearchAtFullStrength) {
    ReadyThenStop("go wtime 600000 btime 600000", "full strength clock", fullStrength);
}

// "quit" ends the process during a search, with the counters at zero.
void QuitDuring(const std::string& go, const char* name, const std::string& settings = "") {
    Session engine(settings);
    engine.Send("uci");
    ASSERT_GE(engine.WaitFor("uciok", 5000), 0);
    engine.Send("position startpos");
    engine.Send(go);
    engine.Drain(500);
    const long long quitAt = engine.Send("quit");
    const int status = engine.WaitForExit(promptMs + 1000);
    const long long quitMs = engine.Now() - quitAt;
    Report((std::string(name) + " quit").c_str(), quitMs);
    EXPECT_EQ(status, 0);
    EXPECT_LT(quitMs, promptMs);
    EXPECT_GE(engine.WaitFor("info string Allocated move lists: 0", 0), 0);
    EXPECT_GE(engine.WaitFor("info string Allocated path moves: 0", 0), 0);
}

TEST(UciTiming, QuitDuringInfinite) { QuitDuring("go infinite", "infinite"); }
TEST(UciTiming, QuitDuringTimedSearch) { QuitDuring("go wtime 600000 btime 600000", "clock"); }
TEST(UciTiming, QuitDuringInfiniteAtFullStrength) { QuitDuring("go infinite", "full strength infinite", fullStrength); }

// A search on a short clock answers well inside it.
TEST(UciTiming, MovetimeIsKept) {
    Session engine;
    engine.Send("uci");
    ASSERT_GE(engine.WaitFor("uciok", 5000), 0);
    engine.Send("position startpos");
    const long long goAt = engine.Send("go movetime 1000");
    const int best = engine.WaitFor("bestmove", 5000);
    ASSERT_GE(best, 0);
    const long long ms = engine.Lines()[size_t(best)].atMs - goAt;
    Report("movetime 1000", ms);
    EXPECT_LT(ms, 1000 + promptMs);
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(5000), 0);
}

}  // namespace
