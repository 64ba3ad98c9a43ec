// SPDX-License-Identifier: GPL-3.0-or-later
// --help and --version, as a person who finds the engine in /usr/games
// would try them: a GUI never sends either, so they take nothing from the
// switches the GUI does send. The switch list is the one of
// ReadHashSwitches and of the README's table, and ReadModeSwitch's (a test
// compares them).
#include "shell/usage.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "play/play.h"
#include "shell/shell.h"

namespace {

// The whole text is the format string of a printf without arguments, so a literal percent sign
// added here must be doubled. The table sizes do not rise with N: -hash-22 gives 20 MB but
// -hash-32 only 10 MB, so the list must not be put in order by size.
void PrintUsage() {
    printf("Usage: tinhawk [-hash-N] [--full-strength]\n"
           "       tinhawk bench [DEPTH]\n"
           "       tinhawk --help | --version\n"
           "\n"
           "TinHawk is a chess engine for xboard and other chess GUIs: it reads the\n"
           "commands of the Chess Engine Communication Protocol (version 2) on its\n"
           "standard input. From a terminal, type 'xboard', 'new', 'sd 4', 'go' and\n"
           "'quit' to see it play a move.\n"
           "\n"
           "Switches:\n"
           "  -hash-N     size of the transposition table, and the GUI's 'memory'\n"
           "              command ignored: -hash-3 1.25 MB, -hash-6 2.5 MB,\n"
           "              -hash-12 5 MB, -hash-22 20 MB, -hash-32 10 MB,\n"
           "              -hash-82 80 MB, -hash-164 160 MB (without one: 10 MB)\n"
           "  --full-strength\n"
           "              play with the full-strength search and evaluation, as\n"
           "              the setting full_strength 1 does, whatever tinhawk.ini\n"
           "              says (without it: the classic mode, unless the file\n"
           "              chooses full strength)\n"
           "  --help      this text\n"
           "  --version   the version and the licence\n"
           "Other arguments are ignored.\n"
           "\n"
           "'tinhawk bench' searches the full-strength bench positions to DEPTH (10\n"
           "without one) and prints each one's move, score and nodes, then the total\n"
           "node count (the search's signature) and the nodes per second.\n"
           "\n"
           "Settings: the file tinhawk.ini in the working folder, read at every new\n"
           "game; without it the defaults apply.\n"
           "The manual page, tinhawk(6) ('man tinhawk'), lists the settings and the\n"
           "commands and shows an example settings file.\n");
}

void PrintVersion() {
    printf("TinHawk %s\n"
           "Copyright (C) 2026 Varden and the TinHawk developers.\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n",
           engineVersion);
}

// Handed to BenchFullStrength as its callback, so the parameter list must stay as that function
// expects. The position comes last because a FEN varies in length and contains spaces; the padded
// columns before it stay aligned. PRIu64 fits uint64_t on platforms where its underlying type
// differs.
void PrintBenchLine(int index, const char* fen, const char* move, int score, uint64_t nodes) {
    printf("%2d %-7s %6d %10" PRIu64 "  %s\n", index, move, score, nodes, fen);
}

}  // namespace

// True means the command line was a bench call, even a failed one: status is then 1 for bad
// arguments or a refused position and 0 after a full run. On false, status is left untouched, so
// it may be read only after true.
bool RunBenchCommand(int argc, char** argv, int& status) {
    // The count is tested first, so argv[1] is not read when the program has no arguments.
    if (argc < 2 || strcmp(argv[1], "bench") != 0) return false;
    int depth = fullBenchDepth;
    // Without a DEPTH the parse is skipped and the default stands. "bench 0", "bench 81" and
    // "bench 5 6" all end in the usage line.
    if ((argc > 2 && !ParseNumber(argv[2], depth)) || depth < 1 || depth > 80 || argc > 3) {
        printf("usage: tinhawk bench [DEPTH 1..80]\n");
        status = 1;
        return true;
    }
    const FullBenchTally tally = BenchFullStrength(depth, 1, PrintBenchLine);
    // A tally without positions counts as failure, so no node total is printed that could pass for
    // a signature.
    if (tally.positions == 0) {
        printf("a bench position was refused\n");
        status = 1;
        return true;
    }
    const uint64_t nodes = tally.nodes, rate = tally.NodesPerSecond();
    printf("Nodes searched: %" PRIu64 "  nodes/s: %" PRIu64 "\n", nodes, rate);
    // The form distributed testing workers (OpenBench and its kin) read.
    printf("%" PRIu64 " nodes %" PRIu64 " nps\n", nodes, rate);
    status = 0;
    return true;
}

bool PrintUsageOrVersion(int argc, char** argv) {
    // Unlike ReadHashSwitches, this loop examines the word after a hash switch too: "-hash-3
    // --help" prints the usage text.
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0) {
            PrintUsage();
            return true;
        }
        if (strcmp(argv[i], "--version") == 0) {
            PrintVersion();
            return true;
        }
    }
    return false;
}
