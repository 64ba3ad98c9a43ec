// SPDX-License-Identifier: GPL-3.0-or-later
// The key the search fetches a table bucket by before it makes a move is
// the key the move makes, for every legal move of the positions along
// random games (castling, promotions, en passant and lost castling rights
// among them); only a double push that opens en passant may differ, and
// then only by the en-passant square's key.
#include <gtest/gtest.h>

#include <string>

#include "evalpositions.h"
#include "full/position.h"

namespace {

TEST(FullKeyAfter, IsTheKeyOfTheMadeMove) {
    full::Position position;
    full::Move moves[full::maxMoves];
    int checked = 0, castles = 0, promotions = 0, enPassant = 0, opened = 0;
    for (const evalpositions::Walk& walk :
         evalpositions::RandomWalks(evalpositions::RootFens(), 3, 40, 20261220u)) {
        ASSERT_TRUE(position.SetFen(walk.fen)) << walk.fen;
        for (std::size_t ply = 0;; ply++) {
            const int count = position.GenerateLegal(moves);
            for (int i = 0; i < count; i++) {
                const full::Move m = moves[i];
                const uint64_t predicted = position.KeyAfter(m);
                position.MakeMove(m);
                const bool opens = m.Kind() == full::DoublePush && position.EnPassant() >= 0;
                if (!opens) {
                    EXPECT_EQ(predicted, position.Key()) << walk.fen << " " << full::Position::MoveText(m);
                } else {
                    full::Position without;
                    opened++;
                    // The same position but for the en-passant square.
                    std::string fen = position.Fen();
                    const std::size_t square = fen.find(' ', fen.find(' ', fen.find(' ') + 1) + 1) + 1;
                    fen.replace(square, 2, "-");
                    ASSERT_TRUE(without.SetFen(fen)) << fen;
                    EXPECT_EQ(predicted, without.Key()) << walk.fen << " " << full::Position::MoveText(m);
                }
                castles += m.IsCastle();
                promotions += m.IsPromotion();
                enPassant += m.Kind() == full::EnPassantMove;
                checked++;
                position.UnmakeMove();
            }
            if (ply == walk.moves.size()) break;
            position.MakeMove(evalpositions::FindMove(position, walk.moves[ply]));
        }
    }
    EXPECT_GT(checked, 50000);
    EXPECT_GT(castles, 20);
    EXPECT_GT(promotions, 20);
    EXPECT_GT(enPassant, 5);
    EXPECT_GT(opened, 5);
}

}  // namespace
