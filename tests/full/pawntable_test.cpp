// SPDX-License-Identifier: GPL-3.0-or-later
// The searcher's pawn table must not change a single score: along random
// games from every root position, the evaluation with one table kept over
// all of them (hits, misses and slots taken over by other formations) is
// the evaluation without it, and a table filled under one weights record
// answers for another only with the other's terms.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "evalpositions.h"
#include "full/evaluate.h"
#include "full/position.h"

namespace {

// Every position of the walks, made move by move (captures, promotions
// and en passant change the pawn key on the way), with its position.
template <class Visit>
void ForEachWalkPosition(const full::Weights& record, uint32_t seed, Visit visit) {
    full::Position position;
    position.UseWeights(&record);
    for (const evalpositions::Walk& walk :
         evalpositions::RandomWalks(evalpositions::RootFens(), 4, 60, seed)) {
        ASSERT_TRUE(position.SetFen(walk.fen)) << walk.fen;
        visit(position);
        for (const std::string& text : walk.moves) {
            const full::Move move = evalpositions::FindMove(position, text);
            ASSERT_TRUE(move) << walk.fen << " " << text;
            position.MakeMove(move);
            visit(position);
        }
    }
}

TEST(FullPawnTable, ScoresAreTheEvaluationsWithoutIt) {
    auto table = std::make_unique<full::PawnTable>();
    int positions = 0;
    ForEachWalkPosition(full::weights, 20261217u, [&](const full::Position& position) {
        const int plain = full::Evaluate(position);
        // The first asks may miss or hit; the second hits.
        ASSERT_EQ(full::Evaluate(position, *table), plain) << position.Fen();
        ASSERT_EQ(full::Evaluate(position, *table), plain) << position.Fen();
        positions++;
    });
    EXPECT_GT(positions, 10000);
}

TEST(FullPawnTable, AnotherWeightsRecordIsNotAnsweredFromTheFirst) {
    // Pawn terms of other sizes, so that a stale entry would show.
    full::Weights other = full::weights;
    other.doubled = {-40, -70};
    other.isolated = {-25, -33};
    other.backward = {-17, -5};
    for (int r = 0; r < 8; r++) {
        other.passed[r] = {other.passed[r].mg * 2 + 3, other.passed[r].eg * 3 + 1};
        other.connected[r] = {other.connected[r].mg + 7, other.connected[r].eg + 11};
    }
    auto table = std::make_unique<full::PawnTable>();
    const full::Weights* const records[] = {&full::weights, &other, &full::weights};
    for (const full::Weights* record : records) {
        int differing = 0;
        ForEachWalkPosition(*record, 20261219u, [&](const full::Position& position) {
            const int plain = full::Evaluate(position);
            ASSERT_EQ(full::Evaluate(position, *table), plain) << position.Fen();
            full::Position built;
            ASSERT_TRUE(built.SetFen(position.Fen()));
            if (full::Evaluate(built) != plain) differing++;
        });
        // The records' scores differ often enough for the test to mean something.
        if (record == &other) {
            EXPECT_GT(differing, 1000);
        }
    }
}

}  // namespace
