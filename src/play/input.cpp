// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input as both front ends read it: through one read-ahead buffer,
// so that a CECP game search can look for a "?" without losing a byte, and
// so that the lines after a first "uci" reach the UCI front end.
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "play/play.h"

namespace {

// Standard input read ahead of the loop: a game search looks at what is
// waiting for a "?" and keeps every byte it reads here, in order, for the
// loop and the edit to read as lines afterwards.
std::string readAhead;
// Bytes of readAhead already looked through for a "?".
size_t moveNowScanned = 0;
// The end of input (or a read error) has been met.
bool inputEnded = false;

// One read of standard input into readAhead; it blocks only when nothing is
// waiting.
void ReadMoreInput() {
    char chunk[4096];
    const long got = platform::ReadInput(chunk, sizeof chunk);
    if (got <= 0) inputEnded = true;
    else readAhead.append(chunk, size_t(got));
}

}  // namespace

char* ReadInputLine(char* buffer, int size) {
    const size_t most = size_t(size) - 1;
    for (;;) {
        const size_t lineEnd = readAhead.find('\n');
        size_t take = 0;
        if (lineEnd != std::string::npos && lineEnd < most) take = lineEnd + 1;
        else if (readAhead.size() >= most) take = most;
        else if (inputEnded) take = readAhead.size();
        else {
            ReadMoreInput();
            continue;
        }
        if (take == 0) return nullptr;
        memcpy(buffer, readAhead.data(), take);
        buffer[take] = '\0';
        readAhead.erase(0, take);
        // A line ending in CR LF (a command file written on Windows, a GUI
        // writing in text mode) reads as one ending in LF.
        if (take >= 2 && buffer[take - 2] == '\r' && buffer[take - 1] == '\n') {
            buffer[take - 2] = '\n';
            buffer[take - 1] = '\0';
        }
        moveNowScanned = 0;
        return buffer;
    }
}

int LineWaiting() {
    // The end of input counts too: the loop has to see it.
    return !readAhead.empty() || inputEnded || platform::InputWaiting();
}

bool PeekInputLine(std::string& line) {
    while (!inputEnded && platform::InputWaiting()) ReadMoreInput();
    const size_t lineEnd = readAhead.find('\n');
    if (lineEnd == std::string::npos) return false;
    line.assign(readAhead, 0, lineEnd);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void WaitForInputLine() {
    while (!inputEnded && readAhead.find('\n') == std::string::npos) ReadMoreInput();
}

void DropInputLine() {
    const size_t lineEnd = readAhead.find('\n');
    readAhead.erase(0, lineEnd == std::string::npos ? readAhead.size() : lineEnd + 1);
    moveNowScanned = 0;
}

bool InputEnded() { return inputEnded && readAhead.find('\n') == std::string::npos; }

int MoveNowAsked() {
    while (!inputEnded && platform::InputWaiting()) ReadMoreInput();
    // Only whole lines count; a "?" is a line whose first word it is.
    for (size_t lineEnd; (lineEnd = readAhead.find('\n', moveNowScanned)) != std::string::npos;
         moveNowScanned = lineEnd + 1) {
        size_t at = moveNowScanned;
        while (at < lineEnd && (readAhead[at] == ' ' || readAhead[at] == '\t')) at++;
        if (at < lineEnd && readAhead[at] == '?') {
            const char next = readAhead[at + 1];
            if (next == '\n' || next == ' ' || next == '\t' || next == '\r' || next == '\0') return 1;
        }
    }
    return 0;
}

