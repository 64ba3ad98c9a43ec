// SPDX-License-Identifier: GPL-3.0-or-later
// Making and unmaking moves. Everything that can be carried per ply (key,
// castling rights, en-passant square, last irreversible ply) lives in the
// ply-indexed histories, so UnmakeMove restores only the board, the lists and
// the two running sums.
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/movetext.h"

namespace {

// The moving piece's tables. GetEvalTable and GetHashTable report a code
// without a kind bit, which a corrupt move would bring here.
inline const int16_t* Pst(Piece piece, uint8_t colour) { return GetEvalTable(piece, colour); }
inline const uint64_t* Keys(Piece piece, uint8_t colour) { return GetHashTable(piece, colour); }

// The castling rights a move keeps by its squares: a move from or to a
// rook's corner takes that corner's right.
struct CornerTable {
    uint8_t keep[squareEntries];
    constexpr CornerTable() : keep() {
        for (int s = 0; s < squareEntries; s++) keep[s] = WS | WL | BS | BL;
        keep[H1] = uint8_t(~WS & 15);
        keep[A1] = uint8_t(~WL & 15);
        keep[H8] = uint8_t(~BS & 15);
        keep[A8] = uint8_t(~BL & 15);
    }
};
constexpr CornerTable corners;

inline void AddToSum(uint8_t colour, int delta) {
    pieceSquareSum[colour] = int16_t(pieceSquareSum[colour] + delta);
}

// Removes the square's entry from the colour's list: the last live entry
// takes its slot.
inline void RemoveFromList(uint8_t colour, Square square) {
    uint8_t slot = pieceIndex[square];
    uint8_t last = --pieceCount[colour];
    pieceList[colour][slot] = pieceList[colour][last];
    pieceIndex[pieceList[colour][slot].square] = slot;
}

inline void AppendToList(uint8_t colour, Square square, Piece piece) {
    uint8_t slot = pieceCount[colour]++;
    pieceList[colour][slot] = {square, piece};
    pieceIndex[square] = slot;
}

// Moves a piece on the board, in its list entry and in its bitboard.
inline void Relocate(uint8_t colour, Square from, Square to) {
    pieceBitboards[board[from]] ^= SquareBit(from) | SquareBit(to);
    board[to] = board[from];
    board[from] = EMPTY;
    uint8_t slot = pieceIndex[from];
    pieceIndex[to] = slot;
    pieceIndex[from] = 0;
    pieceList[colour][slot].square = to;
}

#ifdef TINHAWK_CHECKS
// What a make/unmake pair must give back, per ply. material and
// pieceSquareSum are left out: a search between a move and its take-back
// rebuilds the sums and may change piece values and the capture bonus, so
// they differ on purpose (tests that keep values fixed check them from
// scratch through PositionFault).
struct PlySnapshot {
    uint8_t board[boardEntries];
    uint8_t pieceCount[2];
    Square kingSquare[2];
    uint64_t key;
};
PlySnapshot snapshots[maxPly];

void TakeSnapshot(uint16_t ply) {
    PlySnapshot& s = snapshots[ply];
    memcpy(s.board, board, sizeof board);
    memcpy(s.pieceCount, pieceCount, sizeof pieceCount);
    memcpy(s.kingSquare, kingSquare, sizeof kingSquare);
    s.key = hashHistory[ply];
}

void CompareSnapshot(uint16_t ply) {
    const PlySnapshot& s = snapshots[ply];
    if (memcmp(s.board, board, sizeof board)) CheckFailed("UnmakeMove", "board not restored");
    if (memcmp(s.pieceCount, pieceCount, sizeof pieceCount))
        CheckFailed("UnmakeMove", "pieceCount not restored");
    if (memcmp(s.kingSquare, kingSquare, sizeof kingSquare))
        CheckFailed("UnmakeMove", "kingSquare not restored");
    if (s.key != hashHistory[ply]) CheckFailed("UnmakeMove", "key not restored");
}
#endif

// The make and the key of the position after a move share one body, so
// that the key's rules are written once: KeyAfter instantiates it with every
// change to the position left out (all the key reads come from the position
// before the move and the histories of its ply). Most moves are neither
// castlings nor promotions nor en-passant captures; with special false the
// body leaves those steps out, which frees registers for the common ones.
constexpr uint8_t specialFlags = SHORT_CASTLE | LONG_CASTLE | EN_PASSANT | PROMOTION;

template <bool make, bool special = true>
[[gnu::always_inline]] inline uint64_t MakeOrKey(const Move& move) {
    const Move m = move;  // the argument may be a history entry rewritten below
    uint16_t p = gamePly;
    uint16_t n = uint16_t(p + 1);
    uint8_t s = sideToMove;
    uint8_t o = s ^ 1;
#ifdef TINHAWK_CHECKS
    if constexpr (make) {
        if (n >= maxPly) CheckFailed("MakeMove", "ply beyond the histories");
        // Only a position that cannot arise in a game lets a king be taken.
        if ((m.flags & CAPTURE) && !(m.flags & EN_PASSANT) && (board[m.to] & KING))
            CheckFailed("MakeMove", "a king captured");
        TakeSnapshot(p);
    }
#endif

    // 1. Destination, and the move with what its text is made from,
    // unless it is stored already.
    Piece piece = board[m.from];
    if constexpr (make) {
        lastTo = m.to;
        if (!(p < redoLimit && SameMove(moveHistory[p], m))) {
            notationHistory[p] = NotationRecord{piece, movetext::ContextNow()};
            moveHistory[p] = m;
            redoLimit = n;
        }
    }

    // 2. The new ply starts from the old one.
    uint8_t rights = castlingHistory[p];
    uint64_t key = hashHistory[p];
    if constexpr (make) {
        gamePly = n;
        irreversiblePly[n] = ((piece & PAWN) || m.captured) ? n : irreversiblePly[p];
    }

    // 3. The moving piece.
    if constexpr (make) {
        const int16_t* pst = Pst(piece, s);
        AddToSum(s, pst[m.to] - pst[m.from]);
    }
    const uint64_t* keys = Keys(piece, s);
    key ^= keys[m.from] ^ keys[m.to];

    // 4. Castling rights lost by a corner square or a king move; each
    //    lost right's key leaves the key (in any order: keys are XORed).
    if constexpr (make)
        if (piece & KING) kingSquare[s] = m.to;
    if (rights) {
        uint8_t kept = rights & corners.keep[m.from] & corners.keep[m.to];
        if (piece & KING) kept &= s == WHITE ? uint8_t(BS | BL) : uint8_t(WS | WL);
        if (uint8_t lost = rights ^ kept) {
            if (lost & WS) key ^= castlingHashTable[WHITE][0];
            if (lost & WL) key ^= castlingHashTable[WHITE][1];
            if (lost & BS) key ^= castlingHashTable[BLACK][0];
            if (lost & BL) key ^= castlingHashTable[BLACK][1];
            rights = kept;
        }
    }
    if constexpr (make) castlingHistory[n] = rights;

    // 5. The captured piece leaves; an en-passant victim earns no bonus.
    if (special && (m.flags & EN_PASSANT)) {
        Square q = pawnPushTargets[o][m.to][0];
        Piece pawn = Piece(PAWN | o);
        key ^= Keys(pawn, o)[q];
        if constexpr (make) {
            Piece victim = board[q];
            material[o] -= pieceValue[victim & 127];
            pieceBitboards[victim] ^= SquareBit(q);
            board[q] = EMPTY;
            RemoveFromList(o, q);
            AddToSum(o, -Pst(pawn, o)[q]);
        }
    } else if (m.flags & CAPTURE) {
        Piece victim = board[m.to];
        key ^= Keys(victim, o)[m.to];
        if constexpr (make) {
            material[o] -= pieceValue[victim & 127];
            pieceBitboards[victim] ^= SquareBit(m.to);
            RemoveFromList(o, m.to);
            AddToSum(o, -(Pst(victim, o)[m.to] + captureBonus));
        }
    }

    // 6. The castling rook.
    if (special && (m.flags & (SHORT_CASTLE | LONG_CASTLE))) {
        const bool shortSide = m.flags & SHORT_CASTLE;
        const Castling& castling = castlings[s][shortSide ? 0 : 1];
        Piece rook = Piece(ROOK | s);
        if constexpr (make) {
            const int16_t* rookPst = Pst(rook, s);
            AddToSum(s, (shortSide ? castlingIncentive : castlingIncentive / 2) + rookPst[castling.rookTo] -
                            rookPst[castling.rookFrom]);
            Relocate(s, castling.rookFrom, castling.rookTo);
        }
        const uint64_t* rookKeys = Keys(rook, s);
        key ^= rookKeys[castling.rookTo] ^ rookKeys[castling.rookFrom];
    }

    // 7. Promotion: the pawn becomes the new piece on its way.
    if (special && (m.flags & PROMOTION)) {
        Piece q = m.promotion;
        key ^= Keys(q, s)[m.to] ^ Keys(piece, s)[m.to];
        if constexpr (make) {
            board[m.from] = q;
            pieceBitboards[piece] ^= SquareBit(m.from);
            pieceBitboards[q] ^= SquareBit(m.from);
            material[s] += pieceValue[q & 127] - pieceValue[piece & 127];
            pieceList[s][pieceIndex[m.from]].piece = q;
            AddToSum(s, Pst(q, s)[m.to] - Pst(piece, s)[m.to]);
            piece = q;
        }
    }

    // 8. The piece arrives.
    if constexpr (make) {
        pieceBitboards[piece] ^= SquareBit(m.from) | SquareBit(m.to);
        board[m.to] = piece;
        board[m.from] = EMPTY;
        uint8_t slot = pieceIndex[m.from];
        pieceIndex[m.to] = slot;
        pieceList[s][slot].square = m.to;
        pieceIndex[m.from] = 0;
    }

    // 9. En-passant square: the new one enters the key, the old one leaves.
    if (m.flags & DOUBLE_STEP) {
        key ^= enPassantHashTable[FileOf(m.from)];
        if constexpr (make) epHistory[n] = pawnPushTargets[s][m.from][0];
    } else {
        if constexpr (make) epHistory[n] = NO_EP;
    }
    if (epHistory[p] != NO_EP) key ^= enPassantHashTable[FileOf(epHistory[p])];

    // 10. Side to move.
    key ^= movedHash;
    if constexpr (make) {
        hashHistory[n] = key;
        sideToMove = o;
#ifdef TINHAWK_CHECKS
        if (const char* fault = PositionFault(0)) CheckFailed("MakeMove", fault);
#endif
    }
    return key;
}

}  // namespace

void MakeMove(const Move& move) {
    if (move.flags & specialFlags) [[unlikely]]
        MakeOrKey<true, true>(move);
    else
        MakeOrKey<true, false>(move);
}

uint64_t KeyAfter(const Move& move) {
    return (move.flags & specialFlags) ? MakeOrKey<false, true>(move) : MakeOrKey<false, false>(move);
}

namespace {

// The take-back, split like the make: special false leaves out the steps of
// castlings, promotions and en-passant captures.
template <bool special>
[[gnu::always_inline]] inline void UnmakeBody(uint16_t p, const Move m) {

    // 1. Ply and side.
    gamePly = p;
    lastTo = p > 0 ? moveHistory[p - 1].to : 0;
    sideToMove ^= 1;
    uint8_t s = sideToMove;
    uint8_t o = s ^ 1;

    // 2. The piece goes back.
    Relocate(s, m.to, m.from);
    Piece piece = board[m.from];
    if (piece & KING) kingSquare[s] = m.from;

    // 3. A promoted piece becomes the pawn again.
    if (special && (m.flags & PROMOTION)) {
        Piece pawn = Piece(PAWN | s);
        board[m.from] = pawn;
        pieceBitboards[piece] ^= SquareBit(m.from);
        pieceBitboards[pawn] ^= SquareBit(m.from);
        material[s] += pieceValue[pawn] - pieceValue[piece & 127];
        pieceList[s][pieceIndex[m.from]].piece = pawn;
        AddToSum(s, -(Pst(piece, s)[m.to] - Pst(pawn, s)[m.to]));
        piece = pawn;
    }

    // 4. The castling rook goes back.
    if (special && (m.flags & (SHORT_CASTLE | LONG_CASTLE))) {
        const bool shortSide = m.flags & SHORT_CASTLE;
        const Castling& castling = castlings[s][shortSide ? 0 : 1];
        const int16_t* rookPst = Pst(Piece(ROOK | s), s);
        AddToSum(s, -((shortSide ? castlingIncentive : castlingIncentive / 2) - rookPst[castling.rookFrom] +
                      rookPst[castling.rookTo]));
        Relocate(s, castling.rookTo, castling.rookFrom);
    }

    // 5. The captured piece comes back at the end of its colour's list.
    Piece c = m.captured;
    if (special && (m.flags & EN_PASSANT)) {
        Square q = pawnPushTargets[o][m.to][0];
        material[o] += pieceValue[c & 127];
        AppendToList(o, q, c);
        board[q] = c;
        pieceBitboards[c] ^= SquareBit(q);
        AddToSum(o, Pst(Piece(PAWN | o), o)[q]);
    } else if (m.flags & CAPTURE) {
        board[m.to] = c;
        pieceBitboards[c] ^= SquareBit(m.to);
        material[o] += pieceValue[c & 127];
        AppendToList(o, m.to, c);
        AddToSum(o, captureBonus + Pst(c, o)[m.to]);
    }

    // 6. The moving piece's square term.
    const int16_t* pst = Pst(piece, s);
    AddToSum(s, -(pst[m.to] - pst[m.from]));
}

}  // namespace

void UnmakeMove() {
#ifdef TINHAWK_CHECKS
    if (gamePly == 0 || gamePly > redoLimit) CheckFailed("UnmakeMove", "no move stored below this ply");
#endif
    const uint16_t p = uint16_t(gamePly - 1);
    const Move m = moveHistory[p];
    if (m.flags & specialFlags) [[unlikely]]
        UnmakeBody<true>(p, m);
    else
        UnmakeBody<false>(p, m);
#ifdef TINHAWK_CHECKS
    CompareSnapshot(p);
    if (const char* fault = PositionFault(0)) CheckFailed("UnmakeMove", fault);
#endif
}
