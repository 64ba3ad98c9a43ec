// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in evaluation until the real one is merged: the position's own
// material and piece-square sums, blended by phase.
#include <algorithm>

#include "full/engine.h"
#include "full/position.h"

namespace full {

int Evaluate(const Position& position) {
    const int phase = std::min(position.Phase(), 24);
    const int white = (position.PsqMg() * phase + position.PsqEg() * (24 - phase)) / 24;
    return position.SideToMove() == White ? white : -white;
}

}  // namespace full
