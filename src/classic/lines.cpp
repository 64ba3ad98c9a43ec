// SPDX-License-Identifier: GPL-3.0-or-later
// Move lines: singly linked PathMove nodes that carry a node's chosen move
// and the line below it up through the search, counted so that leaks show.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "board/poison.h"
#include "classic/search.h"

// PathMove nodes alive; back to its earlier value after every search.
uint16_t pathMoveCount = 0;

namespace {

// Released nodes, linked through their next field, wait here for the next
// allocation instead of going back to the allocator: the search allocates
// and releases nodes at a high rate. Spare nodes are not counted, and under
// AddressSanitizer all but their link is poisoned so that a read of a
// released node still shows.
PathMove* spareNodes = nullptr;

void Poison(PathMove* node) { TINHAWK_POISON(node, offsetof(PathMove, next)); }
void Unpoison(PathMove* node) { TINHAWK_UNPOISON(node, offsetof(PathMove, next)); }

}  // namespace

PathMove* NewPathMove() {
    PathMove* node = spareNodes;
    if (node != nullptr) {
        spareNodes = node->next;
        Unpoison(node);
    } else {
        node = static_cast<PathMove*>(malloc(sizeof(PathMove)));
        if (node == nullptr) FatalAllocationFailure();
    }
    node->next = nullptr;
    pathMoveCount++;
    return node;
}

// Iterative, so that a long line of quiescence captures cannot exhaust the
// stack; the count falls once per node as with a node-by-node release.
void FreePath(PathMove* line) {
    while (line != nullptr) {
        TINHAWK_CHECK(pathMoveCount > 0, "FreePath", "more nodes freed than allocated");
        PathMove* next = line->next;
        line->next = spareNodes;
        spareNodes = line;
        Poison(line);
        pathMoveCount--;
        line = next;
    }
}

void SetPathMove(PathMove* node, const Move& move) {
    node->move = move;
    node->notation = NotationOf(move);
    node->marked = 0;
    node->blankEnd = 0;
}

// The mark pushes out the text's last character (the trailing blank, or a
// promotion letter), and its removal leaves a blank there; line texts are
// only printed, never parsed back, so the loss is cosmetic.
void PathText(const PathMove* node, char text[8]) {
    char plain[8];
    WriteNotation(node->move, node->notation, plain);
    if (node->blankEnd) plain[6] = ' ';
    if (node->marked) {
        text[0] = '.';
        memcpy(text + 1, plain, 6);
        text[7] = '\0';
    } else {
        memcpy(text, plain, 8);
    }
}

void MarkQuiescence(PathMove* node) {
    if (node != nullptr) node->marked = 1;
}

void UnmarkQuiescence(PathMove* node) {
    if (node == nullptr || !node->marked) return;
    node->marked = 0;
    node->blankEnd = 1;
}
