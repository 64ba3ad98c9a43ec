// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength evaluation's terms: colours play no part (a position
// and its mirror, colours swapped, score the same for the side to move and
// trace every term negated), and the threats, safe checks, outposts and the
// scale of bishops on opposite colours count what they describe, on
// positions small enough to count by hand.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "evalpositions.h"
#include "full/evaluate.h"
#include "full/position.h"
#include "weightsfile.h"

namespace {

// The position with the board turned round and the colours swapped: the
// same game from the other side's chair.
std::string MirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side, castling, enPassant, rest;
    in >> board >> side >> castling >> enPassant;
    std::getline(in, rest);
    std::vector<std::string> ranks;
    std::string rank;
    for (char c : board) {
        if (c == '/') {
            ranks.push_back(rank);
            rank.clear();
        } else {
            rank += char(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(static_cast<unsigned char>(c))
                                                                     : std::toupper(static_cast<unsigned char>(c)));
        }
    }
    ranks.push_back(rank);
    std::string mirrored;
    for (std::size_t i = ranks.size(); i-- > 0;) mirrored += ranks[i] + (i ? "/" : "");
    std::string rights;
    for (const char c : std::string("kqKQ"))
        if (castling.find(c) != std::string::npos)
            rights += char(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(static_cast<unsigned char>(c))
                                                                       : std::toupper(static_cast<unsigned char>(c)));
    if (rights.empty()) rights = "-";
    if (enPassant != "-") enPassant[1] = enPassant[1] == '3' ? '6' : '3';
    return mirrored + (side == "w" ? " b " : " w ") + rights + " " + enPassant + rest;
}

// Every position along random games from the evaluation's test positions.
std::vector<std::string> WalkPositions() {
    std::vector<std::string> fens = evalpositions::RootFens();
    full::Position position;
    for (const evalpositions::Walk& walk : evalpositions::RandomWalks(fens, 3, 40, 20261220u)) {
        if (!position.SetFen(walk.fen)) continue;
        for (const std::string& text : walk.moves) {
            position.MakeMove(evalpositions::FindMove(position, text));
            fens.push_back(position.Fen());
        }
    }
    return fens;
}

TEST(FullEvaluate, MirroredPositionsScoreTheSame) {
    full::Position position, mirror;
    full::EvalTrace trace, mirrored;
    int positions = 0;
    for (const std::string& fen : WalkPositions()) {
        const std::string other = MirrorFen(fen);
        ASSERT_TRUE(position.SetFen(fen)) << fen;
        ASSERT_TRUE(mirror.SetFen(other)) << other;
        const int score = full::EvaluateTraced(position, trace);
        ASSERT_EQ(full::EvaluateTraced(mirror, mirrored), score) << fen << " and " << other;
        for (int i = 0; i < full::weightCount; i++)
            ASSERT_EQ(mirrored.coefficient[i], -trace.coefficient[i])
                << fen << ": " << weightsfile::FieldAt(i).name << " at " << i;
        EXPECT_EQ(mirrored.egScale, trace.egScale) << fen;
        EXPECT_EQ(mirrored.attackers[full::White], trace.attackers[full::Black]) << fen;
        positions++;
    }
    EXPECT_GT(positions, 3000);
}

// A coefficient of the trace: a member by name, the index in it.
struct Expected {
    const char* field;
    int index;
    int coefficient;  // White less Black
};

struct Case {
    const char* fen;
    int egScale;
    std::vector<Expected> terms;  // of the threats, checks and outposts; the others of them are 0
};

// The record's members from one to another, both included, in ints.
std::pair<int, int> TermRange(const char* firstName, const char* lastName) {
    const weightsfile::Field* first = weightsfile::FindField(firstName);
    const weightsfile::Field* last = weightsfile::FindField(lastName);
    return {first->offset, last->offset + weightsfile::FieldInts(*last)};
}

// Each case's coefficients in the range of members, the others 0.
void ExpectTerms(const std::vector<Case>& cases, std::pair<int, int> range) {
    full::Position position;
    full::EvalTrace trace;
    for (const Case& c : cases) {
        ASSERT_TRUE(position.SetFen(c.fen)) << c.fen;
        full::EvaluateTraced(position, trace);
        EXPECT_EQ(trace.egScale, c.egScale) << c.fen;
        std::vector<int> expected(full::weightCount, 0);
        for (const Expected& e : c.terms) {
            const weightsfile::Field* field = weightsfile::FindField(e.field);
            ASSERT_NE(field, nullptr) << e.field;
            expected[field->offset + 2 * e.index] = e.coefficient;
        }
        for (int i = range.first; i < range.second; i += 2)
            EXPECT_EQ(trace.coefficient[i], expected[i])
                << c.fen << ": " << weightsfile::FieldAt(i).name << "[" << (i - weightsfile::FieldAt(i).offset) / 2
                << "]";
    }
}

TEST(FullEvaluate, TermsCountWhatTheyDescribe) {
    const Case cases[] = {
        // A pawn attacks a knight nothing guards.
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", 64, {{"threatByPawn", 1, 1}, {"hanging", 0, 1}}},
        // A pawn attacks a rook nothing guards and a bishop the rook guards;
        // the bishop attacks a lone pawn, and both black pieces reach a safe
        // square to check from.
        {"4k3/8/8/2r1b3/3P4/8/8/4K3 w - - 0 1",
         64,
         {{"threatByPawn", 3, 1},
          {"threatByPawn", 2, 1},
          {"hanging", 0, 1},
          {"threatByMinor", 0, -1},
          {"safeCheck", 3, -1},
          {"safeCheck", 2, -1}}},
        // A knight on a lone pawn, which threatens the knight by a push.
        {"4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", 64, {{"threatByMinor", 0, 1}, {"threatByPawnPush", 0, -1}}},
        // The pawn guarded by a pawn is no minor's target.
        {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", 64, {{"threatByPawnPush", 0, -1}}},
        // The push's square is guarded by a pawn: no threat by it.
        {"4k3/8/8/3p4/8/2P1N3/8/4K3 w - - 0 1", 64, {{"threatByMinor", 0, 1}}},
        // A rook on a queen nothing guards, which has safe checks itself.
        {"4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", 64, {{"threatByRook", 4, 1}, {"hanging", 0, 1}, {"safeCheck", 4, -1}}},
        // A rook on a knight nothing guards, and guarded by a pawn (an
        // outpost on Black's fifth rank).
        {"4k3/8/8/8/1n6/8/8/1R2K3 w - - 0 1",
         64,
         {{"threatByRook", 1, 1}, {"hanging", 0, 1}, {"safeCheck", 1, -1}}},
        {"4k3/8/8/p7/1n6/8/8/1R2K3 w - - 0 1", 64, {{"safeCheck", 1, -1}, {"knightOutpost", 0, -1}}},
        // A knight's outpost, checks from c7 and f6 safe.
        {"4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", 64, {{"knightOutpost", 0, 1}, {"safeCheck", 1, 1}}},
        // A pawn on the c-file can drive it away by a push.
        {"4k3/2p5/8/3N4/4P3/8/8/4K3 w - - 0 1",
         64,
         {{"threatByMinor", 0, 1}, {"safeCheck", 1, 1}, {"threatByPawnPush", 0, -1}}},
        // A bishop's outpost, Black to move.
        {"4k3/8/8/3B4/4P3/8/8/4K3 b - - 0 1", 64, {{"bishopOutpost", 0, 1}, {"safeCheck", 2, 1}}},
        // Bishops on squares of opposite colours, and of the same colour
        // (where the black bishop has a safe check from h4).
        {"2b1k3/p7/8/8/8/8/P7/2B1K3 w - - 0 1", 32, {}},
        {"2b1k3/p7/8/8/8/8/P7/2B1K3 b - - 0 1", 32, {}},
        {"3bk3/p7/8/8/8/8/P7/2B1K3 w - - 0 1", 64, {{"safeCheck", 2, -1}}},
        // With a knight more it is no bishops' ending.
        {"2b1k3/p7/8/8/8/8/P7/1NB1K3 w - - 0 1", 64, {}},
    };
    ExpectTerms({std::begin(cases), std::end(cases)}, TermRange("threatByPawn", "bishopOutpost"));
}

// The passers' rook, path and square, the storms and the bishops' pawns.
// Scaled passer terms count the rank index less 2 (a pawn on the 5th: 2).
TEST(FullEvaluate, PawnTermsCountWhatTheyDescribe) {
    const std::vector<Case> cases = {
        // A rook behind a passer on the 5th whose path nothing attacks, out
        // of reach of a king with only a pawn; that pawn storms White's king
        // on the h-file, and no pawn storms Black's.
        {"6k1/7p/8/P7/8/8/8/R5K1 w - - 0 1",
         64,
         {{"passedRookBehind", 0, 2},
          {"passedSafePath", 0, 2},
          {"passedUnstoppable", 0, 1},
          {"pawnStorm", 6, 1},
          {"pawnStorm", 0, 2 - 3}}},
        // A knight between them: no rook behind.
        {"6k1/7p/8/P7/8/8/N7/R5K1 w - - 0 1",
         64,
         {{"passedSafePath", 0, 2}, {"passedUnstoppable", 0, 1}, {"pawnStorm", 6, 1}, {"pawnStorm", 0, 2 - 3}}},
        // The king guards the path, and storms its own defender's file.
        {"4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", 64, {{"pawnStorm", 3, -1}, {"pawnStorm", 0, 3 - 2}}},
        // Out of the king's reach but inside its square.
        {"k7/8/8/3P4/8/8/8/4K3 w - - 0 1", 64, {{"passedSafePath", 0, 2}, {"pawnStorm", 0, 3 - 3}}},
        // The square: six steps for the king, five for the pawn (from its
        // first square too, by its double step); with Black to move the
        // king has one more.
        {"1k6/8/8/8/8/7P/8/K7 w - - 0 1", 64, {{"passedUnstoppable", 0, 1}}},
        {"1k6/8/8/8/8/8/7P/K7 w - - 0 1", 64, {{"passedUnstoppable", 0, 1}}},
        {"1k6/8/8/8/8/7P/8/K7 b - - 0 1", 64, {}},
        // A black piece: no square rule. The queen's check is no concern here.
        {"1k6/8/8/8/8/7P/8/K5q1 w - - 0 1", 64, {}},
        // Two pawns on the bishop's squares; the e-pawn storms Black's king.
        {"4k3/8/8/8/8/2P1P3/3B4/4K3 w - - 0 1",
         64,
         {{"bishopPawns", 0, 2}, {"pawnStorm", 5, -1}, {"pawnStorm", 0, 3 - 2}}},
        // Bishops of both colours count only their own colour's pawns.
        {"4k3/8/8/8/8/2P1P3/3BB3/4K3 w - - 0 1",
         64,
         {{"bishopPawns", 0, 2}, {"pawnStorm", 5, -1}, {"pawnStorm", 0, 3 - 2}}},
    };
    ExpectTerms(cases, TermRange("passedRookBehind", "bishopPawns"));
}

}  // namespace
