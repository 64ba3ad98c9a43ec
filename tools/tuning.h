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
#pragma once

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "fullold/full.h"
#include "weightsfile.h"

namespace tuning {

constexpr int attackWeightAt = int(offsetof(fullold::Weights, kingAttackWeight) / sizeof(int));
constexpr int attackScaleAt = int(offsetof(fullold::Weights, kingAttackScale) / sizeof(int));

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
    uint8_t sideToMove;
    float result;  // White's: 1, 0.5 or 0
    bool attackQueen[2];
    uint8_t attackers[2];
    uint8_t attackHits[2][pieceKinds];
    uint8_t endingEighths[2];
};

struct Data {
    std::vector<Sample> samples;
    std::vector<Term> terms;

    void Add(const fullold::EvalTrace& trace, double result) {
        Sample s{};
        s.first = uint32_t(terms.size());
        for (int i = 0; i < fullold::weightCount; i++)
            if (trace.coefficient[i]) terms.push_back(Term{uint16_t(i), int16_t(trace.coefficient[i])});
        s.count = uint16_t(terms.size() - s.first);
        s.phase = uint8_t(trace.phase);
        s.sideToMove = trace.sideToMove;
        s.result = float(result);
        for (int c = 0; c < 2; c++) {
            s.attackQueen[c] = trace.attackQueen[c];
            s.attackers[c] = uint8_t(trace.attackers[c]);
            for (int k = 0; k < pieceKinds; k++) s.attackHits[c][k] = uint8_t(trace.attackHits[c][k]);
            s.endingEighths[c] = uint8_t(trace.endingEighths[c]);
        }
        samples.push_back(s);
    }
};

// The sum of the attack weights of a colour's pieces on the enemy king's zone.
template <class T>
T AttackSum(const Sample& s, int attacker, const T* w) {
    T sum = 0;
    for (int k = 0; k < pieceKinds; k++) sum += w[attackWeightAt + k] * T(s.attackHits[attacker][k]);
    return sum;
}

// What the attacks of a colour take off the defender's mg score.
template <class T>
T AttackPenalty(const Sample& s, int attacker, const T* w) {
    if (!s.attackQueen[attacker]) return 0;
    const T sum = AttackSum(s, attacker, w);
    return sum * sum * w[attackScaleAt + s.attackers[attacker]] / 800;
}

// White's score before the pawnless-ending rule.
template <class T>
T BlendedScore(const Sample& s, const Term* terms, const T* w) {
    T mg = 0, eg = 0;
    for (const Term* t = terms + s.first; t != terms + s.first + s.count; t++) {
        mg += T(t->coefficient) * w[t->offset];
        eg += T(t->coefficient) * w[t->offset + 1];
    }
    mg += AttackPenalty(s, WHITE, w) - AttackPenalty(s, BLACK, w);
    return (mg * T(s.phase) + eg * T(24 - s.phase)) / 24;
}

// The eighths of the blended score that the ending rule leaves.
template <class T>
int EndingEighths(const Sample& s, T blended) {
    return s.endingEighths[blended > 0 ? WHITE : BLACK];
}

// White's score: with int weights exactly fullold::Evaluate's (for White).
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
        const double dmg = d * s.phase / 24.0, deg = d * (24 - s.phase) / 24.0;
        for (const Term* t = data.terms.data() + s.first; t != data.terms.data() + s.first + s.count; t++) {
            grad[t->offset] += dmg * t->coefficient;
            grad[t->offset + 1] += deg * t->coefficient;
        }
        for (int attacker = 0; attacker < 2; attacker++) {
            if (!s.attackQueen[attacker]) continue;
            const double sign = attacker == WHITE ? 1.0 : -1.0;
            const double attack = AttackSum(s, attacker, w);
            const int scaleAt = attackScaleAt + s.attackers[attacker];
            grad[scaleAt] += dmg * sign * attack * attack / 800.0;
            for (int kind = 0; kind < pieceKinds; kind++)
                grad[attackWeightAt + kind] +=
                    dmg * sign * 2.0 * attack * s.attackHits[attacker][kind] * w[scaleAt] / 800.0;
        }
    }
    return sum;
}

// The whole gradient, on the given number of threads; returns the error.
inline double Gradient(const Data& data, const double* w, double k, int threads, std::vector<double>& grad) {
    grad.assign(fullold::weightCount, 0.0);
    const std::size_t n = data.samples.size();
    if (threads <= 1 || n < std::size_t(threads) * 256) return AddGradient(data, w, k, 0, n, grad.data()) / double(n ? n : 1);
    std::vector<std::vector<double>> parts(threads, std::vector<double>(fullold::weightCount, 0.0));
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
        for (int i = 0; i < fullold::weightCount; i++) grad[i] += parts[t][i];
    }
    return sum / double(n);
}

}  // namespace tuning
