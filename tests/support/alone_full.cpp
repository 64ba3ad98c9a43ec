// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength engine linked with nothing but the host: that this
// links at all is the check that it calls no other engine, no board of the
// classic engine and no front end. It also searches once.
#include <cstdio>

#include "full/engine.h"

int main() {
    full::Engine engine;
    if (!engine.SetPosition("", {})) return 1;
    const full::SilentResult result = engine.SearchSilently(6, 0);
    if (result.move.IsNone()) return 1;
    std::printf("full-strength engine alone: a move at depth 6\n");
    return 0;
}
