// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the new engine share: a host that keeps every thinking
// line and root end, with the real clock and memory; moves as text; the
// GUI's questions (stop, ponder hit) answered by the clock.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "full/engine.h"
#include "host/host.h"
#include "platform/platform.h"

namespace enginetest {

inline std::string Text(const PlainMove& move) {
    if (move.IsNone()) return "none";
    std::string text;
    for (int square : {move.from, move.to}) {
        text += char('a' + square % 8);
        text += char('1' + square / 8);
    }
    if (move.promotion != 0) text += move.promotion;
    return text;
}

inline PlainMove Plain(const std::string& text) {
    PlainMove move;
    move.from = uint8_t((text[0] - 'a') + 8 * (text[1] - '1'));
    move.to = uint8_t((text[2] - 'a') + 8 * (text[3] - '1'));
    if (text.size() > 4) move.promotion = text[4];
    return move;
}

// One thinking line as the host got it.
struct Line {
    int depth;
    int score;
    int centipawns;
    int mateMoves;
    ScoreBound bound;
    int multiPv;
    int centiseconds;
    uint64_t nodes;
    uint64_t nodesPerSecond;
    int selectiveDepth;
    int tableUse;
    std::vector<std::string> pv;
    std::string First() const { return pv.empty() ? "" : pv[0]; }
};

class RecordingHost final : public Host {
public:
    std::vector<Line> lines;
    std::vector<RootEnd> ends;
    // Reports that broke the contract of the new engine's lines.
    int malformed = 0;

    int64_t Milliseconds() override { return platform::Milliseconds(); }
    uint32_t CalendarSeconds() override { return 1; }
    bool InputWaiting() override { return false; }
    void* AllocateTable(std::size_t bytes) override { return platform::AllocateLarge(bytes); }
    void ReleaseTable(void* block) override { platform::ReleaseLarge(block); }
    bool ReadFile(const char*, std::string&) override { return false; }
    void Thinking(const ThinkingReport& report) override {
        if (report.line != nullptr || report.request != nullptr || !report.centipawnUnits ||
            report.plainLine == nullptr || report.plainLength < 1 || report.score != report.centipawns)
            malformed++;
        Line line{report.depth,         report.score,          report.centipawns, report.mateMoves,
                  report.bound,         report.multiPv,        report.centiseconds, report.nodes,
                  report.nodesPerSecond, report.selectiveDepth, report.tableUse,   {}};
        for (int i = 0; i < report.plainLength; i++) line.pv.push_back(Text(report.plainLine[i]));
        lines.push_back(line);
    }
    void SearchEnded(RootEnd end) override { ends.push_back(end); }
    void Message(MessageId, const MessageData&) override {}
    void TableMade(const TableReport&) override {}
    void TableReady() override {}
};

// A new engine for tests: a small table (cleared in no time by every new
// game), the options given.
inline void Configure(full::Engine& engine, int threads = 1, int multiPv = 1) {
    engine.ResizeTable(2);
    full::EngineOptions options;
    options.threads = threads;
    options.multiPv = multiPv;
    engine.SetOptions(options);
}

inline std::vector<PlainMove> Moves(const std::vector<std::string>& texts) {
    std::vector<PlainMove> moves;
    for (const std::string& t : texts) moves.push_back(Plain(t));
    return moves;
}

// The GUI's questions, answered by the clock: a stop, or the pondered move
// played, from the given time on (0: never). They carry no context (the
// contract's questions are plain functions), hence the shared times; each
// counts how often it was asked.
inline std::atomic<int64_t> stopAtMs{0};
inline std::atomic<int64_t> ponderHitAtMs{0};
inline std::atomic<int> stopQuestions{0};
inline std::atomic<int> ponderHitQuestions{0};

inline bool StopAtTime() {
    stopQuestions++;
    const int64_t at = stopAtMs.load();
    return at != 0 && platform::Milliseconds() >= at;
}

inline bool PonderHitAtTime() {
    ponderHitQuestions++;
    const int64_t at = ponderHitAtMs.load();
    return at != 0 && platform::Milliseconds() >= at;
}

inline void ResetQuestions() {
    stopAtMs = 0;
    ponderHitAtMs = 0;
    stopQuestions = 0;
    ponderHitQuestions = 0;
}

}  // namespace enginetest
