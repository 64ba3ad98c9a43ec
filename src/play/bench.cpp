// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength bench: the bench's positions, each as a new game, to a
// fixed depth. With one thread its node count is the engine's signature;
// `tinhawk bench` and `tinhawk-bench --full` both run it.
#include <string>

#include "full/engine.h"
#include "play/benchpositions.h"
#include "play/play.h"

namespace {

std::string Coordinates(const PlainMove& move) {
    if (move.IsNone()) return "none";
    std::string text = {char('a' + move.from % 8), char('1' + move.from / 8), char('a' + move.to % 8),
                        char('1' + move.to / 8)};
    if (move.promotion != 0) text += move.promotion;
    return text;
}

}  // namespace

FullBenchTally BenchFullStrength(int depth, int threads, BenchLineSink eachPosition) {
    FullBenchTally tally;
    full::Engine engine;
    full::EngineOptions options;
    options.threads = threads;
    engine.SetOptions(options);
    // The table before the clock runs: its first clearing is no search.
    engine.ResizeTable(full::defaultTableMegabytes);
    int index = 0;
    for (const char* fen : benchPositions) {
        index++;
        engine.NewGame();
        if (!engine.SetPosition(fen, {})) return FullBenchTally{};
        const int64_t start = CurrentHost().Milliseconds();
        const full::SilentResult result = engine.SearchSilently(depth, 0);
        tally.milliseconds += CurrentHost().Milliseconds() - start;
        tally.nodes += result.nodes;
        tally.positions++;
        if (eachPosition) eachPosition(index, fen, Coordinates(result.move).c_str(), result.score, result.nodes);
    }
    return tally;
}
