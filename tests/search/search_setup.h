// SPDX-License-Identifier: GPL-3.0-or-later
// Test set-up of the search: a fresh engine with a new game in a FEN
// position, fixed keys and a small table, and the request of a search on no
// clock with its thinking not shown.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "classic/eval.h"
#include "classic/search.h"

namespace searchtest {

constexpr uint32_t keySeed = 4242;

// Brings the engine into the state of a fresh game in the given position,
// with the engine to move outside force mode, and returns whether the FEN
// was accepted. The table has 2^14 entries; its report is swallowed.
inline bool SetUpPosition(const char* fen) {
    testing::internal::CaptureStdout();
    ResetEngineState();
    const int loaded = SetUpGame(fen, keySeed, 14);
    testing::internal::GetCapturedStdout();
    SetForceMode(0);
    SetEngineSide(sideToMove);
    return loaded != 0;
}

// The text a line node prints.
inline std::string TextOf(const PathMove* node) {
    char text[8];
    PathText(node, text);
    return text;
}

// A search to the depth with no clock, no analysis and no thinking lines.
inline SearchRequest Request(int depth) {
    SearchRequest request;
    request.maxDepth = int8_t(depth);
    request.timeBudget = depthOnlyBudget;
    return request;
}

// What the driver does before it calls Search on the root position.
inline void PrepareDirectSearch() {
    startPly = gamePly;
    memset(historyTable, 0, sizeof historyTable);
    searchCounters = SearchCounters{};
    PreparePieceSquareTables();
}

// The legal move between two squares (by name, e.g. "e2", "e4"); a
// promotion picks the piece kind given, queen by default. Fails the test
// when there is none.
inline Move FindMove(const char* from, const char* to, Piece promotionKind = QUEEN) {
    const Square fromSquare = MakeSquare(from[0] - 'a' + 1, from[1] - '0');
    const Square toSquare = MakeSquare(to[0] - 'a' + 1, to[1] - '0');
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    Move found{};
    bool seen = false;
    for (int i = 0; i < count; i++) {
        const Move& m = list[i];
        if (m.from != fromSquare || m.to != toSquare) continue;
        if (m.promotion && !(m.promotion & promotionKind)) continue;
        found = m;
        seen = true;
        break;
    }
    FreeMoveList(list);
    EXPECT_TRUE(seen) << "no legal move " << from << "-" << to;
    return found;
}

inline std::string MoveText(const Move& move) {
    char text[8];
    FormatMove(move, text);
    return text;
}

// Standard input replaced by an empty pipe whose writer stays open, so that
// a search that looks at the input finds nothing waiting (the test runner's
// own input may be at its end, which counts as waiting). Write() puts a line
// there.
class PipedInput {
public:
    PipedInput() {
        if (pipe(ends) != 0) ends[0] = ends[1] = -1;
        saved = dup(0);
        dup2(ends[0], 0);
    }
    ~PipedInput() {
        dup2(saved, 0);
        close(saved);
        close(ends[0]);
        if (ends[1] >= 0) close(ends[1]);
    }
    bool Write(const char* text) {
        const ssize_t length = ssize_t(strlen(text));
        return write(ends[1], text, size_t(length)) == length;
    }
    void CloseWriter() {
        close(ends[1]);
        ends[1] = -1;
    }

private:
    int ends[2];
    int saved;
};

}  // namespace searchtest
