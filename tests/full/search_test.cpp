// SPDX-License-Identifier: GPL-3.0-or-later
// The new full-strength engine through its public object: engines that do
// not see each other, mates found, the root's end, search moves, MultiPV,
// pondering, the limits of nodes, depth and mate, the line a stopped search
// reports, and what a new game forgets. The mate distances and best moves
// were taken from stockfish 15.1 (depth 22).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "play/benchpositions.h"
#include "enginehost.h"
#include "full/engine.h"
#include "full/position.h"

namespace {

using enginetest::Configure;
using enginetest::Line;
using enginetest::Moves;
using enginetest::Plain;
using enginetest::RecordingHost;
using enginetest::Text;
using full::Position;

constexpr const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* middlegame = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";

GoLimits Depth(int depth) {
    GoLimits limits;
    limits.depth = depth;
    return limits;
}

// What one search gave, for comparing runs.
struct Result {
    std::string best;
    std::string ponder;
    uint64_t nodes;
    int score;
    bool operator==(const Result&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Result& r) {
    return out << r.best << " (" << r.ponder << ") " << r.score << " in " << r.nodes << " nodes";
}

// A game of three searches on one engine: the position, then twice after
// the best move and the expected reply. Searches by Go or silently.
class Game {
public:
    Game(const char* fen, bool silently) : fen_(fen), silently_(silently), engine_(host_) { Configure(engine_); }

    // The next search of the game; false when it is over.
    bool Step() {
        if (played_.size() >= 6) return false;
        EXPECT_TRUE(engine_.SetPosition(fen_, Moves(played_)));
        Result r;
        if (silently_) {
            const full::SilentResult s = engine_.SearchSilently(7, 0);
            r = {Text(s.move), "", s.nodes, s.score};
        } else {
            const GoOutcome o = engine_.Go(Depth(7));
            r = {Text(o.best), Text(o.ponder), o.nodes, o.centipawns};
        }
        results.push_back(r);
        // The reply: the expected one when there is one, else the first legal move.
        played_.push_back(r.best);
        played_.push_back(r.ponder.empty() || r.ponder == "none" ? FirstReply() : r.ponder);
        return true;
    }

    std::vector<Result> results;

private:
    std::string FirstReply() {
        full::Engine probe;
        Configure(probe);
        probe.SetPosition(fen_, Moves(played_));
        return Text(probe.SearchSilently(1, 0).move);
    }

    const char* fen_;
    bool silently_;
    RecordingHost host_;
    full::Engine engine_;
    std::vector<std::string> played_;
};

// Two engines' games interleaved search by search give what each gives
// alone: nothing of one engine (table, histories, position) leaks into the
// other, and each keeps its own from move to move.
TEST(FullEngine, InterleavedEnginesMatchTheirSoloRuns) {
    for (bool silently : {false, true}) {
        Game soloA(kiwipete, !silently), soloB(middlegame, silently);
        while (soloA.Step()) {
        }
        while (soloB.Step()) {
        }
        Game a(kiwipete, !silently), b(middlegame, silently);
        for (bool more = true; more;) {
            more = a.Step();
            more = b.Step() || more;
        }
        EXPECT_EQ(a.results, soloA.results);
        EXPECT_EQ(b.results, soloB.results);
        ASSERT_EQ(a.results.size(), 3u);
    }
}

// A new game forgets the table and the histories: the same search again
// counts the same nodes as a fresh engine; within a game it does not.
TEST(FullEngine, NewGameForgetsAndAGameRemembers) {
    RecordingHost host;
    full::Engine fresh(host), used(host);
    Configure(fresh);
    Configure(used);
    ASSERT_TRUE(fresh.SetPosition(middlegame, {}));
    ASSERT_TRUE(used.SetPosition(middlegame, {}));
    const uint64_t first = fresh.SearchSilently(8, 0).nodes;
    EXPECT_EQ(used.SearchSilently(8, 0).nodes, first);
    const uint64_t again = used.SearchSilently(8, 0).nodes;
    EXPECT_LT(again, first) << "the table of the last search was not kept";
    used.NewGame();
    EXPECT_EQ(used.SearchSilently(8, 0).nodes, first);
}

struct MateCase {
    const char* fen;
    int mateIn;
    const char* best;  // null: several moves mate as fast
};

const MateCase mateCases[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, "d1d8"},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1, "h5f7"},
    {"6k1/8/6K1/8/8/8/8/7Q w - - 0 1", 1, "h1a8"},
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 2, "d5f6"},
    {"2k5/8/1K6/8/8/8/8/7R w - - 0 1", 2, "h1d1"},
    {"k7/8/1K6/8/8/8/8/1Q6 w - - 0 1", 2, nullptr},
    {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3, "f8c5"},
    {"1r5k/6pp/8/6N1/2Q5/8/6PP/6K1 w - - 0 1", 4, "g5f7"},
};

// Asked for a mate in N, the search stops on the first it proves, with the
// mate's distance and the mating move; the last line shows the same.
TEST(FullEngine, MatesInNAreFoundAndEndTheSearch) {
    for (const MateCase& c : mateCases) {
        RecordingHost host;
        full::Engine engine(host);
        Configure(engine);
        ASSERT_TRUE(engine.SetPosition(c.fen, {}));
        GoLimits limits;
        limits.mate = c.mateIn;
        limits.nodes = 20000000;  // a bound, should the mate never come
        const GoOutcome outcome = engine.Go(limits);
        EXPECT_EQ(outcome.mateMoves, c.mateIn) << c.fen;
        EXPECT_FALSE(outcome.stopped) << c.fen;
        if (c.best) {
            EXPECT_EQ(Text(outcome.best), c.best) << c.fen;
        }
        ASSERT_FALSE(host.lines.empty()) << c.fen;
        EXPECT_EQ(host.lines.back().mateMoves, c.mateIn) << c.fen;
        EXPECT_EQ(host.lines.back().First(), Text(outcome.best)) << c.fen;
        // The mating line is shown to its end: 2N - 1 plies.
        EXPECT_EQ(int(host.lines.back().pv.size()), 2 * c.mateIn - 1) << c.fen;
        EXPECT_EQ(host.malformed, 0);

        // Silently, at a depth that sees it, the same move and the score of the mate.
        const full::SilentResult silent = engine.SearchSilently(2 * c.mateIn + 2, 0);
        if (c.best) {
            EXPECT_EQ(Text(silent.move), c.best) << c.fen;
        }
        EXPECT_EQ(silent.score, 32000 - (2 * c.mateIn - 1)) << c.fen;
    }
}

// The search's optional steps (reductions, the further histories, the
// corrected evaluation, the singular test with its searches that leave a
// move out, the pruning) must not hide or misreport a mate: each turned
// from its default, and all of them on together, finds every mate of the
// table at its distance with the mating move.
TEST(FullEngine, MatesSurviveEverySearchStep) {
    const struct {
        const char* name;
        bool full::Features::*flag;
    } steps[] = {
        {"late-move reductions", &full::Features::lateMoveReductions},
        {"continuation history", &full::Features::continuationHistory},
        {"capture history", &full::Features::captureHistory},
        {"correction history", &full::Features::correctionHistory},
        {"singular extension", &full::Features::singularExtension},
        {"SEE pruning of quiet moves", &full::Features::seeQuietPruning},
        {"history pruning", &full::Features::historyPruning},
        {"ProbCut", &full::Features::probCut},
        {"all of them", nullptr},
    };
    for (const auto& step : steps) {
        full::EngineOptions options;
        if (step.flag != nullptr) {
            options.features.*step.flag = !(options.features.*step.flag);
        } else {
            for (const auto& each : steps)
                if (each.flag != nullptr) options.features.*each.flag = true;
        }
        RecordingHost host;
        full::Engine engine(host);
        engine.ResizeTable(2);
        engine.SetOptions(options);
        for (const MateCase& c : mateCases) {
            ASSERT_TRUE(engine.SetPosition(c.fen, {}));
            GoLimits limits;
            limits.mate = c.mateIn;
            limits.nodes = 20000000;
            const GoOutcome outcome = engine.Go(limits);
            EXPECT_EQ(outcome.mateMoves, c.mateIn) << step.name << ": " << c.fen;
            if (c.best) {
                EXPECT_EQ(Text(outcome.best), c.best) << step.name << ": " << c.fen;
            }
            // Deeper than the mate, in a game that keeps its histories.
            const full::SilentResult silent = engine.SearchSilently(2 * c.mateIn + 6, 0);
            EXPECT_EQ(silent.score, 32000 - (2 * c.mateIn - 1)) << step.name << ": " << c.fen;
        }
        EXPECT_EQ(host.malformed, 0) << step.name;
    }
}

// No legal move at the root: the host hears mate or stalemate, no line
// comes, and there is no move.
TEST(FullEngine, MateAndStalemateAtTheRoot) {
    const struct {
        const char* fen;
        RootEnd end;
    } cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", RootEnd::Mated},
        {"7K/5q2/6k1/8/8/8/8/8 w - - 0 1", RootEnd::Stalemate},
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", RootEnd::Stalemate},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        full::Engine engine(host);
        Configure(engine);
        ASSERT_TRUE(engine.SetPosition(c.fen, {}));
        const GoOutcome outcome = engine.Go(Depth(5));
        ASSERT_EQ(host.ends.size(), 1u) << c.fen;
        EXPECT_EQ(host.ends[0], c.end) << c.fen;
        EXPECT_EQ(outcome.mated, c.end == RootEnd::Mated) << c.fen;
        EXPECT_EQ(outcome.stalemate, c.end == RootEnd::Stalemate) << c.fen;
        EXPECT_TRUE(outcome.best.IsNone()) << c.fen;
        EXPECT_TRUE(host.lines.empty()) << c.fen;
        const full::SilentResult silent = engine.SearchSilently(5, 0);
        EXPECT_TRUE(silent.move.IsNone()) << c.fen;
    }
}

// Only the moves asked for are searched, even when another mates at once;
// with MultiPV each of them gets a line, and no more lines than that.
TEST(FullEngine, SearchMovesAreRespected) {
    const struct {
        const char* fen;
        std::vector<std::string> only;
        int multiPv;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", {"g1f1", "h2h3"}, 1},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", {"g1f1", "h2h3"}, 4},
        {Position::startFen, {"a2a3", "h2h4", "b1a3"}, 1},
        {Position::startFen, {"a2a3", "h2h4", "b1a3"}, 2},
        {kiwipete, {"e2a6", "d5e6", "a1b1", "e1g1"}, 8},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        full::Engine engine(host);
        Configure(engine, 1, c.multiPv);
        ASSERT_TRUE(engine.SetPosition(c.fen, {}));
        GoLimits limits = Depth(6);
        limits.searchMoves = Moves(c.only);
        const GoOutcome outcome = engine.Go(limits);
        const std::set<std::string> allowed(c.only.begin(), c.only.end());
        EXPECT_TRUE(allowed.count(Text(outcome.best))) << c.fen << " played " << Text(outcome.best);
        const int perIteration = std::min(c.multiPv, int(c.only.size()));
        ASSERT_EQ(host.lines.size(), size_t(6 * perIteration)) << c.fen;
        for (const Line& line : host.lines) EXPECT_TRUE(allowed.count(line.First())) << c.fen << " " << line.First();
        EXPECT_EQ(outcome.mateMoves, 0) << c.fen;
    }
}

// MultiPV: every iteration shows its lines best first, ranked 1..k, each
// with its own first move and a score no better than the line above; more
// lines asked than there are legal moves give one per legal move. The
// first line's move is the one played.
TEST(FullEngine, MultiPvLinesAreDistinctAndSorted) {
    const struct {
        const char* fen;
        int multiPv;
        int expected;  // lines per iteration
        int depth;
    } cases[] = {
        {Position::startFen, 4, 4, 6},
        {kiwipete, 3, 3, 6},
        {kiwipete, 60, 48, 3},                         // every legal move
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 10, 3, 6},     // three king moves
        {"4k3/8/8/8/8/8/r7/4K3 w - - 0 1", 20, 2, 6},  // the king's d1 and f1
    };
    for (const auto& c : cases) {
        RecordingHost host;
        full::Engine engine(host);
        Configure(engine, 1, c.multiPv);
        ASSERT_TRUE(engine.SetPosition(c.fen, {}));
        const int depth = c.depth;
        const GoOutcome outcome = engine.Go(Depth(depth));
        ASSERT_EQ(host.lines.size(), size_t(depth * c.expected)) << c.fen;
        for (int d = 0; d < depth; d++) {
            std::set<std::string> firsts;
            for (int rank = 0; rank < c.expected; rank++) {
                const Line& line = host.lines[size_t(d * c.expected + rank)];
                EXPECT_EQ(line.depth, d + 1) << c.fen;
                EXPECT_EQ(line.multiPv, rank + 1) << c.fen;
                EXPECT_EQ(line.bound, ScoreBound::Exact) << c.fen;
                firsts.insert(line.First());
                if (rank > 0) {
                    EXPECT_LE(line.score, host.lines[size_t(d * c.expected + rank - 1)].score) << c.fen;
                }
            }
            EXPECT_EQ(firsts.size(), size_t(c.expected)) << c.fen << " at depth " << d + 1;
        }
        EXPECT_EQ(host.lines[size_t((depth - 1) * c.expected)].First(), Text(outcome.best)) << c.fen;
        EXPECT_EQ(host.malformed, 0);
    }
    // One line: no rank is shown.
    RecordingHost host;
    full::Engine engine(host);
    Configure(engine);
    engine.Go(Depth(3));
    ASSERT_EQ(host.lines.size(), 3u);
    for (const Line& line : host.lines) EXPECT_EQ(line.multiPv, 0);
}

// The iterations' lines: one per depth up to the limit and no further,
// nodes growing, the table's use and the rate given, the expected reply
// the line's second move.
TEST(FullEngine, DepthLimitAndTheLinesOfIterations) {
    for (int depth : {1, 4, 9}) {
        RecordingHost host;
        full::Engine engine(host);
        Configure(engine);
        ASSERT_TRUE(engine.SetPosition(middlegame, {}));
        const GoOutcome outcome = engine.Go(Depth(depth));
        EXPECT_FALSE(outcome.stopped);
        ASSERT_EQ(host.lines.size(), size_t(depth));
        uint64_t nodes = 0;
        for (int i = 0; i < depth; i++) {
            const Line& line = host.lines[size_t(i)];
            EXPECT_EQ(line.depth, i + 1);
            EXPECT_GE(line.nodes, nodes);
            nodes = line.nodes;
            EXPECT_GE(line.selectiveDepth, line.depth);
            EXPECT_GE(line.tableUse, 0);
            EXPECT_LE(line.tableUse, 1000);
            EXPECT_EQ(line.mateMoves, 0);
        }
        EXPECT_EQ(outcome.nodes, host.lines.back().nodes);
        // A sample of the table shows this search's entries once it filled some.
        if (depth == 9) {
            EXPECT_GT(host.lines.back().tableUse, 0);
        }
        EXPECT_EQ(host.lines.back().First(), Text(outcome.best));
        if (host.lines.back().pv.size() >= 2) {
            EXPECT_EQ(host.lines.back().pv[1], Text(outcome.ponder));
        }
        // A line of one move (depth 1) leaves the reply to the table, which
        // may have none.
        if (depth > 1) {
            EXPECT_FALSE(outcome.ponder.IsNone()) << "depth " << depth;
        }
        EXPECT_EQ(host.malformed, 0);
    }
}

// A node limit stops the search at that many nodes (one thread counts
// exactly), by Go and silently; the move played heads the last line shown.
TEST(FullEngine, NodeLimitIsRespected) {
    for (uint64_t limit : {1ull, 500ull, 20000ull, 300000ull}) {
        RecordingHost host;
        full::Engine engine(host);
        Configure(engine);
        ASSERT_TRUE(engine.SetPosition(kiwipete, {}));
        GoLimits limits;
        limits.nodes = limit;
        const GoOutcome outcome = engine.Go(limits);
        EXPECT_LE(outcome.nodes, limit);
        EXPECT_GE(outcome.nodes, std::min<uint64_t>(limit, 100));
        EXPECT_TRUE(outcome.stopped);
        EXPECT_FALSE(outcome.best.IsNone());
        if (!host.lines.empty()) {
            EXPECT_EQ(host.lines.back().First(), Text(outcome.best)) << limit;
        }
        engine.NewGame();
        const full::SilentResult silent = engine.SearchSilently(0, limit);
        EXPECT_LE(silent.nodes, limit);
        EXPECT_FALSE(silent.move.IsNone());
    }
}

// A search stopped inside an iteration may play a move that iteration
// found; the GUI must have seen that move at the head of the last line.
// Node limits stop the bench positions at many points of their searches.
TEST(FullEngine, ThePlayedMoveHeadsTheLastLine) {
    int changedWhenStopped = 0;
    RecordingHost host;
    full::Engine engine(host);
    Configure(engine);
    for (const char* fen : benchPositions) {
        for (uint64_t limit = 3000; limit <= 59000; limit += 7000) {
            host.lines.clear();
            engine.NewGame();
            ASSERT_TRUE(engine.SetPosition(fen, {}));
            GoLimits limits;
            limits.nodes = limit;
            const GoOutcome outcome = engine.Go(limits);
            ASSERT_FALSE(host.lines.empty()) << fen << " at " << limit << " nodes";
            EXPECT_EQ(host.lines.back().First(), Text(outcome.best)) << fen << " at " << limit << " nodes";
            const size_t n = host.lines.size();
            if (outcome.stopped && n >= 2 && host.lines[n - 1].depth == host.lines[n - 2].depth + 1 &&
                host.lines.back().nodes >= limit && host.lines[n - 1].First() != host.lines[n - 2].First())
                changedWhenStopped++;
        }
    }
    // The case that matters happened: an unfinished iteration changed the move.
    EXPECT_GT(changedWhenStopped, 0);
}

// Pondering ignores the clock until the pondered move is played; then the
// time since the ponder began counts, and a clock already spent ends the
// search at once. A stop ends a ponder search that never got its hit.
TEST(FullEngine, PonderThenHitAndPonderThenStop) {
    using namespace enginetest;
    for (bool hit : {true, false}) {
        ResetQuestions();
        RecordingHost host;
        full::Engine engine(host);
        Configure(engine);
        ASSERT_TRUE(engine.SetPosition(middlegame, {}));
        GoLimits limits;
        limits.ponder = true;
        limits.timeMs[0] = limits.timeMs[1] = 1000;  // a few milliseconds a move
        limits.stopAsked = StopAtTime;
        limits.ponderHitAsked = PonderHitAtTime;
        const int64_t start = platform::Milliseconds();
        (hit ? ponderHitAtMs : stopAtMs) = start + 300;
        const GoOutcome outcome = engine.Go(limits);
        const int64_t took = platform::Milliseconds() - start;
        EXPECT_GE(took, 300) << (hit ? "hit" : "stop");
        EXPECT_LT(took, 300 + 700) << (hit ? "hit" : "stop");
        EXPECT_GT(ponderHitQuestions.load(), 1);
        EXPECT_GT(stopQuestions.load(), 1);
        EXPECT_FALSE(outcome.best.IsNone());
        EXPECT_FALSE(outcome.ponder.IsNone());
        EXPECT_TRUE(outcome.stopped);
        ASSERT_FALSE(host.lines.empty());
        EXPECT_EQ(host.lines.back().First(), Text(outcome.best));
    }
    ResetQuestions();
}

// Infinite: only a stop ends it, unless its depth limit comes first; then
// it returns and the front end waits for the stop.
TEST(FullEngine, InfiniteRunsUntilStoppedOrItsDepth) {
    using namespace enginetest;
    ResetQuestions();
    RecordingHost host;
    full::Engine engine(host);
    Configure(engine);
    ASSERT_TRUE(engine.SetPosition(Position::startFen, {}));
    GoLimits limits;
    limits.infinite = true;
    limits.timeMs[0] = 50;  // a clock, which infinite ignores
    limits.stopAsked = StopAtTime;
    const int64_t start = platform::Milliseconds();
    stopAtMs = start + 250;
    const GoOutcome outcome = engine.Go(limits);
    EXPECT_GE(platform::Milliseconds() - start, 250);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.best.IsNone());

    // A mate seen in full does not end infinite thinking before its depth.
    ResetQuestions();
    host.lines.clear();
    ASSERT_TRUE(engine.SetPosition("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", {}));
    limits.depth = 12;
    const GoOutcome mate = engine.Go(limits);
    EXPECT_FALSE(mate.stopped);
    EXPECT_EQ(mate.mateMoves, 1);
    ASSERT_FALSE(host.lines.empty());
    EXPECT_EQ(host.lines.back().depth, 12);
    ResetQuestions();
}

// A stop asked at once (or a clock already spent) waits for the first
// iteration: the move played was searched and shown.
TEST(FullEngine, AStopAtOnceStillFinishesTheFirstIteration) {
    using namespace enginetest;
    ResetQuestions();
    stopAtMs = 1;  // long past
    for (bool ponder : {false, true}) {
        RecordingHost host;
        full::Engine engine(host);
        Configure(engine);
        ASSERT_TRUE(engine.SetPosition(kiwipete, {}));
        GoLimits limits;
        limits.infinite = !ponder;
        limits.ponder = ponder;
        limits.stopAsked = StopAtTime;
        const GoOutcome outcome = engine.Go(limits);
        EXPECT_TRUE(outcome.stopped);
        ASSERT_FALSE(host.lines.empty());
        EXPECT_EQ(host.lines[0].depth, 1);
        EXPECT_EQ(host.lines.back().First(), Text(outcome.best));
        EXPECT_LE(host.lines.back().depth, 2);
    }
    GoLimits spent;
    spent.timeMs[0] = 0;
    RecordingHost host;
    full::Engine engine(host);
    Configure(engine);
    ASSERT_TRUE(engine.SetPosition(kiwipete, {}));
    const GoOutcome outcome = engine.Go(spent);
    ASSERT_FALSE(host.lines.empty());
    EXPECT_EQ(host.lines.back().First(), Text(outcome.best));
    ResetQuestions();
}

// On a clock the search ends within its plan, a fixed move time is used up.
TEST(FullEngine, ClockAndMoveTime) {
    RecordingHost host;
    full::Engine engine(host);
    Configure(engine);
    ASSERT_TRUE(engine.SetPosition(middlegame, {}));
    GoLimits clock;
    clock.timeMs[0] = 3000;
    clock.timeMs[1] = 3000;
    int64_t start = platform::Milliseconds();
    GoOutcome outcome = engine.Go(clock);
    // The hard limit of 3 s sudden death is about 350 ms.
    EXPECT_LT(platform::Milliseconds() - start, 350 + 300);
    EXPECT_FALSE(outcome.best.IsNone());

    GoLimits moveTime;
    moveTime.moveTimeMs = 300;
    start = platform::Milliseconds();
    outcome = engine.Go(moveTime);
    const int64_t took = platform::Milliseconds() - start;
    EXPECT_GE(took, 200);
    EXPECT_LT(took, 300 + 300);
    EXPECT_TRUE(outcome.stopped);

    // The time runs from the GUI's request, not from the search's start:
    // a request that came 1.9 s before the search leaves it 0.1 s of 2 s.
    GoLimits late;
    late.moveTimeMs = 2000;
    start = platform::Milliseconds();
    late.startMs = start - 1900;
    outcome = engine.Go(late);
    EXPECT_LT(platform::Milliseconds() - start, 1000);
    EXPECT_FALSE(outcome.best.IsNone());
}

// The position the engine is given: FEN and moves, refused when illegal
// (the last one kept).
TEST(FullEngine, SetPositionTakesFenAndMoves) {
    full::Engine engine;
    EXPECT_TRUE(engine.SetPosition("", Moves({"e2e4", "e7e5", "g1f3"})));
    EXPECT_EQ(engine.Fen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
    std::string why;
    EXPECT_FALSE(engine.SetPosition("", Moves({"e2e4", "e2e4"}), &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(engine.SetPosition("8/8/8/8/8/8/8/8 w - - 0 1", {}, &why));
    EXPECT_EQ(engine.Fen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
}

}  // namespace
