// SPDX-License-Identifier: GPL-3.0-or-later
// Move text in both directions. Outgoing moves are seven characters; an
// incoming move word is brought into the same shape and matched against the
// formatted legal moves, so the outgoing form decides what is accepted. The
// numbers of the protocol's and the settings file's text are read here too.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/movetext.h"
#include "host/host.h"

// The colour the engine plays (1 White, 0 Black), and force mode: 1 while
// the engine only records moves and never starts a search.
ProtocolView protocolView;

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

void SetEngineSide(uint8_t colour) { engineSide = colour; }

void SetForceMode(int32_t on) { forceMode = on; }

void FormatMove(const Move& move, char text[8]) {
    movetext::WriteMoveText(move, board[move.from], movetext::CaptureMarkNow(), engineSide == sideToMove,
                            engineSide, text);
}

void PlyNotation(uint16_t ply, char text[8]) {
    movetext::WriteStoredText(moveHistory[ply], notationHistory[ply], text);
}

NotationRecord NotationOf(const Move& move) { return NotationRecord{board[move.from], movetext::ContextNow()}; }

void WriteNotation(const Move& move, NotationRecord record, char text[8]) {
    movetext::WriteStoredText(move, record, text);
}

int ParseMove(char* text) {
    // 1. The histories end; the search needs its plies above the game.
    if (gamePly + 1 > gamePlyLimit) {
        MessageData data;
        data.text = text;
        data.number[0] = gamePlyLimit;
        Tell(MessageId::GameTooLong, data);
        return 0;
    }
    // 2. Rewrite, unless the GUI already wrote the separator.
    if (forceMode || !strchr(text, '-')) RewriteMoveWord(text);

    // 3. Match against the formatted legal moves.
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    int played = 0;
    for (int i = 0; i < count; i++) {
        char formatted[8];
        FormatMove(list[i], formatted);
        if (!WordMatches(text, formatted, list[i])) continue;
        MakeMove(list[i]);
        played = 1;
        break;
    }
    FreeMoveList(list);
    if (!played) {
        MessageData data;
        data.text = text;
        Tell(MessageId::AmbiguousMove, data);
    }
    return played;
}

void CoordinateText(const Move& move, char text[6]) {
    text[0] = char('a' + FileOf(move.from) - 1);
    text[1] = char('0' + RankOf(move.from));
    text[2] = char('a' + FileOf(move.to) - 1);
    text[3] = char('0' + RankOf(move.to));
    text[4] = move.promotion ? movetext::PromotionLetter(move.promotion) : '\0';
    text[5] = '\0';
}

bool FindCoordinateMove(const char* word, Move& move) {
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    bool found = false;
    for (int i = 0; i < count && !found; i++) {
        char text[6];
        CoordinateText(list[i], text);
        const size_t length = strlen(text);
        if (strncmp(word, text, 4) != 0 || strlen(word) != length) continue;
        if (length == 5 && tolower(static_cast<unsigned char>(word[4])) != text[4]) continue;
        move = list[i];
        found = true;
    }
    FreeMoveList(list);
    return found;
}

int32_t ClampToInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

int ReadDecimal(const char* text, int64_t& value, NumberDigits* digits) {
    while (isspace(static_cast<unsigned char>(*text))) text++;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-') text++;
    if (!isdigit(static_cast<unsigned char>(*text))) return 0;
    while (*text == '0' && isdigit(static_cast<unsigned char>(text[1]))) text++;
    const char* first = text;
    const int64_t limit = int64_t(INT32_MAX) + 1;
    int64_t number = 0;
    for (; isdigit(static_cast<unsigned char>(*text)); text++) {
        number = number * 10 + (*text - '0');
        if (number > limit) number = limit + 1;
    }
    if (digits != nullptr) *digits = {first, int(text - first), negative};
    value = negative ? -number : number;
    return 1;
}

int ParseNumber(const char* text, int& value) {
    int64_t number = 0;
    if (!ReadDecimal(text, number)) return 0;
    value = ClampToInt32(number);
    return 1;
}
