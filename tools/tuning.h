// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of tinhawk-tune: positions kept as the evaluation's traces,
// their scores recomputed for any weights, and the mean squared error
// between the games' results and sigmoid(K * score) with its gradient.
//
// A score is recomputed in the evaluation's own order of operations, so
// that with int weights it is the evaluation's score to the centipawn (the
// tests hold it to that), and with double weights it is the smooth function
// the tuner descends on. Scores here are White's: the side to move enters
// only through the tempo pair's coefficient.
//
// The positions are first made quiet: a search of captures on the
// full-strength position, whose best line ends where the score comes from.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "full/evaluate.h"
#include "full/position.h"
#include "weightsfile.h"

namespace tuning {

constexpr int attackWeightAt = int(offsetof(full::Weights, kingAttackWeight) / sizeof(int));
constexpr int attackScaleAt = int(offsetof(full::Weights, kingAttackScale) / sizeof(int));

// A pair's coefficient in one position (the offset of its mg part).
struct Term {
    uint16_t offset;
    int16_t coefficient;
};

// One position: its terms (a slice of Data::terms) and what is not linear.
struct Sample {
    uint32_t first;
    uint16_t count;
    uint8_t phase;
    uint8_t egScale;  // in 64ths, as full::EvalTrace's
    full::Color sideToMove;
    float result;  // White's: 1, 0.5 or 0
    bool attackQueen[2];
    uint8_t attackers[2];
    uint8_t attackHits[2][full::pieceTypes];
    uint8_t endingEighths[2];
};

struct Data {
    std::vector<Sample> samples;
    std::vector<Term> terms;

    void Add(const full::EvalTrace& trace, double result) {
        Sample s{};
        s.first = uint32_t(terms.size());
        for (int i = 0; i < full::weightCount; i++)
            if (trace.coefficient[i]) terms.push_back(Term{uint16_t(i), int16_t(trace.coefficient[i])});
        s.count = uint16_t(terms.size() - s.first);
        s.phase = uint8_t(trace.phase);
        s.egScale = uint8_t(trace.egScale);
        s.sideToMove = trace.sideToMove;
        s.result = float(result);
        for (int c = 0; c < 2; c++) {
            s.attackQueen[c] = trace.attackQueen[c];
            s.attackers[c] = uint8_t(trace.attackers[c]);
            for (int k = 0; k < full::pieceTypes; k++) s.attackHits[c][k] = uint8_t(trace.attackHits[c][k]);
            s.endingEighths[c] = uint8_t(trace.endingEighths[c]);
        }
        samples.push_back(s);
    }
};

// The sum of the attack weights of a colour's pieces on the enemy king's zone.
template <class T>
T AttackSum(const Sample& s, int attacker, const T* w) {
    T sum = 0;
    for (int k = 0; k < full::pieceTypes; k++) sum += w[attackWeightAt + k] * T(s.attackHits[attacker][k]);
    return sum;
}

// What the attacks of a colour take off the defender's mg score.
template <class T>
T AttackPenalty(const Sample& s, int attacker, const T* w) {
    if (!s.attackQueen[attacker]) return 0;
    const T sum = AttackSum(s, attacker, w);
    return sum * sum * w[attackScaleAt + s.attackers[attacker]] / 800;
}

// White's score before the pawnless-ending rule. The endgame sum's scale
// rounds towards zero as the evaluation's does from the side to move's view
// (the same number, negated, for the other side).
template <class T>
T BlendedScore(const Sample& s, const Term* terms, const T* w) {
    T mg = 0, eg = 0;
    for (const Term* t = terms + s.first; t != terms + s.first + s.count; t++) {
        mg += T(t->coefficient) * w[t->offset];
        eg += T(t->coefficient) * w[t->offset + 1];
    }
    mg += AttackPenalty(s, full::White, w) - AttackPenalty(s, full::Black, w);
    eg = eg * T(s.egScale) / T(full::egScaleFull);
    return (mg * T(s.phase) + eg * T(24 - s.phase)) / 24;
}

// The eighths of the blended score that the ending rule leaves.
template <class T>
int EndingEighths(const Sample& s, T blended) {
    return s.endingEighths[blended > 0 ? full::White : full::Black];
}

// White's score: with int weights exactly full::Evaluate's (for White).
template <class T>
T WhiteScore(const Sample& s, const Term* terms, const T* w) {
    const T blended = BlendedScore(s, terms, w);
    const int eighths = EndingEighths(s, blended);
    return eighths == 8 ? blended : eighths == 1 ? blended / 8 : T(0);
}

inline double Sigmoid(double k, double score) { return 1.0 / (1.0 + std::exp(-k * score)); }

// The mean squared error over the samples, scores from int or double weights.
template <class T>
double MeanError(const Data& data, const T* w, double k) {
    double sum = 0.0;
    for (const Sample& s : data.samples) {
        const double e = s.result - Sigmoid(k, double(WhiteScore(s, data.terms.data(), w)));
        sum += e * e;
    }
    return data.samples.empty() ? 0.0 : sum / double(data.samples.size());
}

// The K that fits the scores best to the results: a golden-section search
// on log K, the error being one-dipped in K.
template <class T>
double FitK(const Data& data, const T* w) {
    double lo = std::log(1e-5), hi = std::log(0.1);
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
    double ea = MeanError(data, w, std::exp(a)), eb = MeanError(data, w, std::exp(b));
    for (int i = 0; i < 60; i++) {
        if (ea < eb) {
            hi = b, b = a, eb = ea;
            a = hi - ratio * (hi - lo);
            ea = MeanError(data, w, std::exp(a));
        } else {
            lo = a, a = b, ea = eb;
            b = lo + ratio * (hi - lo);
            eb = MeanError(data, w, std::exp(b));
        }
    }
    return std::exp((lo + hi) / 2.0);
}

// The gradient of the mean squared error over the weights, added to grad
// (weightCount entries), for the samples [begin, end); returns their sum of
// squared errors. The ending rule's factor is taken as fixed (it changes
// only where the score crosses zero).
inline double AddGradient(const Data& data, const double* w, double k, std::size_t begin, std::size_t end,
                          double* grad) {
    const double scale = 2.0 / double(data.samples.size());
    double sum = 0.0;
    for (std::size_t i = begin; i < end; i++) {
        const Sample& s = data.samples[i];
        const double blended = BlendedScore(s, data.terms.data(), w);
        const int eighths = EndingEighths(s, blended);
        const double score = blended * eighths / 8.0;
        const double p = Sigmoid(k, score);
        const double e = s.result - p;
        sum += e * e;
        if (eighths == 0) continue;
        // d error / d blended score
        const double d = -scale * e * p * (1.0 - p) * k * eighths / 8.0;
        const double dmg = d * s.phase / 24.0;
        const double deg = d * (24 - s.phase) / 24.0 * s.egScale / double(full::egScaleFull);
        for (const Term* t = data.terms.data() + s.first; t != data.terms.data() + s.first + s.count; t++) {
            grad[t->offset] += dmg * t->coefficient;
            grad[t->offset + 1] += deg * t->coefficient;
        }
        for (int attacker = 0; attacker < 2; attacker++) {
            if (!s.attackQueen[attacker]) continue;
            const double sign = attacker == full::White ? 1.0 : -1.0;
            const double attack = AttackSum(s, attacker, w);
            const int scaleAt = attackScaleAt + s.attackers[attacker];
            grad[scaleAt] += dmg * sign * attack * attack / 800.0;
            for (int kind = 0; kind < full::pieceTypes; kind++)
                grad[attackWeightAt + kind] +=
                    dmg * sign * 2.0 * attack * s.attackHits[attacker][kind] * w[scaleAt] / 800.0;
        }
    }
    return sum;
}

// The whole gradient, on the given number of threads; returns the error.
inline double Gradient(const Data& data, const double* w, double k, int threads, std::vector<double>& grad) {
    grad.assign(full::weightCount, 0.0);
    const std::size_t n = data.samples.size();
    if (threads <= 1 || n < std::size_t(threads) * 256) return AddGradient(data, w, k, 0, n, grad.data()) / double(n ? n : 1);
    std::vector<std::vector<double>> parts(threads, std::vector<double>(full::weightCount, 0.0));
    std::vector<double> sums(threads, 0.0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([&, t] {
            sums[t] = AddGradient(data, w, k, n * t / threads, n * (t + 1) / threads, parts[t].data());
        });
    }
    double sum = 0.0;
    for (int t = 0; t < threads; t++) {
        workers[t].join();
        sum += sums[t];
        for (int i = 0; i < full::weightCount; i++) grad[i] += parts[t][i];
    }
    return sum / double(n);
}

// The pull towards the starting weights (ridge regularisation): lambda times
// the sum of the weights' squared distances from them, in centipawns. Adds
// its slope to grad and returns its value. A few hundred thousand
// positions cannot place some 850 weights on their own; the pull keeps the
// ones the data says little about where they were.
inline double AddPull(const double* w, const double* start, double lambda, std::vector<double>& grad) {
    double sum = 0.0;
    for (int i = 0; i < full::weightCount; i++) {
        const double d = w[i] - start[i];
        sum += d * d;
        grad[i] += 2.0 * lambda * d;
    }
    return lambda * sum;
}

// ---------------------------------------------------------------------------
// Quiet positions: a search of captures from the position, alpha-beta on
// the full evaluation, whose line ends in the quiet position the score
// comes from. Captures that lose material by the exchange evaluator and
// underpromotions are left out, as in the engine's quiescence search; a
// check ends a line (the caller drops a position whose line ends in one).
// With the full window the score is the tree's value whatever the order of
// the moves; the order only picks among lines of equal score.
// ---------------------------------------------------------------------------

constexpr int maxLeafPly = 24;
constexpr int resolveInfinite = 32500;

struct LeafLines {
    full::Move line[maxLeafPly + 1][maxLeafPly + 1];
    int length[maxLeafPly + 1];
};

// What a capture or promotion brings in, by the exchange values.
inline int VictimValue(const full::Position& position, full::Move move) {
    int value = 0;
    if (move.Kind() == full::EnPassantMove) value = full::seeValue[full::Pawn];
    else if (move.IsCapture()) value = full::seeValue[full::TypeOf(position.PieceOn(move.To()))];
    if (move.IsPromotion()) value += full::seeValue[move.Promoted()] - full::seeValue[full::Pawn];
    return value;
}

// The score of the captures' tree for the side to move; its best line is
// leaf.line[ply], leaf.length[ply] moves long.
inline int ResolveCaptures(full::Position& position, LeafLines& leaf, int alpha, int beta, int ply) {
    leaf.length[ply] = 0;
    const int standPat = full::Evaluate(position);
    if (ply >= maxLeafPly || position.InCheck()) return standPat;
    if (standPat >= beta) return standPat;
    if (standPat > alpha) alpha = standPat;

    full::Move moves[full::maxMoves];
    const int count = position.GenerateCaptures(moves);
    std::pair<int, full::Move> ordered[full::maxMoves];
    int kept = 0;
    for (int i = 0; i < count; i++) {
        const full::Move m = moves[i];
        if (m.IsPromotion() && m.Promoted() != full::Queen) continue;
        if (!position.IsLegal(m) || !position.SeeAtLeast(m, 0)) continue;
        const int mover = full::seeValue[full::TypeOf(position.PieceOn(m.From()))];
        ordered[kept++] = {VictimValue(position, m) * 16 - mover / 16, m};
    }
    std::stable_sort(ordered, ordered + kept, [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 0; i < kept; i++) {
        const full::Move m = ordered[i].second;
        position.MakeMove(m);
        const int score = -ResolveCaptures(position, leaf, -beta, -alpha, ply + 1);
        position.UnmakeMove();
        if (score > alpha) {
            alpha = score;
            leaf.line[ply][0] = m;
            for (int j = 0; j < leaf.length[ply + 1]; j++) leaf.line[ply][j + 1] = leaf.line[ply + 1][j];
            leaf.length[ply] = leaf.length[ply + 1] + 1;
            if (score >= beta) break;
        }
    }
    return alpha;
}

}  // namespace tuning
