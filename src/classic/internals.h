// SPDX-License-Identifier: GPL-3.0-or-later
// What the classic search files (driver, alpha-beta, quiescence) share and
// nobody else uses: the move heaps, the table prefetches, the leaf count.
#pragma once

#include "classic/search.h"

// Starts loading the current position's first slot into the cache. Called
// right after a move is made, so that the miss overlaps the work a node does
// before it probes (the evaluation's legal-move test, the draw test).
// Forced inline: as a function of its own GCC finds it free of side effects
// and drops the call.
[[gnu::always_inline]] inline void TtPrefetchKey(uint64_t key) {
    if (!transpo) return;
    const TtEntry* first = TtFirstSlot(key);
    // The two slots take 40 bytes, which may straddle two cache lines.
    __builtin_prefetch(first);
    __builtin_prefetch(reinterpret_cast<const char*>(first + 2) - 1);
}

[[gnu::always_inline]] inline void TtPrefetch() { TtPrefetchKey(hashHistory[gamePly]); }

// MakeMove for the search: the child's table slot is requested at once.
inline void PlayMove(const Move& move) {
    MakeMove(move);
    TtPrefetch();
}

// A leaf: a node that searched no move.
inline void CountLeaf() {
    searchCounters.leafNodeCount++;
    searchCounters.nodeCount++;
}

// A table move that does not fit the board is an internal error, never a
// protocol "Illegal move": the root reports it in one line, Search in two.
void ReportUnfitTableMove(const Move& move, int lines);

// Whether the history counters can change while a node's children are
// searched: only a node with interior nodes below it writes them.
enum class HistoryUse { Live, Settled };

// Takes the moves of a generated list best first. Only the moves taken
// are ever ordered, so a node that cuts off early orders few.
//
// The heap orders as SiftDown with HeapTop::Best does, but on one 64-bit
// word per move instead of comparing the moves themselves at every step.
// The word holds, from the top: everything CompareMoves looks at up to the
// moving piece (rules 1 to 5, fixed for the node), the history counter
// (rule 6) when it is settled, the positional gain (rule 7) and the move's
// index in the list. A live history changes while the node's children are
// searched, so it is read when two words tie above it. The words live in a
// buffer of the current ply (a node's heap lives until its last child
// returns, and only its descendants, one ply further each, order in
// between).
struct BestFirst {
    const Move* list;
    uint64_t* order;  // the words of the heap, positions 0..top
    int top;
    bool settled;
    BestFirst(Move* moves, int count, HistoryUse history);
    bool Next(Move& move);
    // The move the next Next gives if the history stays as it is.
    bool Peek(Move& move) const;
};

namespace orderword {

// Fields of an order word (see BestFirst), from the lowest bit.
constexpr int indexBits = 8;
constexpr int gainBits = 17;   // rule 7: the step + 65535
constexpr int historyShift = indexBits + gainBits;
constexpr int fixedShift = historyShift + 16;  // rules 1 to 5 above the history
constexpr int gainOffset = 65535;

inline int OrderIndex(uint64_t word) { return int(word & 0xFF); }

// Whether the move of word a comes before the move of word b. With the
// history settled the words hold it, and one comparison decides.
template <bool settled>
inline bool OrderBefore(uint64_t a, uint64_t b, const Move* list) {
    if constexpr (!settled) {
        const uint64_t fixedA = a >> fixedShift, fixedB = b >> fixedShift;
        if (fixedA != fixedB) return fixedA > fixedB;
        const Move& moveA = list[OrderIndex(a)];
        const Move& moveB = list[OrderIndex(b)];
        const uint16_t historyA = historyTable[sideToMove][moveA.from][moveA.to];
        const uint16_t historyB = historyTable[sideToMove][moveB.from][moveB.to];
        if (historyA != historyB) return historyA > historyB;
    }
    return (a >> indexBits) > (b >> indexBits);
}

template <bool settled>
const Move& PeekMove(const uint64_t* order, const Move* list, int top) {
    uint64_t best = order[0];
    if (top >= 1 && OrderBefore<settled>(order[1], best, list)) best = order[1];
    if (top >= 2 && OrderBefore<settled>(order[2], best, list)) best = order[2];
    return list[OrderIndex(best)];
}

}  // namespace orderword

// Before a take-out only the root is out of heap order, so the next move is
// the best of the root and its two children.
inline bool BestFirst::Peek(Move& move) const {
    if (top < 0) return false;
    move = settled ? orderword::PeekMove<true>(order, list, top) : orderword::PeekMove<false>(order, list, top);
    return true;
}

// The table slot of the move a node will most likely search next, requested
// while the current move's subtree is searched.
inline void PrefetchNext(const BestFirst& moves) {
    Move next;
    if (transpo && moves.Peek(next)) TtPrefetchKey(KeyAfter(next));
}
