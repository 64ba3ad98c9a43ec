// The board subsystem: the one position of the engine, its per-ply history,
// legal move generation (with check evasions), attack detection, making and
// unmaking moves, move text in both directions and the Zobrist keys.
//
// Everything here is plain global, fixed-size state; routines take few
// arguments and talk through these globals. Each global is defined (with its
// meaning, unit and range) in position.cpp, attacks.cpp, movegen.cpp,
// notation.cpp or zobrist.cpp.
#pragma once

#include <cstdint>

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

// Piece codes: bit 0 is the colour (1 white, 0 black), one kind bit above it.
constexpr Piece BLACK = 0, WHITE = 1;
constexpr Piece PAWN = 0x02, KNIGHT = 0x04, BISHOP = 0x08, ROOK = 0x10, QUEEN = 0x20, KING = 0x40;
constexpr Piece EMPTY = 0x00, OFF_BOARD = 0x80;
constexpr Piece KIND_BITS = 0x7E;

// Castling rights as stored in castlingHistory.
constexpr uint8_t WS = 1, WL = 2, BS = 4, BL = 8;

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
};

inline bool SameMove(const Move& a, const Move& b) {
    return a.from == b.from && a.to == b.to && a.captured == b.captured &&
           a.promotion == b.promotion && a.flags == b.flags;
}

// A move list is a block of Move records handed out by the generators; its
// owner gives it back with ReleaseMoveList, which lowers moveListCount.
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
// The position (position.cpp)
// ---------------------------------------------------------------------------
extern uint8_t board[boardEntries];
extern uint8_t sideToMove;
extern uint8_t engineSide;
extern Square kingSquare[2];
extern uint8_t pieceCount[2];
extern PieceEntry pieceList[2][16];
extern uint16_t nonPawnSlots[2];
extern uint8_t pieceIndex[squareEntries];
extern int32_t material[2];
extern int16_t pieceSquareSum[2];
extern Square lastTo;

extern uint16_t gamePly;
extern uint16_t redoLimit;
extern Move moveHistory[maxPly];
// What the text of a stored move depends on besides the move itself: the
// piece on its from square and the formatting context (movetext.h) at the
// moment it was stored. PlyNotation writes the text when it is wanted.
struct NotationRecord {
    Piece piece;
    uint8_t context;
};
extern NotationRecord notationHistory[maxPly];
extern uint64_t hashHistory[maxPly];  // low 32 bits are the key's first (low) word
extern uint8_t castlingHistory[maxPly];
extern uint16_t epHistory[maxPly];
extern uint16_t irreversiblePly[maxPly];

// Direction constants, in generation order.
extern const int16_t knightOffsets[8];
extern const int16_t diagonalDirections[4];
extern const int16_t orthogonalDirections[4];
extern const int16_t pawnCaptureDirections[2][2];

// Precomputed square tables (built by InitMoveTables), packed from slot 0 and
// ended by a 0 slot; knightTargets of a central square fills all 8 slots, so
// a knight walk stops after slot 7 or at the first 0.
extern Square knightTargets[squareEntries][8];
extern Square diagonalRays[squareEntries][4][13];
extern Square orthogonalRays[squareEntries][4][14];
extern Square pawnPushTargets[2][squareEntries][2];
extern Square pawnCaptureTargets[2][squareEntries][2];

extern char pieceChars[256];

void ClearBoard();
void InitMoveTables();
void InitPieceChars();
void PlacePiece(Piece piece, Square square);
void SetupInitialPosition();

// Test and tool helper, not a protocol command: sets up a FEN position
// (board, side to move, castling rights, en-passant square, move counters).
// Returns 1 on success, 0 on malformed text (the position is then cleared).
int LoadFen(const char* fen);

// The piece-square sum of a colour computed from its list and the working
// tables (no output, unlike ComputePieceSquareSums).
int16_t ScratchPieceSquareSum(uint8_t colour);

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
int IsSquareAttacked(Square square, uint8_t byColour);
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

void GenerateMoves(MoveList& list, uint8_t& count);
void GenerateCaptures(MoveList& list, uint8_t& count);
// Gives a generated list back and lowers moveListCount; a null list (none
// was handed out) is left alone.
void ReleaseMoveList(MoveList list);

// Per-piece generators: append to the caller's buffer (room for maxMoves).
void GeneratePawnMoves(Square square, Move* buffer, int& count);
void GeneratePawnCaptures(Square square, Move* buffer, int& count);
void GenerateKingMoves(Square square, Move* buffer, int& count);
void GenerateCheckerCaptures(const Checker& checker, Move* buffer, int& count);
void GeneratePawnCheckerCaptures(const Checker& checker, Move* buffer, int& count);
void GenerateInterpositions(const Checker& checker, Move* buffer, int& count);
// The evasions of the last scan's check (one checker: its captures, the
// interpositions, king moves; two: king moves only).
void GenerateEvasions(Move* buffer, int& count);

// Prints "ERROR: malloc van ptr mislukt" and ends the process (exit status 0).
[[noreturn]] void FatalAllocationFailure();

// ---------------------------------------------------------------------------
// Make and unmake (makemove.cpp)
// ---------------------------------------------------------------------------
void MakeMove(const Move& move);
void UnmakeMove();

// ---------------------------------------------------------------------------
// Move notation (notation.cpp)
// ---------------------------------------------------------------------------
extern char captureMark;

// Writes the seven-character text of a move (not yet made) and a NUL.
void FormatMove(const Move& move, char text[8]);
// Sets captureMark the way every user of FormatMove does before formatting.
void SetCaptureMark();
// The text of the move stored at a ply (below redoLimit), exactly as
// FormatMove gave it when the move was stored.
void PlyNotation(uint16_t ply, char text[8]);
// Rewrites the GUI's move word in place, plays the matching legal move and
// counts it in movesPlayed, or prints the error.
void ParseMove(char* text);

// Protocol state the board reads or counts (defined by the shell).
extern int32_t forceMode;
extern int32_t movesPlayed;
extern int32_t firstMoveFlag;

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

void SeedRandom(uint32_t seed);
double NextRandom();
// Fills every key table from the calendar time (or from a fixed seed, for tools).
void InitHashKeys();
void InitHashKeys(uint32_t seed);
void CheckHashKeys();
const uint64_t* GetHashTable(Piece piece, uint8_t colour);

// The key of the current position computed from scratch (for checks and the
// FEN loader): pieces, castling rights, en-passant file, and movedHash when
// gamePly is odd.
uint64_t ComputeKey();

inline uint32_t KeyLow(uint64_t key) { return uint32_t(key); }
inline uint32_t KeyHigh(uint64_t key) { return uint32_t(key >> 32); }
