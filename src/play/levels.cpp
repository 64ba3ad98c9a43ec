// SPDX-License-Identifier: GPL-3.0-or-later
// Strength levels: a level is the nodes full strength may search a move.
// The engine knows nothing of levels; play lays the level's node limit
// over the GUI's own limits, so the clock still ends a search that the
// nodes would not (a level never loses on time), and searches a limited
// move on one thread with one line, so that the nodes mean the same on
// every machine and at every setting of Threads and MultiPV.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "play/play.h"

namespace {

// The anchor points, weakest first: the nodes of a move at each Elo.
// Between two anchors the nodes are interpolated on a log scale (each Elo
// step multiplies them by the same factor). Each anchor's Elo was measured
// in games through xboard at 40 moves in 10 s, 48 games each, on a scale
// that puts Fairy-Max 5.0b at 2000 (the README's Strength has the matches):
// 300, 1100, 4000 and 15000 nodes against Fairy-Max, 15000 also against
// Phalanx to place Phalanx on the scale, 55000 and 200000 against Phalanx.
// The same nodes play stronger as the search and evaluation improve, so
// the table is measured again after such work. Calibration edits this
// table alone; its ends are the bounds the options offer.
struct LevelAnchor {
    int32_t elo;
    uint64_t nodes;
};
constexpr LevelAnchor levelAnchors[] = {
    {1400, 300},
    {1640, 1100},
    {2100, 4000},
    {2340, 15000},
    {2640, 55000},
    {2790, 200000},
};

constexpr bool AnchorsRise() {
    for (size_t i = 1; i < std::size(levelAnchors); i++)
        if (levelAnchors[i].elo <= levelAnchors[i - 1].elo || levelAnchors[i].nodes < levelAnchors[i - 1].nodes)
            return false;
    return true;
}
static_assert(AnchorsRise(), "the anchors rise in Elo and in nodes");
static_assert(levelAnchors[0].elo == weakestLevelElo &&
                  levelAnchors[std::size(levelAnchors) - 1].elo == strongestLevelElo,
              "the table spans the levels offered (contract.h)");

}  // namespace

int32_t ClampLevelElo(int64_t elo) {
    return elo < weakestLevelElo ? weakestLevelElo : elo > strongestLevelElo ? strongestLevelElo : int32_t(elo);
}

uint64_t LevelNodes(int32_t elo) {
    elo = ClampLevelElo(elo);
    size_t upper = 1;
    while (upper < std::size(levelAnchors) - 1 && levelAnchors[upper].elo < elo) upper++;
    const LevelAnchor& low = levelAnchors[upper - 1];
    const LevelAnchor& high = levelAnchors[upper];
    const double share = double(elo - low.elo) / double(high.elo - low.elo);
    const double logNodes = std::log(double(low.nodes)) + share * (std::log(double(high.nodes)) - std::log(double(low.nodes)));
    return uint64_t(std::llround(std::exp(logNodes)));
}
