// SPDX-License-Identifier: GPL-3.0-or-later
// The position's set-up from FEN and back, its keys, make and unmake, and
// the draw rules. Generation and the legality and check tests are in
// movegen.cpp, the exchange evaluator in see.cpp.
#include "full/position.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace full {
namespace {

// Zobrist keys, made at compile time from a fixed seed: the same in every
// run and build, read-only. Entries of codes that are no piece stay 0, so
// that hashing "no piece" changes nothing.
struct Zobrist {
    // Indexed by the raw piece code, so the row of NoPiece exists and is zero. KeyAfter and the
    // recounts hash empty squares through it without a test.
    uint64_t piece[pieceCodes][64];
    uint64_t castling[16];  // one per set of rights, the rights' keys xored
    uint64_t enPassant[8];  // by file
    uint64_t side;          // Black to move
};

// Each call adds an odd constant to the state, wrapping modulo 2^64, and then mixes a copy by
// reversible steps. No value can therefore repeat before the state itself does.
constexpr uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr Zobrist MakeZobrist() {
    Zobrist z{};
    uint64_t state = 0x54696E4861776B21ull;
    // The order of the draws fixes which key goes where: pieces first, then the four rights, the
    // files and the side. Moving or adding a draw changes every key after it.
    for (int c = White; c <= Black; c++)
        for (int t = Pawn; t <= King; t++)
            for (int sq = 0; sq < 64; sq++) z.piece[MakePiece(Color(c), PieceType(t))][sq] = SplitMix(state);
    uint64_t rights[4] = {};
    for (uint64_t& key : rights) key = SplitMix(state);
    // Set 5 (binary 0101), for example, gets rights[0] ^ rights[2], and set 0 stays 0. A change of
    // rights then takes two xors, the old set out and the new one in.
    for (int set = 0; set < 16; set++)
        for (int i = 0; i < 4; i++)
            if (set & (1 << i)) z.castling[set] ^= rights[i];
    for (uint64_t& key : z.enPassant) key = SplitMix(state);
    z.side = SplitMix(state);
    return z;
}

constexpr Zobrist zobrist = MakeZobrist();

// The rights that survive a move from or to each square.
constexpr auto castlingKept = [] {
    std::array<uint8_t, 64> kept{};
    kept.fill(WhiteShort | WhiteLong | BlackShort | BlackLong);
    // MakeMove masks the rights with the entries of both from and to, so a rook captured at home
    // loses its right just like one that moves. A rook going from square 0 to square 56 clears
    // both long rights at once.
    kept[0] &= uint8_t(~WhiteLong);
    kept[4] &= uint8_t(~(WhiteShort | WhiteLong));
    kept[7] &= uint8_t(~WhiteShort);
    kept[56] &= uint8_t(~BlackLong);
    kept[60] &= uint8_t(~(BlackShort | BlackLong));
    kept[63] &= uint8_t(~BlackShort);
    return kept;
}();

// The index of a letter is its PieceType. SetFen turns letters into types by it and Fen does the
// reverse, so the order must follow the enum.
constexpr char pieceLetters[] = "PNBRQK";

// The castling rook's squares for the king's move.
constexpr int CastleRookFrom(int kingTo) { return FileOf(kingTo) == 6 ? kingTo + 1 : kingTo - 2; }
// For a king landing on 6 the rook goes from 7 to 5, and for one landing on 2 it goes from 0 to 3.
// Black's squares work the same way, 56 higher.
constexpr int CastleRookTo(int kingTo) { return FileOf(kingTo) == 6 ? kingTo - 1 : kingTo + 1; }

// The count stops at 255, because wrapping to 0 in its byte would look like a fresh start of the
// fifty-move count.
uint8_t Increment(uint8_t plies) { return plies < 255 ? uint8_t(plies + 1) : plies; }

bool ParseCount(std::string_view text, int& value) {
    // Nine digits make at most 999999999, which fits a 32-bit int, so the conversion below cannot
    // overflow and its result needs no check. Signs and blanks are refused as well.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return true;
}

}  // namespace

// The weights must be set before SetFen runs, as it copies this position and its recount reads
// them for the sums.
Position::Position() : board_{}, byType_{}, byColor_{}, count_{}, weights_(&weights) { SetFen(startFen); }

// ---------------------------------------------------------------------------
// Pieces and the incremental sums.

void Position::AddPsq(Piece p, int sq, int sign) {
    const PieceType t = TypeOf(p);
    const Color c = ColorOf(p);
    const Pair& material = weights_->material[t];
    // The tables are written from White's side, so Black's squares are flipped. With Black's sign
    // turned as well, the sums are White's total minus Black's.
    const Pair& square = weights_->pieceSquare[t][c == White ? sq : Flip(sq)];
    if (c == Black) sign = -sign;
    psqMg_ += sign * (material.mg + square.mg);
    psqEg_ += sign * (material.eg + square.eg);
}

// Callers pass false for sums when psqMg_ and psqEg_ are restored from a saved state afterwards,
// as UnmakeMove does. The square must be empty: a piece already there would stay in its bitboards
// and its count.
template <bool sums>
void Position::PutPiece(Piece p, int sq) {
    board_[sq] = p;
    byType_[TypeOf(p)] |= Bit(sq);
    byColor_[ColorOf(p)] |= Bit(sq);
    count_[p]++;
    if constexpr (sums) AddPsq(p, sq, 1);
}

template <bool sums>
void Position::RemovePiece(int sq) {
    const Piece p = board_[sq];
    board_[sq] = NoPiece;
    // The xor clears the bits only because they are known to be set, so the square must hold a
    // piece.
    byType_[TypeOf(p)] ^= Bit(sq);
    byColor_[ColorOf(p)] ^= Bit(sq);
    count_[p]--;
    if constexpr (sums) AddPsq(p, sq, -1);
}

template <bool sums>
void Position::MovePiece(int from, int to) {
    const Piece p = board_[from];
    // One xor with both bits clears from and sets to. It needs an empty target, so a captured
    // piece has to be removed before the capturer moves.
    const Bitboard both = Bit(from) | Bit(to);
    board_[from] = NoPiece;
    board_[to] = p;
    byType_[TypeOf(p)] ^= both;
    byColor_[ColorOf(p)] ^= both;
    if constexpr (!sums) return;
    const PieceType t = TypeOf(p);
    const bool white = ColorOf(p) == White;
    // The material value is the same on both squares and cancels out, which leaves only the
    // difference between the two square values.
    const Pair& a = weights_->pieceSquare[t][white ? from : Flip(from)];
    const Pair& b = weights_->pieceSquare[t][white ? to : Flip(to)];
    const int sign = white ? 1 : -1;
    psqMg_ += sign * (b.mg - a.mg);
    psqEg_ += sign * (b.eg - a.eg);
}

// Bitboards, counts and sums from board_ alone.
void Position::Recount() {
    // Everything derived is cleared first, since PutPiece only adds to what it finds.
    std::fill(std::begin(byType_), std::end(byType_), 0);
    std::fill(std::begin(byColor_), std::end(byColor_), 0);
    std::fill(std::begin(count_), std::end(count_), 0);
    psqMg_ = psqEg_ = 0;
    for (int sq = 0; sq < 64; sq++) {
        const Piece p = board_[sq];
        if (p != NoPiece) PutPiece(p, sq);
    }
}

void Position::SetCheckInfo(StateInfo& s) const {
    const Bitboard occupied = Pieces();
    for (Color c : {White, Black}) {
        const int ksq = KingSquare(c);
        // The rays are cast on an empty board, so that enemy sliders are found even with pieces
        // standing between them and the king.
        Bitboard snipers = ((RookAttacks(ksq, 0) & Pieces(Rook, Queen)) |
                            (BishopAttacks(ksq, 0) & Pieces(Bishop, Queen))) & Pieces(~c);
        Bitboard blockers = 0;
        while (snipers) {
            // Exactly one piece in between makes a blocker, whichever side owns it: the king's own
            // is pinned, the slider's own can uncover a check. With nothing in between, the slider
            // gives check itself and adds no blocker.
            const Bitboard between = Between(ksq, PopLsb(snipers)) & occupied;
            if (between && !MoreThanOne(between)) blockers |= between;
        }
        s.blockers[c] = blockers;
    }
    const int enemyKing = KingSquare(~side_);
    // The attacks are taken backwards from the king: a pawn of the side to move gives check from
    // just those squares that an enemy pawn on the king's square would attack.
    s.checkSquares[Pawn] = PawnAttacks(~side_, enemyKing);
    s.checkSquares[Knight] = KnightAttacks(enemyKing);
    s.checkSquares[Bishop] = BishopAttacks(enemyKing, occupied);
    s.checkSquares[Rook] = RookAttacks(enemyKing, occupied);
    s.checkSquares[Queen] = s.checkSquares[Bishop] | s.checkSquares[Rook];
    // A king never gives check by itself. One that uncovers a check is found through the blockers.
    s.checkSquares[King] = 0;
    s.checkInfoReady = true;
}

// ---------------------------------------------------------------------------
// FEN.

bool Position::SetFen(std::string_view fen, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };

    // The fields are views into the caller's text, with runs of blanks skipped. The last two may
    // be missing, and the counters then take their defaults.
    std::string_view fields[6];
    int fieldCount = 0;
    for (size_t i = 0; i < fen.size();) {
        if (fen[i] == ' ' || fen[i] == '\t') {
            i++;
            continue;
        }
        size_t end = i;
        while (end < fen.size() && fen[end] != ' ' && fen[end] != '\t') end++;
        if (fieldCount == 6) return fail("more than six fields");
        fields[fieldCount++] = fen.substr(i, end - i);
        i = end;
    }
    if (fieldCount < 4) return fail("fewer than four fields (placement, side, castling, en passant)");

    // The copy is filled and checked; *this changes only when all is well.
    Position next(*this);
    std::fill(std::begin(next.board_), std::end(next.board_), NoPiece);
    int rank = 7, file = 0;
    for (char c : fields[0]) {
        if (c == '/') {
            // A slash is accepted only after a full rank and never after the last one, so the
            // placement cannot run below rank 0.
            if (file != 8 || rank == 0) return fail("a rank of the placement is not eight squares long");
            rank--;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return fail("a rank of the placement is longer than eight squares");
        } else {
            // Clearing bit 0x20 folds small letters onto capitals: 'n' becomes 'N', found at index
            // 1, the knight. The case of the original letter gives the colour.
            const char* letter = std::char_traits<char>::find(pieceLetters, 6, char(c & ~0x20));
            if (!letter || (c & ~0x20) < 'A' || (c & ~0x20) > 'Z') return fail("an unknown piece letter");
            if (file == 8) return fail("a rank of the placement is longer than eight squares");
            const Color color = c >= 'a' ? Black : White;
            next.board_[MakeSquare(file, rank)] = MakePiece(color, PieceType(letter - pieceLetters));
            file++;
        }
    }
    if (rank != 0 || file != 8) return fail("the placement does not have eight ranks of eight squares");
    // The tests that follow ask for counts, bitboards and attacks, which are derived from the
    // board only here.
    next.Recount();

    if (next.Count(White, King) != 1 || next.Count(Black, King) != 1) return fail("a side without exactly one king");
    if (next.Pieces(Pawn) & (rank1 | rank8)) return fail("a pawn on the first or last rank");
    for (Color c : {White, Black})
        if (PopCount(next.Pieces(c)) > 16 || next.Count(c, Pawn) > 8) return fail("more than 16 pieces or 8 pawns a side");

    if (fields[1] == "w") next.side_ = White;
    else if (fields[1] == "b") next.side_ = Black;
    else return fail("the side to move is neither w nor b");
    if (next.Attacked(next.KingSquare(~next.side_), next.side_)) return fail("the side not to move is in check");

    uint8_t castling = 0;
    if (fields[2] != "-") {
        for (char c : fields[2]) {
            const char* letter = std::char_traits<char>::find("KQkq", 4, c);
            if (!letter) return fail("castling rights other than K, Q, k, q or -");
            // The bits follow the order K, Q, k, q. The rows of homePieces and homeSquares below
            // and the loop in Fen use the same order and must change together.
            const uint8_t right = uint8_t(1 << (letter - "KQkq"));
            if (castling & right) return fail("a castling right given twice");
            castling |= right;
        }
    }
    // A right needs its king and rook at home; a GUI that sends more is
    // believed only as far as the board allows.
    const Piece homePieces[4][2] = {{MakePiece(White, King), MakePiece(White, Rook)},
                                    {MakePiece(White, King), MakePiece(White, Rook)},
                                    {MakePiece(Black, King), MakePiece(Black, Rook)},
                                    {MakePiece(Black, King), MakePiece(Black, Rook)}};
    const int homeSquares[4][2] = {{4, 7}, {4, 0}, {60, 63}, {60, 56}};
    for (int i = 0; i < 4; i++)
        if (next.board_[homeSquares[i][0]] != homePieces[i][0] || next.board_[homeSquares[i][1]] != homePieces[i][1])
            castling &= uint8_t(~(1 << i));

    int enPassant = -1;
    if (fields[3] != "-") {
        const std::string_view ep = fields[3];
        // The square lies behind a pawn the other side has just pushed, so it is on the sixth rank
        // with White to move and on the third with Black to move.
        const char rankLetter = next.side_ == White ? '6' : '3';
        if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || ep[1] != rankLetter)
            return fail("an en-passant square that no double push of the side not to move can leave");
        enPassant = MakeSquare(ep[0] - 'a', ep[1] - '1');
    }

    int fifty = 0, moveNumber = 1;
    if (fieldCount > 4 && !ParseCount(fields[4], fifty)) return fail("the half-move clock is not a number");
    if (fieldCount > 5 && !ParseCount(fields[5], moveNumber)) return fail("the move number is not a number");
    // A move number of 0 is raised to 1, which keeps startPly_ from going negative.
    moveNumber = std::max(moveNumber, 1);

    StateInfo s{};
    s.move = Move();
    s.captured = NoPiece;
    s.moved = NoPiece;
    s.castling = castling;
    s.enPassant = -1;
    s.fifty = uint8_t(std::min(fifty, 255));
    // No earlier positions are known here. Starting from 0 keeps IsDraw from looking back past the
    // first state, whatever the half-move clock says.
    s.pliesFromNull = 0;
    next.states_.assign(1, s);
    // Kept only when a capture there is legal, as after a move (MakeMove),
    // so that the key of a position does not depend on how it was reached.
    if (enPassant >= 0) {
        // Flipping bit 3 moves one rank and flipping bits 3 and 4 gives the start square. For e3,
        // square 20, the pawn stands on 28 (e4) and came from 12 (e2); for e6, square 44, the
        // results are 36 and 52.
        const int pushed = enPassant ^ 8;
        const int origin = enPassant ^ 24;  // the pushed pawn's square before the push
        if (next.board_[pushed] == MakePiece(~next.side_, Pawn) && next.board_[enPassant] == NoPiece &&
            next.board_[origin] == NoPiece) {
            Bitboard capturers = PawnAttacks(~next.side_, enPassant) & next.Pieces(next.side_, Pawn);
            while (capturers)
                if (next.EnPassantLegal(PopLsb(capturers), enPassant)) {
                    next.states_[0].enPassant = int8_t(enPassant);
                    break;
                }
        }
    }

    StateInfo& state = next.states_[0];
    // The key is built here in full, and MakeMove then only updates it. Both must hash the same
    // parts, and Consistent compares the two.
    state.key = next.side_ == Black ? zobrist.side : 0;
    state.pawnKey = 0;
    for (int sq = 0; sq < 64; sq++) {
        const Piece p = next.board_[sq];
        state.key ^= zobrist.piece[p][sq];
        if (TypeOf(p) == Pawn && p != NoPiece) state.pawnKey ^= zobrist.piece[p][sq];
    }
    state.key ^= zobrist.castling[castling];
    if (state.enPassant >= 0) state.key ^= zobrist.enPassant[FileOf(state.enPassant)];
    state.checkers = next.AttackersTo(next.KingSquare(next.side_), next.Pieces()) & next.Pieces(~next.side_);
    next.SetCheckInfo(state);
    // Counts half-moves from the start of the game: move 12 with Black to move gives 2 * 11 + 1 =
    // 23, which Fen turns back into 1 + 23 / 2 = 12.
    next.startPly_ = 2 * (moveNumber - 1) + (next.side_ == Black);

    // Adopted field by field, so that the history keeps the room reserved.
    std::copy(std::begin(next.board_), std::end(next.board_), board_);
    std::copy(std::begin(next.byType_), std::end(next.byType_), byType_);
    std::copy(std::begin(next.byColor_), std::end(next.byColor_), byColor_);
    std::copy(std::begin(next.count_), std::end(next.count_), count_);
    side_ = next.side_;
    psqMg_ = next.psqMg_;
    psqEg_ = next.psqEg_;
    startPly_ = next.startPly_;
    // Clearing a vector keeps its capacity, where assigning the copy's vector could lose it. The
    // reference state points into next, so it stays valid through this.
    states_.clear();
    states_.push_back(state);
    return true;
}

std::string Position::Fen() const {
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const Piece p = board_[MakeSquare(file, rank)];
            if (p == NoPiece) {
                empty++;
                continue;
            }
            // A run of empty squares is written when a piece ends it, and once more after the loop
            // when it reaches the edge of the board.
            if (empty) fen += char('0' + empty);
            empty = 0;
            const char letter = pieceLetters[TypeOf(p)];
            fen += ColorOf(p) == White ? letter : char(letter | 0x20);
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    fen += side_ == White ? " w " : " b ";
    const uint8_t castling = Castling();
    if (!castling) fen += '-';
    for (int i = 0; i < 4; i++)
        if (castling & (1 << i)) fen += "KQkq"[i];
    fen += ' ';
    // The square appears only if a capture there is legal, so the text may show '-' where the FEN
    // that was read named a square.
    if (EnPassant() >= 0) {
        fen += char('a' + FileOf(EnPassant()));
        fen += char('1' + RankOf(EnPassant()));
    } else {
        fen += '-';
    }
    fen += ' ' + std::to_string(Fifty()) + ' ' + std::to_string(1 + (startPly_ + Ply()) / 2);
    return fen;
}

// ---------------------------------------------------------------------------
// Moves between the layers.

Move Position::FromPlain(const PlainMove& move) const {
    // The move is looked up among the legal ones, which supplies the kind (capture, castling, en
    // passant) that a plain move does not carry. Squares beyond 63 and moves that are not legal
    // give no move.
    if (move.IsNone() || move.from > 63 || move.to > 63) return Move();
    Move list[maxMoves];
    const int count = GenerateLegal(list);
    for (int i = 0; i < count; i++) {
        const PlainMove plain = ToPlain(list[i]);
        if (plain == move) return list[i];
    }
    return Move();
}

bool Position::PlayPlainMove(const PlainMove& move) {
    const Move m = FromPlain(move);
    if (!m) return false;
    MakeMove(m);
    // MakeMove leaves the check information marked as not ready, so it is asked for at once here.
    CheckInfo();
    return true;
}

PlainMove Position::ToPlain(Move move) {
    PlainMove plain;
    if (!move) return plain;
    plain.from = uint8_t(move.From());
    plain.to = uint8_t(move.To());
    // The letters follow the piece types from the knight up, so a knight gives index 0 and a queen
    // index 3.
    if (move.IsPromotion()) plain.promotion = "nbrq"[move.Promoted() - Knight];
    return plain;
}

std::string Position::MoveText(Move move) {
    if (!move) return "0000";
    std::string text{char('a' + FileOf(move.From())), char('1' + RankOf(move.From())),
                     char('a' + FileOf(move.To())), char('1' + RankOf(move.To()))};
    if (move.IsPromotion()) text += "nbrq"[move.Promoted() - Knight];
    return text;
}

// ---------------------------------------------------------------------------
// Make and unmake.

void Position::MakeMove(Move m, bool givesCheck) {
    // givesCheck has to be true for every move that checks: when it is false, the checkers are set
    // to none without a look at the board.
    const Color us = side_, them = ~us;
    const int from = m.From(), to = m.To();
    const MoveKind kind = m.Kind();
    const Piece piece = board_[from];

    // A copy of the last state, not a zeroed one: zeroing costs more (the
    // fields are all written below anyway).
    states_.push_back(states_.back());
    StateInfo& s = states_.back();
    // The previous state is looked up only after the push, because growing the vector may move all
    // states and would leave an earlier reference dangling.
    const StateInfo& prev = states_[states_.size() - 2];
    uint64_t key = prev.key ^ zobrist.side;
    uint64_t pawnKey = prev.pawnKey;
    uint8_t fifty = Increment(prev.fifty);
    if (prev.enPassant >= 0) key ^= zobrist.enPassant[FileOf(prev.enPassant)];
    Piece captured = NoPiece;
    // The sums are saved before any piece moves, so that UnmakeMove can put them back without
    // recomputing them.
    s.psqMg = psqMg_;
    s.psqEg = psqEg_;

    if (kind == KingCastle || kind == QueenCastle) {
        const int rookFrom = CastleRookFrom(to), rookTo = CastleRookTo(to);
        const Piece rook = MakePiece(us, Rook);
        MovePiece(from, to);
        MovePiece(rookFrom, rookTo);
        key ^= zobrist.piece[piece][from] ^ zobrist.piece[piece][to] ^ zobrist.piece[rook][rookFrom] ^
               zobrist.piece[rook][rookTo];
    } else {
        if (m.IsCapture()) {
            // In an en-passant capture the pawn stands one rank behind the target: a capture to e6
            // (44) removes the pawn on 44 ^ 8 = 36, e5.
            const int capturedSquare = kind == EnPassantMove ? to ^ 8 : to;
            captured = board_[capturedSquare];
            RemovePiece(capturedSquare);
            key ^= zobrist.piece[captured][capturedSquare];
            if (TypeOf(captured) == Pawn) pawnKey ^= zobrist.piece[captured][capturedSquare];
            fifty = 0;
        }
        MovePiece(from, to);
        key ^= zobrist.piece[piece][from] ^ zobrist.piece[piece][to];
        if (TypeOf(piece) == Pawn) {
            fifty = 0;
            pawnKey ^= zobrist.piece[piece][from];
            if (m.IsPromotion()) {
                const Piece promoted = MakePiece(us, m.Promoted());
                // The pawn has already moved to the last rank and is swapped there for the new
                // piece. The second xor with its key on that square cancels the one above, and the
                // pawn key loses only the from square.
                RemovePiece(to);
                PutPiece(promoted, to);
                key ^= zobrist.piece[piece][to] ^ zobrist.piece[promoted][to];
            } else {
                pawnKey ^= zobrist.piece[piece][to];
            }
        }
    }

    const uint8_t castling = prev.castling & castlingKept[from] & castlingKept[to];
    key ^= zobrist.castling[prev.castling] ^ zobrist.castling[castling];
    // The side changes before the en-passant test below, so that EnPassantLegal sees the capturing
    // side to move, just as it does in SetFen.
    side_ = them;

    s.enPassant = -1;
    if (kind == DoublePush) {
        // The square passed over is the mean of the two: 12 to 28 gives 20. It is recorded and
        // hashed only if some enemy pawn can legally capture there, so equal positions get equal
        // keys.
        const int passed = (from + to) >> 1;
        Bitboard capturers = PawnAttacks(us, passed) & Pieces(them, Pawn);
        while (capturers)
            if (EnPassantLegal(PopLsb(capturers), passed)) {
                s.enPassant = int8_t(passed);
                key ^= zobrist.enPassant[FileOf(passed)];
                break;
            }
    }

    s.key = key;
    s.pawnKey = pawnKey;
    s.move = m;
    s.captured = captured;
    s.moved = piece;
    s.castling = castling;
    s.fifty = fifty;
    s.pliesFromNull = uint16_t(prev.pliesFromNull + 1);
    s.checkers = givesCheck ? AttackersTo(KingSquare(them), Pieces()) & Pieces(us) : 0;
    // The blockers and checking squares were copied from the state before and no longer fit the
    // board.
    s.checkInfoReady = false;
}

uint64_t Position::KeyAfter(Move m) const {
    const StateInfo& s = st();
    const int from = m.From(), to = m.To();
    const MoveKind kind = m.Kind();
    const Piece piece = board_[from];
    // Foretells the key without touching the board, by the same xors as MakeMove. An en-passant
    // square that a double push would newly create is not looked for here.
    uint64_t key = s.key ^ zobrist.side ^ zobrist.piece[piece][from] ^ zobrist.piece[piece][to];
    if (s.enPassant >= 0) key ^= zobrist.enPassant[FileOf(s.enPassant)];
    if (kind == KingCastle || kind == QueenCastle) {
        const Piece rook = MakePiece(side_, Rook);
        key ^= zobrist.piece[rook][CastleRookFrom(to)] ^ zobrist.piece[rook][CastleRookTo(to)];
    } else if (kind == EnPassantMove) {
        key ^= zobrist.piece[MakePiece(~side_, Pawn)][to ^ 8];
    } else {
        // An empty square's code hashes to nothing.
        key ^= zobrist.piece[board_[to]][to];
        if (m.IsPromotion()) key ^= zobrist.piece[piece][to] ^ zobrist.piece[MakePiece(side_, m.Promoted())][to];
    }
    const uint8_t castling = s.castling & castlingKept[from] & castlingKept[to];
    return key ^ zobrist.castling[s.castling] ^ zobrist.castling[castling];
}

void Position::UnmakeMove() {
    const StateInfo& s = st();
    const Move m = s.move;
    const int from = m.From(), to = m.To();
    const MoveKind kind = m.Kind();
    // Turned back first, so that side_ is the mover again when the promoted piece is replaced by a
    // pawn of that colour.
    side_ = ~side_;
    if (kind == KingCastle || kind == QueenCastle) {
        MovePiece<false>(to, from);
        MovePiece<false>(CastleRookTo(to), CastleRookFrom(to));
    } else {
        if (m.IsPromotion()) {
            RemovePiece<false>(to);
            PutPiece<false>(MakePiece(side_, Pawn), to);
        }
        MovePiece<false>(to, from);
        // The captured piece returns only after the mover has left the square, since PutPiece
        // needs it empty. For en passant it goes one rank behind.
        if (s.captured != NoPiece) PutPiece<false>(s.captured, kind == EnPassantMove ? to ^ 8 : to);
    }
    psqMg_ = s.psqMg;
    psqEg_ = s.psqEg;
    // The pop brings back key, rights, en-passant square and clocks all together. It comes last
    // because s refers to the state being removed.
    states_.pop_back();
}

void Position::MakeNullMove() {
    states_.push_back(states_.back());
    StateInfo& s = states_.back();
    const StateInfo& prev = states_[states_.size() - 2];
    s.key ^= zobrist.side;
    if (prev.enPassant >= 0) s.key ^= zobrist.enPassant[FileOf(prev.enPassant)];
    s.enPassant = -1;
    // The opponent's king cannot be attacked while it is our turn, so after passing there are no
    // checkers. The caller must not pass while in check, as that would leave a king to be
    // captured.
    s.checkers = 0;
    s.move = Move();
    s.captured = NoPiece;
    s.moved = NoPiece;
    s.fifty = Increment(prev.fifty);
    // Starting again from 0 stops IsDraw from matching positions across the null move, which is no
    // real move of the game.
    s.pliesFromNull = 0;
    s.checkInfoReady = false;  // the checking squares change sides
    side_ = ~side_;
}

void Position::UnmakeNullMove() {
    side_ = ~side_;
    states_.pop_back();
}

// ---------------------------------------------------------------------------
// Draws and material.

// The fifty-move rule yields to a mate given on the hundredth ply (the
// rule's own wording); the list of legal moves is made only then, so the
// test costs nothing in ordinary positions.
bool Position::IsDraw(int searchRoot) const {
    const StateInfo& s = st();
    if (s.fifty >= 100 && (!s.checkers || HasLegalMove())) return true;
    // No position from before the last capture, pawn move or null move can count as a repetition,
    // so the search goes no further back than the smaller count.
    const int reach = std::min<int>(s.fifty, s.pliesFromNull);
    const int ply = Ply();
    int earlier = 0;
    // The same side must be to move, hence steps of two, and four plies is the shortest way back.
    // At ply 10 with a reach of 6, states 6 and 4 are compared.
    for (int i = ply - 4; i >= ply - reach; i -= 2) {
        if (states_[size_t(i)].key != s.key) continue;
        // After the search root one earlier occurrence is enough for a draw. At the root or before
        // it, two are needed, which makes the present position the third.
        if (i > searchRoot) return true;
        if (++earlier == 2) return true;
    }
    return false;
}

bool Position::HasLegalMove() const {
    Move list[maxMoves];
    return GenerateLegal(list) > 0;
}

bool Position::InsufficientMaterial() const {
    if (Pieces(Pawn) | Pieces(Rook) | Pieces(Queen)) return false;
    // Both sides are counted together, so one knight or bishop in all is still a draw, while a
    // single minor piece on each side is not.
    return !MoreThanOne(Pieces(Knight) | Pieces(Bishop));
}

int Position::NonPawnMaterial(Color c) const {
    return Count(c, Knight) * seeValue[Knight] + Count(c, Bishop) * seeValue[Bishop] +
           Count(c, Rook) * seeValue[Rook] + Count(c, Queen) * seeValue[Queen];
}

int Position::Phase() const {
    // The full starting set gives 8 for the minor pieces, 8 for the rooks and 8 for the queens, 24
    // in all. Promotions can take it higher.
    int phase = 0;
    for (Color c : {White, Black})
        phase += Count(c, Knight) + Count(c, Bishop) + 2 * Count(c, Rook) + 4 * Count(c, Queen);
    return phase;
}

// ---------------------------------------------------------------------------
// Attacks.

Bitboard Position::AttackersTo(int sq, Bitboard occupied) const {
    // Pawn attackers are found by looking from sq with the other colour's attacks. occupied only
    // shapes the sliders' rays, so a caller that leaves pieces out of it must also mask them out
    // of the result.
    return (PawnAttacks(Black, sq) & Pieces(White, Pawn)) | (PawnAttacks(White, sq) & Pieces(Black, Pawn)) |
           (KnightAttacks(sq) & Pieces(Knight)) | (KingAttacks(sq) & Pieces(King)) |
           (BishopAttacks(sq, occupied) & Pieces(Bishop, Queen)) | (RookAttacks(sq, occupied) & Pieces(Rook, Queen));
}

bool Position::Attacked(int sq, Color by) const {
    // Asks only whether there is an attacker, so it stops at the first kind found and leaves the
    // slider lookups for last.
    const Bitboard occupied = Pieces();
    return (PawnAttacks(~by, sq) & Pieces(by, Pawn)) || (KnightAttacks(sq) & Pieces(by, Knight)) ||
           (KingAttacks(sq) & Pieces(by, King)) ||
           (BishopAttacks(sq, occupied) & (Pieces(by, Bishop) | Pieces(by, Queen))) ||
           (RookAttacks(sq, occupied) & (Pieces(by, Rook) | Pieces(by, Queen)));
}

// The blockers of a king include pieces of both colours, and only its own count as pinned.
Bitboard Position::Pinned(Color c) const { return CheckInfo().blockers[c] & Pieces(c); }

// ---------------------------------------------------------------------------
// The recount.

bool Position::Consistent(std::string* why) const {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (states_.empty()) return fail("no state");
    // The copy is recounted from its board and then compared with the sets, counts and sums kept
    // up move by move, so this position itself is not changed.
    Position fresh(*this);
    fresh.Recount();
    for (int t = 0; t < pieceTypes; t++)
        if (fresh.byType_[t] != byType_[t]) return fail("pieces of type " + std::to_string(t) + " differ from the board");
    for (Color c : {White, Black})
        if (fresh.byColor_[c] != byColor_[c]) return fail("pieces of a colour differ from the board");
    for (int p = 0; p < pieceCodes; p++)
        if (fresh.count_[p] != count_[p]) return fail("the count of piece code " + std::to_string(p) + " is wrong");
    if (fresh.psqMg_ != psqMg_ || fresh.psqEg_ != psqEg_)
        return fail("material and piece-square sums " + std::to_string(psqMg_) + "/" + std::to_string(psqEg_) +
                    ", recounted " + std::to_string(fresh.psqMg_) + "/" + std::to_string(fresh.psqEg_));
    if (byColor_[White] & byColor_[Black]) return fail("a square of both colours");
    Bitboard seen = 0;
    for (int t = 0; t < pieceTypes; t++) {
        // Overlaps are tested one type at a time, because a union alone would hide a square that
        // is held by two types.
        if (seen & byType_[t]) return fail("a square of two piece types");
        seen |= byType_[t];
    }
    if (seen != Pieces()) return fail("the types do not cover the colours");
    if (Count(White, King) != 1 || Count(Black, King) != 1) return fail("a side without its one king");

    const StateInfo& s = st();
    uint64_t key = side_ == Black ? zobrist.side : 0, pawnKey = 0;
    for (int sq = 0; sq < 64; sq++) {
        key ^= zobrist.piece[board_[sq]][sq];
        if (board_[sq] != NoPiece && TypeOf(board_[sq]) == Pawn) pawnKey ^= zobrist.piece[board_[sq]][sq];
    }
    key ^= zobrist.castling[s.castling];
    if (s.enPassant >= 0) key ^= zobrist.enPassant[FileOf(s.enPassant)];
    if (key != s.key) return fail("the key differs from a recount");
    if (pawnKey != s.pawnKey) return fail("the pawn key differs from a recount");
    // Compares against the real attackers, so a MakeMove called with the wrong givesCheck shows up
    // here.
    if (s.checkers != (AttackersTo(KingSquare(side_), Pieces()) & Pieces(~side_))) return fail("wrong checkers");
    if (Attacked(KingSquare(~side_), side_)) return fail("the side not to move is in check");
    // Information not marked ready may still be that of an earlier state, so it is compared only
    // when it claims to be current.
    if (s.checkInfoReady) {
        StateInfo info = s;
        SetCheckInfo(info);
        for (Color c : {White, Black})
            if (info.blockers[c] != s.blockers[c]) return fail("wrong blockers");
        for (int t = 0; t < pieceTypes; t++)
            if (info.checkSquares[t] != s.checkSquares[t]) return fail("wrong checking squares");
    }
    if (s.enPassant >= 0) {
        const int capturedSquare = s.enPassant ^ 8;
        if (board_[capturedSquare] != MakePiece(~side_, Pawn)) return fail("an en-passant square without its pawn");
    }
    return true;
}

}  // namespace full
