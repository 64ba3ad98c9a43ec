// SPDX-License-Identifier: GPL-3.0-or-later
// The principal-variation alpha-beta search below the root.
//
// Before a node generates anything it tries the cheap answers in order:
// draws, the table, last iteration's refutation move and the table's move.
// Only then are the moves generated and taken best-first from a lazy heap.
// Every node hands its caller the line that explains its score.
#include "classic/internals.h"

namespace {

bool IsDraw() {
    const int first = irreversiblePly[gamePly];
    if (gamePly - first >= 100) return true;
    const uint64_t key = hashHistory[gamePly];
    for (int ply = gamePly - 2; ply >= first; ply -= 2)
        if (hashHistory[ply] == key) return true;
    return false;
}

int16_t Negate(int value) { return int16_t(-value); }

enum class Outcome { NotTaken, Taken, Stopped };

// One move of a node in principal-variation form. The node's first move gets
// the full window and a new line node; a later move gets a zero window
// around alpha into a line of its own, and when it beats the best score so
// far its line replaces the node's continuation and, below beta, it is
// searched again with the window (score, 16000) starting from that line.
// A taken later move (and a stopped one, so that the node's text agrees
// with the line below it) is put into the node after the unmake, in the
// node's own position.
Outcome SearchMove(const Move& move, int8_t depth, int16_t alpha, int16_t beta, int16_t best, bool first,
                   PathMove** line, int16_t& score) {
    const int8_t childDepth = int8_t(depth - 1);
    if (first) {
        PathMove* node = NewPathMove();
        SetPathMove(node, move);
        *line = node;
        PlayMove(move);
        score = Negate(Search(childDepth, Negate(beta), Negate(alpha), &node->next));
        UnmakeMove();
        return stopSearch ? Outcome::Stopped : Outcome::Taken;
    }
    PathMove* tmp = nullptr;
    bool taken = false;
    PlayMove(move);
    score = Negate(Search(childDepth, Negate(alpha + 1), Negate(alpha), &tmp));
    if (score > best && !stopSearch) {
        PathMove* node = *line;
        FreePath(node->next);
        node->next = tmp;
        tmp = nullptr;
        if (score < beta) score = Negate(Search(childDepth, -infinityScore, Negate(score), &node->next));
        taken = true;
    }
    UnmakeMove();
    FreePath(tmp);
    if (taken) SetPathMove(*line, move);
    if (stopSearch) return Outcome::Stopped;
    return taken ? Outcome::Taken : Outcome::NotTaken;
}

}  // namespace

// Only a key collision (or an entry of another position) gives a move that
// fails: besides the colour and target tests, a move that claims a capture of
// nothing, an en-passant capture onto an occupied square or the capture of a
// king is refused, since making any of them would corrupt the position.
void ReportUnfitTableMove(const Move& move, int lines) {
    char text[8];
    FormatMove(move, text);
    MessageData data;
    data.text = text;
    data.number[0] = lines;
    Tell(MessageId::UnfitTableMove, data);
}

int TtMoveFits(const Move& move) {
    const Piece mover = board[move.from];
    if (!(mover & KIND_BITS) || (mover & OFF_BOARD) || (mover & 1) != sideToMove) return 0;
    const Piece target = board[move.to];
    if (target & OFF_BOARD) return 0;
    if (move.captured == 0) return target == EMPTY && !(move.flags & CAPTURE);
    if (move.captured & KING) return 0;
    if (move.flags & EN_PASSANT) return target == EMPTY;
    return target == move.captured && (target & 1) != sideToMove;
}

int16_t Search(int8_t depth, int16_t alpha, int16_t beta, PathMove** line) {
    // 1. The node's own share of the node counts starts here.
    uint32_t startCount = nodeCount;
    const int16_t alphaOnEntry = alpha;

    // 2. Draws by the fifty-move rule or by repetition, the game before the
    //    root included.
    if (IsDraw()) {
        CountLeaf();
        return 0;
    }

    // 3. A node that will stand pat evaluates before it probes: the check
    //    scan and the legal-move test give the table slot requested when the
    //    move was made time to arrive, and hardly any such node is cut off
    //    by the table (the evaluation changes nothing the probe reads).
    const bool quiescent = depth <= 0 || gamePly >= searchPlyLimit;
    Evaluation evaluation{};
    if (quiescent) evaluation = Evaluate(startPly);

    //    Probe, and the fit test of the stored move against the board.
    TtHit hit{};
    hit.depth = -1;
    if (transpo && TtProbe(hit)) {
        if (!TtMoveFits(hit.move)) {
            ReportUnfitTableMove(hit.move, 2);
            illegalTtMoves++;
            hit.depth = -1;
        }
    } else {
        hit.depth = -1;
    }

    // 4. Table cut-off, or a window narrowed by a stored bound.
    if (ttValue && hit.depth >= depth) {
        if (keepMethod == KeepBigAll) {
            tableNodeCount += hit.nodes;
            nodeCount += hit.nodes;
            startCount += hit.nodes;
        }
        if (hit.flag == LowerBound && hit.value > alpha) alpha = hit.value;
        if (hit.flag == UpperBound && hit.value < beta) beta = hit.value;
        if (hit.flag == ExactScore || alpha >= beta) {
            CountLeaf();
            FreePath(*line);
            PathMove* node = NewPathMove();
            SetPathMove(node, hit.move);
            *line = node;
            return hit.value;
        }
    }

    // 5. Depth 0 (or the end of the per-ply histories in sight): quiescence,
    //    whose first line move gets the quiescence mark.
    if (quiescent) {
        const int16_t score = Quiesce(alpha, beta, line, &hit, &evaluation);
        MarkQuiescence(*line);
        return score;
    }

    // 6. Interior node. Now and then the search looks at the clock and input.
    intNodeCount++;
    nodeCount++;
    PollForStop();
    int16_t best = 0;
    Move bestMove{};
    bool first = true;
    Move refMove{};
    bool haveRef = false;
    Move tableMove{};
    bool haveTableMove = false;
    MoveList list = nullptr;
    uint8_t count = 0;

    // 7. Refutation move: the move this node chose in the last iteration.
    if (ref && *line) {
        PathMove* node = *line;
        UnmarkQuiescence(node);
        refMove = node->move;
        haveRef = true;
        PlayMove(refMove);
        best = Negate(Search(int8_t(depth - 1), Negate(beta), Negate(alpha), &node->next));
        UnmakeMove();
        bestMove = refMove;
        if (stopSearch) return -infinityScore;
        if (best >= beta) goto leave;
        first = false;
        if (best > alpha) alpha = best;
    } else {
        FreePath(*line);
        *line = nullptr;
    }

    // 8. Table move, unless it is the refutation move just searched.
    if (ttMove && hit.depth >= 0 && !(haveRef && SameMove(hit.move, refMove))) {
        tableMove = hit.move;
        haveTableMove = true;
        int16_t score;
        const Outcome outcome = SearchMove(tableMove, depth, alpha, beta, best, first, line, score);
        first = false;
        if (outcome == Outcome::Stopped) return -infinityScore;
        if (outcome == Outcome::Taken) {
            best = score;
            bestMove = tableMove;
            if (best >= beta) goto leave;
            if (best > alpha) alpha = best;
        }
    }

    // 9. Generation: no move is mate or stalemate; a node in check is
    //    searched one ply deeper.
    GenerateMoves(list, count);
    if (count == 0) {
        leafNodeCount++;
        intNodeCount--;
        if (IsSquareAttacked(kingSquare[sideToMove], sideToMove ^ 1))
            return int16_t(gamePly - startPly - mateScore);
        return 0;
    }
    if (checkCount) depth++;

    // 10. Move loop, best first.
    {
        // Below depth 1 only quiescence follows, which writes no history.
        BestFirst moves(list, count, depth <= 1 ? HistoryUse::Settled : HistoryUse::Live);
        PrefetchNext(moves);  // the first move's slot, before the heap is completed
        Move move;
        while (moves.Next(move)) {
            if ((haveRef && SameMove(move, refMove)) || (haveTableMove && SameMove(move, tableMove))) continue;

            PrefetchNext(moves);
            int16_t score;
            const Outcome outcome = SearchMove(move, depth, alpha, beta, best, first, line, score);
            first = false;
            if (outcome == Outcome::Stopped) {
                FreeMoveList(list);
                return -infinityScore;
            }
            if (outcome == Outcome::Taken) {
                best = score;
                bestMove = move;
                if (best >= beta) break;
                if (best > alpha) alpha = best;
            }
        }
    }

leave:
    // 11. Leave the node: release the list, reward a quiet best move, store.
    FreeMoveList(list);
    if (!(bestMove.flags & CAPTURE)) {
        uint16_t& counter = historyTable[sideToMove][bestMove.from][bestMove.to];
        counter = uint16_t(counter + uint16_t(1u << (depth & 31)));
    }
    if (transpo) {
        const Bound flag = best <= alphaOnEntry ? UpperBound : best >= beta ? LowerBound : ExactScore;
        TtStore(depth > 31 ? 31 : depth, flag, bestMove, best, nodeCount - startCount);
    }

    // 12. The score, fail-soft.
    return best;
}
