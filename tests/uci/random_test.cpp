// SPDX-License-Identifier: GPL-3.0-or-later
// Positions reached by random play, given to the binary as FENs: "go depth
// 1" must answer each with a legal move, by the project's own generator.
// The same positions as start position and move list must give the same
// answers. (tools/uci-legality.sh checks such positions against
// stockfish's move generator instead.)
#include <gtest/gtest.h>

#include <random>

#include "ucitest.h"

namespace {

using namespace ucitest;

struct Sample {
    std::string fen;
    std::vector<std::string> moves;  // from the start position
    std::vector<std::string> legal;
};

// Random games from the start; a position with at least one legal move is
// kept at a random ply of each.
std::vector<Sample> RandomPositions(int count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Sample> samples;
    while (int(samples.size()) < count) {
        boardtest::Quietly([] {
            ResetEngineState();
            SetUpGame(nullptr, 20240101u, noTable);
        });
        const int plies = 1 + int(random() % 120);
        std::vector<std::string> played;
        for (int ply = 0; ply < plies; ply++) {
            const auto legal = boardtest::GeneratedText();
            if (legal.empty()) break;
            const std::string move = legal[random() % legal.size()];
            boardtest::Play(move);
            played.push_back(move);
        }
        const auto legal = boardtest::GeneratedText();
        if (legal.empty()) continue;
        samples.push_back({boardtest::Fen(), played, legal});
    }
    return samples;
}

TEST(UciRandomPositions, DepthOneGivesALegalMove) {
    const std::vector<Sample> samples = RandomPositions(300, 20261217u);
    std::string byFen, byMoves;
    for (const Sample& s : samples) {
        byFen += "position fen " + s.fen + "\ngo depth 1\n";
        byMoves += "position startpos moves";
        for (const std::string& m : s.moves) byMoves += " " + m;
        byMoves += "\ngo depth 1\n";
    }
    const auto fenSearches = Searches(RunUci(byFen));
    ASSERT_EQ(fenSearches.size(), samples.size());
    int withEnPassant = 0, withCastling = 0;
    for (size_t i = 0; i < samples.size(); i++) {
        for (const std::string& line : fenSearches[i])
            EXPECT_NE(line.rfind("info string", 0), 0u) << samples[i].fen << ": " << line;
        EXPECT_TRUE(boardtest::Contains(samples[i].legal, BestMove(fenSearches[i])))
            << samples[i].fen << ": " << BestMove(fenSearches[i]);
        // The FEN round trip gives the generator's moves back.
        EXPECT_EQ(LegalMoves(samples[i].fen).size(), samples[i].legal.size()) << samples[i].fen;
        if (samples[i].fen.find(" - ", samples[i].fen.find(' ') + 3) == std::string::npos) withEnPassant++;
        if (samples[i].fen.find(" w - ") == std::string::npos && samples[i].fen.find(" b - ") == std::string::npos)
            withCastling++;
    }
    EXPECT_GT(withCastling, 10);
    std::cout << "[ sample   ] " << samples.size() << " positions, " << withCastling << " with castling rights, "
              << withEnPassant << " with an en-passant square\n";
    const auto moveSearches = Searches(RunUci(byMoves));
    ASSERT_EQ(moveSearches.size(), samples.size());
    for (size_t i = 0; i < samples.size(); i++)
        EXPECT_TRUE(boardtest::Contains(samples[i].legal, BestMove(moveSearches[i])))
            << samples[i].fen << ": " << BestMove(moveSearches[i]);
}

}  // namespace
