// SPDX-License-Identifier: GPL-3.0-or-later
// Quiescence search and the engine's single move-ordering rule.
//
// Quiesce settles the captures (or, in check, all evasions) left at the
// leaves of the alpha-beta search and returns the line that explains its
// score. CompareMoves orders every move list of the engine: the root list,
// the interior nodes' heaps and the quiescence heaps, all of them built by
// SiftDown.
#include "classic/internals.h"

namespace {

void ClearPath(PathMove** path) {
    FreePath(*path);
    *path = nullptr;
}

}  // namespace

int CompareMoves(const Move& first, const Move& second) {
    // 1. Recaptures on the square of the last move come first; two
    //    recaptures are told apart by the moving piece onwards.
    const bool firstRecaptures = first.to == lastTo;
    const bool secondRecaptures = second.to == lastTo;
    const Piece firstPiece = board[first.from];
    const Piece secondPiece = board[second.from];
    if (!(firstRecaptures && secondRecaptures)) {
        if (firstRecaptures) return -1;
        if (secondRecaptures) return 1;

        // 2. Promotion: the stronger new piece first.
        if (first.promotion != second.promotion) return first.promotion > second.promotion ? -1 : 1;

        // 3. Capture: the more valuable victim first, captures before quiet moves.
        if (first.captured != second.captured) return first.captured > second.captured ? -1 : 1;

        // 4. Exchange: with equal victims, the cheaper attacker first.
        const int firstGain = int(pieceValue[first.captured]) - int(pieceValue[firstPiece & 0x7F]);
        const int secondGain = int(pieceValue[second.captured]) - int(pieceValue[secondPiece & 0x7F]);
        if (firstGain != secondGain) return firstGain > secondGain ? -1 : 1;
    }

    // 5. Moving piece: pawns before pieces, the king last.
    if (firstPiece != secondPiece) return firstPiece < secondPiece ? -1 : 1;

    // 6. History of quiet successes.
    const uint16_t firstHistory = historyTable[sideToMove][first.from][first.to];
    const uint16_t secondHistory = historyTable[sideToMove][second.from][second.to];
    if (firstHistory != secondHistory) return firstHistory > secondHistory ? -1 : 1;

    // 7. Positional gain on the mover's own table. A square without a piece
    //    kind has no table: GetEvalTable reports it and the rule stays silent.
    const int16_t* firstTable = GetEvalTable(firstPiece, sideToMove);
    const int16_t* secondTable = GetEvalTable(secondPiece, sideToMove);
    if (!(firstPiece & KIND_BITS) || !(secondPiece & KIND_BITS)) return 0;
    const int firstStep = firstTable[first.to] - firstTable[first.from];
    const int secondStep = secondTable[second.to] - secondTable[second.from];
    if (firstStep != secondStep) return firstStep > secondStep ? -1 : 1;

    // 8. No difference.
    return 0;
}

void SiftDown(Move* list, int node, int last, HeapTop top) {
    // CompareMoves answers -1 when its first move is the better one.
    const int nearerTop = top == HeapTop::Best ? -1 : 1;
    const Move kept = list[node];
    for (;;) {
        int child = 2 * node + 1;
        if (child > last) break;
        if (child < last && CompareMoves(list[child + 1], list[child]) == nearerTop) child++;
        if (CompareMoves(list[child], kept) != nearerTop) break;
        list[node] = list[child];
        node = child;
    }
    list[node] = kept;
}

namespace {

using namespace orderword;

uint64_t orderBuffer[maxPly][maxMoves];

// The mover's part of a word's fixed bits, by piece code: the rank of its
// value (rule 4) and its code (rule 5). Derived from the piece values, and
// rebuilt when they have changed since.
struct MoverBits {
    uint32_t version = 0;  // no values have version 0
    uint16_t bits[256];
};
MoverBits moverBits;

[[gnu::cold, gnu::noinline]] void RebuildMoverBits() {
    for (int code = 0; code < 256; code++)
        moverBits.bits[code] = uint16_t(((7 - pieceValueRank[code & 0x7F]) << 6) | (0x3F - (code >> 1)));
    moverBits.version = pieceValueVersion;
}

inline const uint16_t* CurrentMoverBits() {
    if (moverBits.version != pieceValueVersion) [[unlikely]]
        RebuildMoverBits();
    return moverBits.bits;
}

// The word of a move; history is the move's counter when the node's history
// is settled, else 0 (and read live). side and recapture are the side to move
// and the last move's destination, which the caller reads once per list (the
// stores into the word buffer could otherwise change them, to the compiler).
inline uint64_t OrderWord(const Move& move, int index, uint16_t history, uint8_t side, Square recapture,
                          const uint16_t* mover) {
    const Piece piece = board[move.from];
    // Rules 1 to 4, unless a recapture: a recapture comes first, and two
    // recaptures go on to rule 5. With equal victims (rule 3 decides any
    // other case) the exchange rule prefers the cheaper attacker, which the
    // rank of its value orders as the value does. Within one list the movers,
    // the promoted and the captured pieces all have one colour each, so their
    // codes without the colour bit (one kind bit each) order them as the
    // codes do, in 5 and 6 bits.
    // Rule 5 (the smaller piece code first) is the mover bits' low part.
    uint32_t fixed;
    if (move.to == recapture) {
        fixed = (uint32_t(1) << 20) | (mover[piece] & 0x3F);
    } else {
        fixed = (uint32_t(move.promotion >> 1) << 15) | (uint32_t(move.captured >> 1) << 9) | mover[piece];
    }
    // Rule 7: the larger positional gain on the mover's own table first.
    const int16_t* table = GetEvalTable(piece, side);
    const int gain = (piece & KIND_BITS) ? table[move.to] - table[move.from] : 0;
    return (uint64_t(fixed) << fixedShift) | (uint64_t(history) << historyShift) |
           (uint64_t(gain + gainOffset) << indexBits) | uint64_t(index);
}

template <bool settled>
void SiftOrderDown(uint64_t* order, const Move* list, int node, int last) {
    const uint64_t kept = order[node];
    for (;;) {
        int child = 2 * node + 1;
        if (child > last) break;
        if constexpr (settled) {
            // The better child without a branch (a coin toss for the
            // predictor): the last child compares with itself.
            child += OrderBefore<true>(order[child + (child < last)], order[child], list);
        } else if (child < last && OrderBefore<false>(order[child + 1], order[child], list)) {
            child++;
        }
        if (!OrderBefore<settled>(order[child], kept, list)) break;
        order[node] = order[child];
        node = child;
    }
    order[node] = kept;
}

template <bool settled>
void BuildHeap(uint64_t* order, const Move* list, int count) {
    const uint8_t side = sideToMove;
    const Square recapture = lastTo;
    const uint16_t* mover = CurrentMoverBits();
    for (int i = 0; i < count; i++)
        order[i] = OrderWord(list[i], i, settled ? historyTable[side][list[i].from][list[i].to] : 0, side, recapture,
                             mover);
    for (int node = count / 2 - 1; node >= 1; node--) SiftOrderDown<settled>(order, list, node, count - 1);
}

}  // namespace

// The heap is built down to position 1 only; the first take-out sifts
// position 0 and so completes it. A single move is never compared: its word
// needs only the index.
BestFirst::BestFirst(Move* moves, int count, HistoryUse history)
    : list(moves), order(orderBuffer[gamePly]), top(count - 1), settled(history == HistoryUse::Settled) {
    if (count == 1) {
        order[0] = 0;
        return;
    }
    if (settled)
        BuildHeap<true>(order, list, count);
    else
        BuildHeap<false>(order, list, count);
}

bool BestFirst::Next(Move& move) {
    if (top < 0) return false;
    if (top > 0) {
        if (settled)
            SiftOrderDown<true>(order, list, 0, top);
        else
            SiftOrderDown<false>(order, list, 0, top);
    }
    move = list[OrderIndex(order[0])];
    if (top > 0) order[0] = order[top];
    top--;
    return true;
}

int16_t StandPat(const TtHit* probed, const Evaluation* evaluated) {
    // 1. The evaluation first: its check scan and legal-move test give the
    //    table slot requested when the move was made time to arrive.
    const Evaluation evaluation = evaluated != nullptr ? *evaluated : Evaluate(startPly);

    // 2. The table entry, looked up here for nodes nobody has probed yet
    //    (whatever the evaluation found).
    TtHit entry{};
    entry.depth = -1;
    if (probed != nullptr) entry = *probed;
    else if (transpo) TtProbe(entry);

    // 3. Mate, stalemate and the in-check marker stand as they are.
    if (evaluation.verdict != Verdict::Quiet) return evaluation.score;

    // 4. A stored value bounds or replaces the static score; under BigAll
    //    its subtree counts into the nodes.
    const int16_t score = evaluation.score;
    if (!ttValue || entry.depth == -1) return score;
    if (keepMethod == KeepBigAll) {
        tableNodeCount += entry.nodes;
        nodeCount += entry.nodes;
    }
    switch (entry.flag) {
        case ExactScore: return entry.value;
        case UpperBound: return entry.value < score ? entry.value : score;
        case LowerBound: return entry.value > score ? entry.value : score;
        default: return score;
    }
}

int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** path, const TtHit* probed, const Evaluation* evaluated) {
    // 1. Stand pat (mate, stalemate and the in-check marker come from here too).
    const int16_t standPat = StandPat(probed, evaluated);
    int16_t best = standPat;

    // 2. Cut-off by the stand-pat score.
    if (standPat >= beta) {
        CountLeaf();
        ClearPath(path);
        return standPat;
    }
    if (standPat > alpha) alpha = standPat;

    // 3. Ply guard: near the end of the per-ply histories no move is made.
    if (gamePly >= quiescePlyLimit) {
        CountLeaf();
        ClearPath(path);
        return standPat == -infinityScore ? MaterialScore() : standPat;
    }

    // 4. Generation: captures and promotions, or every evasion in check.
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateCaptures(list, count);
    if (count == 0) {
        CountLeaf();
        ClearPath(path);
        return standPat;
    }
    intNodeCount++;
    quiesNodeCount++;
    nodeCount++;
    // A quiescence search can grow to millions of nodes (with pieces valued
    // 0 nearly every capture is searched), so the hard stop is looked at
    // here too. A stopped search's scores are thrown away by every caller.
    // A stop requested before the search (the first root move of iteration
    // 1 still runs whole) is not one a look found: quiescence ignores it.
    PollForStop();
    const bool watched = (pollInput | pollClock) != 0;
    if (stopSearch && watched) {
        FreeMoveList(list);
        ClearPath(path);
        return best;
    }

    // 5. Path move first: the line of the previous iteration is tried before
    //    anything is ordered, and never searched twice.
    Move skip{};
    bool haveSkip = false;
    if (ref && *path) {
        PathMove* node = *path;
        PlayMove(node->move);
        const int16_t score = int16_t(-Quiesce(int16_t(-beta), int16_t(-alpha), &node->next, nullptr));
        UnmakeMove();
        if (stopSearch && watched) {
            FreeMoveList(list);
            return best;
        }
        skip = node->move;
        haveSkip = true;
        if (score > standPat) {
            best = score;
            if (score >= beta) {
                FreeMoveList(list);
                return score;
            }
            if (score > alpha) alpha = score;
        } else {
            ClearPath(path);
        }
    } else {
        ClearPath(path);
    }

    // 6. Move loop, best first: only the moves searched before a cut-off
    //    are ever ordered.
    BestFirst moves(list, count, HistoryUse::Settled);
    PrefetchNext(moves);  // the first move's slot, before the heap is completed
    Move move;
    while (moves.Next(move)) {
        if (haveSkip && SameMove(move, skip)) continue;

        PathMove* child = nullptr;
        PrefetchNext(moves);
        PlayMove(move);
        const int16_t score = int16_t(-Quiesce(int16_t(-beta), int16_t(-alpha), &child, nullptr));
        UnmakeMove();
        if (stopSearch && watched) {
            FreePath(child);
            break;
        }
        if (score > best) {
            best = score;
            FreePath(*path);
            PathMove* line = NewPathMove();
            SetPathMove(line, move);
            line->next = child;
            *path = line;
            if (best >= beta) break;
            if (best > alpha) alpha = best;
        } else {
            FreePath(child);
        }
    }

    // 7. Release the list.
    FreeMoveList(list);
    return best;
}
