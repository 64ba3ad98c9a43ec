// SPDX-License-Identifier: GPL-3.0-or-later
// Where tinhawk-selfplay's games start: a file of balanced openings (EPD,
// the first four fields a position), or random openings for the tuner's
// games, which must not be the positions the matches are played from.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "full/engine.h"
#include "full/position.h"

namespace selfplay {

// The positions of an EPD file with move counters "0 1"; lines starting
// with # are comments. Empty when the file cannot be read.
inline std::vector<std::string> ReadOpenings(const char* path) {
    std::vector<std::string> out;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word, fen;
        int fields = 0;
        while (fields < 4 && words >> word) fen += (fields++ ? " " : "") + word;
        if (fields == 4) out.push_back(fen + " 0 1");
    }
    return out;
}

// splitmix64: small, and the same numbers on every machine and compiler.
struct Random {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

struct RandomOpeningRules {
    int plies = 8;            // random legal moves from the start position
    uint64_t seed = 1;
    int count = 1;            // openings wanted
    uint64_t nodes = 3000;    // of the full engine's search that judges the balance
    int margin = 150;         // the largest score (centipawns, side to move) kept
};

// Openings of the start position and `plies` random legal moves, each drawn
// from the seed alone, so that the same rules give the same list. A position
// is drawn anew when the game is over in it (no legal move, or too little
// material), when it was drawn before, or when a short search of the full
// engine (compiled-in weights and features, a new game each time) scores it
// beyond the margin for the side to move. Fewer openings come back only if a
// thousand draws per opening found no more.
inline std::vector<std::string> RandomOpenings(const RandomOpeningRules& rules) {
    std::vector<std::string> openings;
    std::set<std::string> seen;
    Random random{rules.seed};
    full::Engine judge;
    judge.ResizeTable(16);
    full::Position position;
    full::Move list[full::maxMoves];
    for (long tries = 0; int(openings.size()) < rules.count && tries < 1000L * rules.count; tries++) {
        position.SetFen(full::Position::startFen);
        bool over = false;
        for (int ply = 0; ply < rules.plies && !over; ply++) {
            const int count = position.GenerateLegal(list);
            if (count == 0) over = true;
            else position.MakeMove(list[random.Next() % uint64_t(count)]);
        }
        if (over || position.GenerateLegal(list) == 0 || position.InsufficientMaterial()) continue;
        const std::string fen = position.Fen();
        if (seen.count(fen)) continue;
        judge.NewGame();
        if (!judge.SetPosition(fen, {})) continue;
        const full::SilentResult judged = judge.SearchSilently(0, rules.nodes);
        if (std::abs(judged.score) > rules.margin) continue;
        seen.insert(fen);
        openings.push_back(fen);
    }
    return openings;
}

}  // namespace selfplay
