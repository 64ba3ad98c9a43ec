// SPDX-License-Identifier: GPL-3.0-or-later
// The new engine with helper threads (label threads; `make tsan-test` runs
// them under the thread sanitizer): mates found, limits of depth and nodes,
// stop and ponder hit, MultiPV, the pool resized between searches, and two
// threaded engines searching at the same time in one process.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "enginehost.h"
#include "full/engine.h"
#include "full/position.h"

namespace {

using enginetest::Configure;
using enginetest::Line;
using enginetest::Moves;
using enginetest::RecordingHost;
using enginetest::Text;

constexpr const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* middlegame = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";

// The move is legal in the position: the engine takes it as the game's next.
bool Legal(const char* fen, const PlainMove& move) {
    full::Engine probe;
    return !move.IsNone() && probe.SetPosition(fen, {move});
}

struct MateCase {
    const char* fen;
    int mateIn;
    const char* best;
};

const MateCase mateCases[] = {
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 2, "d5f6"},
    {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3, "f8c5"},
    {"1r5k/6pp/8/6N1/2Q5/8/6PP/6K1 w - - 0 1", 4, "g5f7"},
};

TEST(FullThreads, MatesAreFoundWithHelpers) {
    for (int threads : {2, 3, 4}) {
        for (const MateCase& c : mateCases) {
            RecordingHost host;
            full::Engine engine(host);
            Configure(engine, threads);
            ASSERT_TRUE(engine.SetPosition(c.fen, {}));
            GoLimits limits;
            limits.mate = c.mateIn;
            limits.nodes = 20000000;
            const GoOutcome outcome = engine.Go(limits);
            EXPECT_EQ(outcome.mateMoves, c.mateIn) << c.fen << ", " << threads << " threads";
            EXPECT_EQ(Text(outcome.best), c.best) << c.fen << ", " << threads << " threads";
            EXPECT_EQ(host.malformed, 0);
        }
    }
}

// A depth limit: the main thread's lines, one per depth, their node counts
// (every thread's) growing; the move legal, the count given back that of
// every thread.
TEST(FullThreads, DepthLimitWithHelpers) {
    for (int threads : {2, 4}) {
        RecordingHost host;
        full::Engine engine(host);
        Configure(engine, threads);
        ASSERT_TRUE(engine.SetPosition(middlegame, {}));
        GoLimits limits;
        limits.depth = 8;
        const GoOutcome outcome = engine.Go(limits);
        ASSERT_EQ(host.lines.size(), 8u) << threads << " threads";
        uint64_t nodes = 0;
        for (size_t i = 0; i < host.lines.size(); i++) {
            EXPECT_EQ(host.lines[i].depth, int(i) + 1);
            EXPECT_GE(host.lines[i].nodes, nodes);
            nodes = host.lines[i].nodes;
        }
        EXPECT_GE(outcome.nodes, nodes);
        EXPECT_FALSE(outcome.stopped);
        EXPECT_TRUE(Legal(middlegame, outcome.best));
        EXPECT_EQ(host.lines.back().First(), Text(outcome.best));
    }
}

// Several threads add their counts up at the main thread's polls: the
// limit is passed by at most a poll's worth of each thread's nodes.
TEST(FullThreads, NodeLimitWithHelpers) {
    for (int threads : {2, 3}) {
        for (uint64_t limit : {5000ull, 100000ull}) {
            full::Engine engine;
            Configure(engine, threads);
            ASSERT_TRUE(engine.SetPosition(kiwipete, {}));
            const full::SilentResult result = engine.SearchSilently(0, limit);
            EXPECT_GE(result.nodes, limit);
            EXPECT_LE(result.nodes, limit + uint64_t(threads) * 1024) << threads << " threads";
            EXPECT_TRUE(Legal(kiwipete, result.move));
        }
    }
}

// A stop, and a ponder hit on a spent clock, end a threaded search at once;
// the helpers are joined before Go returns.
TEST(FullThreads, StopAndPonderHitWithHelpers) {
    using namespace enginetest;
    for (bool hit : {false, true}) {
        ResetQuestions();
        RecordingHost host;
        full::Engine engine(host);
        Configure(engine, 3, hit ? 2 : 1);
        ASSERT_TRUE(engine.SetPosition(kiwipete, {}));
        GoLimits limits;
        limits.ponder = hit;
        limits.infinite = !hit;
        limits.timeMs[0] = limits.timeMs[1] = 1000;
        limits.stopAsked = StopAtTime;
        limits.ponderHitAsked = PonderHitAtTime;
        const int64_t start = platform::Milliseconds();
        (hit ? ponderHitAtMs : stopAtMs) = start + 300;
        const GoOutcome outcome = engine.Go(limits);
        const int64_t took = platform::Milliseconds() - start;
        EXPECT_GE(took, 300);
        // Generous: the sanitizer's build runs several times slower.
        EXPECT_LT(took, 300 + 1500);
        EXPECT_TRUE(outcome.stopped);
        EXPECT_TRUE(Legal(kiwipete, outcome.best));
        // The last first line (with MultiPV the other lines follow it).
        std::string lastBest;
        for (const Line& line : host.lines)
            if (line.multiPv <= 1) lastBest = line.First();
        EXPECT_EQ(lastBest, Text(outcome.best));
    }
    ResetQuestions();
}

// MultiPV is the main thread's: its lines stay distinct and sorted while
// helpers search beside it.
TEST(FullThreads, MultiPvWithHelpers) {
    RecordingHost host;
    full::Engine engine(host);
    Configure(engine, 2, 3);
    ASSERT_TRUE(engine.SetPosition(kiwipete, {}));
    GoLimits limits;
    limits.depth = 6;
    engine.Go(limits);
    ASSERT_EQ(host.lines.size(), 18u);
    for (size_t d = 0; d < 6; d++) {
        std::set<std::string> firsts;
        for (size_t rank = 0; rank < 3; rank++) {
            const Line& line = host.lines[d * 3 + rank];
            EXPECT_EQ(line.multiPv, int(rank) + 1);
            firsts.insert(line.First());
            if (rank > 0) {
                EXPECT_LE(line.score, host.lines[d * 3 + rank - 1].score);
            }
        }
        EXPECT_EQ(firsts.size(), 3u);
    }
}

// The pool follows the option between searches; back at one thread a new
// game searches exactly as a fresh engine does.
TEST(FullThreads, ThePoolIsResizedBetweenSearches) {
    full::Engine fresh;
    Configure(fresh);
    ASSERT_TRUE(fresh.SetPosition(middlegame, {}));
    const full::SilentResult alone = fresh.SearchSilently(7, 0);

    full::Engine engine;
    Configure(engine, 4);
    ASSERT_TRUE(engine.SetPosition(middlegame, {}));
    EXPECT_TRUE(Legal(middlegame, engine.SearchSilently(7, 0).move));
    Configure(engine, 1);
    EXPECT_EQ(engine.Options().threads, 1);
    engine.NewGame();
    const full::SilentResult again = engine.SearchSilently(7, 0);
    EXPECT_EQ(again.nodes, alone.nodes);
    EXPECT_EQ(Text(again.move), Text(alone.move));
    Configure(engine, 2);
    EXPECT_TRUE(Legal(middlegame, engine.SearchSilently(7, 0).move));
}

// Two engines, each with helpers, search at the same time from two
// threads: they share nothing, so each plays a legal move and reports to
// its own host alone.
TEST(FullThreads, TwoThreadedEnginesAtOnce) {
    const char* fens[2] = {kiwipete, middlegame};
    RecordingHost hosts[2];
    GoOutcome outcomes[2];
    std::thread searches[2];
    for (int i = 0; i < 2; i++)
        searches[i] = std::thread([&, i] {
            full::Engine engine(hosts[i]);
            Configure(engine, 2);
            engine.SetPosition(fens[i], Moves({}));
            GoLimits limits;
            limits.depth = 7;
            outcomes[i] = engine.Go(limits);
        });
    for (std::thread& t : searches) t.join();
    for (int i = 0; i < 2; i++) {
        EXPECT_TRUE(Legal(fens[i], outcomes[i].best)) << fens[i];
        ASSERT_EQ(hosts[i].lines.size(), 7u) << fens[i];
        EXPECT_EQ(hosts[i].lines.back().First(), Text(outcomes[i].best)) << fens[i];
    }
}

}  // namespace
