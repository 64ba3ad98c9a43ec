// The evaluation subsystem: piece values and piece-square tables with the
// material analysis (material.cpp), the static evaluation with its fast
// legal-move test (evaluate.cpp) and the settings file (settings.cpp).
#pragma once

#include <cstdint>

#include "board/board.h"

// ---------------------------------------------------------------------------
// Piece values and piece-square tables (material.cpp)
// ---------------------------------------------------------------------------

// Indexed by piece code; both colour codes of a kind hold the same value.
extern uint16_t pieceValue[128];

// Kind index of the tables below: pawn 0, knight 1, bishop 2, rook 3, queen 4, king 5.
constexpr int pieceKinds = 6;

// The stored base sets as printed in the design (program data), and the
// active sets scaled to the units of the current pawn value.
extern const int16_t* const initialMiddlegameBase[pieceKinds];
extern const int16_t* const initialEndgameBase[pieceKinds];
extern int16_t middlegameBase[pieceKinds][squareEntries];
extern int16_t endgameBase[pieceKinds][squareEntries];

// Working tables read through GetEvalTable: [kind][colour][square].
extern int16_t pieceSquareTable[pieceKinds][2][squareEntries];

extern int32_t captureBonus;
extern int32_t endgameFlag;
extern int32_t bishopBonus;
extern int32_t bishopDoubleBonus;
extern int32_t rookBonus;
extern int32_t pawnsDoubled;
extern int32_t insufficientMaterial;
extern int32_t drawishMaterial;

// Returns the working table of the piece's kind for the colour; a code
// without a kind bit prints its error and yields a table of zeros.
const int16_t* GetEvalTable(Piece piece, uint8_t colour);
void SetPieceValues();
void ScaleBaseTables();
void AnalyseMaterial();
void PreparePieceSquareTables();
void ComputePieceSquareSums();

// ---------------------------------------------------------------------------
// Static evaluation (evaluate.cpp)
// ---------------------------------------------------------------------------
int16_t Evaluate(int8_t ttDepth, int16_t ttValue, uint8_t ttFlag, uint32_t ttNodes);
int KingHasMove();
int CanBlockCheck();

// ---------------------------------------------------------------------------
// Settings file "tinhawk.ini" (settings.cpp). Settings keep the names of
// their keys.
// ---------------------------------------------------------------------------
extern int32_t pawn_value, knight_value, bishop_value, rook_value, queen_value, king_value;
extern int32_t pawn_value_endgame, knight_value_endgame, bishop_value_endgame,
    rook_value_endgame, queen_value_endgame, king_value_endgame;
extern int32_t castling_incentive;
extern int32_t use_resign;         // stored value; also gates resign_count and resign_score
extern int32_t resignEnabled;      // a file has given use_resign non-zero; with use_resign (the value in force) the resignation gate
extern int32_t resign_count;
extern int32_t use_draw_offer;     // draw offers enabled
extern int32_t use_insuf_draw;     // insufficient-material claims enabled
extern int32_t show_hash_stats;
extern int32_t Use_New, Use_Old, Use_Deep, Use_Big1, Use_BigAll;
extern int32_t settingsTimeAdjust; // time_adjust from the file, 0 when not given
extern int32_t key_seed;           // seed of the hash keys; 0: from the clock

void ReadSettings(const char* fileName);
void ApplySetting(const char* key, const char* value);
