// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength engine as one object: its searchers (one per thread,
// each with its own position, stack and histories), the transposition table
// they share, and the time manager. A front end (through `play`) hands it a
// snapshot of the game, FEN and the moves since, and the GUI's limits; the
// engine searches, tells the host its thinking and returns the move.
//
// Nothing here is global: two engines in one process (self-play, tests)
// never see each other. The host given at construction is the only door to
// the clock, the table's memory and the thinking output; only the thread
// that called Go talks to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contract/contract.h"
#include "full/weights.h"
#include "host/host.h"

namespace full {

// The search's switches: each technique can be turned off on its own, so
// that a self-play match measures what it is worth. All on in play, but
// those whose gain is not measured yet.
struct Features {
    bool aspiration = true;
    bool nullMove = true;
    bool lateMoveReductions = true;
    bool checkExtension = true;
    bool reverseFutility = true;
    bool futility = true;
    bool lateMovePruning = true;
    bool killers = true;
    bool counterMove = true;
    bool history = true;
    bool seeOrdering = true;
    bool quiescenceSeePruning = true;
    bool mateDistancePruning = true;
    bool internalReduction = true;
    bool table = true;
    // Quiet moves ordered (and reduced) also by their success after the
    // move one and two plies back.
    bool continuationHistory = false;
    // Captures ordered also by their success, by piece, square and victim.
    bool captureHistory = false;
    // The static evaluation corrected by the errors searches found in it,
    // by pawn structure.
    bool correctionHistory = false;
    // The table's move searched a ply deeper when no other move comes near
    // it, and the node cut when several reach beta.
    bool singularExtension = false;
    // Quiet moves at low depth that lose material by the exchange on their
    // square are not searched.
    bool seeQuietPruning = false;
    // Quiet moves at low depth with a poor history are not searched.
    bool historyPruning = false;
    // A capture that beats beta by a margin in a shallow search is taken as
    // beating beta in the full one.
    bool probCut = false;
    // The time of a move cut when the best move took nearly all of the last
    // iteration's nodes (the time manager's other signals stay).
    bool nodeShareTime = true;
};

struct EngineOptions {
    int threads = 1;               // searchers, 1 .. maxThreads
    int multiPv = 1;               // lines shown, best first, 1 .. maxMultiPv
    int64_t moveOverheadMs = 30;   // kept back per move for the GUI and the pipes
    Features features;
    const Weights* weights = nullptr;  // null: the compiled-in weights
};

constexpr int maxThreads = 256;
constexpr int maxMultiPv = 256;
constexpr size_t defaultTableMegabytes = 64;

// What a search that no front end watches reports back (bench, self-play,
// tests): the limits are depth and nodes alone.
struct SilentResult {
    PlainMove move;
    int score = 0;   // centipawns, side to move
    int depth = 0;   // last finished iteration
    uint64_t nodes = 0;
};

class Engine {
public:
    explicit Engine(Host& host = CurrentHost());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // A table of this many megabytes from the host; false (the old table
    // kept) when the host has no such block.
    bool ResizeTable(size_t megabytes);
    size_t TableMegabytes() const;
    void SetOptions(const EngineOptions& options);
    const EngineOptions& Options() const;

    // A new game: table, histories, killers and counter-moves forgotten.
    void NewGame();
    // The game to search: a FEN (null or empty: the start position) and the
    // moves played since. False, with the reason, when the FEN is illegal or
    // a move is not legal; the engine keeps its last position then.
    bool SetPosition(std::string_view fen, const std::vector<PlainMove>& moves, std::string* why = nullptr);
    // The current position's FEN (tests).
    std::string Fen() const;

    // Searches the position within the limits; thinking goes to the host.
    GoOutcome Go(const GoLimits& limits);
    // A search without reports: depth and node limits only (tools, tests).
    SilentResult SearchSilently(int depth, uint64_t nodes);

    // Thousandths of the table holding entries of the last search.
    int TableUse() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Static evaluation of a position for the side to move, in centipawns
// (tools and tests; the search keeps its own).
class Position;
int Evaluate(const Position& position);

}  // namespace full
