// SPDX-License-Identifier: GPL-3.0-or-later
// A game from nothing: the one set-up every game of the engine, the bench,
// the perft tool and the tests go through, and the reset to a fresh
// process's state that tools and tests start each case from. The set-up
// lives here, in the lowest layer that reaches every table it builds.
#include <cstring>

#include "classic/search.h"

int SetUpGame(const char* fen, uint32_t keySeed, int32_t tableBits) {
    // 1. The keys the position will be hashed with.
    if (keySeed == keysFromClock) InitHashKeys();
    else InitHashKeys(keySeed);
    CheckHashKeys();
    // 2. An empty board; the terms making a move adds up follow the settings.
    ClearBoard();
    SetPieceValues();
    SetCastlingIncentive(settings.castling_incentive);
    // 3. The counters start from zero with the game's first allocation, and
    //    no history of an earlier game orders its moves.
    pathMoveCount = 0;
    ResetMoveListCount();
    memset(historyTable, 0, sizeof historyTable);
    startPlyWarned = 0;
    // 4. The position and the tables that depend on it. Placing pieces
    //    changes the material, so the base tables are scaled after it.
    int loaded = 1;
    if (fen == nullptr) SetupInitialPosition();
    else loaded = LoadFen(fen);
    ScaleBaseTables();
    if (tableBits != noTable) InitTransTable(tableBits);
    return loaded;
}

void ResetEngineState() {
    ResetSettings();
    ResetMaterialAnalysis();
    SetCastlingIncentive(settings.castling_incentive);
    protocolView = ProtocolView{};
    tableSwitches = TableSwitches{};
    keepMethod = KeepNew;
    searchState = SearchState{};
}
