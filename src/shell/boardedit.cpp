// SPDX-License-Identifier: GPL-3.0-or-later
// Board editing and take-back: the edit sub-protocol after "edit", the
// placement of one piece given as text, and "undo".
#include <cctype>
#include <cstdio>
#include <cstring>

#include "shell/shell.h"

namespace {

// Empties the board for an edit. The side to move is kept: the GUI chooses
// it before "edit" (with a first move or "black"), not inside the edit.
void ClearForEdit() {
    uint8_t side = sideToMove;
    ClearBoard();
    SetSideToMove(side);
}

}  // namespace

// Reads the edit sub-protocol up to the line that begins with '.':
// '#' clears the board, 'c' switches the colour of the pieces that follow,
// and a capital piece letter with a square places a piece. Everything else
// (lower-case letters, empty-square entries) is ignored.
void EditBoard() {
    // 1. An empty board with no castling rights, no en-passant square and an
    //    empty history; White's pieces come first.
    boardEdited = 1;
    ClearForEdit();
    uint8_t colour = WHITE;

    // 2. The lines of the edit, at most 255 characters each.
    char line[256];
    while (ReadInputLine(line, sizeof line) != nullptr) {
        char first = line[0];
        if (first == '.') break;
        if (first == '#') {
            // The board is normally empty already; pieces placed before the
            // '#' are cleared as the protocol asks.
            if (pieceCount[WHITE] + pieceCount[BLACK] > 0) ClearForEdit();
        } else if (first == 'c') {
            colour ^= 1;
        } else if (first != '\0' && strchr("PNBRQK", first) != nullptr && line[1] >= 'a' && line[1] <= 'h' &&
                   line[2] >= '1' && line[2] <= '8') {
            char text[5] = {colour == WHITE ? 'W' : 'B', first, line[1], line[2], '\0'};
            ParsePiece(text);
        }
    }

    // 3. Castling rights from the kings and rooks on their home squares.
    GrantHomeCastlingRights();
}

// Places one piece given as colour letter, piece letter (none for a pawn in
// a three-character text) and square. The piece lists hold 16 entries per
// colour and the board one king per colour; a text that would pass either
// limit is refused like a bad square.
void ParsePiece(const char* text) {
    size_t length = strlen(text);

    // 1. Colour.
    uint8_t colour;
    char colourLetter = char(tolower((unsigned char)text[0]));
    if (colourLetter == 'w') {
        colour = WHITE;
    } else if (colourLetter == 'b') {
        colour = BLACK;
    } else {
        printf("ERROR: Unknown color in piece '%s'\n", text);
        return;
    }

    // 2. Kind.
    Piece kind;
    const char* squareText;
    if (length == 3) {
        kind = PAWN;
        squareText = text + 1;
    } else {
        kind = KindFromLetter(text[1]);
        if (kind == EMPTY) {
            printf("ERROR: unknown piece in piece '%s'\n", text);
            return;
        }
        squareText = text + 2;
    }

    // 3. Square: on the board and empty.
    int file = 0, rank = 0;
    if (strlen(squareText) >= 2) {
        file = tolower((unsigned char)squareText[0]) - 'a' + 1;
        rank = squareText[1] - '0';
    }
    if (file < 1 || file > 8 || rank < 1 || rank > 8 || board[MakeSquare(file, rank)] != EMPTY) {
        printf("ERROR: wrong square in piece '%s'\n", text);
        return;
    }

    // 4. Room in the piece list, and a single king per colour.
    if (pieceCount[colour] >= 16) {
        printf("ERROR: too many pieces in piece '%s'\n", text);
        return;
    }
    if (kind == KING && kingSquare[colour] != 0) {
        printf("ERROR: second king in piece '%s'\n", text);
        return;
    }

    // 5. Place it: lists, material and key follow, and the base tables are
    //    scaled anew as after every placement.
    PlacePiece(Piece(kind | colour), MakeSquare(file, rank));
    ScaleBaseTables();
}

// "undo" with an optional count; text that is no number takes back one move.
// Each ply taken back is reported with its move number and notation.
void TakeBack(const char* text) {
    // 1. Nothing to take back.
    if (gamePly == 0) {
        printf("ERROR: no moves to take back\n");
        return;
    }

    // 2. The count, as a signed 16-bit number, limited to the history.
    int count = 1;
    int value;
    if (text != nullptr && ParseNumber(text, value)) count = int16_t(value);
    if (count > gamePly) count = gamePly;

    // 3. One ply at a time. Whether the game began with White to move follows
    //    from the parity of the ply and the side to move now.
    for (int i = 0; i < count; i++) {
        int ply = gamePly;
        int number;
        int blacksMove;
        if ((sideToMove == WHITE && ply % 2 == 0) || (sideToMove == BLACK && ply % 2 == 1)) {
            number = (ply - 1) / 2 + 1;
            blacksMove = (ply - 1) % 2 == 1;
        } else {
            number = ply / 2 + 1;
            blacksMove = ply % 2 == 1;
        }
        printf("Undoing move %d.", number);
        if (blacksMove) printf("..");
        char notation[8];
        PlyNotation(uint16_t(ply - 1), notation);
        printf("%s\n", notation);
        UnmakeMove();
    }
}
