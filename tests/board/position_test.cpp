// SPDX-License-Identifier: GPL-3.0-or-later
// Building positions: the empty board, the square tables whose slot order
// decides generation order, the set-up, the FEN loader's checks and the
// FEN writer.
#include <sstream>

#include "boardtest.h"

using namespace boardtest;

namespace {

class PositionTest : public BoardTest {};

TEST_F(PositionTest, ClearBoardLeavesAnEmptyFramedPly0) {
    StartPosition();
    Quietly([] { ClearBoard(); });
    for (int s = 0; s < boardEntries; s++) {
        bool onBoard = s >= A1 && s <= H8 && FileOf(Square(s)) >= 1 && FileOf(Square(s)) <= 8;
        ASSERT_EQ(board[s], onBoard ? EMPTY : OFF_BOARD) << s;
    }
    EXPECT_EQ(sideToMove, WHITE);
    EXPECT_EQ(epHistory[0], NO_EP);
    EXPECT_EQ(castlingHistory[0], 0);
    EXPECT_EQ(hashHistory[0], 0u);
    EXPECT_EQ(pieceCount[WHITE] + pieceCount[BLACK], 0);
    EXPECT_EQ(material[WHITE], 0);
    EXPECT_EQ(gamePly, 0);
    EXPECT_EQ(redoLimit, 0);
}

TEST_F(PositionTest, SlotOrderOfTheSquareTables) {
    EXPECT_EQ(knightTargets[A1][0], Sq("b3"));
    EXPECT_EQ(knightTargets[A1][1], Sq("c2"));
    EXPECT_EQ(knightTargets[A1][2], 0);
    EXPECT_EQ(diagonalRays[A1][0][0], Sq("b2"));
    EXPECT_EQ(diagonalRays[A1][0][6], H8);
    EXPECT_EQ(diagonalRays[A1][0][7], 0);
    for (int i = 1; i < 4; i++) EXPECT_EQ(diagonalRays[A1][i][0], 0);
    EXPECT_EQ(orthogonalRays[Sq("d4")][3][2], Sq("a4"));  // direction -1
    EXPECT_EQ(pawnPushTargets[WHITE][Sq("e2")][0], Sq("e3"));
    EXPECT_EQ(pawnPushTargets[WHITE][Sq("e2")][1], Sq("e4"));
    EXPECT_EQ(pawnPushTargets[WHITE][Sq("e3")][1], 0);
    EXPECT_EQ(pawnPushTargets[BLACK][Sq("e7")][0], Sq("e6"));
    EXPECT_EQ(pawnPushTargets[BLACK][Sq("e7")][1], Sq("e5"));
    EXPECT_EQ(pawnCaptureTargets[WHITE][Sq("a2")][0], Sq("b3"));
    EXPECT_EQ(pawnCaptureTargets[WHITE][Sq("a2")][1], 0);
    EXPECT_EQ(pawnCaptureTargets[WHITE][Sq("h2")][0], 0);
    EXPECT_EQ(pawnCaptureTargets[WHITE][Sq("h2")][1], Sq("g3"));
    EXPECT_EQ(pawnCaptureTargets[BLACK][Sq("e7")][0], Sq("f6"));
    EXPECT_EQ(pawnCaptureTargets[WHITE][Sq("e8")][0], 0);
    EXPECT_EQ(pieceChars[1], '#');
    EXPECT_EQ(pieceChars[KNIGHT | WHITE], ' ');
}

TEST_F(PositionTest, InitialSetUp) {
    StartPosition();
    EXPECT_EQ(pieceCount[WHITE], 16);
    EXPECT_EQ(pieceCount[BLACK], 16);
    EXPECT_EQ(kingSquare[BLACK], E8);
    EXPECT_EQ(kingSquare[WHITE], E1);
    EXPECT_EQ(castlingHistory[0], WS | WL | BS | BL);
    EXPECT_EQ(pieceList[WHITE][0].square, B1);
    EXPECT_EQ(pieceList[WHITE][7].piece, KING | WHITE);
    EXPECT_EQ(pieceList[BLACK][8].square, Sq("a7"));
    EXPECT_EQ(PositionFault(0), nullptr);
}

TEST_F(PositionTest, PlacingASeventeenthPieceIsRefused) {
    Load("4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1");
    std::string output = Quietly([] { PlacePiece(QUEEN | WHITE, Sq("d4")); });
    EXPECT_EQ(output.rfind("ERROR: ", 0), 0u);
    EXPECT_EQ(pieceCount[WHITE], 16);
    EXPECT_EQ(board[Sq("d4")], EMPTY);
}

TEST_F(PositionTest, FenLoaderRefusesBrokenText) {
    const char* broken[] = {
        "",
        "8/8/8/8/8/8/8/8 w - - 0 1",                                   // no kings
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                               // side
        "4k3/8/8/8/8/8/8/4K4 w - - 0 1",                               // nine files
        "4k3/8/8/8/8/8/4K3 w - - 0 1",                                 // seven ranks
        "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",                              // two kings
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                              // pawn on the last rank
        "4k3/8/8/8/8/8/8/4K2R w X - 0 1",                              // castling letter
        "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",                             // side not to move in check
        "4k3/8/8/8/8/8/8/4K3 w - - 300 1",                             // clock
        "rnbqkbnr/pppppppp/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", // 24 black pieces
    };
    for (const char* fen : broken) {
        EXPECT_EQ(LoadFen(fen), 0) << fen;
        EXPECT_EQ(pieceCount[WHITE] + pieceCount[BLACK], 0) << fen;
    }
}

TEST_F(PositionTest, FenLoaderDropsRightsAndSquaresThatCannotBeUsed) {
    Load("r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1");  // no a1 rook, no h8 rook
    EXPECT_EQ(castlingHistory[gamePly], WS | BL);
    Load("4k3/8/8/8/8/8/8/4K3 w - e6 0 1");  // no pawn passed e6
    EXPECT_EQ(epHistory[gamePly], NO_EP);
    Load("4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1");
    EXPECT_EQ(epHistory[gamePly], Sq("e6"));
    EXPECT_EQ(hashHistory[gamePly], ComputeKey());
}

// The writer against the loader: every suite position and the positions
// random games reach (en-passant squares, castling rights lost, fifty-move
// counts) come back as the same position, under the same key: the table
// is kept from one set-up to the next, and a key of the other side to move
// would hand one side the other's moves and scores.
TEST_F(PositionTest, WrittenFenLoadsBackToTheSamePosition) {
    uint32_t seed = 20261217;
    int withEp = 0, withClock = 0;
    const auto fourFields = [](const std::string& fen) {
        std::istringstream in(fen);
        std::string field, fields;
        for (int i = 0; i < 4 && in >> field; i++) fields += field + ' ';
        return fields;
    };
    for (const std::string& start : PerftSuiteFens()) {
        Load(start.c_str());
        // Board, side, rights and square are written as the suite has them.
        EXPECT_EQ(fourFields(Fen()), fourFields(start));
        for (int ply = 0; ply < 40; ply++) {
            const std::string fen = Fen();
            const int fifty = gamePly - irreversiblePly[gamePly];
            const uint8_t rights = castlingHistory[gamePly];
            const uint16_t ep = epHistory[gamePly];
            const uint64_t key = hashHistory[gamePly];
            const std::vector<uint8_t> squares(board, board + boardEntries);

            Load(fen.c_str());
            EXPECT_EQ(Fen(), fen);
            EXPECT_EQ(PositionFault(1), nullptr) << fen;
            EXPECT_EQ(gamePly - irreversiblePly[gamePly], fifty) << fen;
            EXPECT_EQ(castlingHistory[gamePly], rights) << fen;
            EXPECT_EQ(epHistory[gamePly], ep) << fen;
            EXPECT_EQ(hashHistory[gamePly], key) << fen;
            EXPECT_TRUE(std::equal(squares.begin(), squares.end(), board)) << fen;
            withEp += ep != NO_EP;
            withClock += fifty > 0;

            const std::vector<Move> moves = Generate();
            if (moves.empty()) break;
            seed = seed * 1664525u + 1013904223u;
            MakeMove(moves[(seed >> 8) % moves.size()]);
        }
    }
    EXPECT_GT(withEp, 5);
    EXPECT_GT(withClock, 100);
}

// The side to move alone decides the side's part of the key: every clock,
// odd or even, gives one key per side, and the two sides' keys differ.
TEST_F(PositionTest, KeyFollowsTheSideToMoveWhateverTheClock) {
    const char* const boards[] = {"8/8/3K4/8/5k2/8/8/8", "k7/8/1K6/8/8/8/8/7R",
                                  "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"};
    for (const char* placement : boards) {
        uint64_t keys[2] = {0, 0};
        for (const char* side : {"w", "b"}) {
            const int colour = side[0] == 'w' ? 0 : 1;
            for (int clock : {0, 1, 2, 7, 98, 99, 254, 255}) {
                const std::string fen = std::string(placement) + " " + side + " - - " + std::to_string(clock) + " 1";
                Load(fen.c_str());
                EXPECT_EQ(gamePly - irreversiblePly[gamePly], clock) << fen;
                EXPECT_EQ(PositionFault(1), nullptr) << fen;
                if (keys[colour] == 0) keys[colour] = hashHistory[gamePly];
                EXPECT_EQ(hashHistory[gamePly], keys[colour]) << fen;
            }
        }
        EXPECT_NE(keys[0], keys[1]) << placement;
    }
    // The same position reached by a move from the start has that key too.
    StartPosition();
    Play("e2e4");
    const uint64_t played = hashHistory[gamePly];
    Load("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(hashHistory[gamePly], played);
}

}  // namespace
