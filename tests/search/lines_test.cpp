// Move lines: node counting across allocation and release, and the
// quiescence mark on a line's first text.
#include <gtest/gtest.h>

#include <cstring>

#include "search/search.h"

namespace {

PathMove* LineOf(int length) {
    PathMove* line = nullptr;
    for (int i = 0; i < length; i++) {
        PathMove* node = NewPathMove();
        EXPECT_EQ(node->next, nullptr);
        strcpy(node->text, " e2-e4 ");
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
        const char* text;
        const char* marked;
        const char* unmarked;
    };
    const Case cases[] = {
        {" e4xd5 ", ". e4xd5", " e4xd5 "},
        {"  0-0  ", ".  0-0 ", "  0-0  "},
        {" 0-0-0 ", ". 0-0-0", " 0-0-0 "},
        // The promotion letter is the character the mark pushes out.
        {" e7-e8q", ". e7-e8", " e7-e8 "},
    };
    const uint16_t before = pathMoveCount;
    PathMove* node = NewPathMove();
    for (const Case& c : cases) {
        memcpy(node->text, c.text, 8);
        MarkQuiescence(node);
        EXPECT_STREQ(node->text, c.marked);
        MarkQuiescence(node);  // a marked text keeps its single mark
        EXPECT_STREQ(node->text, c.marked);
        EXPECT_EQ(node->text[7], '\0');

        UnmarkQuiescence(node);
        EXPECT_STREQ(node->text, c.unmarked);
        UnmarkQuiescence(node);  // an unmarked text is left alone
        EXPECT_STREQ(node->text, c.unmarked);
        EXPECT_EQ(node->text[7], '\0');
    }
    MarkQuiescence(nullptr);
    UnmarkQuiescence(nullptr);
    FreePath(node);
    EXPECT_EQ(pathMoveCount, before);
}

}  // namespace
