// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength search: iterative deepening with aspiration windows
// around a principal-variation alpha-beta search and a quiescence search of
// captures. Moves come from the board layer's legal generators, so no move
// is ever tried and found illegal; each node copies its list into its own
// stack buffer and hands the generator's block straight back.
#include <cmath>
#include <cstring>

#include "fullold/full.h"

namespace fullold {

Features features;
uint64_t nodes = 0;

namespace {

// ---------------------------------------------------------------------------
// State of the search in progress and what it learns across searches.
// ---------------------------------------------------------------------------

struct PlyState {
    int staticEval;     // the node's static evaluation (none in check)
    Move move;          // the move that led out of this node
    Piece moved;        // the piece that made it
    bool nullMove;      // the move was a pass
};

PlyState stack[maxSearchPly + 4];
Move killers[maxSearchPly + 4][2];
// The quiet move that last refuted a move, by the refuted move's piece and square.
Move counterMoves[128][squareEntries];
// Success of quiet moves by side, from and to square, kept within +-historyLimit.
int history[2][squareEntries][squareEntries];
constexpr int historyLimit = 16384;

Move pvTable[maxSearchPly + 4][maxSearchPly + 4];
int pvLength[maxSearchPly + 4];

// Late-move reductions by depth and move number.
int reductions[64][64];

uint16_t rootGamePly = 0;
int selectiveDepth = 0;
// The score of the move at the head of the root's line, and whether it is
// exact or only a lower bound (a fail high on the aspiration window): what
// an unfinished iteration can still report of its new best move.
int rootLineScore = 0;
ScoreBound rootLineBound = ScoreBound::Exact;
// The root moves a front end asked for ("searchmoves"); none: all.
const Move* rootFilter = nullptr;
int rootFilterCount = 0;
bool stopped = false;
uint64_t nodeLimit = 0;
bool pollInputNow = false;
bool pollClockNow = false;
// The front end's "move now" question of a game search; null when none asks.
int (*moveNowAsked)() = nullptr;
int64_t startMs = 0;
int64_t hardStopMs = 0;

void InitReductions() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int d = 0; d < 64; d++)
        for (int m = 0; m < 64; m++)
            reductions[d][m] = d == 0 || m == 0 ? 0 : int(0.75 + std::log(double(d)) * std::log(double(m)) / 2.25);
}

// The stop rules, looked at every 2048 nodes: the node limit of a tool, the
// hard time limit of a timed search, a waiting input line in analysis, and
// the front end's "move now" in a game search.
void CheckStop() {
    if (nodeLimit && nodes >= nodeLimit) stopped = true;
    if ((nodes & 2047) != 0) return;
    if (pollClockNow && ReadClockMilliseconds() - startMs >= hardStopMs) stopped = true;
    if (pollInputNow && InputPending()) stopped = true;
    if (moveNowAsked != nullptr && moveNowAsked()) stopped = true;
}

// ---------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------

struct MoveBuffer {
    Move move[maxMoves];
    int score[maxMoves];
    int count = 0;
};

// The legal moves (or, with capturesOnly, captures and promotions; every
// evasion in check) into the node's own buffer.
void Generate(MoveBuffer& buffer, bool capturesOnly) {
    MoveList list = nullptr;
    uint8_t count = 0;
    if (capturesOnly) {
        ScanChecksAndPins();
        GenerateCaptures(list, count);
    } else {
        GenerateMoves(list, count);
    }
    for (int i = 0; i < count; i++) buffer.move[i] = list[i];
    buffer.count = count;
    FreeMoveList(list);
}

inline bool IsQuiet(const Move& move) { return !(move.flags & (CAPTURE | PROMOTION)); }

inline int VictimValue(const Move& move) {
    int value = move.captured ? seeValue[pieceKindTable.kind[move.captured]] : 0;
    if (move.flags & PROMOTION) value += seeValue[pieceKindTable.kind[move.promotion]] - seeValue[0];
    return value;
}

// The next best move by score, swapped to place index.
inline Move PickNext(MoveBuffer& buffer, int index) {
    int best = index;
    for (int i = index + 1; i < buffer.count; i++)
        if (buffer.score[i] > buffer.score[best]) best = i;
    if (best != index) {
        std::swap(buffer.move[best], buffer.move[index]);
        std::swap(buffer.score[best], buffer.score[index]);
    }
    return buffer.move[index];
}

constexpr int tableMoveScore = 1 << 30;
constexpr int goodCaptureScore = 1 << 28;
constexpr int killerScore = 1 << 27;
constexpr int counterScore = (1 << 27) - 2;
constexpr int badCaptureScore = -(1 << 28);

void ScoreMoves(MoveBuffer& buffer, uint16_t tableMove, int ply) {
    const Move previous = stack[ply > 0 ? ply - 1 : 0].move;
    const Piece previousPiece = ply > 0 ? stack[ply - 1].moved : 0;
    const Move counter = ply > 0 && previous.from && !stack[ply - 1].nullMove
                             ? counterMoves[previousPiece & 127][previous.to]
                             : Move{};
    for (int i = 0; i < buffer.count; i++) {
        const Move& m = buffer.move[i];
        int score;
        if (tableMove && PackMove(m) == tableMove) {
            score = tableMoveScore;
        } else if (!IsQuiet(m)) {
            const int attacker = seeValue[pieceKindTable.kind[board[m.from]]];
            score = VictimValue(m) * 16 - attacker / 16;
            const bool good = !features.seeOrdering || See(m) >= 0;
            score += good ? goodCaptureScore : badCaptureScore;
        } else if (features.killers && SameMove(m, killers[ply][0])) {
            score = killerScore;
        } else if (features.killers && SameMove(m, killers[ply][1])) {
            score = killerScore - 1;
        } else if (features.counterMove && SameMove(m, counter)) {
            score = counterScore;
        } else {
            score = features.history ? history[sideToMove][m.from][m.to] : 0;
        }
        buffer.score[i] = score;
    }
}

void UpdateHistory(const Move& move, int bonus) {
    int& entry = history[sideToMove][move.from][move.to];
    entry += bonus - entry * (bonus < 0 ? -bonus : bonus) / historyLimit;
}

// ---------------------------------------------------------------------------
// Draws and scores
// ---------------------------------------------------------------------------

bool IsDraw() {
    const uint16_t ply = gamePly;
    const uint16_t since = irreversiblePly[ply];
    if (ply - since >= 100) return true;
    const uint64_t key = hashHistory[ply];
    for (int p = int(ply) - 2; p >= int(since); p -= 2)
        if (hashHistory[p] == key) return true;
    // Bare kings, or a single minor piece beside them.
    if (pieceCount[WHITE] + pieceCount[BLACK] <= 3) {
        for (uint8_t c = 0; c < 2; c++)
            for (int i = 0; i < pieceCount[c]; i++)
                if (pieceList[c][i].piece & (PAWN | ROOK | QUEEN)) return false;
        return true;
    }
    return false;
}

inline int ScoreToTable(int score, int ply) {
    if (score > mateBound) return score + ply;
    if (score < -mateBound) return score - ply;
    return score;
}

inline int ScoreFromTable(int score, int ply) {
    if (score > mateBound) return score - ply;
    if (score < -mateBound) return score + ply;
    return score;
}

inline bool InCheck() { return IsSquareAttacked(kingSquare[sideToMove], sideToMove ^ 1); }

bool HasPieces(uint8_t side) {
    for (int i = 0; i < pieceCount[side]; i++)
        if (pieceList[side][i].piece & (KNIGHT | BISHOP | ROOK | QUEEN)) return true;
    return false;
}

inline void Play(const Move& move, int ply) {
    stack[ply].move = move;
    stack[ply].moved = board[move.from];
    stack[ply].nullMove = false;
    MakeMove(move);
    PrefetchTable(hashHistory[gamePly]);
}

// ---------------------------------------------------------------------------
// Quiescence: captures (every evasion in check) until the position is quiet.
// ---------------------------------------------------------------------------

int Quiesce(int alpha, int beta, int ply) {
    nodes++;
    if (ply > selectiveDepth) selectiveDepth = ply;
    CheckStop();
    if (stopped) return 0;
    pvLength[ply] = ply;
    if (ply > 0 && IsDraw()) return 0;
    const bool inCheck = InCheck();
    if (ply >= maxSearchPly) return inCheck ? 0 : Evaluate();

    // Table: any stored result is at least as deep as this.
    const uint64_t key = hashHistory[gamePly];
    TableHit hit{};
    const bool found = ProbeTable(key, hit);
    if (found) {
        const int score = ScoreFromTable(hit.score, ply);
        if (hit.bound == boundExact || (hit.bound == boundLower && score >= beta) ||
            (hit.bound == boundUpper && score <= alpha))
            return score;
    }

    int best = -mateValue + ply;
    int standPat = 0;
    if (!inCheck) {
        standPat = found ? hit.eval : Evaluate();
        if (standPat >= beta) return standPat;
        if (standPat > alpha) alpha = standPat;
        best = standPat;
    }

    MoveBuffer buffer;
    Generate(buffer, true);
    if (inCheck && buffer.count == 0) return -mateValue + ply;
    for (int i = 0; i < buffer.count; i++) {
        const Move& m = buffer.move[i];
        buffer.score[i] = VictimValue(m) * 16 - seeValue[pieceKindTable.kind[board[m.from]]] / 16;
    }

    const int oldAlpha = alpha;
    Move bestMove{};
    for (int i = 0; i < buffer.count; i++) {
        const Move m = PickNext(buffer, i);
        if (!inCheck) {
            // Underpromotions never matter here.
            if ((m.flags & PROMOTION) && !(m.promotion & QUEEN)) continue;
            // A capture that cannot lift the score near alpha, or loses material.
            if (!(m.flags & PROMOTION) && standPat + VictimValue(m) + 200 <= alpha) continue;
            if (features.quiescenceSeePruning && See(m) < 0) continue;
        }
        Play(m, ply);
        const int score = -Quiesce(-beta, -alpha, ply + 1);
        UnmakeMove();
        if (stopped) return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                bestMove = m;
                if (score >= beta) break;
            }
        }
    }
    const uint8_t bound = best >= beta ? boundLower : alpha > oldAlpha ? boundExact : boundUpper;
    StoreTable(key, bestMove.from ? PackMove(bestMove) : 0, ScoreToTable(best, ply), inCheck ? 0 : standPat, 0,
               bound);
    return best;
}

// ---------------------------------------------------------------------------
// The principal-variation search.
// ---------------------------------------------------------------------------

bool InRootFilter(const Move& move) {
    for (int i = 0; i < rootFilterCount; i++)
        if (SameMove(move, rootFilter[i])) return true;
    return false;
}

int Search(int depth, int alpha, int beta, int ply) {
    const bool isPv = beta - alpha > 1;
    const bool root = ply == 0;
    pvLength[ply] = ply;

    // 1. Draws, and mate-distance pruning: no line here beats a mate found nearer the root.
    if (!root) {
        if (IsDraw()) return 0;
        if (ply >= maxSearchPly) return InCheck() ? 0 : Evaluate();
        if (features.mateDistancePruning) {
            alpha = alpha > -mateValue + ply ? alpha : -mateValue + ply;
            beta = beta < mateValue - ply - 1 ? beta : mateValue - ply - 1;
            if (alpha >= beta) return alpha;
        }
    }

    // 2. Check extension, then the horizon.
    const bool inCheck = InCheck();
    if (inCheck && features.checkExtension) depth++;
    if (depth <= 0) return Quiesce(alpha, beta, ply);

    nodes++;
    if (ply > selectiveDepth) selectiveDepth = ply;
    CheckStop();
    if (stopped) return 0;

    // 3. Table probe; outside the principal variation a deep enough bound decides.
    const uint64_t key = hashHistory[gamePly];
    TableHit hit{};
    const bool found = ProbeTable(key, hit);
    uint16_t tableMove = found ? hit.move : 0;
    if (found && !isPv && hit.depth >= depth) {
        const int score = ScoreFromTable(hit.score, ply);
        if (hit.bound == boundExact || (hit.bound == boundLower && score >= beta) ||
            (hit.bound == boundUpper && score <= alpha))
            return score;
    }

    // 4. Static evaluation, improved by a stored bound that says more.
    int eval = 0;
    int rawEval = 0;
    if (!inCheck) {
        rawEval = found ? hit.eval : Evaluate();
        eval = rawEval;
        if (found) {
            const int score = ScoreFromTable(hit.score, ply);
            if ((hit.bound == boundLower && score > eval) || (hit.bound == boundUpper && score < eval)) eval = score;
        }
    }
    stack[ply].staticEval = inCheck ? -infinite : rawEval;
    const bool improving = !inCheck && ply >= 2 && rawEval > stack[ply - 2].staticEval;
    killers[ply + 1][0] = killers[ply + 1][1] = Move{};

    // 5. Reverse futility: far enough above beta that a shallow search will not fall back.
    if (features.reverseFutility && !isPv && !inCheck && depth <= 7 && beta > -mateBound && beta < mateBound &&
        eval - 80 * (depth - improving) >= beta)
        return eval;

    // 6. Null move: even passing keeps the score above beta.
    if (features.nullMove && !isPv && !inCheck && depth >= 3 && eval >= beta && !root &&
        !stack[ply - 1].nullMove && HasPieces(sideToMove) && beta > -mateBound) {
        int r = 3 + depth / 4 + ((eval - beta) / 200 < 3 ? (eval - beta) / 200 : 3);
        stack[ply].nullMove = true;
        stack[ply].move = Move{};
        stack[ply].moved = 0;
        MakeNullMove();
        const int score = -Search(depth - 1 - r, -beta, -beta + 1, ply + 1);
        UnmakeNullMove();
        stack[ply].nullMove = false;
        if (stopped) return 0;
        if (score >= beta) return score >= mateBound ? beta : score;
    }

    // 7. Internal iterative reduction: without a table move this node is
    //    probably new, and searched cheaper.
    if (features.internalReduction && depth >= 4 && !tableMove) depth--;

    // 8. The moves, best first.
    MoveBuffer buffer;
    Generate(buffer, false);
    if (buffer.count == 0) return inCheck ? -mateValue + ply : 0;
    ScoreMoves(buffer, tableMove, ply);

    const int oldAlpha = alpha;
    int best = -infinite;
    Move bestMove{};
    int searched = 0;
    int quietsSeen = 0;
    Move quietsTried[maxMoves];
    int quietCount = 0;

    for (int i = 0; i < buffer.count; i++) {
        const Move m = PickNext(buffer, i);
        if (root && rootFilterCount > 0 && !InRootFilter(m)) continue;
        const bool quiet = IsQuiet(m);
        const bool killer = SameMove(m, killers[ply][0]) || SameMove(m, killers[ply][1]);

        // 9. Pruning of late moves far below alpha (never the first move, and
        //    never a quiet move that gives check: it is played to find out).
        bool prunable = false;
        if (!root && !inCheck && best > -mateBound && searched > 0) {
            if (quiet) {
                quietsSeen++;
                if (features.lateMovePruning && !isPv && depth <= 7 &&
                    quietsSeen > (3 + depth * depth) / (improving ? 1 : 2))
                    prunable = true;
                if (features.futility && !isPv && depth <= 6 && eval + 100 + 80 * depth <= alpha && !killer)
                    prunable = true;
            } else if (features.seeOrdering && depth <= 6 && buffer.score[i] < 0 && See(m) < -100 * depth) {
                continue;
            }
        }

        Play(m, ply);
        const bool givesCheck = InCheck();
        if (prunable && !givesCheck) {
            UnmakeMove();
            continue;
        }
        int score;
        const int newDepth = depth - 1;
        if (searched == 0) {
            score = -Search(newDepth, -beta, -alpha, ply + 1);
        } else {
            // 10. Late-move reductions of quiet moves, then the zero window.
            int r = 0;
            if (features.lateMoveReductions && depth >= 3 && quiet && searched >= (isPv ? 3 : 2)) {
                r = reductions[depth < 63 ? depth : 63][searched < 63 ? searched : 63];
                if (!isPv) r++;
                if (improving) r--;
                if (killer) r--;
                if (givesCheck || inCheck) r--;
                r -= history[sideToMove ^ 1][m.from][m.to] / 5000;
                if (r < 0) r = 0;
                if (r > newDepth - 1) r = newDepth - 1 > 0 ? newDepth - 1 : 0;
            }
            score = -Search(newDepth - r, -alpha - 1, -alpha, ply + 1);
            if (r > 0 && score > alpha) score = -Search(newDepth, -alpha - 1, -alpha, ply + 1);
            if (isPv && score > alpha && score < beta) score = -Search(newDepth, -beta, -alpha, ply + 1);
        }
        UnmakeMove();
        if (stopped) return 0;
        searched++;

        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                bestMove = m;
                // The line: this move, then the child's.
                pvTable[ply][ply] = m;
                for (int j = ply + 1; j < pvLength[ply + 1]; j++) pvTable[ply][j] = pvTable[ply + 1][j];
                pvLength[ply] = pvLength[ply + 1] > ply + 1 ? pvLength[ply + 1] : ply + 1;
                if (ply == 0) {
                    rootLineScore = score;
                    rootLineBound = score >= beta ? ScoreBound::Lower : ScoreBound::Exact;
                }
                if (score >= beta) {
                    // 11. A quiet refutation teaches killers, counter-move and history.
                    if (quiet) {
                        if (!SameMove(killers[ply][0], m)) {
                            killers[ply][1] = killers[ply][0];
                            killers[ply][0] = m;
                        }
                        if (ply > 0 && !stack[ply - 1].nullMove && stack[ply - 1].move.from)
                            counterMoves[stack[ply - 1].moved & 127][stack[ply - 1].move.to] = m;
                        const int bonus = depth * depth > 1200 ? 1200 : depth * depth;
                        UpdateHistory(m, bonus * 8);
                        for (int j = 0; j < quietCount; j++) UpdateHistory(quietsTried[j], -bonus * 8);
                    }
                    break;
                }
            }
        }
        if (quiet) quietsTried[quietCount++] = m;
    }

    // 12. Every move pruned: the node is as good as its static score says.
    if (searched == 0) return inCheck ? -mateValue + ply : eval;

    const uint8_t bound = best >= beta ? boundLower : alpha > oldAlpha ? boundExact : boundUpper;
    StoreTable(key, bestMove.from ? PackMove(bestMove) : tableMove, ScoreToTable(best, ply), inCheck ? 0 : rawEval,
               depth, bound);
    return best;
}

// ---------------------------------------------------------------------------
// Iterative deepening.
// ---------------------------------------------------------------------------

struct DeepeningLimits {
    int maxDepth;
    int mateMoves;       // a mate in this many moves or fewer ends the search (0: none asked)
    bool timed;          // a clock search: the soft limits below apply
    int64_t optimumMs;   // no new iteration beyond this (scaled by stability)
    bool budgeted;       // the shell's budget applies (not in analysis)
    int64_t budgetMs;    // no new iteration beyond the shell's budget
    const SearchRequest* report;  // the request whose iterations the host hears of (it decides what to show), or null
};

struct DeepeningResult {
    Move move;
    int score;
    int depth;
};

DeepeningResult Deepen(const DeepeningLimits& limits) {
    InitReductions();
    PrepareTable();
    rootGamePly = gamePly;
    for (auto& pair : killers) pair[0] = pair[1] = Move{};
    // The history of the last search still orders, at a quarter of its weight.
    for (auto& side : history)
        for (auto& from : side)
            for (int& value : from) value /= 4;

    DeepeningResult result{};
    int score = 0;
    int stableIterations = 0;
    for (int depth = 1; depth <= limits.maxDepth; depth++) {
        // Aspiration window around the last score, widened on each failure.
        int delta = 25;
        int alpha = -infinite, beta = infinite;
        if (features.aspiration && depth >= 5 && std::abs(score) < mateBound) {
            alpha = score - delta;
            beta = score + delta;
        }
        int value;
        selectiveDepth = 0;
        for (;;) {
            value = Search(depth, alpha, beta, 0);
            if (stopped) break;
            if (value <= alpha) {
                beta = (alpha + beta) / 2;
                alpha = value - delta > -infinite ? value - delta : -infinite;
            } else if (value >= beta) {
                beta = value + delta < infinite ? value + delta : infinite;
            } else {
                break;
            }
            delta += delta;
            if (delta > 1000) alpha = -infinite, beta = infinite;
        }
        // An interrupted iteration keeps its first move only if the iteration
        // had already put it at the head of the line.
        if (stopped) {
            // A move that raised the root's alpha in the unfinished iteration
            // was searched in full and beat the rest so far. When it is new,
            // its line is shown before it is played, so that the move always
            // heads the last line the GUI saw.
            if (pvLength[0] > 0 && !SameMove(pvTable[0][0], result.move)) {
                result.move = pvTable[0][0];
                result.score = rootLineScore;
                if (limits.report) {
                    const int centiseconds = int((ReadClockMilliseconds() - startMs) / 10);
                    ReportIteration(*limits.report, depth, selectiveDepth, rootLineScore, centiseconds, nodes,
                                    &pvTable[0][0], pvLength[0], rootLineBound);
                }
            }
            break;
        }
        if (SameMove(pvTable[0][0], result.move)) stableIterations++;
        else stableIterations = 0;
        result.move = pvTable[0][0];
        result.score = value;
        result.depth = depth;
        score = value;
        if (limits.report) {
            const int centiseconds = int((ReadClockMilliseconds() - startMs) / 10);
            ReportIteration(*limits.report, depth, selectiveDepth, value, centiseconds, nodes, &pvTable[0][0], pvLength[0],
                            ScoreBound::Exact);
        }
        // A mate the search can see in full ends it.
        if (std::abs(value) > mateBound && depth >= 2 * (mateValue - std::abs(value)) + 2 &&
            !(limits.report && limits.report->analyze))
            break;
        if (limits.mateMoves > 0 && value > mateBound && mateValue - value <= 2 * limits.mateMoves - 1) break;
        // The shell's budget: no iteration begins once it has passed (a
        // depth-only search has a budget it never reaches).
        if (limits.budgeted && ReadClockMilliseconds() - startMs >= limits.budgetMs) break;
        if (limits.timed) {
            const int64_t elapsed = ReadClockMilliseconds() - startMs;
            // A stable best move needs less time; a changing one more.
            const int64_t scaled = stableIterations >= 3 ? limits.optimumMs * 6 / 10
                                   : stableIterations == 0 ? limits.optimumMs * 15 / 10
                                                           : limits.optimumMs;
            // The next iteration takes longer than all before it: one begun
            // after six tenths of the aim would end far past it.
            if (elapsed >= scaled * 6 / 10) break;
            if (elapsed >= hardStopMs / 2) break;
        }
        if ((pollInputNow && InputPending()) || (moveNowAsked != nullptr && moveNowAsked())) {
            stopped = true;
            break;
        }
    }
    return result;
}

void StartSearch() {
    nodes = 0;
    stopped = false;
    nodeLimit = 0;
    pollInputNow = pollClockNow = false;
    moveNowAsked = nullptr;
    rootFilter = nullptr;
    rootFilterCount = 0;
    startMs = ReadClockMilliseconds();
    hardStopMs = 0;
}

// The classic score units for the shell's resignation and draw rules: a
// pawn is the board's pawn value, a mate is mateScore less its distance.
int16_t ShellScore(int score) {
    if (score > mateBound) return int16_t(mateScore - (mateValue - score));
    if (score < -mateBound) return int16_t(-mateScore + (mateValue + score));
    const int pawn = pieceValue[PAWN | WHITE] ? pieceValue[PAWN | WHITE] : 100;
    long scaled = long(score) * pawn / 100;
    const long limit = mateThreshold - 1;
    if (scaled > limit) scaled = limit;
    if (scaled < -limit) scaled = -limit;
    return int16_t(scaled);
}

}  // namespace

void ClearSearchState() {
    memset(history, 0, sizeof history);
    memset(counterMoves, 0, sizeof counterMoves);
    for (auto& pair : killers) pair[0] = pair[1] = Move{};
    PrepareTable();
    ClearTable();
}

ToolResult SearchFor(const ToolLimits& limits) {
    StartSearch();
    nodeLimit = limits.nodes;
    ToolResult out{};
    MoveBuffer rootMoves;
    Generate(rootMoves, false);
    if (rootMoves.count == 0) {
        out.score = InCheck() ? -mateValue : 0;
        return out;
    }
    DeepeningLimits deepening{limits.depth, 0, false, 0, false, 0, nullptr};
    const DeepeningResult found = Deepen(deepening);
    out.move = found.move.from ? found.move : rootMoves.move[0];
    out.score = found.score;
    out.depth = found.depth;
    out.nodes = nodes;
    return out;
}

SearchResult Think(const SearchRequest& request) {
    StartSearch();
    searchRequest = request;
    SearchResult result{};
    result.score = request.previousScore;

    // 1. No legal move: the game is over, announced as the classic search does.
    MoveBuffer rootMoves;
    Generate(rootMoves, false);
    if (rootMoves.count == 0) {
        if (InCheck()) result.mated = 1;
        else result.stalemate = 1;
        ReportGameEnd(result.mated != 0);
        return result;
    }
    // A depth limit of 0 asks for no move, as in the classic mode; below 0
    // no iteration runs and the first move stands.
    // The first legal move (of those asked for) stands in when no iteration finishes.
    Move fallback = rootMoves.move[0];
    if (request.rootMoveCount > 0) fallback = request.rootMoves[0];
    if (request.maxDepth == 0) return result;
    if (request.maxDepth < 0) {
        result.move = fallback;
        return result;
    }

    // 2. Limits. A fixed time per move ("st": a budget of whole seconds and
    //    a hard stop just below it) is used in full; on a clock the search
    //    aims at its share of the time left to the control and never passes
    //    the front end's hard stop.
    DeepeningLimits limits{};
    limits.maxDepth = request.stopAtOnce ? 1 : request.maxDepth;
    if (limits.maxDepth > maxSearchPly - 1) limits.maxDepth = maxSearchPly - 1;
    limits.report = &request;
    pollInputNow = request.analyze != 0 || request.watchInput != 0;
    // A front end's node limit is looked at with its input, as in the classic search.
    if (request.watchInput) nodeLimit = request.nodeLimit;
    limits.mateMoves = request.mateMoves;
    if (request.rootMoveCount > 0) {
        rootFilter = request.rootMoves;
        rootFilterCount = request.rootMoveCount;
    }
    if (!request.analyze) moveNowAsked = request.moveNow;
    limits.budgeted = !request.analyze;
    limits.budgetMs = request.timeBudget;
    if (!request.analyze && request.hardTimeLimit > 0) {
        pollClockNow = true;
        hardStopMs = request.hardTimeLimit;
        // On a clock this search plans its own time inside the front end's
        // hard stop; without one (a fixed time per move) the budget holds.
        if (request.clockMs > 0) {
            const TimePlan plan =
                PlanMoveTime(request.clockMs, request.movesToGo, request.incrementMs, request.hardTimeLimit);
            limits.timed = true;
            limits.budgeted = false;
            limits.optimumMs = plan.optimumMs;
            hardStopMs = plan.maximumMs;
        }
    }

    // 3. The search; the first legal move stands in if not even iteration 1 finished.
    const DeepeningResult found = Deepen(limits);
    result.move = found.move.from ? found.move : fallback;
    result.score = ShellScore(found.score);
    result.stopped = stopped ? 1 : 0;
    return result;
}

TimePlan PlanMoveTime(int64_t clockMs, int32_t movesToGo, int32_t incrementMs, int64_t hardLimitMs) {
    // Moves still to come on this clock: the control's, or a horizon that
    // keeps a sudden-death clock from running dry.
    const int64_t moves = movesToGo > 0 ? (movesToGo < 50 ? movesToGo : 50) : 30;
    // What the GUI and the pipes take of every move is not thinking time:
    // it is kept back for every move still to come.
    constexpr int64_t overheadMs = 20;
    int64_t usable = clockMs - overheadMs * (moves + 1);
    if (usable < 0) usable = 0;
    TimePlan plan{};
    plan.optimumMs = usable / (moves + 1) + int64_t(incrementMs) * 3 / 4;
    // At most three tenths of what is usable: even a control in which every
    // move runs to the most leaves the later moves their overhead.
    plan.maximumMs = plan.optimumMs * 4;
    const int64_t share = usable * 3 / 10 + int64_t(incrementMs) * 3 / 4;
    if (plan.maximumMs > share) plan.maximumMs = share;
    if (plan.maximumMs > hardLimitMs) plan.maximumMs = hardLimitMs;
    if (plan.maximumMs < 1) plan.maximumMs = 1;
    if (plan.optimumMs < 1) plan.optimumMs = 1;
    if (plan.optimumMs > plan.maximumMs) plan.optimumMs = plan.maximumMs;
    return plan;
}

}  // namespace fullold

SearchResult ThinkFullStrength(const SearchRequest& request) { return fullold::Think(request); }
