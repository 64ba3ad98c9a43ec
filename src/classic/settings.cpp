// SPDX-License-Identifier: GPL-3.0-or-later
// Settings of "tinhawk.ini": the reader fills the record of the values in
// force, one row of the key table per key. The defaults are the values in
// force when no file sets the key.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "classic/eval.h"
#include "host/host.h"

// The values in force; at process start every key has its default.
Settings settings;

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

// A key's echo is the front end's to word; the reader says when one is due
// and with which value.
struct SettingKey {
    const char* name;
    int32_t Settings::*target;
    SettingKind kind;
    int32_t minimum;       // values outside minimum..maximum are clamped with a message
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
//   out of every score and only meet the 16-bit storage limit. Such a sum
//   may pass the mate threshold; MaterialScore stops it just short.
// - resign_score x 10 is the threshold a 16-bit score is compared with,
//   and the threshold is negated: at most 3276.
// - time_adjust joins the clock formula: 0 (keep 60) to 1000.
// Keys that are only tested for 0 or looked up take any 32-bit value.
constexpr int32_t anyValue = INT32_MIN, anyValueMax = INT32_MAX;
constexpr int32_t pieceMax = 1800, pawnMax = 500, bishopMax = 800, rookMax = 1300;
constexpr int32_t kingMax = 65535, castlingMax = 1000, resignScoreMax = 3276, timeAdjustMax = 1000;

// The reader's key table, in the order the keys have always been listed.
const SettingKey settingKeys[] = {
    {"use_bookthinker", &Settings::use_bookthinker, SettingKind::Switch, anyValue, anyValueMax},
    {"use_resign", &Settings::use_resign, SettingKind::Resign, anyValue, anyValueMax},
    {"pawn_value", &Settings::pawn_value, SettingKind::Value, 0, pawnMax},
    {"knight_value", &Settings::knight_value, SettingKind::Value, 0, pieceMax},
    {"bishop_value", &Settings::bishop_value, SettingKind::Value, 0, bishopMax},
    // Used by no piece value; kept to the range of the rook value in use.
    {"rook_value", &Settings::rook_value, SettingKind::Value, 0, rookMax},
    {"queen_value", &Settings::queen_value, SettingKind::Value, 0, pieceMax},
    {"king_value", &Settings::king_value, SettingKind::Value, 0, kingMax},
    {"Use_New", &Settings::Use_New, SettingKind::Value, anyValue, anyValueMax},
    {"Use_Big1", &Settings::Use_Big1, SettingKind::Value, anyValue, anyValueMax},
    {"Use_BigAll", &Settings::Use_BigAll, SettingKind::Value, anyValue, anyValueMax},
    {"Use_Deep", &Settings::Use_Deep, SettingKind::Value, anyValue, anyValueMax},
    {"Use_Old", &Settings::Use_Old, SettingKind::Value, anyValue, anyValueMax},
    {"show_hash_stats", &Settings::show_hash_stats, SettingKind::Value, anyValue, anyValueMax},
    {"castling_incentive", &Settings::castling_incentive, SettingKind::Value, -castlingMax, castlingMax},
    {"use_draw_offer", &Settings::use_draw_offer, SettingKind::Switch, anyValue, anyValueMax},
    {"use_hashsize", &Settings::hashSizeBits, SettingKind::HashSize, anyValue, anyValueMax},
    {"time_adjust", &Settings::time_adjust, SettingKind::TimeAdjust, 0, timeAdjustMax},
    {"resign_count", &Settings::resign_count, SettingKind::ResignCount, anyValue, anyValueMax},
    {"resign_score", &Settings::resignThreshold, SettingKind::ResignScore, 0, resignScoreMax},
    {"pawn_value_endgame", &Settings::pawn_value_endgame, SettingKind::Value, 0, pawnMax},
    {"knight_value_endgame", &Settings::knight_value_endgame, SettingKind::Value, 0, pieceMax},
    // Used by no piece value; kept to the range of the bishop value in use.
    {"bishop_value_endgame", &Settings::bishop_value_endgame, SettingKind::Value, 0, bishopMax},
    {"rook_value_endgame", &Settings::rook_value_endgame, SettingKind::Value, 0, rookMax},
    {"queen_value_endgame", &Settings::queen_value_endgame, SettingKind::Value, 0, pieceMax},
    {"king_value_endgame", &Settings::king_value_endgame, SettingKind::Value, 0, kingMax},
    {"use_insuf_draw", &Settings::use_insuf_draw, SettingKind::Switch, anyValue, anyValueMax},
    {"key_seed", &Settings::key_seed, SettingKind::Value, anyValue, anyValueMax},
    {"full_strength", &Settings::full_strength, SettingKind::Value, 0, 1},
    // 1 .. weakestLevelElo - 1 play at the weakest level (play's to say).
    {"strength_elo", &Settings::strength_elo, SettingKind::Value, 0, strongestLevelElo},
};

// The file the entries come from, for the messages of ApplySetting.
const char* settingsFileName = "tinhawk.ini";

const SettingKey* FindSetting(const char* key) {
    for (const SettingKey& row : settingKeys)
        if (strcmp(row.name, key) == 0) return &row;
    return nullptr;
}

// A value word reads like strtol: without digits it is 0. A value outside
// the row's range is stored as the nearest end of it, with a message that
// quotes the word's digits (shortened past 12 digits).
int32_t ValueInRange(const SettingKey& row, const char* text) {
    int64_t number = 0;
    NumberDigits digits{};
    if (!ReadDecimal(text, number, &digits)) return 0;
    if (number >= row.minimum && number <= row.maximum) return int32_t(number);
    std::string quoted = digits.negative && number != 0 ? "-" : "";
    if (digits.length <= 12) quoted.append(digits.first, size_t(digits.length));
    else quoted.append(digits.first, 9).append("...");
    const int32_t used = number < row.minimum ? row.minimum : row.maximum;
    MessageData data;
    data.text = settingsFileName;
    data.detail = row.name;
    data.quoted = quoted.c_str();
    data.number[0] = row.minimum;
    data.number[1] = row.maximum;
    data.number[2] = used;
    Tell(MessageId::SettingOutOfRange, data);
    return used;
}

void Echo(const SettingKey& row, int32_t value) {
    MessageData data;
    data.detail = row.name;
    data.number[0] = value;
    Tell(MessageId::SettingEcho, data);
}

// Outcome of reading one word of an entry.
enum class WordResult { Read, TooLong, Missing };

// The file's text, read a character at a time as from a stream.
struct TextReader {
    const std::string& text;
    size_t next = 0;
    int Get() { return next < text.size() ? static_cast<unsigned char>(text[next++]) : EOF_MARK; }
    static constexpr int EOF_MARK = -1;
};

// Skips whitespace (line ends included), then reads one word of at most
// `limit` characters into `word`; a longer word is consumed whole.
WordResult ReadWord(TextReader& file, char* word, int limit) {
    int c = file.Get();
    while (c != TextReader::EOF_MARK && isspace(c)) c = file.Get();
    if (c == TextReader::EOF_MARK) return WordResult::Missing;
    int length = 0;
    bool tooLong = false;
    while (c != TextReader::EOF_MARK && !isspace(c)) {
        if (length < limit)
            word[length++] = char(c);
        else
            tooLong = true;
        c = file.Get();
    }
    word[length] = '\0';
    return tooLong ? WordResult::TooLong : WordResult::Read;
}

void TellAboutFile(MessageId id, const char* fileName, const char* key = "", int64_t number = 0) {
    MessageData data;
    data.text = fileName;
    data.detail = key;
    data.number[0] = number;
    Tell(id, data);
}

}  // namespace

void ResetSettings() { settings = Settings{}; }

int HashSwitchBits(int megabytes) {
    // 22 selects the larger table and 32 the smaller one, as the switches
    // have always done.
    switch (megabytes) {
        case 3: return 16;
        case 6: return 17;
        case 12: return 18;
        case 22: return 20;
        case 32: return 19;
        case 82: return 22;
        case 164: return 23;
        default: return 0;
    }
}

void ApplySetting(const char* key, const char* valueText) {
    const SettingKey* row = FindSetting(key);
    if (row == nullptr) return;
    int32_t value = ValueInRange(*row, valueText);
    switch (row->kind) {
        case SettingKind::Value:
            settings.*row->target = value;
            if (value != 0) Echo(*row, value);
            break;
        case SettingKind::Switch:
            if (value != 0) {
                settings.*row->target = 1;
                Echo(*row, value);
            }
            break;
        case SettingKind::Resign:
            settings.*row->target = value;
            if (value != 0) {
                settings.resignEnabled = 1;
                Echo(*row, value);
            }
            break;
        case SettingKind::ResignCount:
            settings.*row->target = value;
            if (value != 0 && settings.use_resign != 0) Echo(*row, value);
            break;
        case SettingKind::ResignScore:
            if (value != 0 && settings.use_resign != 0) {
                settings.*row->target = value * 10;
                Echo(*row, value);
            }
            break;
        case SettingKind::TimeAdjust:
            // The shell puts the file's value in place of its own start
            // value at every new game.
            if (value != 0) {
                settings.*row->target = value;
                Echo(*row, value);
            }
            break;
        case SettingKind::HashSize:
            // A size chosen here also locks out the GUI's "memory" command
            // (the shell applies both).
            if (value != 0) {
                Echo(*row, value);
                int bits = HashSwitchBits(value);
                if (bits != 0) settings.*row->target = bits;
                else Tell(MessageId::HashSizeUnsupported);
            }
            break;
    }
}

int SettingKeyCount() { return int(sizeof settingKeys / sizeof settingKeys[0]); }

SettingDescription DescribeSetting(int index) {
    const SettingKey& row = settingKeys[index];
    const Settings fresh{};
    SettingDescription description{row.name, row.minimum, row.maximum, false, 0};
    switch (row.kind) {
        case SettingKind::Switch:
        case SettingKind::Resign:
            // Off until a file (or an option) turns them on.
            description.onOff = true;
            break;
        case SettingKind::Value:
            description.defaultValue = fresh.*row.target;
            // The table's policies, the statistics and the mode only ask "not 0?".
            description.onOff = strncmp(row.name, "Use_", 4) == 0 || strcmp(row.name, "show_hash_stats") == 0 ||
                                strcmp(row.name, "full_strength") == 0;
            break;
        case SettingKind::ResignCount: description.defaultValue = fresh.resign_count; break;
        case SettingKind::ResignScore: description.defaultValue = fresh.resignThreshold / 10; break;
        case SettingKind::TimeAdjust: description.defaultValue = 60; break;  // what 0 keeps
        case SettingKind::HashSize: break;                                   // 0: no size chosen
    }
    return description;
}

int SetSettingValue(const char* key, int32_t value) {
    const SettingKey* row = FindSetting(key);
    if (row == nullptr) return 0;
    if (value < row->minimum) value = row->minimum;
    if (value > row->maximum) value = row->maximum;
    switch (row->kind) {
        case SettingKind::Value:
        case SettingKind::ResignCount:
        case SettingKind::TimeAdjust: settings.*row->target = value; break;
        case SettingKind::Switch: settings.*row->target = value != 0 ? 1 : 0; break;
        case SettingKind::Resign:
            settings.*row->target = value;
            settings.resignEnabled = value != 0 ? 1 : 0;
            break;
        case SettingKind::ResignScore: settings.*row->target = value * 10; break;
        case SettingKind::HashSize: settings.*row->target = HashSwitchBits(value); break;
    }
    return 1;
}

void ReadSettings(const char* fileName) {
    settingsFileName = fileName;
    // 1. A missing file leaves every setting as it is.
    std::string text;
    if (!CurrentHost().ReadFile(fileName, text)) {
        TellAboutFile(MessageId::SettingsMissing, fileName);
        return;
    }
    TellAboutFile(MessageId::SettingsFound, fileName);
    TextReader file{text};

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
            while ((c = file.Get()) != TextReader::EOF_MARK && c != '*') {
            }
            if (c == TextReader::EOF_MARK) break;
            keyResult = ReadWord(file, key, maxKeyLength);
        }
        if (keyResult == WordResult::Missing) break;
        WordResult valueResult = ReadWord(file, value, maxValueLength);
        if (valueResult != WordResult::Missing && value[0] == '*') {
            strcpy(opened, value + 1);
            haveOpened = true;
        }
        if (keyResult == WordResult::TooLong) {
            TellAboutFile(MessageId::SettingKeyTooLong, fileName, "", maxKeyLength);
            continue;
        }
        if (valueResult == WordResult::Missing) break;
        if (haveOpened) {
            TellAboutFile(MessageId::SettingWithoutValue, fileName, key);
            continue;
        }
        if (valueResult == WordResult::TooLong) {
            TellAboutFile(MessageId::SettingValueTooLong, fileName, key, maxValueLength);
            continue;
        }
        if (FindSetting(key) != nullptr) ApplySetting(key, value);
    }

    // 3. Keys the file did not name keep their values.
    Tell(MessageId::SettingsDone);
}


SettingKeyInfo SettingKeyAt(int index) {
    const SettingKey& row = settingKeys[index];
    return {row.name, Settings{}.*row.target, row.minimum, row.maximum};
}
