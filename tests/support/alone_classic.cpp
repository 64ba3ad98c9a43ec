// SPDX-License-Identifier: GPL-3.0-or-later
// The classic engine linked with nothing but its board and the host: that
// this links at all is the check that it calls no other engine and no
// front end. It also searches once, so that what links also runs.
#include <cstdio>

#include "classic/search.h"

int main() {
    if (!SetUpGame(nullptr, 4711, 14)) return 1;
    SearchRequest request;
    request.maxDepth = 4;
    request.timeBudget = depthOnlyBudget;
    const SearchResult result = Think(request);
    if (result.move.from == 0) return 1;
    std::printf("classic engine alone: a move at depth 4\n");
    return 0;
}
