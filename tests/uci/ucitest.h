// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the UCI suite: runs of the binary in UCI, the lines of the
// answer, and the legal moves of a FEN by the project's own generator.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../shell/transcript.h"
#include "boardtest.h"

namespace ucitest {

// The engine's lines after the answer to "uci", up to the counters.
inline std::vector<std::string> AnswerLines(const transcript::Result& r) {
    std::vector<std::string> lines;
    const size_t start = r.out.find("uciok\n");
    if (start == std::string::npos) return lines;
    std::istringstream text(r.out.substr(start + 6));
    std::string line;
    while (std::getline(text, line))
        if (line.rfind("info string Allocated", 0) != 0) lines.push_back(line);
    return lines;
}

// A UCI session over the whole input, ended by the end of input (a "quit"
// would stop the search in progress).
inline std::vector<std::string> RunUci(const std::string& input, const std::string& settings = "*key_seed 4711\n") {
    return AnswerLines(transcript::RunWithSettings(settings, "uci\n" + input));
}

// The lines of each search: everything up to and including its "bestmove".
inline std::vector<std::vector<std::string>> Searches(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> searches(1);
    for (const std::string& line : lines) {
        searches.back().push_back(line);
        if (line.rfind("bestmove ", 0) == 0) searches.emplace_back();
    }
    searches.pop_back();
    return searches;
}

// The move of a search's "bestmove" line, without the expected reply.
inline std::string BestMove(const std::vector<std::string>& search) {
    if (search.empty()) return "";
    const std::string move = search.back().substr(9);
    return move.substr(0, move.find(' '));
}

// The expected reply of a search's "bestmove" line, "" when it names none.
inline std::string PonderMove(const std::vector<std::string>& search) {
    if (search.empty()) return "";
    const size_t at = search.back().find(" ponder ");
    return at == std::string::npos ? "" : search.back().substr(at + 8);
}

// UCI plays full strength unless this option asks for the classic mode.
inline const std::string classicMode = "setoption name Classic Mode value true\n";

// The value after a word of an info line ("" when the word is missing).
inline std::string Field(const std::string& line, const std::string& word) {
    std::istringstream words(line);
    std::string w;
    while (words >> w)
        if (w == word) return words >> w ? w : "";
    return "";
}

inline std::vector<std::string> InfoLines(const std::vector<std::string>& search) {
    std::vector<std::string> infos;
    for (const std::string& line : search)
        if (line.rfind("info depth ", 0) == 0) infos.push_back(line);
    return infos;
}

// The last info line's "score" part: "cp 12", "mate -3", ...
inline std::string LastScore(const std::vector<std::string>& search) {
    const std::vector<std::string> infos = InfoLines(search);
    if (infos.empty()) return "";
    std::istringstream words(infos.back());
    std::string w, kind, value;
    while (words >> w)
        if (w == "score" && words >> kind >> value) return kind + " " + value;
    return "";
}

// The legal moves of a FEN (after the moves) in coordinates, by the board's generator.
inline std::vector<std::string> LegalMoves(const std::string& fen, const std::vector<std::string>& moves = {}) {
    std::vector<std::string> legal;
    boardtest::Quietly([&] {
        ResetEngineState();
        SetUpGame(fen.c_str(), 20240101u, noTable);
    });
    for (const std::string& move : moves) boardtest::Play(move);
    return boardtest::GeneratedText();
}

}  // namespace ucitest
