// SPDX-License-Identifier: GPL-3.0-or-later
// Moves as UCI writes them (the board's coordinate text: from square, to
// square, the promotion piece in lower case; castling is the king's move,
// e1g1), as strings, and the plain moves of the engines' contract.
#include <cctype>

#include "uci/uci.h"

namespace uci {

std::string CoordinateText(const Move& move) {
    char text[6];
    ::CoordinateText(move, text);
    return text;
}

// GUIs write moves in lower case; a word in capitals is taken all the same.
bool FindCoordinateMove(const std::string& word, Move& move) {
    std::string wanted;
    for (char c : word) wanted += char(tolower(static_cast<unsigned char>(c)));
    return ::FindCoordinateMove(wanted.c_str(), move);
}

std::string PlainText(const PlainMove& move) {
    std::string text = {char('a' + move.from % 8), char('1' + move.from / 8), char('a' + move.to % 8),
                        char('1' + move.to / 8)};
    if (move.promotion) text += move.promotion;
    return text;
}

}  // namespace uci
