// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength engine's position: an object on bitboards, one per
// searcher, copied from a snapshot (FEN and the moves since). Keys, the
// material count and the evaluation's material and piece-square sums are
// kept up to date by every move; the history of keys answers repetitions.
//
// Moves are generated pseudo-legal and tested with IsLegal before they are
// made (the search asks only of moves it is about to play), so that no
// illegal move is ever made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contract/contract.h"
#include "full/bitboard.h"
#include "full/weights.h"

namespace full {

// A move in 16 bits: from (bits 0-5), to (6-11), kind (12-15). 0 is no move.
enum MoveKind : uint8_t {
    QuietMove = 0,
    DoublePush = 1,
    KingCastle = 2,
    QueenCastle = 3,
    CaptureMove = 4,
    EnPassantMove = 5,
    // Promotions: 8 + (type - Knight), with 4 added for a capture.
    PromoteKnight = 8, PromoteBishop = 9, PromoteRook = 10, PromoteQueen = 11,
    CapturePromoteKnight = 12, CapturePromoteBishop = 13, CapturePromoteRook = 14, CapturePromoteQueen = 15,
};

struct Move {
    uint16_t data = 0;
    constexpr Move() = default;
    constexpr explicit Move(uint16_t raw) : data(raw) {}
    constexpr Move(int from, int to, MoveKind kind) : data(uint16_t(from | (to << 6) | (kind << 12))) {}
    constexpr int From() const { return data & 63; }
    constexpr int To() const { return (data >> 6) & 63; }
    constexpr MoveKind Kind() const { return MoveKind(data >> 12); }
    constexpr bool IsCapture() const { return (data >> 12) & 4; }  // en passant and capture-promotions included
    constexpr bool IsPromotion() const { return (data >> 12) & 8; }
    constexpr PieceType Promoted() const { return PieceType(Knight + ((data >> 12) & 3)); }
    constexpr bool IsCastle() const { return Kind() == KingCastle || Kind() == QueenCastle; }
    // Neither a capture nor a promotion.
    constexpr bool IsQuiet() const { return (data >> 12) < 4; }
    constexpr explicit operator bool() const { return data != 0; }
    constexpr bool operator==(const Move&) const = default;
};

constexpr int maxMoves = 256;

// Castling rights, one bit each.
enum : uint8_t { WhiteShort = 1, WhiteLong = 2, BlackShort = 4, BlackLong = 8 };

// What a move changes beyond the board, kept per ply so that unmaking
// restores it; key and pawn key included.
struct StateInfo {
    uint64_t key;
    uint64_t pawnKey;
    Bitboard checkers;    // pieces giving check to the side to move
    Move move;            // the move that led here (0 at the root of the snapshot, or a null move's 0)
    Piece captured;       // NoPiece when none
    Piece moved;          // the piece that made `move` (its type before a promotion)
    uint8_t castling;
    int8_t enPassant;     // the square behind a double push when a capture there is possible, else -1
    uint8_t fifty;        // plies since the last capture or pawn move (stops at 255)
    uint16_t pliesFromNull;
    // Derived from the board for the legality and check tests, when first
    // asked after a move (most positions the search makes ask nothing of
    // the kind): the pieces of either colour that alone stand between each
    // king and an enemy slider, and the squares from which a piece of each
    // type of the side to move would give check.
    bool checkInfoReady;
    int psqMg, psqEg;     // the position's sums before `move`, for unmaking it
    Bitboard blockers[2];
    Bitboard checkSquares[pieceTypes];
};

class Position {
public:
    Position();
    // The weights whose material and piece-square sums are kept; set before
    // SetFen (the sums are made from scratch there). Default: the compiled-in ones.
    void UseWeights(const Weights* table) { weights_ = table; }
    const Weights& GetWeights() const { return *weights_; }

    // Sets up a position from FEN (the move counters may be missing). False,
    // with the reason in *why when given, on a malformed or illegal FEN (a
    // side without its one king, pawns on the first or last rank, the side
    // not to move in check); the object is then unchanged.
    bool SetFen(std::string_view fen, std::string* why = nullptr);
    std::string Fen() const;
    // The start position.
    static constexpr const char* startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

    // The snapshot's moves: a contract move played if legal (false
    // otherwise, the position unchanged). Used when the front end hands over
    // a game; the key history grows with it.
    bool PlayPlainMove(const PlainMove& move);
    // The legal move that is the contract move, or 0.
    Move FromPlain(const PlainMove& move) const;
    static PlainMove ToPlain(Move move);
    // Coordinate text ("e2e4", "e7e8q").
    static std::string MoveText(Move move);

    // The board.
    Piece PieceOn(int sq) const { return board_[sq]; }
    Bitboard Pieces() const { return byColor_[White] | byColor_[Black]; }
    Bitboard Pieces(Color c) const { return byColor_[c]; }
    Bitboard Pieces(PieceType t) const { return byType_[t]; }
    Bitboard Pieces(Color c, PieceType t) const { return byColor_[c] & byType_[t]; }
    Bitboard Pieces(PieceType a, PieceType b) const { return byType_[a] | byType_[b]; }
    int Count(Color c, PieceType t) const { return count_[MakePiece(c, t)]; }
    int KingSquare(Color c) const { return Lsb(Pieces(c, King)); }
    Color SideToMove() const { return side_; }
    uint8_t Castling() const { return st().castling; }
    int EnPassant() const { return st().enPassant; }
    int Fifty() const { return st().fifty; }
    // Plies made on this object since SetFen (the snapshot's moves included).
    int Ply() const { return int(states_.size()) - 1; }
    uint64_t Key() const { return st().key; }
    uint64_t PawnKey() const { return st().pawnKey; }
    Bitboard Checkers() const { return st().checkers; }
    bool InCheck() const { return st().checkers != 0; }
    Move LastMove() const { return st().move; }
    Piece LastMoved() const { return st().moved; }
    Piece Captured() const { return st().captured; }
    // The non-pawn material of a colour by the SEE values, and the game phase
    // (0 bare kings and pawns .. 24 every piece on, more with promotions).
    int NonPawnMaterial(Color c) const;
    int Phase() const;
    // The incremental sums of material and piece-square tables for White
    // less Black, middlegame and endgame part.
    int PsqMg() const { return psqMg_; }
    int PsqEg() const { return psqEg_; }

    // Attacks.
    Bitboard AttackersTo(int sq, Bitboard occupied) const;
    bool Attacked(int sq, Color by) const;
    // Own pieces that shield the colour's king from an enemy slider.
    Bitboard Pinned(Color c) const;

    // Generation into list (at least maxMoves entries); returns the count.
    // Captures: every capture and every promotion (quiet ones too).
    // Quiets: everything else, castling included. Evasions: the pseudo-legal
    // replies to a check. Legal: the legal moves, whatever the position.
    int GenerateCaptures(Move* list) const;
    int GenerateQuiets(Move* list) const;
    int GenerateEvasions(Move* list) const;
    int GenerateLegal(Move* list) const;

    // A move from anywhere (the table, a killer) that this position's
    // generator could have produced, and whether a pseudo-legal move leaves
    // the own king safe.
    bool IsPseudoLegal(Move m) const;
    bool IsLegal(Move m) const;
    // Whether the legal move m gives check, before it is made.
    bool GivesCheck(Move m) const;

    // The key after the pseudo-legal move m, before it is made, so that its
    // table entry can be fetched while the move is still being tested and
    // made. It leaves out an en-passant square the move would open (which
    // takes a legality test): for a fetch ahead, a miss now and then.
    uint64_t KeyAfter(Move m) const;

    // Make and unmake; givesCheck is GivesCheck(m), passed so that the child
    // knows its check status without a new attack test.
    void MakeMove(Move m, bool givesCheck);
    void MakeMove(Move m) { MakeMove(m, GivesCheck(m)); }
    void UnmakeMove();
    void MakeNullMove();
    void UnmakeNullMove();

    // A draw by the fifty-move rule or repetition: any repetition since the
    // last irreversible move counts once it lies after ply `searchRoot`
    // (inside the search), else a third occurrence.
    bool IsDraw(int searchRoot) const;
    // Neither side has mating material (bare kings, or one minor piece).
    bool InsufficientMaterial() const;

    // Static exchange: true when the move wins at least threshold
    // centipawns after the best recaptures on its square.
    bool SeeAtLeast(Move m, int threshold) const;
    // The exchange's value itself (slower; for tools and ordering tests).
    int See(Move m) const;

    // Consistency of every incremental part against a recount (tests).
    bool Consistent(std::string* why = nullptr) const;
    // Room for this many more plies without a reallocation (the search
    // reserves its depth once, so that making a move never allocates).
    void Reserve(int plies) { states_.reserve(states_.size() + size_t(plies)); }

private:
    const StateInfo& st() const { return states_.back(); }
    // The last state with its check information made if it is not yet: a
    // cache, filled by const calls. SetFen and PlayPlainMove fill it at
    // once, so that a snapshot's position can be read by several threads.
    const StateInfo& CheckInfo() const {
        StateInfo& s = states_.back();
        if (!s.checkInfoReady) SetCheckInfo(s);
        return s;
    }
    // With sums false the material and piece-square sums are left alone
    // (unmaking restores them from the state).
    template <bool sums = true> void PutPiece(Piece p, int sq);
    template <bool sums = true> void RemovePiece(int sq);
    template <bool sums = true> void MovePiece(int from, int to);
    void AddPsq(Piece p, int sq, int sign);
    void Recount();
    void SetCheckInfo(StateInfo& s) const;
    bool EnPassantLegal(int from, int to) const;
    bool HasLegalMove() const;

    Piece board_[64];
    Bitboard byType_[pieceTypes];
    Bitboard byColor_[2];
    uint8_t count_[pieceCodes];
    Color side_ = White;
    int psqMg_ = 0;
    int psqEg_ = 0;
    const Weights* weights_;
    int startPly_ = 0;  // the game's ply at SetFen, for the move number
    mutable std::vector<StateInfo> states_;  // mutable for CheckInfo's cache
};

// The exchange values by piece type (the king's stands for "never lost").
inline constexpr int seeValue[pieceTypes + 1] = {100, 320, 330, 500, 950, 20000, 0};

}  // namespace full
