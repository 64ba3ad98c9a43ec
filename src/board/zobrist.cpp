// SPDX-License-Identifier: GPL-3.0-or-later
// Zobrist keys: the random key tables, their generator (the 48-bit linear
// congruential generator of POSIX drand48, reproduced so that a seed gives
// the same keys everywhere), the uniqueness check and the key lookups.
#include <initializer_list>

#include "board/board.h"
#include "host/host.h"

// Piece keys per [colour][square]; only the 64 board squares are non-zero.
uint64_t pawnHashTable[2][squareEntries];
uint64_t knightHashTable[2][squareEntries];
uint64_t bishopHashTable[2][squareEntries];
uint64_t rookHashTable[2][squareEntries];
uint64_t queenHashTable[2][squareEntries];
uint64_t kingHashTable[2][squareEntries];
// En-passant keys by file 1..8 (entry 0 unused).
uint64_t enPassantHashTable[9];
// Castling keys per [colour][0 king side, 1 queen side].
uint64_t castlingHashTable[2][2];
// Toggled by every move made (the side to move).
uint64_t movedHash;
// The piece tables by kind index.
uint64_t (*const pieceHashTables[pieceKinds])[squareEntries] = {
    pawnHashTable, knightHashTable, bishopHashTable, rookHashTable, queenHashTable, kingHashTable};

namespace {

// Generator state: X and the multiplier and addend, 48 bits each.
uint64_t randomState = 0;
uint64_t randomMultiplier = 0x5DEECE66DULL;
uint64_t randomAddend = 0xB;
constexpr uint64_t mask48 = (1ULL << 48) - 1;

// Lookups of a piece code without a kind bit get these zero keys.
const uint64_t noKeys[squareEntries] = {};

uint32_t DrawWord() {
    for (;;) {
        uint32_t w = uint32_t(int64_t(NextRandom() * 4294967295.0));
        if (w) return w;
    }
}

uint64_t DrawKey() {
    uint64_t low = DrawWord();
    uint64_t high = DrawWord();
    return low | (high << 32);
}

const char* const pieceTableNames[6] = {"pawnHashTable", "knightHashTable", "bishopHashTable",
                                        "rookHashTable", "queenHashTable", "kingHashTable"};

}  // namespace

void SeedRandom(uint32_t seed) {
    randomState = (uint64_t(seed) << 16) | 0x330E;
    randomMultiplier = 0x5DEECE66DULL;
    randomAddend = 0xB;
}

double NextRandom() {
    randomState = (randomMultiplier * randomState + randomAddend) & mask48;
    double low = double(randomState & 0xFFFF);
    double middle = double((randomState >> 16) & 0xFFFF);
    double high = double(randomState >> 32);
    return low / 281474976710656.0 + middle / 4294967296.0 + high / 65536.0;
}

void InitHashKeys() { InitHashKeys(CurrentHost().CalendarSeconds()); }

// KEEP: the keys are drawn square by square, file by file, with the file's
// en-passant key drawn again on every rank of it and the side-to-move and
// castling keys again after every file (the last draw stays). It wastes
// draws, but a key_seed names the same keys only in this order: replays of
// games, reports and fuzz cases depend on it.
void InitHashKeys(uint32_t seed) {
    SeedRandom(seed);
    for (int file = 1; file <= 8; file++) {
        for (int rank = 1; rank <= 8; rank++) {
            Square s = MakeSquare(file, rank);
            for (int kind = 0; kind < 6; kind++) {
                pieceHashTables[kind][WHITE][s] = DrawKey();
                pieceHashTables[kind][BLACK][s] = DrawKey();
            }
            enPassantHashTable[file] = DrawKey();
        }
        movedHash = DrawKey();
        castlingHashTable[WHITE][0] = DrawKey();
        castlingHashTable[WHITE][1] = DrawKey();
        castlingHashTable[BLACK][0] = DrawKey();
        castlingHashTable[BLACK][1] = DrawKey();
    }
}

void CheckHashKeys() {
    // 1. All 781 keys in one list.
    static uint64_t keys[781];
    int n = 0;
    for (int file = 1; file <= 8; file++)
        for (int rank = 1; rank <= 8; rank++)
            for (int kind = 0; kind < 6; kind++)
                for (int colour = 0; colour < 2; colour++)
                    keys[n++] = pieceHashTables[kind][colour][MakeSquare(file, rank)];
    for (int file = 1; file <= 8; file++) keys[n++] = enPassantHashTable[file];
    keys[n++] = movedHash;
    for (int colour = 0; colour < 2; colour++)
        for (int side = 0; side < 2; side++) keys[n++] = castlingHashTable[colour][side];

    auto unique = [&](uint64_t key) {
        if (key == 0) return false;
        int equal = 0;
        for (int i = 0; i < n; i++) equal += keys[i] == key;
        return equal == 1;
    };

    // 2. Square by square, file by file, then the file's en-passant key.
    for (int file = 1; file <= 8; file++) {
        for (int rank = 1; rank <= 8; rank++) {
            Square s = MakeSquare(file, rank);
            const char name[3] = {char('a' + file - 1), char('0' + rank), '\0'};
            for (int kind = 0; kind < 6; kind++) {
                for (uint8_t colour : {WHITE, BLACK}) {
                    if (unique(pieceHashTables[kind][colour][s])) continue;
                    MessageData data;
                    data.text = pieceTableNames[kind];
                    data.detail = name;
                    data.number[0] = colour;
                    Tell(MessageId::PieceKeyNotUnique, data);
                }
            }
        }
        if (!unique(enPassantHashTable[file])) Tell(MessageId::EnPassantKeyNotUnique, 'A' + file - 1);
    }

    // 3. The side-to-move key and the castling keys.
    if (!unique(movedHash)) Tell(MessageId::MovedKeyNotUnique);
    for (int i = 0; i < 2; i++) {
        for (uint8_t colour : {WHITE, BLACK}) {
            if (unique(castlingHashTable[colour][i])) continue;
            MessageData data;
            data.number[0] = colour;
            data.number[1] = i;
            Tell(MessageId::CastlingKeyNotUnique, data);
        }
    }
}

const uint64_t* WrongPieceKeys(Piece piece) {
    Tell(MessageId::WrongPieceKeys, piece);
    return noKeys;
}

uint64_t ComputeKey() {
    uint64_t key = 0;
    for (int colour = 0; colour < 2; colour++)
        for (int i = 0; i < pieceCount[colour]; i++)
            key ^= GetHashTable(pieceList[colour][i].piece, uint8_t(colour))[pieceList[colour][i].square];
    uint8_t rights = castlingHistory[gamePly];
    if (rights & WS) key ^= castlingHashTable[WHITE][0];
    if (rights & WL) key ^= castlingHashTable[WHITE][1];
    if (rights & BS) key ^= castlingHashTable[BLACK][0];
    if (rights & BL) key ^= castlingHashTable[BLACK][1];
    if (epHistory[gamePly] != NO_EP) key ^= enPassantHashTable[FileOf(epHistory[gamePly])];
    if (gamePly & 1) key ^= movedHash;
    return key;
}
