// Move text in both directions. Outgoing moves are seven characters; an
// incoming move word is brought into the same shape and matched against the
// formatted legal moves, so the outgoing form decides what is accepted.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/movetext.h"

// Fourth character of a formatted capture: 'x' for the engine's own moves
// outside force mode, '-' otherwise.
char captureMark = '-';

namespace {

// Brings the GUI's word into the formatted shape. The buffer must hold at
// least seven characters (the word grows by its separator).
void RewriteMoveWord(char* text) {
    // 1. The castling words, for the king of the side to move only.
    if (engineSide == sideToMove) {
        Square home = kingSquare[sideToMove];
        const char* castle = nullptr;
        if (home == E1 && sideToMove == WHITE) {
            if (strcmp(text, "e1g1") == 0) castle = "0-0";
            else if (strcmp(text, "e1c1") == 0) castle = "0-0-0";
        } else if (home == E8 && sideToMove == BLACK) {
            if (strcmp(text, "e8g8") == 0) castle = "0-0";
            else if (strcmp(text, "e8c8") == 0) castle = "0-0-0";
        }
        if (castle) {
            strcpy(text, castle);
            return;
        }
    }
    // 2. Coordinates: e2e4 becomes e2-e4, e7e8Q becomes e7-e8q; other
    // characters after the squares are dropped. A word too short to name two
    // squares is left alone and then matches nothing.
    if (strlen(text) < 4) return;
    char word[8];
    word[0] = text[0];
    word[1] = text[1];
    word[2] = '-';
    word[3] = text[2];
    word[4] = text[3];
    int length = 5;
    char letter = char(tolower(static_cast<unsigned char>(text[4])));
    if (text[4] && strchr("qrbn", letter)) word[length++] = letter;
    word[length] = 0;
    memcpy(text, word, size_t(length) + 1);
}

// The word names the formatted move: it is a prefix of the text without its
// leading blanks, and leaves out at most the promotion letter.
bool WordMatches(const char* word, const char* formatted, const Move& move) {
    while (*formatted == ' ') formatted++;
    size_t length = strlen(word);
    if (strncmp(formatted, word, length) != 0) return false;
    size_t full = strlen(formatted);
    while (full && formatted[full - 1] == ' ') full--;
    if (move.flags & PROMOTION) full--;
    return length >= full;
}

}  // namespace

void FormatMove(const Move& move, char text[8]) {
    movetext::WriteMoveText(move, board[move.from], captureMark, engineSide == sideToMove, engineSide, text);
}

void PlyNotation(uint16_t ply, char text[8]) {
    movetext::WriteStoredText(moveHistory[ply], notationHistory[ply], text);
}

void SetCaptureMark() { captureMark = movetext::CaptureMarkNow(); }

void ParseMove(char* text) {
    // 1. The empty word.
    if (!text[0]) {
        if (firstMoveFlag) {
            firstMoveFlag = 0;
            return;
        }
        printf("Error: (move required)\n");
        return;
    }
    // 2. The histories end; the search needs its plies above the game.
    if (gamePly + 1 > gamePlyLimit) {
        printf("ERROR: game longer than %d plies, move %s refused\n", gamePlyLimit, text);
        return;
    }
    // 3. Rewrite, unless the GUI already wrote the separator.
    if (forceMode || !strchr(text, '-')) RewriteMoveWord(text);

    // 4. Match against the formatted legal moves.
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    bool played = false;
    for (int i = 0; i < count; i++) {
        char formatted[8];
        SetCaptureMark();
        FormatMove(list[i], formatted);
        if (!WordMatches(text, formatted, list[i])) continue;
        MakeMove(list[i]);
        movesPlayed++;
        played = true;
        break;
    }
    ReleaseMoveList(list);
    if (!played) printf("Error (ambiguous move): %s\n", text);
}
