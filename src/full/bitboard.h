// SPDX-License-Identifier: GPL-3.0-or-later
// Bitboards of the full-strength engine: a1 = bit 0, b1 = 1, ..., h8 = 63.
// Squares, colours, piece types and the attack tables. Sliding attacks are
// looked up in magic-indexed tables; every table here is built once, before
// main, and never written again.
#pragma once

#include <bit>
#include <cstdint>

namespace full {

using Bitboard = uint64_t;

enum Color : uint8_t { White = 0, Black = 1 };
constexpr Color operator~(Color c) { return Color(c ^ 1); }

// The order of the evaluation's weight tables.
enum PieceType : uint8_t { Pawn = 0, Knight = 1, Bishop = 2, Rook = 3, Queen = 4, King = 5, NoType = 6 };
constexpr int pieceTypes = 6;

// A piece: colour * 8 + type; NoPiece for an empty square.
enum Piece : uint8_t { NoPiece = 6 };
constexpr Piece MakePiece(Color c, PieceType t) { return Piece(c * 8 + t); }
constexpr Color ColorOf(Piece p) { return Color(p >> 3); }
constexpr PieceType TypeOf(Piece p) { return PieceType(p & 7); }
constexpr int pieceCodes = 16;

constexpr int FileOf(int sq) { return sq & 7; }
constexpr int RankOf(int sq) { return sq >> 3; }
constexpr int MakeSquare(int file, int rank) { return rank * 8 + file; }
// The square as the other colour sees it (a1 <-> a8).
constexpr int Flip(int sq) { return sq ^ 56; }
// The rank counted from the colour's own side (0 .. 7).
constexpr int RelativeRank(Color c, int sq) { return c == White ? RankOf(sq) : 7 - RankOf(sq); }

constexpr Bitboard Bit(int sq) { return Bitboard(1) << sq; }
constexpr Bitboard fileA = 0x0101010101010101ull;
constexpr Bitboard fileH = fileA << 7;
constexpr Bitboard rank1 = 0xFFull;
constexpr Bitboard rank8 = rank1 << 56;

// The popcount of the build's baseline; the evaluation, the heaviest user,
// is also compiled for processors with the popcnt instruction and chosen at
// load time (see evaluate.cpp).
inline int PopCount(Bitboard b) { return std::popcount(b); }
inline int Lsb(Bitboard b) { return std::countr_zero(b); }
inline int Msb(Bitboard b) { return 63 - std::countl_zero(b); }
inline int PopLsb(Bitboard& b) {
    const int sq = Lsb(b);
    b &= b - 1;
    return sq;
}
constexpr bool MoreThanOne(Bitboard b) { return (b & (b - 1)) != 0; }

constexpr Bitboard ShiftNorth(Bitboard b) { return b << 8; }
constexpr Bitboard ShiftSouth(Bitboard b) { return b >> 8; }
constexpr Bitboard ShiftEast(Bitboard b) { return (b << 1) & ~fileA; }
constexpr Bitboard ShiftWest(Bitboard b) { return (b >> 1) & ~fileH; }
// The squares the colour's pawns attack.
constexpr Bitboard PawnAttacksOf(Color c, Bitboard pawns) {
    return c == White ? ((pawns << 9) & ~fileA) | ((pawns << 7) & ~fileH)
                      : ((pawns >> 7) & ~fileA) | ((pawns >> 9) & ~fileH);
}

// A sliding piece's magic entry: the relevant occupancy mask, the magic
// factor, the shift and where its attack sets start in the shared array.
struct Magic {
    Bitboard mask;
    Bitboard factor;
    const Bitboard* attacks;
    uint8_t shift;
    unsigned Index(Bitboard occupied) const { return unsigned(((occupied & mask) * factor) >> shift); }
};

struct AttackTables {
    Bitboard pawn[2][64];
    Bitboard knight[64];
    Bitboard king[64];
    Magic bishop[64];
    Magic rook[64];
    // Squares strictly between two squares on a line (0 when not on one),
    // and the whole line through both (0 when not on one).
    Bitboard between[64][64];
    Bitboard line[64][64];
    uint8_t distance[64][64];  // king steps
    Bitboard slider[102400 + 5248];  // rook sets, then bishop sets
};
// Built before main from a fixed seed; read-only afterwards.
extern const AttackTables& attackTables;

inline Bitboard PawnAttacks(Color c, int sq) { return attackTables.pawn[c][sq]; }
inline Bitboard KnightAttacks(int sq) { return attackTables.knight[sq]; }
inline Bitboard KingAttacks(int sq) { return attackTables.king[sq]; }
inline Bitboard BishopAttacks(int sq, Bitboard occupied) {
    const Magic& m = attackTables.bishop[sq];
    return m.attacks[m.Index(occupied)];
}
inline Bitboard RookAttacks(int sq, Bitboard occupied) {
    const Magic& m = attackTables.rook[sq];
    return m.attacks[m.Index(occupied)];
}
inline Bitboard QueenAttacks(int sq, Bitboard occupied) { return BishopAttacks(sq, occupied) | RookAttacks(sq, occupied); }
// Attacks of a piece type other than the pawn.
inline Bitboard Attacks(PieceType t, int sq, Bitboard occupied) {
    switch (t) {
        case Knight: return KnightAttacks(sq);
        case Bishop: return BishopAttacks(sq, occupied);
        case Rook: return RookAttacks(sq, occupied);
        case Queen: return QueenAttacks(sq, occupied);
        case King: return KingAttacks(sq);
        default: return 0;
    }
}
inline Bitboard Between(int a, int b) { return attackTables.between[a][b]; }
inline Bitboard Line(int a, int b) { return attackTables.line[a][b]; }
inline int Distance(int a, int b) { return attackTables.distance[a][b]; }

}  // namespace full
