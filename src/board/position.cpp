// SPDX-License-Identifier: GPL-3.0-or-later
// The one position of the engine, its per-ply history, the precomputed
// square tables and the routines that build a position from nothing.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "board/board.h"
#include "host/host.h"

// The position, fresh at process start.
Position enginePosition;

namespace {

// An empty board and history with zero sums; ClearBoard recomputes the sums
// with their report, the FEN loader from the pieces it places.
void ResetPosition() { enginePosition = Position{}; }

Piece PieceFromFenChar(char c) {
    Piece kind = KindFromLetter(c);
    if (kind == EMPTY) return EMPTY;
    return Piece(kind | (isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK));
}

int FailFen() {
    ResetPosition();
    return 0;
}

}  // namespace

[[noreturn]] void CheckFailed(const char* where, const char* what) {
    MessageData data;
    data.text = where;
    data.detail = what;
    Tell(MessageId::PositionCheckFailed, data);
    abort();
}

Piece KindFromLetter(char letter) {
    switch (tolower(static_cast<unsigned char>(letter))) {
        case 'p': return PAWN;
        case 'n': return KNIGHT;
        case 'b': return BISHOP;
        case 'r': return ROOK;
        case 'q': return QUEEN;
        case 'k': return KING;
        default: return EMPTY;
    }
}

void ClearBoard() {
    ResetPosition();
    ComputePieceSquareSums();
}

void PlacePiece(Piece piece, Square square) {
    uint8_t colour = piece & 1;
    TINHAWK_CHECK(board[square] == EMPTY, "PlacePiece", "the square is not an empty board square");
    // A list holds 16 pieces; an edited board could ask for more.
    if (pieceCount[colour] == 16) {
        MessageData data;
        data.number[0] = piece;
        data.number[1] = square;
        Tell(MessageId::NoRoomForPiece, data);
        return;
    }
    board[square] = piece;
    pieceIndex[square] = pieceCount[colour];
    pieceList[colour][pieceCount[colour]] = {square, piece};
    pieceBitboards[piece] ^= SquareBit(square);
    pieceCount[colour]++;
    if (piece & KING) kingSquare[colour] = square;
    material[colour] += pieceValue[piece & 127];
    hashHistory[gamePly] ^= GetHashTable(piece, colour)[square];
}

void SetupInitialPosition() {
    static const Piece backRank[8] = {KNIGHT, KNIGHT, BISHOP, BISHOP, ROOK, ROOK, QUEEN, KING};
    static const int backFile[8] = {2, 7, 3, 6, 1, 8, 4, 5};
    for (int colour = WHITE; colour >= BLACK; colour--) {
        int homeRank = colour == WHITE ? 1 : 8;
        int pawnRank = colour == WHITE ? 2 : 7;
        for (int i = 0; i < 8; i++)
            PlacePiece(Piece(backRank[i] | colour), MakeSquare(backFile[i], homeRank));
        for (int file = 1; file <= 8; file++) PlacePiece(Piece(PAWN | colour), MakeSquare(file, pawnRank));
    }
    castlingHistory[gamePly] = WS | WL | BS | BL;
    hashHistory[gamePly] ^= castlingHashTable[WHITE][0] ^ castlingHashTable[WHITE][1] ^
                            castlingHashTable[BLACK][0] ^ castlingHashTable[BLACK][1];
}

void SetSideToMove(uint8_t colour) { sideToMove = colour; }

// The GUI sends no castling rights with an edited position: by the protocol
// a king and a rook on their home squares may still castle on that side.
void GrantHomeCastlingRights() {
    uint8_t rights = 0;
    for (uint8_t colour : {WHITE, BLACK}) {
        for (int side = 0; side < 2; side++) {
            const Castling& castling = castlings[colour][side];
            if (board[castling.kingFrom] == (KING | colour) && board[castling.rookFrom] == (ROOK | colour)) {
                rights |= castling.right;
                hashHistory[gamePly] ^= castlingHashTable[colour][side];
            }
        }
    }
    castlingHistory[gamePly] = rights;
}

int LoadFen(const char* fen) {
    ResetPosition();
    const char* p = fen;
    while (*p == ' ') p++;

    // 1. Piece placement, rank 8 first.
    int rank = 8, file = 1;
    for (; *p && *p != ' '; p++) {
        if (*p == '/') {
            if (file != 9 || rank == 1) return FailFen();
            rank--;
            file = 1;
        } else if (*p >= '1' && *p <= '8') {
            file += *p - '0';
            if (file > 9) return FailFen();
        } else {
            Piece piece = PieceFromFenChar(*p);
            if (piece == EMPTY || file > 8) return FailFen();
            uint8_t colour = piece & 1;
            if (pieceCount[colour] == 16) return FailFen();
            if ((piece & KING) && kingSquare[colour]) return FailFen();
            if ((piece & PAWN) && (rank == 1 || rank == 8)) return FailFen();
            PlacePiece(piece, MakeSquare(file, rank));
            file++;
        }
    }
    if (rank != 1 || file != 9 || !kingSquare[WHITE] || !kingSquare[BLACK]) return FailFen();

    // 2. Side to move.
    while (*p == ' ') p++;
    if (*p == 'w') sideToMove = WHITE;
    else if (*p == 'b') sideToMove = BLACK;
    else return FailFen();
    p++;

    // 3. Castling rights; a right whose king or rook is not at home is dropped,
    // since castling moves the rook without looking for it.
    while (*p == ' ') p++;
    uint8_t rights = 0;
    for (; *p && *p != ' '; p++) {
        switch (*p) {
            case 'K': rights |= WS; break;
            case 'Q': rights |= WL; break;
            case 'k': rights |= BS; break;
            case 'q': rights |= BL; break;
            case '-': break;
            default: return FailFen();
        }
    }
    for (uint8_t colour : {WHITE, BLACK}) {
        for (const Castling& castling : castlings[colour]) {
            if (board[castling.kingFrom] != (KING | colour) || board[castling.rookFrom] != (ROOK | colour))
                rights &= uint8_t(~castling.right);
        }
    }

    // 4. En-passant square, kept only when the pawn that passed it is there,
    // so that the capture always finds a pawn to remove.
    while (*p == ' ') p++;
    uint16_t ep = NO_EP;
    if (*p >= 'a' && *p <= 'h' && p[1] >= '1' && p[1] <= '8') {
        Square target = MakeSquare(*p - 'a' + 1, p[1] - '0');
        int wantedRank = sideToMove == WHITE ? 6 : 3;
        Square passer = pawnPushTargets[1 - sideToMove][target][0];
        Square origin = pawnPushTargets[sideToMove][target][0];
        if (RankOf(target) == wantedRank && board[target] == EMPTY && board[origin] == EMPTY &&
            board[passer] == (PAWN | (1 - sideToMove)))
            ep = target;
        p += 2;
    } else if (*p == '-') {
        p++;
    } else if (*p) {
        return FailFen();
    }

    // 5. Half-move clock (the full-move number is not needed). The game
    // starts at that ply with the last irreversible move at ply 0, so the
    // fifty-move count is right; the earlier plies hold nothing. The key
    // holds movedHash on odd plies (every move toggles it), so Black moves
    // on odd plies only: a clock of the other parity starts one ply later,
    // its irreversible move too. Otherwise the key would be that of the
    // other side to move, and a table kept from an earlier set-up would
    // answer with the other side's moves and scores.
    while (*p == ' ') p++;
    int clock = 0;
    if (*p >= '0' && *p <= '9') {
        ParseNumber(p, clock);
        if (clock > 255) return FailFen();
    }
    const int start = clock + ((clock & 1) != (sideToMove == BLACK));
    for (int ply = 0; ply <= start; ply++) {
        hashHistory[ply] = 0;
        moveHistory[ply] = Move{0, 0, 0, 0, 0};
        irreversiblePly[ply] = 0;
    }
    irreversiblePly[start] = uint16_t(start - clock);
    gamePly = uint16_t(start);
    castlingHistory[gamePly] = rights;
    epHistory[gamePly] = ep;
    hashHistory[gamePly] = ComputeKey();

    // 6. The side not to move may not stand in check.
    if (IsSquareAttacked(kingSquare[1 - sideToMove], sideToMove)) return FailFen();
    pieceSquareSum[WHITE] = ScratchPieceSquareSum(WHITE);
    pieceSquareSum[BLACK] = ScratchPieceSquareSum(BLACK);
    return 1;
}

void WriteFen(char* out) {
    char* p = out;
    for (int rank = 8; rank >= 1; rank--) {
        int empty = 0;
        for (int file = 1; file <= 8; file++) {
            const Piece piece = board[MakeSquare(file, rank)];
            if (piece == EMPTY) {
                empty++;
                continue;
            }
            if (empty) *p++ = char('0' + empty);
            empty = 0;
            const char letter = "pnbrqk"[pieceKindTable.kind[piece]];
            *p++ = (piece & 1) == WHITE ? char(letter - 'a' + 'A') : letter;
        }
        if (empty) *p++ = char('0' + empty);
        if (rank > 1) *p++ = '/';
    }
    *p++ = ' ';
    *p++ = sideToMove == WHITE ? 'w' : 'b';
    *p++ = ' ';
    const uint8_t rights = castlingHistory[gamePly];
    if (!rights) *p++ = '-';
    if (rights & WS) *p++ = 'K';
    if (rights & WL) *p++ = 'Q';
    if (rights & BS) *p++ = 'k';
    if (rights & BL) *p++ = 'q';
    *p++ = ' ';
    const uint16_t ep = epHistory[gamePly];
    if (ep == NO_EP) {
        *p++ = '-';
    } else {
        *p++ = char('a' + FileOf(ep) - 1);
        *p++ = char('0' + RankOf(ep));
    }
    *p++ = ' ';
    char digits[8];
    int count = 0;
    for (int clock = gamePly - irreversiblePly[gamePly]; count == 0 || clock > 0; clock /= 10)
        digits[count++] = char('0' + clock % 10);
    while (count) *p++ = digits[--count];
    memcpy(p, " 1", 3);
}

int OneKingEach() {
    int kings[2] = {0, 0};
    for (int rank = 1; rank <= 8; rank++) {
        for (int file = 1; file <= 8; file++) {
            Square s = MakeSquare(file, rank);
            if (board[s] & KING) {
                kings[board[s] & 1]++;
                if (kingSquare[board[s] & 1] != s) return 0;
            }
        }
    }
    return kings[WHITE] == 1 && kings[BLACK] == 1;
}

const char* PositionIllegality() {
    if (!OneKingEach()) return "a colour without exactly one king";
    for (int file = 1; file <= 8; file++) {
        if ((board[MakeSquare(file, 1)] | board[MakeSquare(file, 8)]) & PAWN)
            return "a pawn on the first or last rank";
    }
    if (IsSquareAttacked(kingSquare[sideToMove ^ 1], sideToMove)) return "the side not to move is in check";
    ScanChecksAndPins();
    if (checkCount > 2) return "the side to move is checked by more than two pieces";
    return nullptr;
}

const char* PositionFault(int withSums) {
    // 1. The frame and the lists agree with the board.
    if (board[0] != OFF_BOARD) return "square 0 is not off the board";
    int onBoard[2] = {0, 0};
    for (int row = 2; row <= 9; row++) {
        for (int column = 1; column <= 8; column++) {
            Piece piece = board[16 * row + column];
            if (piece & OFF_BOARD) return "a board square holds the frame value";
            if (piece) onBoard[piece & 1]++;
        }
    }
    for (int colour = 0; colour < 2; colour++) {
        if (pieceCount[colour] > 16) return "piece count above 16";
        if (onBoard[colour] != pieceCount[colour]) return "board and piece count differ";
        int kings = 0;
        Square king = 0;
        for (int i = 0; i < pieceCount[colour]; i++) {
            const PieceEntry& entry = pieceList[colour][i];
            if (!OnBoard(entry.square) || board[entry.square] != entry.piece)
                return "list entry does not match the board";
            if ((entry.piece & 1) != colour) return "piece in the wrong colour's list";
            if (pieceIndex[entry.square] != i) return "pieceIndex does not point back";
            if (entry.piece & KING) {
                kings++;
                king = entry.square;
            }
        }
        // An edited board may lack a king or hold two; only a lone king is checked.
        if (kings == 1 && kingSquare[colour] != king) return "kingSquare is wrong";
    }
    uint64_t bitboards[256] = {};
    for (int row = 2; row <= 9; row++)
        for (int column = 1; column <= 8; column++)
            if (const Piece piece = board[16 * row + column]) bitboards[piece] |= SquareBit(Square(16 * row + column));
    for (int code = 0; code < 256; code++)
        if (bitboards[code] != pieceBitboards[code]) return "pieceBitboards does not match the board";
    // 2. The incremental key.
    if (hashHistory[gamePly] != ComputeKey()) return "key differs from ComputeKey";
    // 3. The running sums, when no value change or adjustment has entered them.
    if (withSums) {
        for (int colour = 0; colour < 2; colour++) {
            int32_t sum = 0;
            for (int i = 0; i < pieceCount[colour]; i++) sum += pieceValue[pieceList[colour][i].piece];
            if (sum != material[colour]) return "material differs from the piece values";
            if (pieceSquareSum[colour] != ScratchPieceSquareSum(uint8_t(colour)))
                return "pieceSquareSum differs from the tables";
        }
    }
    return nullptr;
}
