// SPDX-License-Identifier: GPL-3.0-or-later
// Perft: counts the leaf nodes of the legal-move tree with the engine's own
// GenerateMoves, MakeMove and UnmakeMove, to check generation against known
// counts and to time generation and make/unmake.
//
//   tinhawk-perft FEN|startpos DEPTH [--divide] [--bulk] [--full|--compare]
//   tinhawk-perft --epd FILE [--max-nodes N] [--bulk] [--full|--compare]
//                 [--expect-positions N] [--expect-depths N]
//
// The last line of a count is "nodes N". --bulk counts the last ply from the
// size of the generated list instead of making each move. --epd checks every
// line "FEN ;D1 20 ;D2 400 ..." at the depths whose expected count is at most
// N, prints each mismatch and a summary, and exits 1 on any mismatch, on a
// line that cannot be read, or when fewer positions or depths ran than
// expected.
//
// --full counts on the full-strength engine's bitboard position instead,
// its legal moves from GenerateLegal. --compare counts every position and
// depth on both boards, one after the other in this one process, checks
// that they agree, and prints each board's time and nodes per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "classic/search.h"
#include "full/position.h"

namespace {

bool bulkCount = false;

// Flattened: generation, make and unmake are compiled into the recursion's
// loop, which times them without a call's prologue per leaf. The search
// calls them, its loops are larger, and inlining them there measured slower.
[[gnu::flatten]] uint64_t Perft(int depth) {
    if (depth == 0) return 1;
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    uint64_t nodes = 0;
    if (depth == 1 && bulkCount) {
        nodes = count;
    } else {
        for (int i = 0; i < count; i++) {
            MakeMove(list[i]);
            nodes += depth == 1 ? 1 : Perft(depth - 1);
            UnmakeMove();
        }
    }
    FreeMoveList(list);
    return nodes;
}

// The same count on the full-strength position, flattened as well.
[[gnu::flatten]] uint64_t FullPerft(full::Position& pos, int depth) {
    if (depth == 0) return 1;
    full::Move list[full::maxMoves];
    const int count = pos.GenerateLegal(list);
    if (depth == 1 && bulkCount) return uint64_t(count);
    uint64_t nodes = 0;
    for (int i = 0; i < count; i++) {
        pos.MakeMove(list[i]);
        nodes += depth == 1 ? 1 : FullPerft(pos, depth - 1);
        pos.UnmakeMove();
    }
    return nodes;
}

uint64_t FullDivide(full::Position& pos, int depth) {
    full::Move list[full::maxMoves];
    const int count = pos.GenerateLegal(list);
    uint64_t total = 0;
    for (int i = 0; i < count; i++) {
        pos.MakeMove(list[i]);
        const uint64_t nodes = FullPerft(pos, depth - 1);
        pos.UnmakeMove();
        printf("%s: %llu\n", full::Position::MoveText(list[i]).c_str(), (unsigned long long)nodes);
        total += nodes;
    }
    return total;
}

uint64_t Divide(int depth) {
    MoveList list = nullptr;
    uint8_t count = 0;
    GenerateMoves(list, count);
    uint64_t total = 0;
    for (int i = 0; i < count; i++) {
        char text[6];
        CoordinateText(list[i], text);
        MakeMove(list[i]);
        uint64_t nodes = Perft(depth - 1);
        UnmakeMove();
        printf("%s: %llu\n", text, (unsigned long long)nodes);
        total += nodes;
    }
    FreeMoveList(list);
    return total;
}

constexpr uint32_t perftSeed = 20240101u;

// The set-up of a new game, with fixed keys and without a transposition
// table; what the set-up reports goes to the quiet host.
bool SetPosition(const char* text) {
    const bool start = strcmp(text, "startpos") == 0;
    return SetUpGame(start ? nullptr : text, perftSeed, noTable) != 0;
}

// Which board counts: the classic one (the default), the full-strength
// one, or both for a comparison of their speed.
enum class Boards { Classic, Full, Both };
Boards boards = Boards::Classic;
full::Position fullPosition;

// Time spent counting and nodes counted, per board (--compare).
struct Tally {
    double seconds = 0;
    uint64_t nodes = 0;
};
Tally classicTally, fullTally;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool SetAnyPosition(const char* text) {
    const bool start = strcmp(text, "startpos") == 0;
    if (boards != Boards::Classic && !fullPosition.SetFen(start ? full::Position::startFen : text)) return false;
    return boards == Boards::Full || SetPosition(text);
}

// The count at the depth on the chosen board; with both, the classic
// count is returned after a mismatch between the boards is reported.
uint64_t Count(int depth) {
    if (boards == Boards::Classic) return Perft(depth);
    if (boards == Boards::Full) return FullPerft(fullPosition, depth);
    auto start = std::chrono::steady_clock::now();
    const uint64_t classic = Perft(depth);
    classicTally.seconds += Seconds(start);
    classicTally.nodes += classic;
    start = std::chrono::steady_clock::now();
    const uint64_t bitboard = FullPerft(fullPosition, depth);
    fullTally.seconds += Seconds(start);
    fullTally.nodes += bitboard;
    if (bitboard != classic)
        printf("boards disagree at depth %d: classic %llu, full %llu\n", depth, (unsigned long long)classic,
               (unsigned long long)bitboard);
    return classic;
}

void PrintComparison() {
    if (boards != Boards::Both) return;
    const double classicRate = classicTally.nodes / std::max(classicTally.seconds, 1e-9);
    const double fullRate = fullTally.nodes / std::max(fullTally.seconds, 1e-9);
    printf("classic: %llu nodes in %.3f s, %.0f nodes/s\n", (unsigned long long)classicTally.nodes,
           classicTally.seconds, classicRate);
    printf("full:    %llu nodes in %.3f s, %.0f nodes/s\n", (unsigned long long)fullTally.nodes, fullTally.seconds,
           fullRate);
    printf("full / classic: %.2f\n", fullRate / std::max(classicRate, 1e-9));
}

int RunEpd(const char* fileName, uint64_t maxNodes, int expectPositions, int expectDepths) {
    FILE* file = fopen(fileName, "r");
    if (!file) {
        printf("cannot open %s\n", fileName);
        return 1;
    }
    char line[4096];
    int lineNumber = 0, positions = 0, depths = 0, mismatches = 0, badLines = 0;
    uint64_t totalNodes = 0;
    while (fgets(line, sizeof line, file)) {
        lineNumber++;
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        if (text.empty() || text[0] == '#') continue;

        // 1. The position.
        size_t semicolon = text.find(';');
        std::string fen = text.substr(0, semicolon);
        if (semicolon == std::string::npos || !SetAnyPosition(fen.c_str())) {
            printf("bad line %d: %s\n", lineNumber, text.c_str());
            badLines++;
            continue;
        }
        positions++;

        // 2. Every depth in reach.
        const char* p = text.c_str() + semicolon;
        bool readAll = true;
        while ((p = strchr(p, ';')) != nullptr) {
            p++;
            int depth = 0;
            unsigned long long expected = 0;
            if (sscanf(p, " D%d %llu", &depth, &expected) != 2 || depth < 1) {
                readAll = false;
                break;
            }
            if (expected > maxNodes) continue;
            uint64_t nodes = Count(depth);
            depths++;
            totalNodes += nodes;
            if (nodes != expected) {
                mismatches++;
                printf("mismatch line %d depth %d: expected %llu, got %llu: %s\n", lineNumber, depth,
                       expected, (unsigned long long)nodes, fen.c_str());
            }
        }
        if (!readAll) {
            printf("bad depth entry on line %d\n", lineNumber);
            badLines++;
        }
    }
    fclose(file);

    printf("positions %d, depths %d, mismatches %d, bad lines %d\n", positions, depths, mismatches,
           badLines);
    int status = mismatches || badLines || depths == 0;
    if (expectPositions >= 0 && positions != expectPositions) {
        printf("expected %d positions, ran %d\n", expectPositions, positions);
        status = 1;
    }
    if (expectDepths >= 0 && depths != expectDepths) {
        printf("expected %d depth checks, ran %d\n", expectDepths, depths);
        status = 1;
    }
    if (moveListCount != 0) {
        printf("move lists left allocated: %d\n", moveListCount);
        status = 1;
    }
    printf("nodes %llu\n", (unsigned long long)totalNodes);
    PrintComparison();
    return status;
}

// A count given on the command line; text without digits counts as 0.
void ReadCount(const char* text, int& count) {
    count = 0;
    ParseNumber(text, count);
}

int Usage() {
    printf("usage: tinhawk-perft FEN|startpos DEPTH [--divide] [--bulk]\n"
           "       tinhawk-perft --epd FILE [--max-nodes N] [--bulk] [--expect-positions N]"
           " [--expect-depths N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    const char* epdFile = nullptr;
    const char* position = nullptr;
    int depth = -1;
    bool divide = false;
    uint64_t maxNodes = UINT64_MAX;
    int expectPositions = -1, expectDepths = -1;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (strcmp(arg, "--divide") == 0) divide = true;
        else if (strcmp(arg, "--bulk") == 0) bulkCount = true;
        else if (strcmp(arg, "--full") == 0) boards = Boards::Full;
        else if (strcmp(arg, "--compare") == 0) boards = Boards::Both;
        else if (strcmp(arg, "--epd") == 0 && hasValue) epdFile = argv[++i];
        else if (strcmp(arg, "--max-nodes") == 0 && hasValue) maxNodes = strtoull(argv[++i], nullptr, 10);
        else if (strcmp(arg, "--expect-positions") == 0 && hasValue) ReadCount(argv[++i], expectPositions);
        else if (strcmp(arg, "--expect-depths") == 0 && hasValue) ReadCount(argv[++i], expectDepths);
        else if (!position && !epdFile) position = arg;
        else if (depth < 0) ReadCount(arg, depth);
        else return Usage();
    }

    if (epdFile) return RunEpd(epdFile, maxNodes, expectPositions, expectDepths);
    if (!position || depth < 0) return Usage();
    if (!SetAnyPosition(position)) {
        printf("bad position: %s\n", position);
        return 2;
    }
    uint64_t nodes = 0;
    if (divide && depth > 0) nodes = boards == Boards::Full ? FullDivide(fullPosition, depth) : Divide(depth);
    else nodes = Count(depth);
    printf("nodes %llu\n", (unsigned long long)nodes);
    PrintComparison();
    return 0;
}
