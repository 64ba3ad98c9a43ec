// SPDX-License-Identifier: GPL-3.0-or-later
// The board subsystem, the lowest layer: the one position of the engine, its
// per-ply history, legal move generation (with check evasions), attack
// detection, making and unmaking moves, move text in both directions, the
// Zobrist keys, and the incremental evaluation terms that making a move
// adds up. It includes no other subsystem.
//
// Everything here is plain global, fixed-size state; routines take few
// arguments and talk through these globals. Each global is defined (with its
// meaning, unit and range) in the file named in its section, and only the
// board writes it: where a higher layer decides a value (the terms, the
// protocol's view of the game), it hands it over through a setter.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>

// ---------------------------------------------------------------------------
// Squares: 16 x row + column on a 12 x 16 mailbox. Rank r lies in row r + 1,
// file a..h in column 1..8, so a1 = 33 and h8 = 152. Every square-indexed
// table has 153 entries; the board itself has 192 so that a ray step off any
// edge still lands inside the array on a 0x80 frame byte.
// ---------------------------------------------------------------------------
using Square = uint16_t;
using Piece = uint8_t;

constexpr int boardEntries = 192;
constexpr int squareEntries = 153;

constexpr Square MakeSquare(int file, int rank) { return Square(16 * (rank + 1) + file); }
constexpr int FileOf(Square s) { return s & 15; }        // a = 1 .. h = 8
constexpr int RankOf(Square s) { return (s >> 4) - 1; }  // 1 .. 8

constexpr Square A1 = 33, B1 = 34, C1 = 35, D1 = 36, E1 = 37, F1 = 38, G1 = 39, H1 = 40;
constexpr Square A8 = 145, B8 = 146, C8 = 147, D8 = 148, E8 = 149, F8 = 150, G8 = 151, H8 = 152;

// A square's bit in the bitboards, 8 * (rank - 1) + file - 1 (none for a
// square off the board), and the square of each bit.
struct SquareBitTable {
    uint64_t bit[squareEntries];
    Square square[64];
    constexpr SquareBitTable() : bit(), square() {
        for (int rank = 1; rank <= 8; rank++) {
            for (int file = 1; file <= 8; file++) {
                const int index = 8 * (rank - 1) + file - 1;
                bit[MakeSquare(file, rank)] = uint64_t(1) << index;
                square[index] = MakeSquare(file, rank);
            }
        }
    }
};
inline constexpr SquareBitTable squareBits;
inline uint64_t SquareBit(Square s) { return squareBits.bit[s]; }

// Piece codes: bit 0 is the colour (1 white, 0 black), one kind bit above it.
constexpr Piece BLACK = 0, WHITE = 1;
constexpr Piece PAWN = 0x02, KNIGHT = 0x04, BISHOP = 0x08, ROOK = 0x10, QUEEN = 0x20, KING = 0x40;
constexpr Piece EMPTY = 0x00, OFF_BOARD = 0x80;
constexpr Piece KIND_BITS = 0x7E;

// Tables with one entry per kind are indexed pawn 0, knight 1, bishop 2,
// rook 3, queen 4, king 5. pieceKindTable gives the index of a piece code
// by testing its kind bits in that order (the order every lookup by kind
// has always used); a code without a kind bit gives -1.
constexpr int pieceKinds = 6;

struct PieceKindTable {
    int8_t kind[256];
    constexpr PieceKindTable() : kind() {
        for (int code = 0; code < 256; code++) {
            kind[code] = code & PAWN     ? 0
                         : code & KNIGHT ? 1
                         : code & BISHOP ? 2
                         : code & ROOK   ? 3
                         : code & QUEEN  ? 4
                         : code & KING   ? 5
                                         : -1;
        }
    }
};
inline constexpr PieceKindTable pieceKindTable;

// The piece kind a letter names (p n b r q k, either case), 0 for another letter.
Piece KindFromLetter(char letter);

// A real piece (some kind bit) of the other colour than side.
inline bool IsEnemy(Piece piece, uint8_t side) {
    return (piece & KIND_BITS) && (piece & 1) != side;
}

// A piece pinned in direction pin may still move along +step or -step.
inline bool FreeAlong(int16_t pin, int step) {
    return pin == 0 || pin == step || pin == -step;
}

// Castling rights as stored in castlingHistory.
constexpr uint8_t WS = 1, WL = 2, BS = 4, BL = 8;

// The four castlings by [colour][0 short, 1 long] (the index order of
// castlingHashTable too): the right each needs and the squares its king and
// rook leave and reach.
struct Castling {
    uint8_t right;
    Square kingFrom, kingTo, rookFrom, rookTo;
};

inline constexpr Castling castlings[2][2] = {
    {{BS, E8, G8, H8, F8}, {BL, E8, C8, A8, D8}},
    {{WS, E1, G1, H1, F1}, {WL, E1, C1, A1, D1}},
};

// epHistory value meaning "no en-passant square".
constexpr uint16_t NO_EP = 1;

// Move flags.
constexpr uint8_t DOUBLE_STEP = 0x01, SHORT_CASTLE = 0x02, LONG_CASTLE = 0x04,
                  EN_PASSANT = 0x08, CAPTURE = 0x10, PROMOTION = 0x20;

struct Move {
    uint16_t from;
    uint16_t to;        // for castling: the king's destination
    uint8_t captured;   // code of the captured piece, 0 for none
    uint8_t promotion;  // code of the piece promoted to, colour bit included
    uint8_t flags;
    // Always 0: it fills the eighth byte, so that a move is copied and
    // compared as one 64-bit word.
    uint8_t spare = 0;
};
static_assert(sizeof(Move) == 8, "a move is one 64-bit word");

inline uint64_t MoveWord(const Move& move) {
    return std::bit_cast<uint64_t>(move);
}

inline bool SameMove(const Move& a, const Move& b) { return MoveWord(a) == MoveWord(b); }

// A move list is a block of Move records handed out by the generators,
// counted in moveListCount; its owner gives it back with FreeMoveList. A
// generator that finds no move hands out nothing and leaves the list as it
// was (null, as every owner starts it).
using MoveList = Move*;

// The generators' stack buffer and the root list hold this many moves; the
// largest legal move count of any position is 218.
constexpr int maxMoves = 256;

struct PieceEntry {
    Square square;
    Piece piece;
};

// History arrays cover plies 0 .. maxPly - 1. Moves of the game itself stop at
// gamePlyLimit (ParseMove and the engine's turn refuse to go further), so the
// search always has plies left above the root; the search hands over to the
// quiescence search, and quiescence returns its static score, before gamePly
// could reach maxPly - 1.
constexpr int maxPly = 1000;
constexpr int gamePlyLimit = maxPly - 100;

// ---------------------------------------------------------------------------
// Checked builds (TINHAWK_CHECKS: Debug and the sanitizer builds, never
// Release) test the invariants around make/unmake and the hidden
// preconditions of the routines below; a failed check prints "ERROR:
// position check failed in", the routine and what failed, and ends the
// process.
// ---------------------------------------------------------------------------
[[noreturn, gnu::cold]] void CheckFailed(const char* where, const char* what);

#ifdef TINHAWK_CHECKS
#define TINHAWK_CHECK(condition, where, what) \
    do {                                      \
        if (!(condition)) CheckFailed(where, what); \
    } while (0)
#else
#define TINHAWK_CHECK(condition, where, what) \
    do {                                      \
    } while (0)
#endif

// ---------------------------------------------------------------------------
// The position (position.cpp)
// ---------------------------------------------------------------------------
// What the text of a stored move depends on besides the move itself: the
// piece on its from square and the formatting context (movetext.h) at the
// moment it was stored. PlyNotation writes the text when it is wanted.
struct NotationRecord {
    Piece piece;
    uint8_t context;
};

// A square of the mailbox that lies on the board.
constexpr bool OnBoard(int square) {
    const int file = square & 15, row = square >> 4;
    return square >= 0 && square < squareEntries && file >= 1 && file <= 8 && row >= 2 && row <= 9;
}

// The one position of the engine and its per-ply history. A fresh record is
// an empty board with White to move and an empty history: a set-up starts
// with `enginePosition = Position{}`. The names below the record are the ones the
// engine reads and writes it by; each is the record's member at a fixed
// address, so the hot path indexes it as directly as a plain array.
struct Position {
    // 12 x 16 mailbox indexed by square: 0x80 on the frame (square 0
    // included), 0 on an empty board square, else the piece code. The frame
    // lets a ray step off any edge and still read a byte that stops it.
    uint8_t board[boardEntries];
    // Colour to move: 1 White, 0 Black.
    uint8_t sideToMove = WHITE;
    // Square of each colour's king, 0 while the colour has none.
    Square kingSquare[2] = {};
    // Live entries of each colour's piece list (kings included), 0..16.
    uint8_t pieceCount[2] = {};
    // Per colour, the pieces in generation order: slots 0 .. pieceCount - 1.
    PieceEntry pieceList[2][16] = {};
    // The squares of each piece code, one bit per square (SquareBit), kept
    // with the lists; the check scan and the attack test ask them which
    // pieces stand on a line or a jump away instead of asking every piece.
    uint64_t pieceBitboards[256] = {};
    // Slot of an occupied square's piece in its colour's list; stale elsewhere.
    uint8_t pieceIndex[squareEntries] = {};
    // Sum of pieceValue over each colour's pieces at the times they were
    // placed or captured, in evaluation units (a pawn is 140 by default).
    int32_t material[2] = {};
    // Running piece-square sum per colour (wraps modulo 2^16), plus the
    // capture and castling adjustments made by MakeMove.
    int16_t pieceSquareSum[2] = {};
    // Destination of the last move made, 0 at ply 0; read by the move ordering.
    Square lastTo = 0;
    // Half-moves since the position was set up (search plies included), and
    // one past the highest ply whose move and notation entries are valid.
    uint16_t gamePly = 0;
    uint16_t redoLimit = 0;
    // Per ply: the move made at that ply and what its text is made from.
    Move moveHistory[maxPly] = {};
    NotationRecord notationHistory[maxPly] = {};
    // Per ply: the Zobrist key of the position at that ply (its low 32 bits
    // are the key's first, low word).
    uint64_t hashHistory[maxPly] = {};
    // Per ply: castling rights (WS | WL | BS | BL).
    uint8_t castlingHistory[maxPly] = {};
    // Per ply: the square a pawn just passed with its double step, or NO_EP.
    uint16_t epHistory[maxPly] = {NO_EP};
    // Per ply: the ply of the last pawn move or capture (the fifty-move count).
    uint16_t irreversiblePly[maxPly] = {};

    constexpr Position() : board() {
        for (int square = 0; square < boardEntries; square++) board[square] = OnBoard(square) ? EMPTY : OFF_BOARD;
    }
};

extern Position enginePosition;

inline constexpr auto& board = enginePosition.board;
inline constexpr auto& sideToMove = enginePosition.sideToMove;
inline constexpr auto& kingSquare = enginePosition.kingSquare;
inline constexpr auto& pieceCount = enginePosition.pieceCount;
inline constexpr auto& pieceList = enginePosition.pieceList;
inline constexpr auto& pieceBitboards = enginePosition.pieceBitboards;
inline constexpr auto& pieceIndex = enginePosition.pieceIndex;
inline constexpr auto& material = enginePosition.material;
inline constexpr auto& pieceSquareSum = enginePosition.pieceSquareSum;
inline constexpr auto& lastTo = enginePosition.lastTo;
inline constexpr auto& gamePly = enginePosition.gamePly;
inline constexpr auto& redoLimit = enginePosition.redoLimit;
inline constexpr auto& moveHistory = enginePosition.moveHistory;
inline constexpr auto& notationHistory = enginePosition.notationHistory;
inline constexpr auto& hashHistory = enginePosition.hashHistory;
inline constexpr auto& castlingHistory = enginePosition.castlingHistory;
inline constexpr auto& epHistory = enginePosition.epHistory;
inline constexpr auto& irreversiblePly = enginePosition.irreversiblePly;

// Direction constants, in generation order.
inline constexpr int16_t knightOffsets[8] = {33, 31, -31, -33, 18, -14, 14, -18};
inline constexpr int16_t diagonalDirections[4] = {17, 15, -15, -17};
inline constexpr int16_t orthogonalDirections[4] = {16, -16, 1, -1};
inline constexpr int16_t pawnCaptureDirections[2][2] = {{-15, -17}, {17, 15}};

// Precomputed square tables, built at compile time. Every list is packed
// from slot 0 and ends at the first 0 slot, so walks need no bounds
// arithmetic; squares off the board keep all-zero entries.
struct MoveTables {
    // Knight destinations on the board, in knightOffsets order. A central
    // square fills all 8 slots, so a walk stops after slot 7 or at the first 0.
    Square knightTargets[squareEntries][8];
    // Per diagonal direction, the squares reached stepping from the square.
    Square diagonalRays[squareEntries][4][13];
    // Per orthogonal direction, the same.
    Square orthogonalRays[squareEntries][4][14];
    // [colour][square]: single step (filled even where it leaves the board)
    // and double step (only from the colour's second rank).
    Square pawnPushTargets[2][squareEntries][2];
    // [colour][square]: the two capture squares in pawnCaptureDirections order.
    Square pawnCaptureTargets[2][squareEntries][2];

    constexpr MoveTables()
        : knightTargets(), diagonalRays(), orthogonalRays(), pawnPushTargets(), pawnCaptureTargets() {
        for (int s = 0; s < squareEntries; s++) {
            if (!OnBoard(s)) continue;
            // 1. Knights.
            int slot = 0;
            for (int16_t offset : knightOffsets)
                if (OnBoard(s + offset)) knightTargets[s][slot++] = Square(s + offset);
            // 2. Sliding rays.
            for (int i = 0; i < 4; i++) {
                slot = 0;
                for (int t = s + diagonalDirections[i]; OnBoard(t); t += diagonalDirections[i])
                    diagonalRays[s][i][slot++] = Square(t);
                slot = 0;
                for (int t = s + orthogonalDirections[i]; OnBoard(t); t += orthogonalDirections[i])
                    orthogonalRays[s][i][slot++] = Square(t);
            }
            // 3. Pawn pushes: the single step even where it leaves the board.
            const int rank = RankOf(Square(s));
            pawnPushTargets[WHITE][s][0] = Square(s + 16);
            pawnPushTargets[WHITE][s][1] = rank == 2 ? Square(s + 32) : 0;
            pawnPushTargets[BLACK][s][0] = Square(s - 16);
            pawnPushTargets[BLACK][s][1] = rank == 7 ? Square(s - 32) : 0;
            // 4. Pawn captures.
            for (int i = 0; i < 2; i++) {
                if (rank <= 7) {
                    const int t = s + pawnCaptureDirections[WHITE][i];
                    pawnCaptureTargets[WHITE][s][i] = OnBoard(t) ? Square(t) : 0;
                }
                if (rank >= 2) {
                    const int t = s + pawnCaptureDirections[BLACK][i];
                    pawnCaptureTargets[BLACK][s][i] = OnBoard(t) ? Square(t) : 0;
                }
            }
        }
    }
};
inline constexpr MoveTables moveTables;

inline constexpr auto& knightTargets = moveTables.knightTargets;
inline constexpr auto& diagonalRays = moveTables.diagonalRays;
inline constexpr auto& orthogonalRays = moveTables.orthogonalRays;
inline constexpr auto& pawnPushTargets = moveTables.pawnPushTargets;
inline constexpr auto& pawnCaptureTargets = moveTables.pawnCaptureTargets;

// Indexed by piece code: a blank for the twelve piece codes, '#' otherwise.
struct PieceCharTable {
    char chars[256];
    constexpr PieceCharTable() : chars() {
        for (char& c : chars) c = '#';
        for (int code : {64, 32, 16, 8, 4, 2, 65, 33, 17, 9, 5, 3}) chars[code] = ' ';
    }
};
inline constexpr PieceCharTable pieceCharTable;
inline constexpr auto& pieceChars = pieceCharTable.chars;

// An empty board, White to move, an empty history; the piece-square sums
// are recomputed (and print their empty line).
void ClearBoard();
// Puts a piece on an empty square: lists, material and key follow. A
// colour's list holds 16 pieces; a 17th is refused with an "ERROR: " line.
void PlacePiece(Piece piece, Square square);
void SetupInitialPosition();
// An edited position: the side to move is the GUI's to choose, and the
// castling rights follow from kings and rooks on their home squares.
void SetSideToMove(uint8_t colour);
void GrantHomeCastlingRights();

// Test and tool helper, not a protocol command: sets up a FEN position
// (board, side to move, castling rights, en-passant square, move counters).
// Returns 1 on success, 0 on malformed text (the position is then cleared).
int LoadFen(const char* fen);

// The FEN of the current position into out (at most fenCapacity bytes with
// the terminating zero): castling rights, en-passant square and fifty-move
// count as the histories hold them. The full-move number is not kept, so it
// is written as 1. LoadFen reads it back to the same position.
inline constexpr int fenCapacity = 96;
void WriteFen(char* out);

// 1 when each colour has exactly one king on the board.
int OneKingEach();
// Why the position cannot have arisen in a game, or null when it can: a
// colour without a king or with two, a pawn on the first or last rank, the
// side not to move in check, or the side to move checked by more than two
// pieces. Searching such a position would take a king or run off the piece
// lists. Leaves the check scan of the side to move behind.
const char* PositionIllegality();

// The position invariant: board, lists, pieceIndex, kingSquare and the key
// agree. With withSums set, material and pieceSquareSum must also equal their
// from-scratch values (true only while no piece value has changed and no
// capture or castling adjustment has entered the sums). Returns null when
// everything holds, else a short description of the first fault.
const char* PositionFault(int withSums);

// ---------------------------------------------------------------------------
// The incremental evaluation terms (terms.cpp): what making a move or
// placing a piece adds to material and pieceSquareSum. The evaluation
// decides them (from the settings and the material on the board) and hands
// them over through the setters; the board only reads them.
// ---------------------------------------------------------------------------
extern uint16_t pieceValue[128];
// The order of the values as a small number per piece code (0 for the
// cheapest kind, equal values equal ranks), kept by SetPieceValue.
extern uint8_t pieceValueRank[128];
// Counts the calls of SetPieceValue (from 1; a reader may take 0 for "never
// read"), so that a reader can tell whether tables it derived from the
// values are still current.
extern uint32_t pieceValueVersion;
extern int16_t pieceSquareTable[pieceKinds][2][squareEntries];
extern int32_t captureBonus;
extern int32_t castlingIncentive;

// Both colour codes of the kind get the value.
void SetPieceValue(Piece kind, uint16_t value);
void SetPieceSquareTables(const int16_t tables[pieceKinds][2][squareEntries]);
void SetCaptureBonus(int32_t bonus);
void SetCastlingIncentive(int32_t incentive);

// The working table of the piece's kind for the colour; a code without a
// kind bit prints its error and yields a table of zeros.
[[gnu::cold]] const int16_t* WrongPieceTable(Piece piece);
// Tables of one kind and colour by piece code (the colour bit chooses the
// colour, a code without a kind bit has none), so that the hot path finds a
// table with one load; byKind(kind, colour) names each table.
template <typename T>
struct TablesByCode {
    const T* table[256];
    template <typename ByKind>
    constexpr explicit TablesByCode(ByKind byKind) : table() {
        for (int code = 0; code < 256; code++)
            if (const int kind = pieceKindTable.kind[code]; kind >= 0) table[code] = byKind(kind, code & 1);
    }
};
inline constexpr TablesByCode<int16_t> evalTablesByCode(
    [](int kind, int colour) -> const int16_t* { return pieceSquareTable[kind][colour]; });

inline const int16_t* GetEvalTable(Piece piece, uint8_t colour) {
    const int16_t* table = evalTablesByCode.table[(piece & 0xFE) | colour];
    return table ? table : WrongPieceTable(piece);
}

// Both colours' pieceSquareSum from scratch; prints an empty line between them.
void ComputePieceSquareSums();
// The piece-square sum of a colour computed from its list and the working
// tables (no output, unlike ComputePieceSquareSums).
int16_t ScratchPieceSquareSum(uint8_t colour);

// ---------------------------------------------------------------------------
// Attack detection (attacks.cpp)
// ---------------------------------------------------------------------------
struct Checker {
    Square square;
    int16_t direction;  // step from the king towards a sliding checker, else 0
};

struct RayHit {
    Square square;
    Piece piece;
};

extern uint8_t checkCount;
extern Checker checkers[2];
extern int16_t pinDirection[squareEntries];

void ScanChecksAndPins();
// Whether checkCount, checkers and pinDirection are the scan of the current
// position (in checked builds; always 1 otherwise). The capture generator,
// the evasions and the evaluation's legal-move test rely on that scan.
int ScanIsCurrent();
int IsSquareAttacked(Square square, uint8_t byColour);
// The king of the side to move may step to the square as far as attacks go:
// no enemy piece attacks it once the king has left its own square.
int KingStepIsSafe(Square to);
int FirstPieceOnRay(uint8_t limit, const Square* ray, RayHit& out);

// For an en-passant capture of the side to move from `from` to the empty
// square `target`: 1 when lifting both pawns opens neither the king's rank
// nor a diagonal through the captured pawn's square to an enemy slider.
int EnPassantIsSafe(Square from, Square target);

// ---------------------------------------------------------------------------
// Move generation (movegen.cpp, evasions.cpp)
// ---------------------------------------------------------------------------
extern uint16_t moveListCount;
extern uint32_t generateCalls;
extern uint32_t generatedMoves;

// Scans checks and pins first.
void GenerateMoves(MoveList& list, uint8_t& count);
// Captures and promotions, or every evasion in check; runs on the scan that
// the evaluation (or GenerateMoves) made of the same position.
void GenerateCaptures(MoveList& list, uint8_t& count);
void FreeMoveList(MoveList& list);
// A new game starts counting its move lists from zero, a search its
// generator calls and moves.
void ResetMoveListCount();
void ResetGenerationCounts();

// Reports that memory has run out and throws FatalCondition: the front end
// ends the process.
[[noreturn, gnu::cold]] void FatalAllocationFailure();

// ---------------------------------------------------------------------------
// Make and unmake (makemove.cpp)
// ---------------------------------------------------------------------------
void MakeMove(const Move& move);
void UnmakeMove();
// The key of the position after a move, computed without making it (the
// search requests the child's table slot with it ahead of the make).
uint64_t KeyAfter(const Move& move);
// The side to move passes (nullmove.cpp): the full-strength search's null
// move. Never stored as a move of the game; UnmakeNullMove takes it back.
void MakeNullMove();
void UnmakeNullMove();

// ---------------------------------------------------------------------------
// Move notation (notation.cpp)
// ---------------------------------------------------------------------------

// The protocol's view of the game, which the move text follows: the colour
// the engine plays (its castlings are written 0-0 and 0-0-0, the other
// side's as king squares) and force mode (outside it the engine's own
// captures are written with 'x'). The front end decides both; a fresh
// process plays Black in force mode, without a game.
struct ProtocolView {
    uint8_t engineSide = BLACK;
    int32_t forceMode = 1;
};
extern ProtocolView protocolView;
inline constexpr auto& engineSide = protocolView.engineSide;
inline constexpr auto& forceMode = protocolView.forceMode;
void SetEngineSide(uint8_t colour);
void SetForceMode(int32_t on);

// Writes the seven-character text of a move (not yet made) and a NUL.
void FormatMove(const Move& move, char text[8]);
// Rewrites the GUI's (non-empty) move word in place and plays the matching
// legal move; returns 1 when a move was played, else 0 after printing why.
int ParseMove(char* text);
// The text of the move stored at a ply (below redoLimit), exactly as
// FormatMove gave it when the move was stored.
void PlyNotation(uint16_t ply, char text[8]);
// What the text of a move (not yet made) depends on now; WriteNotation
// writes from it the text FormatMove gives now, whenever it is wanted.
NotationRecord NotationOf(const Move& move);
void WriteNotation(const Move& move, NotationRecord record, char text[8]);

// Coordinate move text, the form of most tools and of UCI: the from and to
// squares and a promotion letter (e2e4, e7e8q); a castling is the king's
// two squares (e1g1). The text is at most five characters and a NUL.
void CoordinateText(const Move& move, char text[6]);
// The legal move of the side to move that a coordinate word names (either
// case of the promotion letter); false when it names none.
bool FindCoordinateMove(const char* word, Move& move);

// Numbers in the protocol's, the FEN's and the settings file's text, read
// like "%d": blanks, a sign, digits up to the first other character. Both
// readers return 0 and leave value alone when the text holds no digits.
// ReadDecimal keeps a magnitude beyond 2^31 at 2^31 + 1, so that a number
// outside the 32-bit range still reads as outside it, and tells where the
// significant digits stand (for a message that quotes them); ParseNumber
// clamps to the 32-bit range instead of overflowing.
struct NumberDigits {
    const char* first;  // the first significant digit (the last 0 of a zero)
    int length;         // significant digits from there
    bool negative;      // a minus sign came before them
};
int ReadDecimal(const char* text, int64_t& value, NumberDigits* digits = nullptr);
int ParseNumber(const char* text, int& value);
int32_t ClampToInt32(int64_t value);

// ---------------------------------------------------------------------------
// Zobrist keys (zobrist.cpp)
// ---------------------------------------------------------------------------
extern uint64_t pawnHashTable[2][squareEntries];
extern uint64_t knightHashTable[2][squareEntries];
extern uint64_t bishopHashTable[2][squareEntries];
extern uint64_t rookHashTable[2][squareEntries];
extern uint64_t queenHashTable[2][squareEntries];
extern uint64_t kingHashTable[2][squareEntries];
extern uint64_t enPassantHashTable[9];     // by file 1..8
extern uint64_t castlingHashTable[2][2];   // [colour][0 king side, 1 queen side]
extern uint64_t movedHash;
// The six piece tables above by kind index.
extern uint64_t (*const pieceHashTables[pieceKinds])[squareEntries];

void SeedRandom(uint32_t seed);
double NextRandom();
// Fills every key table from the calendar time (or from a fixed seed, for tools).
void InitHashKeys();
void InitHashKeys(uint32_t seed);
void CheckHashKeys();

// The key table of the piece's kind for the colour; a code without a kind
// bit prints its error and yields zero keys.
[[gnu::cold]] const uint64_t* WrongPieceKeys(Piece piece);
// The key tables by piece code, as the working tables above.
inline constexpr TablesByCode<uint64_t> keyTablesByCode([](int kind, int colour) -> const uint64_t* {
    uint64_t(*const kinds[pieceKinds])[squareEntries] = {pawnHashTable, knightHashTable, bishopHashTable,
                                                         rookHashTable, queenHashTable, kingHashTable};
    return kinds[kind][colour];
});

inline const uint64_t* GetHashTable(Piece piece, uint8_t colour) {
    const uint64_t* table = keyTablesByCode.table[(piece & 0xFE) | colour];
    return table ? table : WrongPieceKeys(piece);
}

// The key of the current position computed from scratch (for checks and the
// FEN loader): pieces, castling rights, en-passant file, and movedHash when
// gamePly is odd.
uint64_t ComputeKey();

inline uint32_t KeyLow(uint64_t key) { return uint32_t(key); }
inline uint32_t KeyHigh(uint64_t key) { return uint32_t(key >> 32); }
