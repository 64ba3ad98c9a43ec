// SPDX-License-Identifier: GPL-3.0-or-later
// Thinking on the opponent's time (full strength, after "hard"). After its
// move the engine searches the position after the reply it expects, while
// the opponent thinks. The search looks at the input now and then: the
// clocks xboard sends ahead of a move ("time", "otim") are taken on the
// spot; the expected move is a hit, and the search goes on as the engine's
// turn, the time it has already run counted; any other line ends it, the
// position is taken back and the line is read by the loop as always.
// Nothing printed while pondering looks like a move: only thinking lines.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/shell.h"

PlainMove predictedReply;

namespace {

std::string expectedText;  // the expected reply in coordinate text
bool hit = false;
bool missed = false;

std::string FirstWord(const std::string& line, size_t& end) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) {
        end = line.size();
        return "";
    }
    end = line.find_first_of(" \t", start);
    if (end == std::string::npos) end = line.size();
    return line.substr(start, end - start);
}

std::string Lower(std::string text) {
    for (char& c : text) c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

// Takes what is waiting: clocks, then the expected move (a hit) or
// anything else (the ponder search ends).
void LookAtInput() {
    std::string line;
    while (!hit && !missed) {
        if (!PeekInputLine(line)) {
            if (InputEnded()) missed = true;
            return;
        }
        size_t end = 0;
        const std::string word = FirstWord(line, end);
        if (word.empty()) {
            DropInputLine();
            continue;
        }
        const std::string rest = line.substr(end);
        if (word == "time" || word == "otim") {
            const long value = strtol(rest.c_str(), nullptr, 10);
            if (word == "time") ClockCommand(int32_t(value));
            else OpponentClockCommand(int32_t(value));
            DropInputLine();
            continue;
        }
        const bool alone = rest.find_first_not_of(" \t") == std::string::npos;
        if (alone && Lower(word) == expectedText) {
            DropInputLine();
            // The game's own record of the move: taken back from the
            // search's set-up and played as the opponent's move.
            UnmakeMove();
            char text[256];
            snprintf(text, sizeof text, "%s", word.c_str());
            PlayMoveWord(text);
            hit = true;
            return;
        }
        missed = true;
    }
}

bool PonderStop() {
    if (hit) return MoveNowAsked() != 0;
    LookAtInput();
    return missed;
}

bool PonderHit() {
    LookAtInput();
    return hit;
}

}  // namespace

namespace {

// One ponder search: 1 when it was a hit and became the engine's turn
// (whose result is then in outcome), 0 otherwise.
int PonderOnce(PlayOutcome& outcome) {
    const PlainMove expected = predictedReply;
    predictedReply = PlainMove{};
    // At a level the engine does not ponder: the move would get the
    // level's nodes all the same, only sooner, and a ponder search ended
    // by them before the reply came would be thrown away.
    if (!ponderWanted || !FullStrengthChosen() || analyzeMode || forceMode || expected.IsNone()) return 0;
    if (StrengthLimited()) return 0;
    if (engineSide == sideToMove || LineWaiting()) return 0;
    Move reply{};
    if (!BoardFromPlain(expected, reply)) return 0;
    char text[6];
    CoordinateText(reply, text);
    expectedText = text;
    hit = missed = false;

    // The limits of the turn to come, as far as they are known now: the
    // engine's clock is its last one (the move it has just made is not
    // counted off; xboard's next "time" arrives before the hit and is taken).
    MakeMove(reply);
    GoLimits limits = MakeGoLimits();
    limits.ponder = true;
    limits.ponderHitAsked = PonderHit;
    limits.stopAsked = PonderStop;
    outcome = SearchFullStrength(MakeSearchRequest(maxDepth), limits);
    // A search that ran to its last depth before the reply came keeps its
    // result for a hit, as a search still running would.
    while (!hit && !missed) {
        WaitForInputLine();
        LookAtInput();
    }
    if (!hit) {
        UnmakeMove();
        return 0;
    }
    return 1;
}

}  // namespace

int PonderIfWanted() {
    PlayOutcome outcome;
    while (PonderOnce(outcome)) {
        // The opponent played the expected move: this was the engine's turn.
        SetEngineSide(sideToMove);
        PrepareTurn();
        predictedReply = outcome.ponder;
        if (!FinishTurn(outcome.result)) return 0;
    }
    return 1;
}
