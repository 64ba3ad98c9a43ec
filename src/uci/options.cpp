// SPDX-License-Identifier: GPL-3.0-or-later
// The options a UCI GUI shows in its engine dialog: the table size in
// megabytes, a button that empties the table, and every key of the
// settings file under its own name, range and default. An option set by
// the GUI is kept and laid over the file's values at every new game and
// position, so the file is read first and the GUI's choice wins.
#include <cctype>
#include <cstdlib>
#include <vector>

#include "uci/uci.h"

namespace uci {

namespace {

// The table's default, 2^19 entries of 20 bytes, is 10 MB; above 160 MB
// no larger table exists.
constexpr int defaultHashMegabytes = 10;
constexpr int minimumHashMegabytes = 1;
constexpr int maximumHashMegabytes = 160;

int hashMegabytes = defaultHashMegabytes;
bool clearHashRequested = false;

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

void Remember(const char* key, int32_t value) {
    for (ChosenValue& entry : chosen) {
        if (entry.key == key) {
            entry.value = value;
            return;
        }
    }
    chosen.push_back({key, value});
}

}  // namespace

void PrintOptions() {
    EmitFormat("option name Hash type spin default %d min %d max %d", defaultHashMegabytes, minimumHashMegabytes,
               maximumHashMegabytes);
    Emit("option name Clear Hash type button");
    for (int i = 0; i < SettingKeyCount(); i++) {
        const SettingDescription key = DescribeSetting(i);
        if (key.onOff) {
            EmitFormat("option name %s type check default %s", key.name, key.defaultValue ? "true" : "false");
        } else {
            EmitFormat("option name %s type spin default %d min %d max %d", key.name, int(key.defaultValue),
                       int(key.minimum), int(key.maximum));
        }
    }
}

bool SetOption(const std::string& name, const std::string& value) {
    if (SameName(name, "Clear Hash")) {
        clearHashRequested = true;
        return true;
    }
    int64_t number = 0;
    if (SameName(name, "Hash")) {
        if (!ReadWhole(value, number)) {
            EmitFormat("info string Hash needs a number of megabytes, not '%s'", value.c_str());
            return false;
        }
        if (number < minimumHashMegabytes) number = minimumHashMegabytes;
        if (number > maximumHashMegabytes) number = maximumHashMegabytes;
        hashMegabytes = int(number);
        return true;
    }
    for (int i = 0; i < SettingKeyCount(); i++) {
        const SettingDescription key = DescribeSetting(i);
        if (!SameName(name, key.name)) continue;
        if (key.onOff) {
            if (SameName(value, "true")) number = 1;
            else if (SameName(value, "false")) number = 0;
            else {
                EmitFormat("info string %s takes true or false, not '%s'", key.name, value.c_str());
                return false;
            }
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

void ApplyOptionsToSettings() {
    ReadGameSettings();
    for (const ChosenValue& entry : chosen) SetSettingValue(entry.key.c_str(), entry.value);
}

// A use_hashsize of the file or an option wins over Hash, as it wins over
// the CECP "memory" command.
int TableBitsWanted() { return settings.hashSizeBits != 0 ? settings.hashSizeBits : MemoryCommandBits(hashMegabytes); }

bool TakeClearHashRequest() {
    const bool requested = clearHashRequested;
    clearHashRequested = false;
    return requested;
}

}  // namespace uci
