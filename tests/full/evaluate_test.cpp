// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength evaluation on the bitboard position against the one it
// replaces, on the mailbox board: the same score and the same trace, term
// by term, on every position of the perft suite, the bench, a table of rare
// terms and random walks from them, each position set up on both boards.
// Then the same with another weight record, so that no term reads the
// compiled-in weights behind the position's back (the position's
// incremental sums included), and back along each walk by unmaking. The
// trace, recomputed by the tuner's arithmetic with the record's numbers,
// gives the score too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

#include "boardtest.h"
#include "evalpositions.h"
#include "full/evaluate.h"
#include "full/position.h"
#include "fullold/full.h"
#include "tuning.h"
#include "weightsfile.h"

namespace {

using boardtest::Quietly;

constexpr uint32_t keySeed = 20261217u;

full::Color FullColour(int classicColour) { return classicColour == WHITE ? full::White : full::Black; }

// How often the walks met the parts of the evaluation that are not a plain
// sum, so that the comparison is known to have reached them.
struct Coverage {
    int positions = 0;
    int attacked = 0;      // a king attack that costs something
    int drawn = 0;         // the ending rule's factor 0 for a colour
    int eighth = 0;        // its factor 1
    int scaled = 0;        // the rule applied: a pawnless side ahead, its score cut
    int bare = 0;          // phase 0
    int allOn = 0;         // phase 24 (or more, capped)
    int blackToMove = 0;
};

const std::vector<evalpositions::Walk>& Walks() {
    static const std::vector<evalpositions::Walk> walks =
        evalpositions::RandomWalks(evalpositions::RootFens(), 4, 32, 20261218u);
    return walks;
}

// A record unlike the compiled one in every number, within the ranges the
// evaluation relies on (the king attack's scale is a percentage).
full::Weights OtherWeights() {
    weightsfile::Numbers n = weightsfile::FromWeights(full::weights);
    for (int i = 0; i < full::weightCount; i++) n[i] += (i * 7) % 11 - 5 == 0 ? 3 : (i * 7) % 11 - 5;
    const int scaleAt = int(offsetof(full::Weights, kingAttackScale) / sizeof(int));
    for (int a = 0; a < 8; a++) n[scaleAt + a] = std::clamp(n[scaleAt + a], 0, 100);
    return weightsfile::ToWeights(n);
}

class EvaluateOracle : public testing::Test {
  protected:
    void SetUp() override { Quietly([] { ResetEngineState(); }); }
    void TearDown() override {
        fullold::activeWeights = &full::weights;
        EXPECT_EQ(moveListCount, 0) << "a move list leaked";
    }

    // Both evaluations of the position both boards stand on, traced and not.
    static void ExpectSame(const full::Position& position, const full::Weights& record, const std::string& path,
                           Coverage& coverage) {
        const int old = fullold::Evaluate();
        const int now = full::Evaluate(position);
        EXPECT_EQ(now, old) << path;
        // The old trace counts its offsets from the compiled-in record only;
        // what it counts does not depend on the weights.
        fullold::EvalTrace oldTrace;
        full::EvalTrace newTrace;
        fullold::activeWeights = &full::weights;
        const int oldTraced = fullold::EvaluateTraced(oldTrace);
        fullold::activeWeights = &record;
        if (&record == &full::weights) {
            EXPECT_EQ(oldTraced, old) << path;
        }
        EXPECT_EQ(full::EvaluateTraced(position, newTrace), now) << path;
        // The trace recomputed with the record's numbers is the score.
        tuning::Data one;
        one.Add(newTrace, 0.5);
        const int white = tuning::WhiteScore(one.samples[0], one.terms.data(), weightsfile::FromWeights(record).data());
        EXPECT_EQ(position.SideToMove() == full::White ? white : -white, now) << path;
        for (int i = 0; i < full::weightCount; i++) {
            if (newTrace.coefficient[i] != oldTrace.coefficient[i]) {
                ADD_FAILURE() << weightsfile::FieldAt(i).name << " (offset " << i << ") added "
                              << newTrace.coefficient[i] << " times, the old evaluation " << oldTrace.coefficient[i]
                              << ": " << path;
                break;
            }
        }
        EXPECT_EQ(newTrace.phase, oldTrace.phase) << path;
        EXPECT_EQ(newTrace.sideToMove, FullColour(oldTrace.sideToMove)) << path;
        for (const int c : {int(WHITE), int(BLACK)}) {
            const full::Color f = FullColour(c);
            EXPECT_EQ(newTrace.attackQueen[f], oldTrace.attackQueen[c]) << path;
            EXPECT_EQ(newTrace.attackers[f], oldTrace.attackers[c]) << path;
            EXPECT_EQ(newTrace.endingEighths[f], oldTrace.endingEighths[c]) << path;
            for (int k = 0; k < full::pieceTypes; k++)
                EXPECT_EQ(newTrace.attackHits[f][k], oldTrace.attackHits[c][k]) << path << " type " << k;
        }

        coverage.positions++;
        for (const full::Color c : {full::White, full::Black}) {
            int sum = 0;
            for (int k = 0; k < full::pieceTypes; k++) sum += record.kingAttackWeight[k] * newTrace.attackHits[c][k];
            if (newTrace.attackQueen[c] && sum * sum * record.kingAttackScale[newTrace.attackers[c]] / 800 > 0) {
                coverage.attacked++;
                break;
            }
        }
        coverage.drawn += newTrace.endingEighths[full::White] == 0 || newTrace.endingEighths[full::Black] == 0;
        coverage.eighth += newTrace.endingEighths[full::White] == 1 || newTrace.endingEighths[full::Black] == 1;
        coverage.bare += newTrace.phase == 0;
        coverage.allOn += newTrace.phase == 24;
        coverage.blackToMove += newTrace.sideToMove == full::Black;
        if (now != 0) {
            const full::Color strong = now > 0 ? position.SideToMove() : ~position.SideToMove();
            coverage.scaled += newTrace.endingEighths[strong] == 1;
        }
    }

    // Every walk replayed on both boards, compared at each position; then
    // unmade on the new board, each score again as on the way out.
    static Coverage CompareWalks(const full::Weights& record) {
        Coverage coverage;
        fullold::activeWeights = &record;
        for (const evalpositions::Walk& walk : Walks()) {
            full::Position position;
            position.UseWeights(&record);
            if (!position.SetFen(walk.fen)) {
                ADD_FAILURE() << walk.fen;
                break;
            }
            int loaded = 0;
            Quietly([&] { loaded = SetUpGame(walk.fen.c_str(), keySeed, noTable); });
            if (loaded != 1) {
                ADD_FAILURE() << "the classic board refuses " << walk.fen;
                break;
            }
            std::string path = walk.fen + " moves";
            std::vector<int> scores;
            for (std::size_t i = 0;; i++) {
                ExpectSame(position, record, path, coverage);
                scores.push_back(full::Evaluate(position));
                if (i == walk.moves.size() || testing::Test::HasFailure()) break;
                const full::Move move = evalpositions::FindMove(position, walk.moves[i]);
                if (!move) {
                    ADD_FAILURE() << "no move " << walk.moves[i] << " after " << path;
                    break;
                }
                position.MakeMove(move);
                boardtest::Play(walk.moves[i]);
                path += " " + walk.moves[i];
            }
            if (testing::Test::HasFailure()) break;
            for (std::size_t i = scores.size() - 1; i > 0; i--) {
                position.UnmakeMove();
                EXPECT_EQ(full::Evaluate(position), scores[i - 1]) << "unmade to ply " << i - 1 << " of " << path;
            }
        }
        return coverage;
    }
};

// The key test: the bitboard evaluation is the mailbox one, to the
// centipawn and term by term, on positions that reach every part of it.
TEST_F(EvaluateOracle, SameAsTheMailboxEvaluation) {
    const Coverage coverage = CompareWalks(full::weights);
    EXPECT_GE(coverage.positions, 5000);
    EXPECT_GE(coverage.attacked, 100);
    EXPECT_GE(coverage.drawn, 20);
    EXPECT_GE(coverage.eighth, 20);
    EXPECT_GE(coverage.scaled, 5);
    EXPECT_GE(coverage.bare, 20);
    EXPECT_GE(coverage.allOn, 20);
    EXPECT_GE(coverage.blackToMove, 1000);
    std::cout << "[ compared ] " << coverage.positions << " positions: " << coverage.attacked << " with a king attack, "
              << coverage.drawn << " with a drawn and " << coverage.eighth << " with a scaled pawnless ending ("
              << coverage.scaled << " applied)\n";
}

// The same with another record, read by both from where they are told.
TEST_F(EvaluateOracle, SameWithAnotherWeightRecord) {
    static const full::Weights other = OtherWeights();
    const Coverage coverage = CompareWalks(other);
    EXPECT_GE(coverage.positions, 5000);
    EXPECT_GE(coverage.attacked, 100);
}

}  // namespace
