// SPDX-License-Identifier: GPL-3.0-or-later
// Static exchange evaluation on the move's target square: both sides
// recapture with their least valuable attacker, sliders behind the pieces
// that left join in (x-rays), and either side may stop when going on would
// lose. Pins are ignored, and so is what a promotion gains: the moving pawn
// counts as a pawn. Castling exchanges nothing.
#include "full/position.h"

#include <algorithm>

namespace full {
namespace {

// The least valuable of `attackers` (one colour's): its type, and the
// square leaves `occupied`; sliders behind it are added to `all`.
PieceType TakeLeastValuable(const Position& pos, int to, Bitboard attackers, Bitboard& occupied, Bitboard& all) {
    for (int t = Pawn; t <= King; t++) {
        const Bitboard candidates = attackers & pos.Pieces(PieceType(t));
        if (!candidates) continue;
        occupied ^= candidates & -candidates;
        if (t == Pawn || t == Bishop || t == Queen) all |= BishopAttacks(to, occupied) & pos.Pieces(Bishop, Queen);
        if (t == Rook || t == Queen) all |= RookAttacks(to, occupied) & pos.Pieces(Rook, Queen);
        return PieceType(t);
    }
    return NoType;
}

}  // namespace

bool Position::SeeAtLeast(Move m, int threshold) const {
    if (m.IsCastle()) return 0 >= threshold;
    const int from = m.From(), to = m.To();
    const int captured = m.Kind() == EnPassantMove ? seeValue[Pawn] : seeValue[TypeOf(board_[to])];
    // What the side to move keeps when the other side stops now...
    int swap = captured - threshold;
    if (swap < 0) return false;
    // ... and when it takes the moving piece and the first side stops.
    swap = seeValue[TypeOf(board_[from])] - swap;
    if (swap <= 0) return true;

    Bitboard occupied = Pieces() ^ Bit(from);
    if (m.Kind() == EnPassantMove) occupied ^= Bit(to ^ 8);
    Bitboard attackers = AttackersTo(to, occupied) & occupied;
    Color side = side_;
    bool result = true;  // whether the side that made the move is ahead at threshold
    for (;;) {
        side = ~side;
        attackers &= occupied;
        const Bitboard mine = attackers & Pieces(side);
        if (!mine) break;
        // A king may take only when nothing would take it back.
        if (!(mine & ~Pieces(King)) && (attackers & Pieces(~side))) break;
        result = !result;
        const PieceType t = TakeLeastValuable(*this, to, mine, occupied, attackers);
        if (t == King) break;
        swap = seeValue[t] - swap;
        if (swap < int(result)) break;
    }
    return result;
}

int Position::See(Move m) const {
    if (m.IsCastle()) return 0;
    const int from = m.From(), to = m.To();
    int gain[40];
    int depth = 0;
    gain[0] = m.Kind() == EnPassantMove ? seeValue[Pawn] : seeValue[TypeOf(board_[to])];
    int onSquare = seeValue[TypeOf(board_[from])];  // the value of what now stands on `to`

    Bitboard occupied = Pieces() ^ Bit(from);
    if (m.Kind() == EnPassantMove) occupied ^= Bit(to ^ 8);
    Bitboard attackers = AttackersTo(to, occupied) & occupied;
    Color side = ~side_;
    for (;;) {
        attackers &= occupied;
        const Bitboard mine = attackers & Pieces(side);
        if (!mine) break;
        if (!(mine & ~Pieces(King)) && (attackers & Pieces(~side))) break;
        depth++;
        gain[depth] = onSquare - gain[depth - 1];
        const PieceType t = TakeLeastValuable(*this, to, mine, occupied, attackers);
        onSquare = seeValue[t];
        side = ~side;
        if (t == King) break;
    }
    // Back from the last capture: each side takes only when it pays.
    while (depth > 0) {
        gain[depth - 1] = -std::max(-gain[depth - 1], gain[depth]);
        depth--;
    }
    return gain[0];
}

}  // namespace full
