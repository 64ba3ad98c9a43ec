// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of a self-play match: the score and its Elo with a 95 %
// interval, from the games (trinomial: win, draw, loss) or from the game
// pairs (pentanomial: the two games of one opening, played with both
// colours, scored together 0, 0.5, 1, 1.5 or 2), and the sequential
// probability ratio test that the distributed testing frameworks run on
// the pairs.
//
// Pairs, not games: the two games of an opening are not independent (an
// opening that favours one side gives that side's player the point in one
// game and takes it in the other), so the spread of the pairs is the
// honest one and usually smaller than the games' would suggest.
//
// The test is the generalised log-likelihood ratio (GSPRT): the pairs'
// frequencies are fitted by maximum likelihood twice, once under each
// hypothesis (the Elo difference is elo0, and it is elo1), and the ratio
// of the two likelihoods is compared with Wald's bounds
// ln(beta / (1 - alpha)) and ln((1 - beta) / alpha). Two Elo models:
//   normalized  (the frameworks' default now): Elo measured in units of
//               the match's own spread, nElo = (score - 1/2) / sigma per
//               game * 800 / ln 10, so that a bound means the same number
//               of games at any time control and draw rate;
//   logistic    the classic Elo of the expected score, 1 / (1 + 10^(-elo/400)).
// A count of zero is replaced by 1e-3 before the fit, as the frameworks do,
// so that an empty outcome does not make the likelihood degenerate.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace sprt {

// Elo, logistic, of a score fraction; clamped to +-999 at 0 and 1.
inline double EloFromScore(double score) {
    if (score <= 0.0) return -999.0;
    if (score >= 1.0) return 999.0;
    return -400.0 * std::log10(1.0 / score - 1.0) + 0.0;  // + 0: no "-0" at an even score
}

inline double ScoreFromElo(double elo) { return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0)); }

// Normalized Elo per normalized t-value: 800 / ln 10.
inline constexpr double neloPerT = 347.43558552260146;

// An estimate with its 95 % interval.
struct Estimate {
    double score = 0.5;  // mean score per game
    double elo = 0.0;
    double low = 0.0;
    double high = 0.0;
};

// Trinomial: the games' scores one by one, the interval from their spread,
// mean +- 1.96 standard errors turned into Elo.
inline Estimate TrinomialElo(double wins, double draws, double losses) {
    Estimate e;
    const double n = wins + draws + losses;
    if (n <= 0.0) return e;
    e.score = (wins + 0.5 * draws) / n;
    const double variance = (wins * (1.0 - e.score) * (1.0 - e.score) + draws * (0.5 - e.score) * (0.5 - e.score) +
                             losses * e.score * e.score) / n;
    const double margin = 1.96 * std::sqrt(variance / n);
    e.elo = EloFromScore(e.score);
    e.low = EloFromScore(e.score - margin);
    e.high = EloFromScore(e.score + margin);
    return e;
}

// Pentanomial counts: pairs that scored 0, 0.5, 1, 1.5 and 2 points.
using Pentanomial = std::array<double, 5>;

// The mean and variance of a pair's score per game (0, 1/4, .., 1).
struct PairMoments {
    double pairs = 0.0;
    double mean = 0.5;
    double variance = 0.0;
};

inline PairMoments Moments(const Pentanomial& counts) {
    PairMoments m;
    for (double c : counts) m.pairs += c;
    if (m.pairs <= 0.0) return m;
    m.mean = 0.0;
    for (int i = 0; i < 5; i++) m.mean += counts[i] / m.pairs * (i / 4.0);
    for (int i = 0; i < 5; i++) m.variance += counts[i] / m.pairs * (i / 4.0 - m.mean) * (i / 4.0 - m.mean);
    return m;
}

// Pentanomial: the interval from the spread of the pairs.
inline Estimate PentanomialElo(const Pentanomial& counts) {
    Estimate e;
    const PairMoments m = Moments(counts);
    if (m.pairs <= 0.0) return e;
    e.score = m.mean;
    const double margin = 1.96 * std::sqrt(m.variance / m.pairs);
    e.elo = EloFromScore(m.mean);
    e.low = EloFromScore(m.mean - margin);
    e.high = EloFromScore(m.mean + margin);
    return e;
}

// Normalized Elo of the pairs with its 95 % interval (0 when every pair
// scored alike: no spread, no scale).
inline Estimate NormalizedElo(const Pentanomial& counts) {
    Estimate e;
    const PairMoments m = Moments(counts);
    e.score = m.mean;
    if (m.pairs <= 0.0 || m.variance <= 0.0) return e;
    const double sigmaPerGame = std::sqrt(2.0 * m.variance);
    const double toElo = neloPerT / sigmaPerGame;
    const double margin = 1.96 * std::sqrt(m.variance / m.pairs);
    e.elo = (m.mean - 0.5) * toElo;
    e.low = (m.mean - margin - 0.5) * toElo;
    e.high = (m.mean + margin - 0.5) * toElo;
    return e;
}

enum class EloModel { normalized, logistic };

inline const char* ModelName(EloModel model) { return model == EloModel::normalized ? "normalized" : "logistic"; }

namespace detail {

// The empirical distribution of the pairs: outcome values 0 .. 1 and their
// frequencies, zero counts replaced by 1e-3.
struct Empirical {
    double n = 0.0;
    double value[5];
    double p[5];
};

inline Empirical Regularized(const Pentanomial& counts) {
    Empirical d;
    double c[5];
    for (int i = 0; i < 5; i++) {
        c[i] = counts[i] > 0.0 ? counts[i] : 1e-3;
        d.n += c[i];
    }
    for (int i = 0; i < 5; i++) {
        d.value[i] = i / 4.0;
        d.p[i] = c[i] / d.n;
    }
    return d;
}

// The root of sum p_i a_i / (1 + x a_i) = 0 between the poles
// -1 / max a and -1 / min a (the a_i of both signs): the function falls
// strictly there, from +inf to -inf, so bisection finds it.
inline double Secular(const double* p, const double* a, int count) {
    double lowest = a[0], highest = a[0];
    for (int i = 1; i < count; i++) {
        lowest = std::fmin(lowest, a[i]);
        highest = std::fmax(highest, a[i]);
    }
    if (!(lowest < 0.0 && highest > 0.0)) return 0.0;
    double lo = -1.0 / highest, hi = -1.0 / lowest;
    for (int iteration = 0; iteration < 300; iteration++) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) break;
        double f = 0.0;
        for (int i = 0; i < count; i++) f += p[i] * a[i] / (1.0 + mid * a[i]);
        if (f > 0.0) lo = mid;
        else hi = mid;
    }
    return 0.5 * (lo + hi);
}

// The distribution nearest to the empirical one (by likelihood) whose
// expected value is s: p_i = phat_i / (1 + x (a_i - s)).
inline void MleExpected(const Empirical& d, double s, double* out) {
    double shifted[5];
    for (int i = 0; i < 5; i++) shifted[i] = d.value[i] - s;
    const double x = Secular(d.p, shifted, 5);
    for (int i = 0; i < 5; i++) out[i] = d.p[i] / (1.0 + x * shifted[i]);
}

// The distribution nearest to the empirical one whose t-value
// (mean - ref) / sigma is t. The Lagrange conditions give
// p_i = phat_i / (1 + x a'_i) with
// a'_i = a_i - ref - t sigma (1 + ((mu - a_i) / sigma)^2) / 2,
// mu and sigma those of p itself: iterated from the uniform distribution
// to its fixed point.
inline void MleTValue(const Empirical& d, double ref, double t, double* out) {
    for (int i = 0; i < 5; i++) out[i] = 0.2;
    for (int iteration = 0; iteration < 100; iteration++) {
        double mu = 0.0, var = 0.0;
        for (int i = 0; i < 5; i++) mu += out[i] * d.value[i];
        for (int i = 0; i < 5; i++) var += out[i] * (d.value[i] - mu) * (d.value[i] - mu);
        const double sigma = std::sqrt(var);
        double shifted[5];
        for (int i = 0; i < 5; i++) {
            const double z = (mu - d.value[i]) / sigma;
            shifted[i] = d.value[i] - ref - t * sigma * (1.0 + z * z) / 2.0;
        }
        const double x = Secular(d.p, shifted, 5);
        double change = 0.0;
        for (int i = 0; i < 5; i++) {
            const double next = d.p[i] / (1.0 + x * shifted[i]);
            change = std::fmax(change, std::fabs(next - out[i]));
            out[i] = next;
        }
        if (change < 1e-12) break;
    }
}

}  // namespace detail

// The log-likelihood ratio of H1 (elo1) against H0 (elo0) for the pairs,
// each fitted by maximum likelihood under its hypothesis:
// N * sum_i phat_i ln(p1_i / p0_i).
inline double Llr(const Pentanomial& counts, double elo0, double elo1, EloModel model) {
    double pairs = 0.0;
    for (double c : counts) pairs += c;
    if (pairs <= 0.0) return 0.0;
    const detail::Empirical d = detail::Regularized(counts);
    double p0[5], p1[5];
    if (model == EloModel::logistic) {
        detail::MleExpected(d, ScoreFromElo(elo0), p0);
        detail::MleExpected(d, ScoreFromElo(elo1), p1);
    } else {
        // A pair's t-value is sqrt(2) times the per-game one: its score is
        // the mean of two games.
        const double t0 = elo0 / neloPerT * std::sqrt(2.0), t1 = elo1 / neloPerT * std::sqrt(2.0);
        detail::MleTValue(d, 0.5, t0, p0);
        detail::MleTValue(d, 0.5, t1, p1);
    }
    double sum = 0.0;
    for (int i = 0; i < 5; i++) sum += d.p[i] * std::log(p1[i] / p0[i]);
    return d.n * sum;
}

// Wald's bounds: the test accepts H0 at or below the lower one and H1 at
// or above the upper.
struct Bounds {
    double lower;
    double upper;
};

inline Bounds LlrBounds(double alpha, double beta) {
    return {std::log(beta / (1.0 - alpha)), std::log((1.0 - beta) / alpha)};
}

enum class Verdict { undecided, acceptH0, acceptH1 };

inline Verdict Decide(double llr, const Bounds& bounds) {
    if (llr <= bounds.lower) return Verdict::acceptH0;
    if (llr >= bounds.upper) return Verdict::acceptH1;
    return Verdict::undecided;
}

}  // namespace sprt
