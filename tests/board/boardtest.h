// Shared fixture and helpers of the board tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"

namespace boardtest {

// Square from its name, e.g. "e4".
inline Square Sq(const char* name) { return MakeSquare(name[0] - 'a' + 1, name[1] - '0'); }

// Coordinate text of a move: e2e4, e7e8q.
inline std::string Coordinates(const Move& move) {
    std::string text;
    text += char('a' + FileOf(move.from) - 1);
    text += char('0' + RankOf(move.from));
    text += char('a' + FileOf(move.to) - 1);
    text += char('0' + RankOf(move.to));
    if (move.promotion & QUEEN) text += 'q';
    else if (move.promotion & ROOK) text += 'r';
    else if (move.promotion & BISHOP) text += 'b';
    else if (move.promotion & KNIGHT) text += 'n';
    return text;
}

// The legal moves in generation order; the list is freed again.
inline std::vector<Move> Generate() {
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    std::vector<Move> moves(list, list + count);
    ReleaseMoveList(list);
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

// ClearBoard and PreparePieceSquareTables print an empty line; keep it out of
// the test output.
template <typename F>
std::string Quietly(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Sets up the tables the way InitGame does (fixed keys, no settings file, no
// transposition table) and restores the settings and flags tests change.
class BoardTest : public testing::Test {
  protected:
    void SetUp() override {
        saved = Saved{engineSide, forceMode, movesPlayed, firstMoveFlag, captureBonus,
                      castling_incentive, pawn_value, pawn_value_endgame, use_insuf_draw,
                      endgameFlag, bishopBonus, bishopDoubleBonus, rookBonus, pawnsDoubled,
                      insufficientMaterial, drawishMaterial};
        engineSide = BLACK;
        forceMode = 0;
        InitHashKeys(20240101u);
        Quietly([] { ClearBoard(); });
        InitMoveTables();
        InitPieceChars();
        SetPieceValues();
        moveListCount = 0;
    }

    void TearDown() override {
        EXPECT_EQ(moveListCount, 0) << "a move list leaked";
        engineSide = uint8_t(saved.engineSide);
        forceMode = saved.forceMode;
        movesPlayed = saved.movesPlayed;
        firstMoveFlag = saved.firstMoveFlag;
        captureBonus = saved.captureBonus;
        castling_incentive = saved.castlingIncentive;
        pawn_value = saved.pawnValue;
        pawn_value_endgame = saved.pawnValueEndgame;
        use_insuf_draw = saved.useInsufDraw;
        endgameFlag = saved.endgameFlag;
        bishopBonus = saved.bishopBonus;
        bishopDoubleBonus = saved.bishopDoubleBonus;
        rookBonus = saved.rookBonus;
        pawnsDoubled = saved.pawnsDoubled;
        insufficientMaterial = saved.insufficientMaterial;
        drawishMaterial = saved.drawishMaterial;
        SetPieceValues();
        ScaleBaseTables();
    }

    void StartPosition() {
        Quietly([] { ClearBoard(); });
        SetupInitialPosition();
        ScaleBaseTables();
    }

    void Load(const char* fen) { ASSERT_EQ(LoadFen(fen), 1) << fen; }

  private:
    struct Saved {
        int32_t engineSide, forceMode, movesPlayed, firstMoveFlag, captureBonus, castlingIncentive,
            pawnValue, pawnValueEndgame, useInsufDraw, endgameFlag, bishopBonus, bishopDoubleBonus,
            rookBonus, pawnsDoubled, insufficientMaterial, drawishMaterial;
    } saved{};
};

}  // namespace boardtest
