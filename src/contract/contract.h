// SPDX-License-Identifier: GPL-3.0-or-later
// What a front end asks of an engine and what it gets back, in words that
// belong to neither engine: the limits exactly as the GUI gave them (both
// clocks, increments, moves to go, move time, depth, nodes, mate, infinite,
// ponder, search moves), and the move found. Each engine plans its own time
// from these; `play` chooses which engine runs. Thinking goes out through
// the host (host/host.h) while the search runs.
#pragma once

#include <cstdint>
#include <vector>

// A move between the layers: squares 0..63 (a1 = 0, b1 = 1, ..., h8 = 63)
// and the promotion piece as its lower-case letter ('q', 'r', 'b', 'n'),
// 0 for none. Castling is the king's move (e1g1). from == to: no move.
struct PlainMove {
    uint8_t from = 0;
    uint8_t to = 0;
    char promotion = 0;
    bool IsNone() const { return from == to; }
    bool operator==(const PlainMove&) const = default;
};

// A strength level a player can set, in Elo: UCI's UCI_Elo, the settings
// key strength_elo, xboard's dialog. Only play knows what a level is (a
// node limit a move, from the table in play/levels.cpp, which spans these
// bounds); they are here because the settings reader ranges its key by
// them, below play. Calibration may move them.
constexpr int32_t weakestLevelElo = 1400;
constexpr int32_t strongestLevelElo = 2790;

// The limits of one search, raw. A time of -1 was not given.
struct GoLimits {
    int64_t timeMs[2] = {-1, -1};     // White's and Black's clock
    int64_t incrementMs[2] = {0, 0};  // added after every move
    int32_t movesToGo = 0;            // moves to the next control (0: none given)
    int64_t moveTimeMs = -1;          // a fixed time for this move
    int32_t depth = 0;                // 0: no depth limit
    uint64_t nodes = 0;               // 0: no node limit
    int32_t mate = 0;                 // look for a mate in this many moves (0: no)
    bool infinite = false;            // until stopped
    bool ponder = false;              // thinking on the opponent's time until a hit or a stop
    std::vector<PlainMove> searchMoves;  // only these root moves (none: all)
    // The host's clock when the GUI's request arrived: the move's time runs
    // from then, not from whenever the engine got round to searching.
    // Below 0: from the start of the search.
    int64_t startMs = -1;
    // Asked now and then (not per node) while the search runs: the GUI
    // wants it to end now. Null: nothing stops it but its limits.
    bool (*stopAsked)() = nullptr;
    // Asked as often: the pondered move was played, the search goes on as
    // the real one. Null for a search that is not pondering.
    bool (*ponderHitAsked)() = nullptr;
};

// What the search found.
struct GoOutcome {
    PlainMove best;         // none when there is no legal move (or depth 0 asked for none)
    PlainMove ponder;       // the expected reply, none when the line has none
    int centipawns = 0;     // score of the best move from the side to move's view
    int mateMoves = 0;      // mate in N (> 0), mated in N (< 0), 0 for no mate
    bool mated = false;     // no legal move at the root, in check
    bool stalemate = false; // no legal move at the root, not in check
    bool stopped = false;   // ended by the clock, a stop or a node limit before its depth
    uint64_t nodes = 0;
};
