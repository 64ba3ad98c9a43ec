// Settings of "tinhawk.ini". Each setting keeps the name of its key; the
// defaults are the values in force when no file sets the key.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"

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
int32_t key_seed = 0;                 // 0: hash keys from the clock

namespace {

// Longest words the file format allows.
constexpr int maxKeyLength = 119;
constexpr int maxValueLength = 3999;

// How a row applies its value.
enum class SettingKind {
    Value,         // stored even when 0; echoed when not 0
    Switch,        // a non-zero value sets the target to 1; 0 changes nothing
    Resign,        // stored (it gates the resign keys); non-zero enables resignation
    ResignCount,   // stored; echoed only while use_resign is not 0
    ResignScore,   // threshold = 10 x value, only when not 0 and use_resign is not 0
    TimeAdjust,    // taken only when not 0
    HashSize,      // only the sizes the table accepts
};

struct SettingKey {
    const char* name;
    int32_t* target;
    const char* message;   // printf format with the value as its only argument
    SettingKind kind;
    int32_t markedDefault; // value that earns " (default)" on rows without a line end
    int32_t minimum;       // values outside minimum..maximum are clamped with an ERROR line
    int32_t maximum;
};

// Ranges. Inside them every use of a value stays exact:
// - Piece values are stored in 16 unsigned bits, so none is negative. A
//   lone pawn doubles the pawn values once (500 becomes 1000, so 1000 /
//   pawn value still scales the tables by at least 1). A bishop may gain
//   two halves of the (doubled) middlegame pawn value, a rook one half:
//   800 + 2 x 500 and 1300 + 500 stay at 1800 like the other pieces.
// - The search's scores are 16 bits: 15 pieces of at most 1800 (27000)
//   plus both sides' piece-square sums with capture bonuses and a
//   castling incentive of at most 1000 stay below 32767. The kings cancel
//   out of every score and only meet the 16-bit storage limit.
// - resign_score x 10 is the threshold a 16-bit score is compared with,
//   and the threshold is negated: at most 3276.
// - time_adjust joins the clock formula: 0 (keep 60) to 1000.
// Keys that are only tested for 0 or looked up take any 32-bit value.
constexpr int32_t anyValue = INT32_MIN, anyValueMax = INT32_MAX;
constexpr int32_t pieceMax = 1800, pawnMax = 500, bishopMax = 800, rookMax = 1300;
constexpr int32_t kingMax = 65535, castlingMax = 1000, resignScoreMax = 3276, timeAdjustMax = 1000;

// The reader's key table, in the order the keys have always been listed.
const SettingKey settingKeys[] = {
    {"use_bookthinker", &bookThinker, "\n[tinhawk] using bookthinker selected\n", SettingKind::Switch, 0, anyValue, anyValueMax},
    {"use_resign", &use_resign, "\n[tinhawk] using resign selected\n", SettingKind::Resign, 0, anyValue, anyValueMax},
    {"pawn_value", &pawn_value, "\n[tinhawk] pawn value   = %d\n", SettingKind::Value, 0, 0, pawnMax},
    {"knight_value", &knight_value, "\n[tinhawk] knight value = %d\n", SettingKind::Value, 0, 0, pieceMax},
    {"bishop_value", &bishop_value, "\n[tinhawk] bishop value = %d\n", SettingKind::Value, 0, 0, bishopMax},
    // Used by no piece value; kept to the range of the rook value in use.
    {"rook_value", &rook_value, "\n[tinhawk] rook value   = %d\n", SettingKind::Value, 0, 0, rookMax},
    {"queen_value", &queen_value, "\n[tinhawk] queen value  = %d\n", SettingKind::Value, 0, 0, pieceMax},
    {"king_value", &king_value, "\n[tinhawk] king value   = %d\n", SettingKind::Value, 0, 0, kingMax},
    {"Use_New", &Use_New, "\n[tinhawk] hashtable keep method = new\n", SettingKind::Value, 0, anyValue, anyValueMax},
    {"Use_Big1", &Use_Big1, "\n[tinhawk] hashtable keep method = big1\n", SettingKind::Value, 0, anyValue, anyValueMax},
    {"Use_BigAll", &Use_BigAll, "\n[tinhawk] hashtable keep method = bigall\n", SettingKind::Value, 0, anyValue, anyValueMax},
    {"Use_Deep", &Use_Deep, "\n[tinhawk] hashtable keep method = deep\n", SettingKind::Value, 0, anyValue, anyValueMax},
    {"Use_Old", &Use_Old, "\n[tinhawk] hashtable keep method = old\n", SettingKind::Value, 0, anyValue, anyValueMax},
    {"show_hash_stats", &show_hash_stats, "\n[tinhawk] show hash stats       = yes\n", SettingKind::Value, 0, anyValue, anyValueMax},
    {"castling_incentive", &castling_incentive, "\n[tinhawk] castle bonus = %d\n", SettingKind::Value, 0, -castlingMax, castlingMax},
    {"use_draw_offer", &use_draw_offer, "\n[tinhawk] using offer-drw selected\n", SettingKind::Switch, 0, anyValue, anyValueMax},
    {"use_hashsize", &hashSizeBits, "\n[tinhawk] using hashsize %dmb selected\n", SettingKind::HashSize, 0, anyValue, anyValueMax},
    {"time_adjust", &settingsTimeAdjust, "\n[tinhawk] time adjust  = %d", SettingKind::TimeAdjust, 70, 0, timeAdjustMax},
    {"resign_count", &resign_count, "\n[tinhawk] resign count = %d", SettingKind::ResignCount, 3, anyValue, anyValueMax},
    {"resign_score", &resignThreshold, "\n[tinhawk] resign score = -%d", SettingKind::ResignScore, 900, 0, resignScoreMax},
    {"pawn_value_endgame", &pawn_value_endgame, "\n[tinhawk] end pawn val   = %d\n", SettingKind::Value, 0, 0, pawnMax},
    {"knight_value_endgame", &knight_value_endgame, "\n[tinhawk] end knight val = %d\n", SettingKind::Value, 0, 0, pieceMax},
    // Used by no piece value; kept to the range of the bishop value in use.
    {"bishop_value_endgame", &bishop_value_endgame, "\n[tinhawk] end bishop val = %d\n", SettingKind::Value, 0, 0, bishopMax},
    {"rook_value_endgame", &rook_value_endgame, "\n[tinhawk] end rook val   = %d\n", SettingKind::Value, 0, 0, rookMax},
    {"queen_value_endgame", &queen_value_endgame, "\n[tinhawk] end queen val  = %d\n", SettingKind::Value, 0, 0, pieceMax},
    {"king_value_endgame", &king_value_endgame, "\n[tinhawk] end king val   = %d\n", SettingKind::Value, 0, 0, kingMax},
    {"use_insuf_draw", &use_insuf_draw, "\n[tinhawk] using insuf-drw selected\n", SettingKind::Switch, 0, anyValue, anyValueMax},
    {"key_seed", &key_seed, "\n[tinhawk] key seed = %d\n", SettingKind::Value, 0, anyValue, anyValueMax},
};

// The file the entries come from, for the messages of ApplySetting.
const char* settingsFileName = "tinhawk.ini";

const SettingKey* FindSetting(const char* key) {
    for (const SettingKey& row : settingKeys)
        if (strcmp(row.name, key) == 0) return &row;
    return nullptr;
}

// A value word read like strtol: optional sign, digits up to the first
// other character, 0 without digits. The number keeps every digit as text
// for the message of an out-of-range value; beyond 32 bits it saturates.
struct ReadValue {
    int64_t number;
    char digits[16];   // sign and digits without leading zeros, shortened past 12 digits
};

ReadValue ParseValue(const char* text) {
    ReadValue read{0, ""};
    while (isspace(static_cast<unsigned char>(*text))) text++;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    while (*text == '0' && text[1] >= '0' && text[1] <= '9') text++;
    const char* first = text;
    const int64_t limit = int64_t(INT32_MAX) + 1;
    for (; *text >= '0' && *text <= '9'; text++) {
        read.number = read.number * 10 + (*text - '0');
        if (read.number > limit) read.number = limit + 1;
    }
    int length = int(text - first);
    if (length == 0) return read;
    if (negative && read.number != 0) snprintf(read.digits, sizeof read.digits, "-");
    size_t used = strlen(read.digits);
    if (length <= 12) {
        snprintf(read.digits + used, sizeof read.digits - used, "%.*s", length, first);
    } else {
        snprintf(read.digits + used, sizeof read.digits - used, "%.9s...", first);
    }
    if (negative) read.number = -read.number;
    return read;
}

// The value a row stores: the number read, or the nearest end of the row's
// range with a message naming both.
int32_t ValueInRange(const SettingKey& row, const ReadValue& read) {
    if (read.number >= row.minimum && read.number <= row.maximum) return int32_t(read.number);
    int32_t used = read.number < row.minimum ? row.minimum : row.maximum;
    printf("ERROR: %s: %s %s out of range %d..%d, using %d\n", settingsFileName, row.name, read.digits,
           row.minimum, row.maximum, used);
    return used;
}

// The rows whose message has no line end get it here.
void PrintWithSuffix(const SettingKey& row, int32_t value) {
    printf(row.message, value);
    printf(value == row.markedDefault ? " (default)\n" : "\n");
}

// Outcome of reading one word of an entry.
enum class WordResult { Read, TooLong, Missing };

// Skips whitespace (line ends included), then reads one word of at most
// `limit` characters into `word`; a longer word is consumed whole.
WordResult ReadWord(FILE* file, char* word, int limit) {
    int c = fgetc(file);
    while (c != EOF && isspace(c)) c = fgetc(file);
    if (c == EOF) return WordResult::Missing;
    int length = 0;
    bool tooLong = false;
    while (c != EOF && !isspace(c)) {
        if (length < limit)
            word[length++] = char(c);
        else
            tooLong = true;
        c = fgetc(file);
    }
    word[length] = '\0';
    return tooLong ? WordResult::TooLong : WordResult::Read;
}

}  // namespace

void ApplySetting(const char* key, const char* valueText) {
    const SettingKey* row = FindSetting(key);
    if (row == nullptr) return;
    int32_t value = ValueInRange(*row, ParseValue(valueText));
    switch (row->kind) {
        case SettingKind::Value:
            *row->target = value;
            if (value != 0) printf(row->message, value);
            break;
        case SettingKind::Switch:
            if (value != 0) {
                *row->target = 1;
                printf(row->message, value);
            }
            break;
        case SettingKind::Resign:
            *row->target = value;
            if (value != 0) {
                resignEnabled = 1;
                printf(row->message, value);
            }
            break;
        case SettingKind::ResignCount:
            *row->target = value;
            if (value != 0 && use_resign != 0) PrintWithSuffix(*row, value);
            break;
        case SettingKind::ResignScore:
            if (value != 0 && use_resign != 0) {
                *row->target = value * 10;
                PrintWithSuffix(*row, value);
            }
            break;
        case SettingKind::TimeAdjust:
            // The shell puts the file's value in place of its own start
            // value at every new game; timeAdjust takes it at once as well.
            if (value != 0) {
                *row->target = value;
                timeAdjust = value;
                PrintWithSuffix(*row, value);
            }
            break;
        case SettingKind::HashSize:
            if (value != 0) {
                printf(row->message, value);
                int bits = HashSwitchBits(value);
                if (bits != 0) {
                    *row->target = bits;
                    memoryCommandAllowed = 0;
                } else {
                    printf("[tinhawk] hash size selected not supported\n");
                    printf("[tinhawk] using default 32mb hash size\n");
                }
            }
            break;
    }
}

void ReadSettings(const char* fileName) {
    settingsFileName = fileName;
    // 1. A missing file leaves every setting as it is.
    FILE* file = fopen(fileName, "r");
    if (file == nullptr) {
        printf("\nNo %s file found - setting internal default values.\n\n", fileName);
        return;
    }
    printf("\n%s found. Loading values....   \n\n", fileName);

    // 2. Every '*' starts an entry of a key word and a value word; all
    // other text is commentary.
    //    A value word that starts with '*' means the value was left out:
    //    that word opens the next entry instead of being swallowed by this one.
    static char key[maxKeyLength + 1];
    static char value[maxValueLength + 1];
    static char opened[maxValueLength + 1];
    bool haveOpened = false;
    for (;;) {
        WordResult keyResult;
        if (haveOpened) {
            haveOpened = false;
            if (opened[0] == '\0') {
                keyResult = ReadWord(file, key, maxKeyLength);
            } else if (strlen(opened) > size_t(maxKeyLength)) {
                keyResult = WordResult::TooLong;
            } else {
                strcpy(key, opened);
                keyResult = WordResult::Read;
            }
        } else {
            int c;
            while ((c = fgetc(file)) != EOF && c != '*') {
            }
            if (c == EOF) break;
            keyResult = ReadWord(file, key, maxKeyLength);
        }
        if (keyResult == WordResult::Missing) break;
        WordResult valueResult = ReadWord(file, value, maxValueLength);
        if (valueResult != WordResult::Missing && value[0] == '*') {
            strcpy(opened, value + 1);
            haveOpened = true;
        }
        if (keyResult == WordResult::TooLong) {
            printf("ERROR: %s: key longer than %d characters, entry skipped\n", fileName, maxKeyLength);
            continue;
        }
        if (valueResult == WordResult::Missing) break;
        if (haveOpened) {
            printf("ERROR: %s: no value for %s before the next '*', entry skipped\n", fileName, key);
            continue;
        }
        if (valueResult == WordResult::TooLong) {
            printf("ERROR: %s: value of %s longer than %d characters, entry skipped\n", fileName, key,
                   maxValueLength);
            continue;
        }
        if (FindSetting(key) != nullptr) ApplySetting(key, value);
    }

    // 3. Keys the file did not name keep their values.
    printf("\ndone. \n\n");
    fclose(file);
}
