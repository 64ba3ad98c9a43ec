// Settings of "tinhawk.ini". Each setting keeps the name of its key; the
// defaults are the values in force when no file sets the key.
#include "eval/eval.h"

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
int32_t use_resign = 1;
int32_t resignEnabled = 0;
int32_t resign_count = 3;
int32_t use_draw_offer = 0;
int32_t use_insuf_draw = 0;
int32_t show_hash_stats = 0;
int32_t Use_New = 1, Use_Old = 0, Use_Deep = 0, Use_Big1 = 0, Use_BigAll = 0;
int32_t settingsTimeAdjust = 0;
