// SPDX-License-Identifier: GPL-3.0-or-later
// Walks the move tree of every position of the perft file and checks at each
// node that make/unmake keeps the position sound and gives everything back,
// and that the capture generator agrees with the full generator.
#include <cstring>
#include <fstream>
#include <regex>

#include "boardtest.h"

using namespace boardtest;

namespace {

struct EpdLine {
    std::string fen;
    std::vector<unsigned long long> counts;  // counts[d - 1] for depth d
};

std::vector<EpdLine> ReadPerftFile() {
    std::vector<EpdLine> lines;
    std::ifstream in(std::string(TINHAWK_TEST_DATA) + "/perft.epd");
    std::string text;
    std::regex depth(R"(;D(\d+) (\d+))");
    while (std::getline(in, text)) {
        if (text.empty()) continue;
        EpdLine line{text.substr(0, text.find(';')), {}};
        for (std::sregex_iterator it(text.begin(), text.end(), depth), end; it != end; ++it)
            line.counts.push_back(std::stoull((*it)[2]));
        lines.push_back(line);
    }
    return lines;
}

// What make/unmake must give back. The lists are not compared directly: a
// capture taken back permutes them, and with the board and the counts
// restored, PositionFault's list checks prove they hold the same entries.
struct NodeState {
    uint8_t board[boardEntries];
    uint8_t count[2];
    int32_t material[2];
    int16_t pieceSquareSum[2];
    Square kingSquare[2];
    uint64_t key;
    uint8_t castling;
    uint16_t ep, ply, irreversible;
    uint8_t side;

    static NodeState Take() {
        NodeState s;
        memcpy(s.board, ::board, sizeof s.board);
        for (int c = 0; c < 2; c++) {
            s.count[c] = pieceCount[c];
            s.material[c] = ::material[c];
            s.pieceSquareSum[c] = ::pieceSquareSum[c];
            s.kingSquare[c] = ::kingSquare[c];
        }
        s.key = hashHistory[gamePly];
        s.castling = castlingHistory[gamePly];
        s.ep = epHistory[gamePly];
        s.ply = gamePly;
        s.irreversible = irreversiblePly[gamePly];
        s.side = sideToMove;
        return s;
    }

    bool operator==(const NodeState& o) const {
        return memcmp(board, o.board, sizeof board) == 0 && memcmp(count, o.count, sizeof count) == 0 &&
               memcmp(material, o.material, sizeof material) == 0 &&
               memcmp(pieceSquareSum, o.pieceSquareSum, sizeof pieceSquareSum) == 0 &&
               memcmp(kingSquare, o.kingSquare, sizeof kingSquare) == 0 && key == o.key &&
               castling == o.castling && ep == o.ep && ply == o.ply &&
               irreversible == o.irreversible && side == o.side;
    }
};

// Counts the leaves like perft and stops at the first broken node.
// exactSums: the capture and castling adjustments are 0, so the sums must
// equal their from-scratch values at every node.
unsigned long long Walk(int depth, bool exactSums, std::string& fault) {
    const NodeState before = NodeState::Take();
    std::vector<Move> moves = Generate();

    // The capture generator, on the scan GenerateMoves just made, yields the
    // captures and promotions of the full list in the same order, or every
    // evasion when in check.
    MoveList captures = nullptr;
    uint8_t captureCount = 0;
    GenerateCaptures(captures, captureCount);
    std::vector<Move> expected;
    for (const Move& m : moves)
        if (checkCount || (m.flags & (CAPTURE | PROMOTION))) expected.push_back(m);
    bool same = expected.size() == captureCount;
    for (size_t i = 0; same && i < expected.size(); i++) same = SameMove(expected[i], captures[i]);
    FreeMoveList(captures);
    if (!same) {
        fault = "GenerateCaptures differs from the captures of GenerateMoves";
        return 0;
    }

    unsigned long long nodes = 0;
    for (const Move& move : moves) {
        MakeMove(move);
        if (const char* problem = PositionFault(exactSums ? 1 : 0)) {
            fault = std::string(problem) + " after " + Coordinates(move);
            return 0;
        }
        nodes += depth > 1 ? Walk(depth - 1, exactSums, fault) : 1;
        UnmakeMove();
        if (!fault.empty()) return 0;
        if (!(NodeState::Take() == before) || PositionFault(exactSums ? 1 : 0)) {
            fault = "unmaking " + Coordinates(move) + " did not restore the position";
            return 0;
        }
    }
    return nodes;
}

class WalkTest : public BoardTest {};

TEST_F(WalkTest, MakeUnmakeKeepsEveryNodeSoundAndGivesItBack) {
    std::vector<EpdLine> lines = ReadPerftFile();
    ASSERT_GE(lines.size(), 7u);
    for (bool exactSums : {false, true}) {
        // Working tables with real values; the adjustments off for the exact pass.
        Quietly([] { PreparePieceSquareTables(); });
        SetCaptureBonus(exactSums ? 0 : 80);
        SetCastlingIncentive(exactSums ? 0 : 81);
        for (const EpdLine& line : lines) {
            SCOPED_TRACE(line.fen);
            Load(line.fen.c_str());
            // The deepest depth with at most 5000 leaves.
            int depth = 1;
            while (depth < int(line.counts.size()) && line.counts[depth] <= 5000) depth++;
            std::string fault;
            unsigned long long nodes = Walk(depth, exactSums, fault);
            ASSERT_EQ(fault, "");
            EXPECT_EQ(nodes, line.counts[depth - 1]) << "depth " << depth;
        }
    }
}

}  // namespace
