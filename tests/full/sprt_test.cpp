// SPDX-License-Identifier: GPL-3.0-or-later
// The match statistics of tinhawk-selfplay (tools/sprt.h) against values
// computed apart from it: the Elo and interval of games as the old tool
// printed them in the README's tables, the pairs' Elo by Python's
// statistics module, and the log-likelihood ratio by a general constrained
// optimiser instead of the secular equation the header solves.
#include <gtest/gtest.h>

#include <cmath>

#include "sprt.h"

namespace {

// Matches the old self-play tool printed (README, "Full strength": wins,
// losses, draws; Elo and its 95 % interval, rounded to whole Elo).
TEST(SprtTest, TrinomialEloAsTheOldToolPrintedIt) {
    struct Case {
        int wins, losses, draws;
        double elo, low, high;
    };
    const Case cases[] = {
        {69, 4, 11, 358, 277, 486},  {56, 10, 18, 214, 147, 299}, {38, 20, 26, 76, 15, 141},
        {64, 37, 67, 56, 16, 98},    {37, 10, 37, 116, 62, 175},  {64, 47, 57, 35, -7, 79},
        {54, 61, 53, -14, -58, 29},  {62, 55, 87, 12, -24, 48},
    };
    for (const Case& c : cases) {
        const sprt::Estimate e = sprt::TrinomialElo(c.wins, c.draws, c.losses);
        EXPECT_NEAR(e.elo, c.elo, 0.5) << c.wins << " " << c.losses << " " << c.draws;
        EXPECT_NEAR(e.low, c.low, 0.5) << c.wins << " " << c.losses << " " << c.draws;
        EXPECT_NEAR(e.high, c.high, 0.5) << c.wins << " " << c.losses << " " << c.draws;
    }
    // 3 : 1 is 400 log10 3 Elo; an even score is 0; nothing but wins has no bound.
    EXPECT_NEAR(sprt::TrinomialElo(3, 0, 1).elo, 400.0 * std::log10(3.0), 1e-9);
    EXPECT_NEAR(sprt::TrinomialElo(5, 10, 5).elo, 0.0, 1e-9);
    EXPECT_EQ(sprt::TrinomialElo(7, 0, 0).elo, 999.0);
    EXPECT_NEAR(sprt::ScoreFromElo(sprt::EloFromScore(0.62)), 0.62, 1e-12);
}

// The pairs' Elo and normalized Elo with their intervals, by Python:
//   xs = pair scores i/4, each repeated counts[i] times
//   mu, var = statistics.fmean(xs), statistics.pvariance(xs)
//   m = 1.96 * sqrt(var / len(xs))
//   elo(s) = -400 log10(1/s - 1); nelo(s) = (s - 1/2) / sqrt(2 var) * 800 / ln 10
//   at mu, mu - m and mu + m
TEST(SprtTest, PentanomialEloAndNormalizedElo) {
    struct Case {
        sprt::Pentanomial counts;
        double elo, low, high, nelo, nlow, nhigh;
    };
    const Case cases[] = {
        {{10, 40, 100, 40, 10}, 0.0, -21.5619, 21.5619, 0.0, -34.0487, 34.0487},
        {{5, 60, 120, 80, 15}, 24.8592, 7.0170, 42.8333, 40.1184, 11.3420, 68.8948},
        {{30, 400, 1000, 440, 30}, 3.6574, -2.2297, 9.5466, 6.8628, -4.1841, 17.9096},
    };
    for (const Case& c : cases) {
        const sprt::Estimate e = sprt::PentanomialElo(c.counts);
        EXPECT_NEAR(e.elo, c.elo, 1e-4);
        EXPECT_NEAR(e.low, c.low, 1e-4);
        EXPECT_NEAR(e.high, c.high, 1e-4);
        const sprt::Estimate n = sprt::NormalizedElo(c.counts);
        EXPECT_NEAR(n.elo, c.nelo, 1e-4);
        EXPECT_NEAR(n.low, c.nlow, 1e-4);
        EXPECT_NEAR(n.high, c.nhigh, 1e-4);
    }
    // Every pair drawn: no spread, so no normalized Elo to speak of.
    EXPECT_EQ(sprt::NormalizedElo({0, 0, 9, 0, 0}).elo, 0.0);
}

// The generalised log-likelihood ratio, computed in Python with SciPy's
// SLSQP optimiser rather than the header's secular equation:
//   counts with 0 replaced by 1e-3; N = sum; phat = counts / N; a_i = i / 4
//   p_j = argmax over the simplex of sum phat_i ln p_i subject to
//     logistic:    sum p_i a_i = 1 / (1 + 10^(-elo_j / 400))
//     normalized:  (mu(p) - 1/2) = t_j sigma(p), t_j = elo_j sqrt(2) ln 10 / 800
//   LLR = N * sum phat_i ln(p1_i / p0_i)
// (the optimiser's constraint held to 1e-9 in every case).
TEST(SprtTest, LogLikelihoodRatioOfPairs) {
    struct Case {
        sprt::Pentanomial counts;
        double elo0, elo1, normalized, logistic;
    };
    const Case cases[] = {
        {{10, 40, 100, 40, 10}, 0, 5, -0.041422, -0.103478},
        {{30, 400, 1000, 440, 30}, 0, 5, 0.686022, 0.640669},
        {{5, 60, 120, 80, 15}, 0, 5, 0.868115, 1.341506},
        {{120, 900, 2100, 820, 110}, 0, 5, -3.358480, -6.967792},
        {{0, 3, 7, 2, 0}, 0, 5, -0.033974, -0.080503},
        {{1, 20, 50, 30, 4}, -3, 1, 0.328667, 0.582291},
        {{500, 3000, 6000, 3300, 600}, 0, 2, 4.111280, 6.098960},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(sprt::Llr(c.counts, c.elo0, c.elo1, sprt::EloModel::normalized), c.normalized, 2e-6)
            << c.counts[0] << " " << c.counts[1] << " " << c.counts[2] << " " << c.counts[3] << " " << c.counts[4];
        EXPECT_NEAR(sprt::Llr(c.counts, c.elo0, c.elo1, sprt::EloModel::logistic), c.logistic, 2e-6)
            << c.counts[0] << " " << c.counts[1] << " " << c.counts[2] << " " << c.counts[3] << " " << c.counts[4];
    }
    EXPECT_EQ(sprt::Llr({0, 0, 0, 0, 0}, 0, 5, sprt::EloModel::normalized), 0.0);
}

// Seen from the other player, the same pairs test the mirrored hypotheses
// with the same evidence: LLR(c; e0, e1) = LLR(mirror c; -e0, -e1).
TEST(SprtTest, MirroredPairsGiveTheSameRatio) {
    const sprt::Pentanomial counts = {7, 55, 130, 61, 12}, mirrored = {12, 61, 130, 55, 7};
    for (const sprt::EloModel model : {sprt::EloModel::normalized, sprt::EloModel::logistic}) {
        const double forward = sprt::Llr(counts, 0, 5, model);
        EXPECT_NEAR(sprt::Llr(mirrored, -0.0, -5, model), forward, 1e-9);
        EXPECT_NEAR(sprt::Llr(counts, 5, 0, model), -forward, 1e-9);
    }
}

// Wald's bounds at the frameworks' usual error rates, and the decision.
TEST(SprtTest, BoundsAndVerdict) {
    const sprt::Bounds b = sprt::LlrBounds(0.05, 0.05);
    EXPECT_NEAR(b.lower, -2.944439, 1e-6);
    EXPECT_NEAR(b.upper, 2.944439, 1e-6);
    const sprt::Bounds skewed = sprt::LlrBounds(0.05, 0.1);
    EXPECT_NEAR(skewed.lower, std::log(0.1 / 0.95), 1e-12);
    EXPECT_NEAR(skewed.upper, std::log(0.9 / 0.05), 1e-12);
    EXPECT_EQ(sprt::Decide(-2.95, b), sprt::Verdict::acceptH0);
    EXPECT_EQ(sprt::Decide(2.95, b), sprt::Verdict::acceptH1);
    EXPECT_EQ(sprt::Decide(2.9, b), sprt::Verdict::undecided);
    // A strong result accepts H1 and a clear null one H0, on either model.
    for (const sprt::EloModel model : {sprt::EloModel::normalized, sprt::EloModel::logistic}) {
        EXPECT_EQ(sprt::Decide(sprt::Llr({500, 3000, 6000, 3300, 600}, 0, 2, model), b), sprt::Verdict::acceptH1);
        EXPECT_EQ(sprt::Decide(sprt::Llr({120, 900, 2100, 820, 110}, 0, 5, model), b), sprt::Verdict::acceptH0);
    }
}

}  // namespace
