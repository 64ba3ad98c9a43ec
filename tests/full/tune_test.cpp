// SPDX-License-Identifier: GPL-3.0-or-later
// The tuner's ground: the evaluation's trace, recomputed with the weights
// the engine was built with, gives Evaluate's score to the centipawn (so the
// tuner fits the real evaluation), the gradient it descends is the error's
// (against finite differences), K is found where the results put it, and
// the weights file is written in its own layout and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "boardtest.h"
#include "evalpositions.h"
#include "full/evaluate.h"
#include "full/position.h"
#include "openings.h"
#include "tuning.h"
#include "weightsfile.h"

namespace {

using boardtest::Quietly;

// The bench, the perft suite, the rare terms' table, and positions a few
// random moves on from each of them (the same every run).
std::vector<std::string> TracePositions() {
    std::vector<std::string> fens = evalpositions::RootFens();
    full::Position position;
    for (const evalpositions::Walk& walk : evalpositions::RandomWalks(fens, 3, 16, 20261218u)) {
        if (!position.SetFen(walk.fen)) continue;
        for (std::size_t ply = 0; ply < walk.moves.size(); ply++) {
            position.MakeMove(evalpositions::FindMove(position, walk.moves[ply]));
            if (ply % 4 == 3) fens.push_back(position.Fen());
        }
    }
    return fens;
}

class TuneTest : public testing::Test {
  protected:
    void SetUp() override { Quietly([] { ResetEngineState(); }); }
    void TearDown() override { EXPECT_EQ(moveListCount, 0) << "a move list leaked"; }

    // The positions' traces, with results made up from the position's index.
    static const tuning::Data& Traced() {
        static tuning::Data data = [] {
            tuning::Data d;
            full::EvalTrace trace;
            full::Position position;
            int index = 0;
            for (const std::string& fen : TracePositions()) {
                if (!position.SetFen(fen)) continue;
                full::EvaluateTraced(position, trace);
                d.Add(trace, (index++ % 3) / 2.0);
            }
            return d;
        }();
        return data;
    }
};

// The oracle the tuner stands on: for every position, the trace recomputed
// with the built weights is Evaluate's score, and tracing changes nothing.
// The positions must reach the parts that are not linear (the king attack,
// the endgame part's scale, the ending rule at both of its factors) and
// every term of the record.
TEST_F(TuneTest, TraceGivesTheEvaluationsScore) {
    const weightsfile::Numbers built = weightsfile::FromWeights(full::weights);
    const std::vector<std::string> fens = TracePositions();
    ASSERT_GE(fens.size(), 500u);
    std::vector<bool> used(full::weightCount, false);
    int attacked = 0, drawn = 0, eighth = 0, scaled = 0, bare = 0, allOn = 0;
    full::EvalTrace trace;
    full::Position position;
    for (const std::string& fen : fens) {
        ASSERT_TRUE(position.SetFen(fen)) << fen;
        const int score = full::Evaluate(position);
        EXPECT_EQ(full::EvaluateTraced(position, trace), score) << fen;
        EXPECT_EQ(full::Evaluate(position), score) << fen;
        EXPECT_EQ(trace.sideToMove, position.SideToMove()) << fen;
        tuning::Data one;
        one.Add(trace, 0.5);
        const tuning::Sample& s = one.samples[0];
        const int white = tuning::WhiteScore(s, one.terms.data(), built.data());
        EXPECT_EQ(position.SideToMove() == full::White ? white : -white, score) << fen;

        for (int i = 0; i < full::weightCount; i++)
            if (trace.coefficient[i]) used[i] = true;
        for (int c = 0; c < 2; c++)
            if (tuning::AttackPenalty(s, c, built.data()) > 0) attacked++;
        const int blended = tuning::BlendedScore(s, one.terms.data(), built.data());
        if (blended != 0) {
            const int eighths = tuning::EndingEighths(s, blended);
            drawn += eighths == 0;
            eighth += eighths == 1;
            scaled += trace.egScale != full::egScaleFull;
        }
        bare += trace.phase == 0;
        allOn += trace.phase == 24;
    }
    EXPECT_GE(attacked, 20);
    EXPECT_GE(drawn, 2);
    EXPECT_GE(eighth, 2);
    EXPECT_GE(scaled, 2);
    EXPECT_GE(bare, 2);
    EXPECT_GE(allOn, 2);
    // Every pair of the record is added somewhere, but those no position
    // can reach: pawns on the first and last rank, and the king's material.
    for (const weightsfile::Field& field : weightsfile::fields) {
        if (field.shape == weightsfile::Shape::ints) continue;
        bool any = false;
        for (int i = 0; i < weightsfile::FieldInts(field); i += 2) any = any || used[field.offset + i];
        EXPECT_TRUE(any) << field.name << " is never added";
    }
}

// The gradient the tuner descends, against central differences of the
// error, at weights moved off the built ones so that no term is zero: the
// linear pairs of several kinds, and the king attack's weights and scales;
// and with the pull towards the starting weights added.
TEST_F(TuneTest, GradientIsTheErrorsSlope) {
    const tuning::Data& data = Traced();
    ASSERT_GE(data.samples.size(), 500u);
    const weightsfile::Numbers built = weightsfile::FromWeights(full::weights);
    std::vector<double> w(built.begin(), built.end());
    for (int i = 0; i < full::weightCount; i++) w[i] += (i % 5) - 2;
    const double k = tuning::FitK(data, w.data());
    std::vector<double> grad;
    const double error = tuning::Gradient(data, w.data(), k, 1, grad);
    EXPECT_DOUBLE_EQ(error, tuning::MeanError(data, w.data(), k));
    std::vector<double> threaded;
    tuning::Gradient(data, w.data(), k, 3, threaded);
    // With the pull towards the built weights the fit lowers error + pull.
    const double lambda = 1e-5;
    const std::vector<double> start(built.begin(), built.end());
    std::vector<double> pulledGrad = grad;
    const auto pullOf = [&](const std::vector<double>& at) {
        double sum = 0.0;
        for (int i = 0; i < full::weightCount; i++) sum += (at[i] - start[i]) * (at[i] - start[i]);
        return lambda * sum;
    };
    EXPECT_NEAR(tuning::AddPull(w.data(), start.data(), lambda, pulledGrad), pullOf(w), 1e-15);

    const auto at = [](std::size_t memberOffset, int index) { return int(memberOffset / sizeof(int)) + index; };
    const int offsets[] = {
        at(offsetof(full::Weights, material), 0),          at(offsetof(full::Weights, material), 3),
        at(offsetof(full::Weights, pieceSquare), 2 * 28),   at(offsetof(full::Weights, pieceSquare), 128 * 5 + 2 * 6 + 1),
        at(offsetof(full::Weights, queenMobility), 2 * 10), at(offsetof(full::Weights, passed), 2 * 5 + 1),
        at(offsetof(full::Weights, passedEnemyKing), 1),    at(offsetof(full::Weights, kingShelter), 0),
        at(offsetof(full::Weights, kingAttackWeight), 1),   at(offsetof(full::Weights, kingAttackWeight), 4),
        at(offsetof(full::Weights, kingAttackScale), 2),    at(offsetof(full::Weights, kingAttackScale), 3),
        at(offsetof(full::Weights, tempo), 0),              at(offsetof(full::Weights, tempo), 1),
        at(offsetof(full::Weights, material), 1),           at(offsetof(full::Weights, threatByPawn), 2 * 1),
        at(offsetof(full::Weights, threatByMinor), 2 * 4 + 1), at(offsetof(full::Weights, hanging), 1),
        at(offsetof(full::Weights, safeCheck), 2 * 4),      at(offsetof(full::Weights, knightOutpost), 1),
    };
    for (int offset : offsets) {
        const double h = 1e-3;
        std::vector<double> up = w, down = w;
        up[offset] += h;
        down[offset] -= h;
        const double slope = (tuning::MeanError(data, up.data(), k) - tuning::MeanError(data, down.data(), k)) / (2 * h);
        EXPECT_NE(grad[offset], 0.0) << weightsfile::FieldAt(offset).name << " at " << offset;
        EXPECT_NEAR(grad[offset], slope, 1e-4 * std::abs(slope) + 1e-12)
            << weightsfile::FieldAt(offset).name << " at " << offset;
        EXPECT_NEAR(threaded[offset], grad[offset], 1e-9 * std::abs(grad[offset]) + 1e-15);
        const double pulledSlope = slope + (pullOf(up) - pullOf(down)) / (2 * h);
        EXPECT_NEAR(pulledGrad[offset], pulledSlope, 1e-4 * std::abs(pulledSlope) + 1e-12)
            << weightsfile::FieldAt(offset).name << " at " << offset;
    }
}

// Results that are exactly sigmoid(K0 * score) are fitted with K0.
TEST_F(TuneTest, FitFindsTheScaleOfTheResults) {
    tuning::Data data = Traced();
    const weightsfile::Numbers built = weightsfile::FromWeights(full::weights);
    for (const double k0 : {0.002, 0.0065, 0.02}) {
        for (tuning::Sample& s : data.samples)
            s.result = float(tuning::Sigmoid(k0, tuning::WhiteScore(s, data.terms.data(), built.data())));
        EXPECT_NEAR(tuning::FitK(data, built.data()), k0, k0 * 1e-3);
    }
}

std::string FromInclude(const std::string& text) {
    const std::size_t at = text.find("#include");
    return at == std::string::npos ? "" : text.substr(at);
}

// The writer reproduces weights.cpp from its include on (the header is the
// tuner's account of how it was made), the reader gives back what was
// written, and a record short of a number or with one too many is refused.
TEST_F(TuneTest, WeightsFileRoundTrip) {
    std::ifstream in(std::string(TINHAWK_TEST_DATA) + "/../../src/full/weights.cpp");
    ASSERT_TRUE(in);
    std::stringstream source;
    source << in.rdbuf();
    const weightsfile::Numbers built = weightsfile::FromWeights(full::weights);
    const std::string written = weightsfile::WeightsSource(built, {"a header", "", "of three lines"});
    EXPECT_EQ(FromInclude(written), FromInclude(source.str()));
    EXPECT_EQ(written.rfind("// SPDX-License-Identifier: GPL-3.0-or-later\n// a header\n//\n// of three lines\n#include", 0),
              0u);

    weightsfile::Numbers parsed{};
    ASSERT_TRUE(weightsfile::ParseWeightsSource(source.str(), parsed));
    EXPECT_EQ(parsed, built);

    weightsfile::Numbers changed = built;
    for (int i = 0; i < full::weightCount; i++) changed[i] = (i * 37) % 1001 - 500;
    ASSERT_TRUE(weightsfile::ParseWeightsSource(weightsfile::WeightsSource(changed, {"x 1, -2"}), parsed));
    EXPECT_EQ(parsed, changed);
    const full::Weights record = weightsfile::ToWeights(changed);
    EXPECT_EQ(record.tempo.eg, changed[full::weightCount - 1]);
    EXPECT_EQ(record.material[0].mg, changed[0]);

    // The last pair, the tempo's, with a number less and one more.
    const std::string text = weightsfile::WeightsSource(built, {});
    const std::size_t tempo = text.find("    {", text.find("// tempo\n"));
    ASSERT_NE(tempo, std::string::npos);
    const std::size_t close = text.find('}', tempo);
    for (const std::string pair : {"    {7}", "    {7, 8, 9}"}) {
        std::string changedText = text;
        changedText.replace(tempo, close + 1 - tempo, pair);
        EXPECT_FALSE(weightsfile::ParseWeightsSource(changedText, parsed)) << pair;
    }
    std::string same = text;
    same.replace(tempo, close + 1 - tempo, "    {7, 8}");
    EXPECT_TRUE(weightsfile::ParseWeightsSource(same, parsed));
}

}  // namespace
