// SPDX-License-Identifier: GPL-3.0-or-later
// Positions for the tests of the full-strength evaluation and its tuner:
// the bench's, the perft suite's, a table of positions whose terms are rare
// elsewhere, and random walks of legal moves from them (the same every run).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "play/benchpositions.h"
#include "boardtest.h"
#include "full/position.h"

namespace evalpositions {

// Rooks on the seventh with the king behind, free and blocked passers,
// doubled, isolated and backward pawns, open files before castled kings,
// attacks on them with and without a queen, endings with and without
// pawns that the ending rule scales down or calls drawn, both sides to move,
// threats on pieces and safe checks, outposts, and bishops on squares of
// opposite colours.
inline const char* const rareTerms[] = {
    "6k1/1R3ppp/8/8/8/8/5PPP/6K1 w - - 0 1",
    "6k1/1R3ppp/8/8/8/8/5PPP/6K1 b - - 0 1",
    "1k6/8/8/2P5/8/8/8/6K1 w - - 0 1",
    "1k6/8/2p5/2P5/8/8/8/6K1 b - - 0 1",
    "4k3/8/8/8/2P5/2P5/2P5/4K3 w - - 0 1",
    "4k3/p7/8/1p6/1P6/2P5/8/4K3 w - - 0 1",
    "r4rk1/pp3p1p/6p1/3q4/8/5N2/PP3PPP/R2Q1RK1 w - - 0 1",
    "r1b2rk1/pp3ppp/2n5/3q4/3P4/2PB1N2/P4PPP/R2QR1K1 b - - 0 1",
    "6k1/5p1p/5Bp1/7Q/8/8/5PPP/6K1 b - - 0 1",
    "r5k1/5ppp/8/7Q/3B4/2N5/5PPP/3R2K1 b - - 0 1",
    "6k1/5ppp/8/8/8/8/8/3N2K1 w - - 0 1",
    "6k1/8/8/8/8/8/8/3N2K1 w - - 0 1",
    "6k1/8/8/8/8/8/8/3NB1K1 b - - 0 1",
    "6k1/8/8/3b4/8/8/8/3R2K1 w - - 0 1",
    "6k1/8/8/3b4/8/8/8/3R2K1 b - - 0 1",
    "6k1/8/8/8/8/8/8/3RR1K1 w - - 0 1",
    "2b3k1/8/8/8/8/8/8/2BB2K1 w - - 0 1",
    "6k1/8/8/3p4/8/8/8/3R2K1 b - - 0 1",
    "r3kb1r/pbq2ppp/1pn1pn2/2pp4/3P4/2PBPN2/PPQN1PPP/R3K2R w KQkq - 0 9",
    // Kings on the edge files and ranks, pawns in front of and beside them.
    "7k/6pp/8/8/8/8/PP6/K7 w - - 0 1",
    "k7/pp6/8/8/8/8/6PP/7K b - - 0 1",
    "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1",
    "4k3/8/8/2r1b3/3P4/8/8/4K3 w - - 0 1",
    "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1",
    "4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1",
    "4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1",
    "4k3/8/8/3B4/4P3/8/8/4K3 b - - 0 1",
    "2b1k3/pp6/8/8/8/8/PPP5/2B1K3 w - - 0 1",
    "2b1k3/pp6/8/8/8/8/PPP5/2B1K3 b - - 0 1",
};

// The roots of the walks: bench, perft suite, the table above.
inline std::vector<std::string> RootFens() {
    std::vector<std::string> fens(std::begin(benchPositions), std::end(benchPositions));
    const std::vector<std::string> suite = boardtest::PerftSuiteFens();
    fens.insert(fens.end(), suite.begin(), suite.end());
    fens.insert(fens.end(), std::begin(rareTerms), std::end(rareTerms));
    return fens;
}

// A walk of random legal moves from a position, in coordinate text.
struct Walk {
    std::string fen;
    std::vector<std::string> moves;
};

// `walks` walks of up to `plies` moves from each root (shorter where the
// game ends), chosen on the full-strength position.
inline std::vector<Walk> RandomWalks(const std::vector<std::string>& roots, int walks, int plies, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Walk> result;
    full::Position position;
    full::Move moves[full::maxMoves];
    for (const std::string& fen : roots) {
        for (int w = 0; w < walks; w++) {
            Walk walk{fen, {}};
            if (!position.SetFen(fen)) {
                ADD_FAILURE() << "the full-strength position refuses " << fen;
                break;
            }
            for (int ply = 0; ply < plies; ply++) {
                const int count = position.GenerateLegal(moves);
                if (count == 0) break;
                const full::Move move = moves[random() % unsigned(count)];
                walk.moves.push_back(full::Position::MoveText(move));
                position.MakeMove(move);
            }
            result.push_back(walk);
        }
    }
    return result;
}

// The legal move with the coordinate text, or no move.
inline full::Move FindMove(const full::Position& position, const std::string& text) {
    full::Move moves[full::maxMoves];
    const int count = position.GenerateLegal(moves);
    for (int i = 0; i < count; i++)
        if (full::Position::MoveText(moves[i]) == text) return moves[i];
    return full::Move();
}

}  // namespace evalpositions
