// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown: the banner, the interrupt handler, the hash-size
// and mode switches of the command line, the per-game initialisation and
// the leak counters printed at the end.
#include <cstdio>
#include <cstring>

#include "shell/shell.h"

namespace {

// The command-line switches and the table size in megabytes each one asks
// for. The index bits come from HashSwitchBits, which maps the settings
// file's use_hashsize values the same way (22 MB is the larger table).
struct HashSwitch {
    const char* text;
    int megabytes;
};

const HashSwitch hashSwitches[] = {
    {"-hash-3", 3},   {"-hash-6", 6},   {"-hash-12", 12},   {"-hash-22", 22},
    {"-hash-32", 32}, {"-hash-82", 82}, {"-hash-164", 164},
};

}  // namespace

void PrintBanner() {
    printf("\nTinHawk chess engine v%s\n", engineVersion);
    printf("------------------------------\n");
    printf("\nReleased 16 December 2026, (c) 2026 Varden\n");
    printf("WinBoard protocol support by Varden [16 December 2026]\n");
}

void PrintNotice() {
    printf("\n--------\n");
    printf("\nThis version of TinHawk is Winboard only!.\n");
    printf("\nIt must be loaded into a Winboard compatible\n");
    printf("\nchess gui interface.\n\n");
    printf("Type 'quit' or 'exit' to terminate\n\n");
    printf("\n> ");
}

// Each switch names a table size; the argument after a recognised switch is
// skipped unexamined, and the last switch examined wins.
void ReadHashSwitches(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        for (const HashSwitch& hashSwitch : hashSwitches) {
            if (strcmp(argv[i], hashSwitch.text) == 0) {
                memoryCommandAllowed = 0;
                hashSizeBits = HashSwitchBits(hashSwitch.megabytes);
                i++;
                break;
            }
        }
    }
}

// The mode for xboard's second engine entry, which starts the same binary:
// the settings file cannot carry it, since both entries read the same file.
void ReadModeSwitch(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], fullStrengthSwitch) == 0) {
            fullStrengthForced = 1;
            // Chosen before the first game, so that the protover reply offers
            // full strength's features.
            ForceFullStrength(true);
        }
    }
}

// Both counters return to their earlier values after every search, so a
// clean end prints two zeros; anything else is a leak.
void PrintAllocationCounts() {
    printf("Allocated move lists: %d\n", moveListCount);
    printf("Allocated path moves: %d\n", pathMoveCount);
}

// A time_adjust from the settings file takes the place of the built-in 60;
// echoing it and then ignoring it would tell the user something false. A
// table size from the file wins over the command line and "memory" alike.
// The mode goes the other way: --full-strength wins over the file, whose
// full_strength 0 would otherwise put the classic mode back at the next
// game; the mode it forces is echoed as the file's key is, unless the file
// has just done so.
void ApplySettings() {
    timeAdjust = settings.time_adjust != 0 ? settings.time_adjust : 60;
    if (settings.hashSizeBits != 0) {
        hashSizeBits = settings.hashSizeBits;
        memoryCommandAllowed = 0;
    }
    if (fullStrengthForced && !settings.full_strength) {
        settings.full_strength = 1;
        MessageData echo;
        echo.detail = "full_strength";
        echo.number[0] = 1;
        Tell(MessageId::SettingEcho, echo);
    }
}

// Every new game starts here: the settings file is read again, the keys are
// drawn anew and every table is rebuilt, so nothing of the last game leaks
// into the next one except what the protocol keeps on purpose.
void InitGame() {
    // 1. Settings, and what of them the shell keeps itself. Settings last
    //    from game to game, so under --full-strength the mode is cleared
    //    before the file is read: then it tells whether the file itself chose
    //    the mode (and echoed it) this time, and ApplySettings forces it.
    if (fullStrengthForced) settings.full_strength = 0;
    ReadGameSettings();
    ApplyFeatureOptions();
    ApplySettings();
    // 2. The keys (from the clock, or from key_seed, which replays a game, a
    //    report or a fuzz case byte for byte), the board with the initial
    //    position, and the table of the size in force.
    SetUpGame(nullptr, GameKeySeed(), hashSizeBits);
    // 3. The shell's per-game state.
    gameMoves = GameMoves{};
    gameClocks = GameClocks{};
    SetForceMode(0);
}
