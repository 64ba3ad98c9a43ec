// SPDX-License-Identifier: GPL-3.0-or-later
// What tinhawk-selfplay needs of a position beyond the engine: its FEN, the
// rules that end a game before a move, and random openings for the tuner's
// games, which must not be the positions the matches are played from.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fullold/full.h"
#include "classic/search.h"

namespace selfplay {

inline std::string CurrentFen() {
    char fen[fenCapacity];
    WriteFen(fen);
    return fen;
}

inline std::vector<Move> LegalMoves() {
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    std::vector<Move> moves(list, list + count);
    FreeMoveList(list);
    return moves;
}

inline bool InsufficientMaterial() {
    int minors = 0;
    for (uint8_t c = 0; c < 2; c++) {
        for (int i = 0; i < pieceCount[c]; i++) {
            const Piece piece = pieceList[c][i].piece;
            if (piece & (PAWN | ROOK | QUEEN)) return false;
            if (piece & (KNIGHT | BISHOP)) minors++;
        }
    }
    return minors <= 1;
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
    uint64_t nodes = 3000;    // of the full mode's search that judges the balance
    int margin = 150;         // the largest score (centipawns, side to move) kept
    uint32_t keySeed = 20261217;
    int tableBits = 18;
};

// Openings of the start position and `plies` random legal moves, each drawn
// from the seed alone, so that the same rules give the same list. A position
// is drawn anew when the game is over in it (no legal move, or too little
// material), when it was drawn before, or when a short full-mode search
// scores it beyond the margin for the side to move. Fewer openings come
// back only if a thousand draws per opening found no more.
inline std::vector<std::string> RandomOpenings(const RandomOpeningRules& rules) {
    std::vector<std::string> openings;
    std::set<std::string> seen;
    Random random{rules.seed};
    const fullold::Features played = fullold::features;
    const int fullStrength = settings.full_strength;
    fullold::features = fullold::Features{};
    settings.full_strength = 1;
    for (long tries = 0; int(openings.size()) < rules.count && tries < 1000L * rules.count; tries++) {
        ResetEngineState();
        settings.full_strength = 1;
        SetUpGame(nullptr, rules.keySeed, rules.tableBits);
        bool over = false;
        for (int ply = 0; ply < rules.plies && !over; ply++) {
            const std::vector<Move> moves = LegalMoves();
            if (moves.empty()) over = true;
            else MakeMove(moves[random.Next() % moves.size()]);
        }
        if (over || LegalMoves().empty() || InsufficientMaterial()) continue;
        const std::string fen = CurrentFen();
        if (seen.count(fen)) continue;
        fullold::ClearSearchState();
        fullold::ToolLimits limits;
        limits.nodes = rules.nodes;
        const fullold::ToolResult judged = fullold::SearchFor(limits);
        if (std::abs(judged.score) > rules.margin) continue;
        seen.insert(fen);
        openings.push_back(fen);
    }
    fullold::features = played;
    settings.full_strength = fullStrength;
    return openings;
}

}  // namespace selfplay
