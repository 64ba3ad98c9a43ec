// SPDX-License-Identifier: GPL-3.0-or-later
// Move lines: node counting across allocation and release, and the
// quiescence mark on a line's first text.
#include <gtest/gtest.h>

#include <cstring>

#include "search_setup.h"

namespace {

PathMove* LineOf(int length) {
    PathMove* line = nullptr;
    for (int i = 0; i < length; i++) {
        PathMove* node = NewPathMove();
        EXPECT_EQ(node->next, nullptr);
        node->next = line;
        line = node;
    }
    return line;
}

TEST(MoveLines, FreePathReleasesEveryNodeOnce) {
    const uint16_t before = pathMoveCount;
    for (int length : {0, 1, 3, 5000}) {
        PathMove* line = LineOf(length);
        EXPECT_EQ(pathMoveCount, uint16_t(before + length));
        FreePath(line);
        EXPECT_EQ(pathMoveCount, before) << length;
    }
    FreePath(nullptr);
    EXPECT_EQ(pathMoveCount, before);
}

TEST(MoveLines, QuiescenceMarkAndItsRemoval) {
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        const char* text;
        const char* marked;
        const char* unmarked;
    };
    const Case cases[] = {
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", " e4xd5 ", ". e4xd5", " e4xd5 "},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "g1", "  0-0  ", ".  0-0 ", "  0-0  "},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "c1", " 0-0-0 ", ". 0-0-0", " 0-0-0 "},
        // The promotion letter is the character the mark pushes out.
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7", "e8", " e7-e8q", ". e7-e8", " e7-e8 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(searchtest::SetUpPosition(c.fen));  // the counts start at 0
        PathMove* node = NewPathMove();
        SetPathMove(node, searchtest::FindMove(c.from, c.to));
        EXPECT_EQ(searchtest::TextOf(node), c.text);
        MarkQuiescence(node);
        EXPECT_EQ(searchtest::TextOf(node), c.marked);
        MarkQuiescence(node);  // a marked text keeps its single mark
        EXPECT_EQ(searchtest::TextOf(node), c.marked);

        UnmarkQuiescence(node);
        EXPECT_EQ(searchtest::TextOf(node), c.unmarked);
        UnmarkQuiescence(node);  // an unmarked text is left alone
        EXPECT_EQ(searchtest::TextOf(node), c.unmarked);
        MarkQuiescence(node);  // marked again, the blank stays pushed out
        EXPECT_EQ(searchtest::TextOf(node), c.marked);
        FreePath(node);
        EXPECT_EQ(pathMoveCount, 0);
    }
    MarkQuiescence(nullptr);
    UnmarkQuiescence(nullptr);
}

}  // namespace
