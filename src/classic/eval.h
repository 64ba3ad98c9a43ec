// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation subsystem: the settings file (settings.cpp), piece values
// and piece-square tables with the material analysis (material.cpp), and the
// static evaluation with its fast legal-move test (evaluate.cpp). It builds
// on the board alone; the terms that making a move adds up are handed to the
// board through its setters.
#pragma once

#include <cstdint>

#include "board/board.h"

// Score conventions: signed 16-bit, from the side to move's point of view,
// in units in which a pawn is worth the current pawn value.
constexpr int16_t infinityScore = 16000;   // window bound, abandoned search, in-check marker
constexpr int16_t mateScore = 10000;       // mated at distance d scores d - 10000
constexpr int16_t mateThreshold = 9900;    // |score| >= 9900 is a mate score

// ---------------------------------------------------------------------------
// Settings file "tinhawk.ini" (settings.cpp)
// ---------------------------------------------------------------------------

// The value in force of every key, kept from game to game: a file that no
// longer names a key, or gives a switch 0, leaves the earlier value. Fields
// keep the names of their keys where they hold the key's value. Only the
// reader writes the record, and the material analysis, which doubles the
// pawn values once per process; the other subsystems read it, and the shell
// hands on what the lower layers keep themselves.
struct Settings {
    int32_t pawn_value = 140;
    int32_t knight_value = 400;
    int32_t bishop_value = 400;
    int32_t rook_value = 600;             // read and echoed; no piece value uses it
    int32_t queen_value = 1200;
    int32_t king_value = 3200;
    int32_t pawn_value_endgame = 160;
    int32_t knight_value_endgame = 440;
    int32_t bishop_value_endgame = 460;   // read and echoed; no piece value uses it
    int32_t rook_value_endgame = 640;     // the rook's value in both phases
    int32_t queen_value_endgame = 1200;
    int32_t king_value_endgame = 3200;
    int32_t castling_incentive = 80;      // added to pieceSquareSum by castling (half for long)
    int32_t use_bookthinker = 0;          // the engine takes the colour "white"/"black" names
    int32_t use_resign = 1;               // stored value; also gates resign_count and resign_score
    int32_t resignEnabled = 0;            // a file has given use_resign non-zero; with use_resign the resignation gate
    int32_t resign_count = 3;
    int32_t resignThreshold = 900;        // 10 x resign_score: resign below -resignThreshold
    int32_t use_draw_offer = 0;           // draw offers enabled
    int32_t use_insuf_draw = 0;           // insufficient-material claims enabled
    int32_t show_hash_stats = 0;
    int32_t Use_New = 1, Use_Old = 0, Use_Deep = 0, Use_Big1 = 0, Use_BigAll = 0;
    int32_t time_adjust = 0;              // 0 when no file has given it
    int32_t hashSizeBits = 0;             // table size a use_hashsize chose, 0 when none
    int32_t key_seed = 0;                 // seed of the hash keys; 0: from the clock
    int32_t full_strength = 0;            // 1: the full-strength search and evaluation play (src/full)
    int32_t strength_elo = 0;             // full strength's level in Elo for CECP; 0: no level
};

extern Settings settings;

void ReadSettings(const char* fileName);
void ApplySetting(const char* key, const char* value);
// Every setting back at its start value (a fresh process's record).
void ResetSettings();
// The reader's key table, row by row, as the README's table documents it:
// the key, its value in a fresh process's record, and its range.
struct SettingKeyInfo {
    const char* name;
    int32_t startValue;
    int32_t minimum;
    int32_t maximum;
};
int SettingKeyCount();
SettingKeyInfo SettingKeyAt(int index);
// A key of the settings file as a front end offers it to its GUI: its
// range, whether it is an on/off switch, and the value that leaves the
// engine as it is without the key (on/off: 0 or 1).
struct SettingDescription {
    const char* name;
    int32_t minimum;
    int32_t maximum;
    bool onOff;
    int32_t defaultValue;
};
// The keys in the order of the file's key table (SettingKeyCount above).
SettingDescription DescribeSetting(int index);
// Stores a key's value as a GUI's option sets it, after the file: the
// value in force from now on, clamped silently to the range, with no echo.
// Unlike the file, 0 switches an on/off key off. Returns 0 for no such key.
int SetSettingValue(const char* key, int32_t value);
// Index bits for the table size in megabytes that a command-line switch or
// a use_hashsize value names (0 when it names none).
int HashSwitchBits(int megabytes);

// ---------------------------------------------------------------------------
// Piece values and piece-square tables (material.cpp)
// ---------------------------------------------------------------------------

// The stored base sets (program data), and the active sets scaled to the
// units of the current pawn value.
extern const int16_t* const initialMiddlegameBase[pieceKinds];
extern const int16_t* const initialEndgameBase[pieceKinds];
extern int16_t middlegameBase[pieceKinds][squareEntries];
extern int16_t endgameBase[pieceKinds][squareEntries];

// The flags of the material analysis (booleans). They outlive games: only
// a fresh process (or ResetMaterialAnalysis) has these values.
struct MaterialFlags {
    int32_t endgameFlag = 0;        // the engine has switched to the endgame values and tables
    int32_t bishopBonus = 1;        // bishops worth half a pawn more
    int32_t bishopDoubleBonus = 0;  // with bishopBonus: a whole pawn more
    int32_t rookBonus = 0;          // rooks worth half a pawn more
    int32_t pawnsDoubled = 0;       // the pawn value settings were doubled (once per process)
    int32_t insufficientMaterial = 0;
    int32_t drawishMaterial = 0;
};
extern MaterialFlags materialFlags;
inline constexpr auto& endgameFlag = materialFlags.endgameFlag;
inline constexpr auto& bishopBonus = materialFlags.bishopBonus;
inline constexpr auto& bishopDoubleBonus = materialFlags.bishopDoubleBonus;
inline constexpr auto& rookBonus = materialFlags.rookBonus;
inline constexpr auto& pawnsDoubled = materialFlags.pawnsDoubled;
inline constexpr auto& insufficientMaterial = materialFlags.insufficientMaterial;
inline constexpr auto& drawishMaterial = materialFlags.drawishMaterial;

// The piece values of the settings and the bonus flags, handed to the board.
void SetPieceValues();
// The active base set of the phase, from the stored one and the pawn value.
// Call it after placing pieces on the board, as a new game and an edit do.
void ScaleBaseTables();
void AnalyseMaterial();
// The working tables of the phase, handed to the board, and the sums from them.
void PreparePieceSquareTables();
// The endgame switch, once per process: 1 when either side's material
// (king included) has now fallen to the endgame level and the engine goes
// over to the endgame values, else 0.
int EndgameReached();
// The pending draw offer rides on drawishMaterial; the engine's turn lets it lapse.
void SetDrawishMaterial(int32_t drawish);
// The flags and bonuses as a fresh process has them, the active base sets
// holding the stored values.
void ResetMaterialAnalysis();

// ---------------------------------------------------------------------------
// Static evaluation (evaluate.cpp)
// ---------------------------------------------------------------------------

// What the legal-move test found: the static score stands (Quiet), or the
// side to move is in check with a move (InCheck), mated or stalemated.
enum class Verdict : uint8_t { Quiet, InCheck, Mated, Stalemate };

struct Evaluation {
    int16_t score;    // static score; in check -infinityScore; mated d - mateScore; stalemate 0
    Verdict verdict;
};

// The evaluation of the side to move; d, the mate distance, counts from
// the root ply rootPly. Leaves the check and pin scan of the position behind.
Evaluation Evaluate(uint16_t rootPly);
// Material plus piece-square sums of the side to move against the other side.
int16_t MaterialScore();
