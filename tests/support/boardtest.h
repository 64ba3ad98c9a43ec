// SPDX-License-Identifier: GPL-3.0-or-later
// Shared fixture and helpers of the board and evaluation tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "classic/eval.h"
#include "classic/search.h"

namespace boardtest {

// Square from its name, e.g. "e4".
inline Square Sq(const char* name) { return MakeSquare(name[0] - 'a' + 1, name[1] - '0'); }

// Coordinate text of a move: e2e4, e7e8q.
inline std::string Coordinates(const Move& move) {
    char text[6];
    CoordinateText(move, text);
    return text;
}

// The legal moves in generation order; the list is freed again.
inline std::vector<Move> Generate() {
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    std::vector<Move> moves(list, list + count);
    FreeMoveList(list);
    return moves;
}

inline std::vector<std::string> GeneratedText() {
    std::vector<std::string> texts;
    for (const Move& move : Generate()) texts.push_back(Coordinates(move));
    return texts;
}

inline bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

// Finds the generated move with the coordinate text; fails the test if none.
inline Move FindMove(const std::string& text) {
    for (const Move& move : Generate())
        if (Coordinates(move) == text) return move;
    ADD_FAILURE() << "no legal move " << text;
    return Move{0, 0, 0, 0, 0};
}

inline void Play(const std::string& text) { MakeMove(FindMove(text)); }

// The FEN of the current position.
inline std::string Fen() {
    char fen[fenCapacity];
    WriteFen(fen);
    return fen;
}

// The positions of the perft suite (tests/data/perft.epd), without counts.
inline std::vector<std::string> PerftSuiteFens() {
    std::vector<std::string> fens;
    std::ifstream in(std::string(TINHAWK_TEST_DATA) + "/perft.epd");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::string fen = line.substr(0, line.find(';'));
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        fens.push_back(fen);
    }
    EXPECT_FALSE(fens.empty()) << "tests/data/perft.epd is missing";
    return fens;
}

// ClearBoard and PreparePieceSquareTables print an empty line; keep it out of
// the test output.
template <typename F>
std::string Quietly(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Every test starts from a fresh engine with a new game set up the way
// InitGame does (fixed keys, no settings file, no transposition table), the
// engine playing Black outside force mode.
class BoardTest : public testing::Test {
  protected:
    static constexpr uint32_t keySeed = 20240101u;

    void SetUp() override {
        Quietly([] {
            ResetEngineState();
            SetUpGame(nullptr, keySeed, noTable);
        });
        SetEngineSide(BLACK);
        SetForceMode(0);
    }

    void TearDown() override { EXPECT_EQ(moveListCount, 0) << "a move list leaked"; }

    void StartPosition() {
        Quietly([] { SetUpGame(nullptr, keySeed, noTable); });
    }

    void Load(const char* fen) { ASSERT_EQ(LoadFen(fen), 1) << fen; }
};

}  // namespace boardtest
