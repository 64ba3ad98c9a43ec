// SPDX-License-Identifier: GPL-3.0-or-later
// Move generation by bitboards, and the tests a move from elsewhere (the
// table, a killer) must pass: pseudo-legality, legality and check.
//
// Generation leaves pins to IsLegal, which asks once per move the search is
// about to play: most moves of a node are never tried, so testing them all
// here would cost more. Castling is the exception: its squares are checked
// here, so every castling move generated is legal.
#include "full/position.h"

namespace full {
namespace {

// Writes moves into a list the caller supplies and tests single moves against the current position
// without playing them. The kind of generation and the side to move are template parameters, so
// the public methods pick an instance once and the pawn, piece and castling helpers append through
// a moving list pointer. Out of check, captures and quiets together give each pseudo-legal move
// once; in check, evasions replace both. A move from elsewhere must pass IsPseudoLegal before
// IsLegal or GivesCheck, because those two take its shape for granted.
enum GenType { Captures, Quiets, Evasions };

// Squares run from a1 = 0 to h8 = 63, eight to a rank, so one step ahead is a shift by 8.
template <Color us>
constexpr Bitboard Forward(Bitboard b) {
    return us == White ? b << 8 : b >> 8;
}

// Pawn captures towards the a-file and towards the h-file.
template <Color us>
constexpr Bitboard CaptureWest(Bitboard b) {
    // A pawn on the a-file would wrap round to the h-file: from a2 (8), a shift by 7 lands on h2
    // (15). Masking the h-file out drops it.
    return us == White ? (b << 7) & ~fileH : (b >> 9) & ~fileH;
}
template <Color us>
constexpr Bitboard CaptureEast(Bitboard b) {
    // The mirror case: from h2 (15), a shift by 9 lands on a4 (24), so the a-file is masked out.
    return us == White ? (b << 9) & ~fileA : (b >> 7) & ~fileA;
}

Move* Promotions(Move* list, int from, int to, bool capture) {
    const int base = capture ? CapturePromoteKnight : PromoteKnight;
    // Adding i to the base needs the four kinds of each group to be consecutive values starting at
    // the knight. Counting down puts the knight last.
    for (int i = 3; i >= 0; i--) *list++ = Move(from, to, MoveKind(base + i));
    return list;
}

// The target limits the moves only for evasions; for captures and quiets the enemy and empty
// squares are worked out here and the argument is not read. A promotion by a plain push belongs to
// the captures, so the quiets leave it out.
template <Color us, GenType type>
Move* PawnMoves(const Position& pos, Move* list, Bitboard target) {
    constexpr Color them = ~us;
    constexpr int up = us == White ? 8 : -8;
    constexpr int west = us == White ? 7 : -9;
    constexpr int east = us == White ? 9 : -7;
    constexpr Bitboard seventh = us == White ? rank1 << 48 : rank1 << 8;
    constexpr Bitboard third = us == White ? rank1 << 16 : rank1 << 40;
    const Bitboard pawns = pos.Pieces(us, Pawn);
    // Pawns one step from the last rank are split off so that no ordinary push or capture can land
    // there without promoting.
    const Bitboard promoting = pawns & seventh, others = pawns & ~seventh;
    const Bitboard empty = ~pos.Pieces();
    // The squares between checker and king are empty, so in check this leaves the checking piece
    // alone.
    const Bitboard enemies = type == Evasions ? pos.Pieces(them) & target : pos.Pieces(them);

    if constexpr (type != Captures) {
        Bitboard single = Forward<us>(others) & empty;
        // A double push is a second step for pawns whose first step reached their third rank,
        // which also proves the square passed over empty: e2 (12) to e3 (20) to e4 (28).
        Bitboard dbl = Forward<us>(single & third) & empty;
        if constexpr (type == Evasions) {
            // The target is applied only after the double pushes are found. Applied earlier, it
            // would lose a block on e4 by the pawn from e2, as e3 is not a target square.
            single &= target;
            dbl &= target;
        }
        while (single) {
            const int to = PopLsb(single);
            *list++ = Move(to - up, to, QuietMove);
        }
        while (dbl) {
            const int to = PopLsb(dbl);
            *list++ = Move(to - 2 * up, to, DoublePush);
        }
    }

    if constexpr (type != Quiets) {
        if (promoting) {
            Bitboard push = Forward<us>(promoting) & empty;
            if constexpr (type == Evasions) push &= target;
            Bitboard toWest = CaptureWest<us>(promoting) & enemies;
            Bitboard toEast = CaptureEast<us>(promoting) & enemies;
            while (push) {
                const int to = PopLsb(push);
                list = Promotions(list, to - up, to, false);
            }
            while (toWest) {
                const int to = PopLsb(toWest);
                list = Promotions(list, to - west, to, true);
            }
            while (toEast) {
                const int to = PopLsb(toEast);
                list = Promotions(list, to - east, to, true);
            }
        }

        Bitboard toWest = CaptureWest<us>(others) & enemies;
        Bitboard toEast = CaptureEast<us>(others) & enemies;
        while (toWest) {
            const int to = PopLsb(toWest);
            *list++ = Move(to - west, to, CaptureMove);
        }
        while (toEast) {
            const int to = PopLsb(toEast);
            *list++ = Move(to - east, to, CaptureMove);
        }

        // Negative when no en passant is possible. The pawn to be taken stands at ep - up: for
        // White and e6 (44), that is e5 (36).
        const int ep = pos.EnPassant();
        // In check, en passant answers only a check by the pawn that just
        // moved (the square behind it is never between a slider and the
        // king: the pawn came through it).
        if (ep >= 0 && (type != Evasions || (target & (Bit(ep - up) | Bit(ep))))) {
            // Looks backwards: our pawns that attack ep stand where an enemy pawn on ep would
            // attack. For White and e6 these are d5 and f5, so there may be two capturers.
            Bitboard capturers = others & PawnAttacks(them, ep);
            while (capturers) *list++ = Move(PopLsb(capturers), ep, EnPassantMove);
        }
    }
    return list;
}

// The moves of every piece of one type to the target squares, captures
// told from the rest by what stands there.
template <Color us, PieceType pt>
Move* PieceMoves(const Position& pos, Move* list, Bitboard target) {
    const Bitboard occupied = pos.Pieces(), enemies = pos.Pieces(~us);
    Bitboard pieces = pos.Pieces(us, pt);
    while (pieces) {
        const int from = PopLsb(pieces);
        Bitboard attacks;
        if constexpr (pt == Knight) attacks = KnightAttacks(from);
        else if constexpr (pt == Bishop) attacks = BishopAttacks(from, occupied);
        else if constexpr (pt == Rook) attacks = RookAttacks(from, occupied);
        else if constexpr (pt == Queen) attacks = QueenAttacks(from, occupied);
        else attacks = KingAttacks(from);
        // The target must leave out our own pieces, since one let through here would be listed as
        // a quiet move.
        attacks &= target;
        Bitboard captures = attacks & enemies, quiets = attacks & ~enemies;
        while (captures) *list++ = Move(from, PopLsb(captures), CaptureMove);
        while (quiets) *list++ = Move(from, PopLsb(quiets), QuietMove);
    }
    return list;
}

// Castling: the right, an empty path, and the king neither in check nor
// passing or landing on an attacked square.
template <Color us>
bool CanCastle(const Position& pos, MoveKind kind) {
    const int base = us == White ? 0 : 56;
    const uint8_t right = kind == KingCastle ? (us == White ? WhiteShort : BlackShort)
                                             : (us == White ? WhiteLong : BlackLong);
    // The right stands for king and rook being on their home squares, which are not looked at
    // again here.
    if (!(pos.Castling() & right) || pos.InCheck()) return false;
    const int rook = kind == KingCastle ? base + 7 : base;
    // On the queen's side this covers the b-file square too: the rook crosses it, so it must be
    // empty.
    if (pos.Pieces() & Between(base + 4, rook)) return false;
    const int step = kind == KingCastle ? 1 : -1;
    // Only the two squares the king touches are tested, f and g or d and c. An attack on b1 or b8
    // does not forbid castling.
    return !pos.Attacked(base + 4 + step, ~us) && !pos.Attacked(base + 4 + 2 * step, ~us);
}

template <Color us, GenType type>
Move* Generate(const Position& pos, Move* list) {
    constexpr Color them = ~us;
    const int king = pos.KingSquare(us);
    if constexpr (type == Evasions) {
        // Any square without an own piece, attacked ones included; IsLegal sorts those out.
        list = PieceMoves<us, King>(pos, list, ~pos.Pieces(us));
        const Bitboard checkers = pos.Checkers();
        if (MoreThanOne(checkers)) return list;
        // Needs at least one checker, so evasions may be generated only in check. With the king on
        // e1 and a rook on e8, the targets are e2 to e7 and e8 itself; against a knight or pawn
        // only its own square remains.
        const Bitboard target = Between(king, Lsb(checkers)) | checkers;
        list = PawnMoves<us, Evasions>(pos, list, target);
        list = PieceMoves<us, Knight>(pos, list, target);
        list = PieceMoves<us, Bishop>(pos, list, target);
        list = PieceMoves<us, Rook>(pos, list, target);
        return PieceMoves<us, Queen>(pos, list, target);
    } else {
        const Bitboard target = type == Captures ? pos.Pieces(them) : ~pos.Pieces();
        list = PawnMoves<us, type>(pos, list, target);
        list = PieceMoves<us, Knight>(pos, list, target);
        list = PieceMoves<us, Bishop>(pos, list, target);
        list = PieceMoves<us, Rook>(pos, list, target);
        list = PieceMoves<us, Queen>(pos, list, target);
        list = PieceMoves<us, King>(pos, list, target);
        if constexpr (type == Quiets) {
            if (pos.Castling() & (us == White ? WhiteShort | WhiteLong : BlackShort | BlackLong)) {
                if (CanCastle<us>(pos, KingCastle)) *list++ = Move(king, king + 2, KingCastle);
                if (CanCastle<us>(pos, QueenCastle)) *list++ = Move(king, king - 2, QueenCastle);
            }
        }
        return list;
    }
}

template <GenType type>
int GenerateFor(const Position& pos, Move* list) {
    const Move* end = pos.SideToMove() == White ? Generate<White, type>(pos, list) : Generate<Black, type>(pos, list);
    return int(end - list);
}

}  // namespace

// The caller's list must have room for all the moves, as nothing here checks its size. The return
// value is the number written.
int Position::GenerateCaptures(Move* list) const { return GenerateFor<Captures>(*this, list); }
int Position::GenerateQuiets(Move* list) const { return GenerateFor<Quiets>(*this, list); }
int Position::GenerateEvasions(Move* list) const { return GenerateFor<Evasions>(*this, list); }

int Position::GenerateLegal(Move* list) const {
    int count;
    if (InCheck()) {
        count = GenerateEvasions(list);
    } else {
        count = GenerateCaptures(list);
        count += GenerateQuiets(list + count);
    }
    // Only moves of the king, of a pinned piece and en passant can expose
    // the king: the evasions already answer the check.
    const Bitboard suspects = Pinned(side_) | Pieces(side_, King);
    // Legal moves are packed to the front of the same list. This count never passes i, so no move
    // is overwritten before it is read.
    int legal = 0;
    for (int i = 0; i < count; i++) {
        const Move m = list[i];
        if ((!(suspects & Bit(m.From())) && m.Kind() != EnPassantMove) || IsLegal(m)) list[legal++] = m;
    }
    return legal;
}

// ---------------------------------------------------------------------------
// Tests of single moves.

bool Position::IsPseudoLegal(Move m) const {
    const int from = m.From(), to = m.To();
    const MoveKind kind = m.Kind();
    const Color us = side_, them = ~us;
    // The board is read before the null move is refused, so even a null move's from square must be
    // a valid index.
    const Piece piece = board_[from];
    if (!m || piece == NoPiece || ColorOf(piece) != us) return false;
    const Piece target = board_[to];
    // With an own piece on the target square neither the quiet nor the capture conditions can
    // hold, so such a move fails without a test of its own.
    const bool enemyThere = target != NoPiece && ColorOf(target) == them;
    const PieceType pt = TypeOf(piece);

    if (kind == KingCastle || kind == QueenCastle) {
        const int home = us == White ? 4 : 60;
        if (from != home || to != (kind == KingCastle ? home + 2 : home - 2)) return false;
        // The evasion test below is skipped because CanCastle already refuses a king in check.
        return us == White ? CanCastle<White>(*this, kind) : CanCastle<Black>(*this, kind);
    }

    if (pt == Pawn) {
        const int up = us == White ? 8 : -8;
        // Decides which kinds fit: a pawn reaching the last rank must carry a promotion kind, and
        // no other pawn move may.
        const bool lastRank = RelativeRank(us, to) == 7;
        const bool push = to == from + up && target == NoPiece;
        const bool capture = (PawnAttacks(us, from) & Bit(to)) && enemyThere;
        switch (kind) {
            case QuietMove: if (lastRank || !push) return false; break;
            case DoublePush:
                if (RelativeRank(us, from) != 1 || to != from + 2 * up || target != NoPiece ||
                    board_[from + up] != NoPiece)
                    return false;
                break;
            case CaptureMove: if (lastRank || !capture) return false; break;
            case EnPassantMove: if (to != EnPassant() || !(PawnAttacks(us, from) & Bit(to))) return false; break;
            case PromoteKnight: case PromoteBishop: case PromoteRook: case PromoteQueen:
                if (!lastRank || !push) return false;
                break;
            case CapturePromoteKnight: case CapturePromoteBishop: case CapturePromoteRook: case CapturePromoteQueen:
                if (!lastRank || !capture) return false;
                break;
            default: return false;
        }
    } else {
        if (kind == QuietMove) {
            if (target != NoPiece) return false;
        } else if (kind == CaptureMove) {
            if (!enemyThere) return false;
        } else {
            return false;
        }
        // Sliders are traced through the present occupancy, so a stored move whose path has since
        // been blocked fails here.
        if (!(Attacks(pt, from, Pieces()) & Bit(to))) return false;
    }

    // In check the generator gives evasions only: with two checkers king
    // moves, else king moves and moves that take the checker or block.
    const Bitboard checkers = Checkers();
    if (checkers && pt != King) {
        if (MoreThanOne(checkers)) return false;
        const Bitboard target2 = Between(KingSquare(us), Lsb(checkers)) | checkers;
        if (kind == EnPassantMove) return (target2 & (Bit(to ^ 8) | Bit(to))) != 0;
        if (!(target2 & Bit(to))) return false;
    }
    return true;
}

bool Position::EnPassantLegal(int from, int to) const {
    const Color us = side_;
    // Flipping bit 3 swaps the third rank with the fourth and the sixth with the fifth, so it
    // serves both colours: e6 (44) gives e5 (36), e3 (20) gives e4 (28).
    const int captured = to ^ 8;
    // Two pawns can leave one rank at once, which the pin test cannot see. With our king on a5,
    // our pawn on d5, theirs on e5 and a rook on h5, neither pawn is pinned alone, yet taking
    // exposes the king.
    const Bitboard occupied = (Pieces() ^ Bit(from) ^ Bit(captured)) | Bit(to);
    // The taken pawn is still in the enemy's piece set, so it is masked out lest it count as an
    // attacker.
    return !(AttackersTo(KingSquare(us), occupied) & Pieces(~us) & ~Bit(captured));
}

bool Position::IsLegal(Move m) const {
    const Color us = side_;
    const int from = m.From(), to = m.To();
    const int king = KingSquare(us);
    if (m.Kind() == EnPassantMove) return EnPassantLegal(from, to);
    if (from == king) {
        if (m.IsCastle()) return true;  // its squares were checked by the generator
        // The king is lifted off so that sliders see through its old square: checked on e4 by a
        // rook on e8, it may not step back to e3.
        const Bitboard occupied = Pieces() ^ Bit(from);
        const Color them = ~us;
        return !((PawnAttacks(us, to) & Pieces(them, Pawn)) | (KnightAttacks(to) & Pieces(them, Knight)) |
                 (KingAttacks(to) & Pieces(them, King)) |
                 (BishopAttacks(to, occupied) & (Pieces(them, Bishop) | Pieces(them, Queen))) |
                 (RookAttacks(to, occupied) & (Pieces(them, Rook) | Pieces(them, Queen))));
    }
    // A move that is not an evasion, from a caller that generated captures
    // in check, is refused here rather than trusted.
    if (const Bitboard checkers = Checkers()) {
        if (MoreThanOne(checkers)) return false;
        if (!((Between(king, Lsb(checkers)) | checkers) & Bit(to))) return false;
    }
    // A pinned piece may still move along the line through its king. With the king on e1 and an
    // enemy rook on e8, our rook goes from e2 to e5 but not to d2.
    return !(Pinned(us) & Bit(from)) || (Line(from, to) & Bit(king));
}

bool Position::GivesCheck(Move m) const {
    const StateInfo& s = CheckInfo();
    const Color us = side_;
    const int from = m.From(), to = m.To();
    const MoveKind kind = m.Kind();
    const int enemyKing = KingSquare(~us);

    if (kind == KingCastle || kind == QueenCastle) {
        const int rookFrom = kind == KingCastle ? to + 1 : to - 2;
        const int rookTo = kind == KingCastle ? to - 1 : to + 1;
        // The king has to leave its old square here: after castling short, the rook on f1 can
        // check a king on b1 only across the vacated e1.
        const Bitboard occupied = (Pieces() ^ Bit(from) ^ Bit(rookFrom)) | Bit(to) | Bit(rookTo);
        return (RookAttacks(rookTo, occupied) & Bit(enemyKing)) != 0;
    }
    const PieceType pt = TypeOf(board_[from]);
    // Promotions are left out because the piece on the board is still a pawn, whose checking
    // squares say nothing of the new piece.
    if (!m.IsPromotion() && (s.checkSquares[pt] & Bit(to))) return true;
    // Discovered: the piece leaves the line between a slider and the king.
    if ((s.blockers[~us] & Bit(from)) && !(Line(from, to) & Bit(enemyKing))) return true;
    // The pawn's old square is emptied first: a queen made on e8 by the pawn from e7 checks a king
    // on e5 through e7.
    if (m.IsPromotion()) return (Attacks(m.Promoted(), to, Pieces() ^ Bit(from)) & Bit(enemyKing)) != 0;
    if (kind == EnPassantMove) {
        // The blockers test above looked only at the moving pawn. Here the captured pawn goes too,
        // which may open a line to the enemy king, so the sliders are traced again from that king.
        const Bitboard occupied = (Pieces() ^ Bit(from) ^ Bit(to ^ 8)) | Bit(to);
        return ((RookAttacks(enemyKing, occupied) & (Pieces(us, Rook) | Pieces(us, Queen))) |
                (BishopAttacks(enemyKing, occupied) & (Pieces(us, Bishop) | Pieces(us, Queen)))) != 0;
    }
    return false;
}

}  // namespace full
