// SPDX-License-Identifier: GPL-3.0-or-later
// The options a UCI GUI shows in its engine dialog: the table size in
// megabytes, a button that empties the table, the full-strength engine's
// threads, lines, pondering, move overhead and strength level, and the
// switch to the classic mode. The keys of the settings file are not
// listed: they mean little to a UCI player and stay in tinhawk.ini, but a
// GUI that sends one is still understood; such a value is kept and laid
// over the file's values at every new game and position, so the file is
// read first and the GUI's choice wins.
#include <cctype>
#include <cstdlib>
#include <vector>

#include "uci/uci.h"

namespace uci {

namespace {

// The table: full strength takes 64 MB unless told otherwise, up to what
// the machine has; the classic mode keeps its own default of 10 MB and its
// largest table of 160 MB, and uses Hash only once the GUI has set it.
constexpr int64_t defaultHashMegabytes = 64;
constexpr int classicDefaultHashMegabytes = 10;
constexpr int classicMaximumHashMegabytes = 160;
constexpr int64_t minimumHashMegabytes = 1;
constexpr int64_t maximumMoveOverheadMs = 5000;

int64_t hashMegabytes = defaultHashMegabytes;
bool hashSet = false;
bool clearHashRequested = false;
// "Classic Mode": the design's engine instead of full strength.
bool classicMode = false;
// "UCI_LimitStrength" and "UCI_Elo": full strength at a level. The level
// is kept while the limit is off, as a GUI shows it.
bool limitStrength = false;
int32_t levelElo = strongestLevelElo;

struct ChosenValue {
    std::string key;
    int32_t value;
};
std::vector<ChosenValue> chosen;

bool SameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; i++)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return i == a.size() && b[i] == '\0';
}

// A whole decimal number, sign allowed; false for anything else.
bool ReadWhole(const std::string& text, int64_t& number) {
    if (text.empty()) return false;
    char* end = nullptr;
    number = strtoll(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0';
}

bool ReadSwitch(const std::string& name, const std::string& value, bool& on) {
    if (SameName(value, "true")) on = true;
    else if (SameName(value, "false")) on = false;
    else {
        EmitFormat("info string %s takes true or false, not '%s'", name.c_str(), value.c_str());
        return false;
    }
    return true;
}

void Remember(const char* key, int32_t value) {
    for (ChosenValue& entry : chosen) {
        if (entry.key == key) {
            entry.value = value;
            return;
        }
    }
    chosen.push_back({key, value});
}

// A spin option of the full-strength engine: a number within its range,
// else refused with the range named (the value in force stays).
bool ReadSpin(const char* name, const std::string& value, int64_t minimum, int64_t maximum, int64_t& number) {
    if (!ReadWhole(value, number)) {
        EmitFormat("info string %s needs a number, not '%s'", name, value.c_str());
        return false;
    }
    if (number < minimum || number > maximum) {
        EmitFormat("info string %s %lld refused: it takes %lld to %lld", name, (long long)number,
                   (long long)minimum, (long long)maximum);
        return false;
    }
    return true;
}

}  // namespace

void PrintOptions() {
    EmitFormat("option name Hash type spin default %lld min %lld max %lld", (long long)defaultHashMegabytes,
               (long long)minimumHashMegabytes, (long long)MaximumHashMegabytes());
    Emit("option name Clear Hash type button");
    EmitFormat("option name Threads type spin default 1 min 1 max %d", maximumThreads);
    EmitFormat("option name MultiPV type spin default 1 min 1 max %d", maximumMultiPv);
    Emit("option name Ponder type check default false");
    EmitFormat("option name Move Overhead type spin default %lld min 0 max %lld",
               (long long)FullStrengthSettings{}.moveOverheadMs, (long long)maximumMoveOverheadMs);
    Emit("option name UCI_LimitStrength type check default false");
    EmitFormat("option name UCI_Elo type spin default %d min %d max %d", int(strongestLevelElo), int(weakestLevelElo),
               int(strongestLevelElo));
    Emit("option name Classic Mode type check default false");
}

bool SetOption(const std::string& name, const std::string& value) {
    if (SameName(name, "Clear Hash")) {
        clearHashRequested = true;
        return true;
    }
    int64_t number = 0;
    FullStrengthSettings wanted = CurrentFullStrengthSettings();
    if (SameName(name, "Hash")) {
        if (!ReadWhole(value, number)) {
            EmitFormat("info string Hash needs a number of megabytes, not '%s'", value.c_str());
            return false;
        }
        const int64_t most = MaximumHashMegabytes();
        if (number > most) {
            EmitFormat("info string Hash %lld refused: this machine allows at most %lld MB", (long long)number,
                       (long long)most);
            return false;
        }
        if (number < minimumHashMegabytes) number = minimumHashMegabytes;
        wanted.hashMegabytes = number;
        if (const char* problem = ApplyFullStrengthSettings(wanted)) {
            EmitFormat("info string Hash %lld refused: %s", (long long)number, problem);
            return false;
        }
        hashMegabytes = number;
        hashSet = true;
        return true;
    }
    if (SameName(name, "Threads")) {
        if (!ReadSpin("Threads", value, 1, maximumThreads, number)) return false;
        wanted.threads = int(number);
    } else if (SameName(name, "MultiPV")) {
        if (!ReadSpin("MultiPV", value, 1, maximumMultiPv, number)) return false;
        wanted.multiPv = int(number);
    } else if (SameName(name, "Move Overhead")) {
        if (!ReadSpin("Move Overhead", value, 0, maximumMoveOverheadMs, number)) return false;
        wanted.moveOverheadMs = number;
    } else if (SameName(name, "Ponder")) {
        // The GUI decides when to ponder; the option only says it may.
        bool on = false;
        return ReadSwitch(name, value, on);
    } else if (SameName(name, "UCI_LimitStrength")) {
        if (!ReadSwitch(name, value, limitStrength)) return false;
        wanted.strengthElo = limitStrength ? levelElo : 0;
    } else if (SameName(name, "UCI_Elo")) {
        // A GUI may offer its own range: a level beyond the bounds plays
        // at the nearest one, and says so.
        if (!ReadWhole(value, number)) {
            EmitFormat("info string UCI_Elo needs a number, not '%s'", value.c_str());
            return false;
        }
        levelElo = ClampLevelElo(number);
        if (levelElo != number)
            EmitFormat("info string UCI_Elo %lld clamped: it takes %d to %d", (long long)number, int(weakestLevelElo),
                       int(strongestLevelElo));
        wanted.strengthElo = limitStrength ? levelElo : 0;
    } else if (SameName(name, "Classic Mode")) {
        bool on = false;
        if (!ReadSwitch(name, value, on)) return false;
        classicMode = on;
        ForceFullStrength(!classicMode);
        return true;
    } else {
        // The keys of the settings file are not listed (they stay in
        // tinhawk.ini), but a GUI that still sends one is understood.
        for (int i = 0; i < SettingKeyCount(); i++) {
            const SettingDescription key = DescribeSetting(i);
            if (!SameName(name, key.name)) continue;
            if (key.onOff) {
                bool on = false;
                if (!ReadSwitch(key.name, value, on)) return false;
                number = on ? 1 : 0;
            } else if (!ReadWhole(value, number)) {
                EmitFormat("info string %s needs a number, not '%s'", key.name, value.c_str());
                return false;
            }
            if (number < key.minimum) number = key.minimum;
            if (number > key.maximum) number = key.maximum;
            Remember(key.name, int32_t(number));
            return true;
        }
        EmitFormat("info string no option named '%s'", name.c_str());
        return false;
    }
    ApplyFullStrengthSettings(wanted);
    return true;
}

void ApplyOptionsToSettings() {
    ReadGameSettings();
    for (const ChosenValue& entry : chosen) SetSettingValue(entry.key.c_str(), entry.value);
}

// A use_hashsize of the file or an option wins over Hash, as it wins over
// the CECP "memory" command.
int TableBitsWanted() {
    if (settings.hashSizeBits != 0) return settings.hashSizeBits;
    const int64_t megabytes = !hashSet ? classicDefaultHashMegabytes
                              : hashMegabytes < classicMaximumHashMegabytes ? hashMegabytes
                                                                            : classicMaximumHashMegabytes;
    return MemoryCommandBits(int(megabytes));
}

void StartInFullStrength() { ForceFullStrength(!classicMode); }

bool TakeClearHashRequest() {
    const bool requested = clearHashRequested;
    clearHashRequested = false;
    return requested;
}

}  // namespace uci
