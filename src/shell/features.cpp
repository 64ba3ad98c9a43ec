// SPDX-License-Identifier: GPL-3.0-or-later
// What the CECP front end offers when full strength plays from the start
// (the command-line switch): threads ("cores", announced with smp=1),
// pondering ("hard"/"easy"), and the settings a player looks for in
// xboard's engine-settings dialog as feature options, a strength level
// among them. The classic mode's protover reply stays as it always was.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/shell.h"

int32_t ponderWanted = 0;

namespace {

constexpr int64_t maximumMoveOverheadMs = 5000;

// The dialog's switches for keys of the settings file: laid over the file
// at every new game, so that the file is read first and the choice wins.
struct SwitchOption {
    const char* name;   // as the dialog shows it
    const char* key;    // the settings key it sets
    int32_t chosen;     // -1: not chosen, the file decides
};
SwitchOption switchOptions[] = {
    {"Resign", "use_resign", -1},
    {"Offer draws", "use_draw_offer", -1},
};

// The strength level as the dialog shows it: a switch and the Elo, as UCI
// GUIs show UCI_LimitStrength and UCI_Elo; the spin then offers only the
// levels there are. Laid over the settings file's strength_elo (0: no
// level) like the switches above; -1: not chosen, the file decides.
constexpr const char* limitOptionName = "Limit strength";
constexpr const char* eloOptionName = "Strength (Elo)";
int32_t limitChosen = -1;
int32_t eloChosen = -1;

bool LimitInForce() { return limitChosen >= 0 ? limitChosen != 0 : settings.strength_elo != 0; }

int32_t EloInForce() {
    if (eloChosen >= 0) return eloChosen;
    return settings.strength_elo != 0 ? ClampLevelElo(settings.strength_elo) : strongestLevelElo;
}

// The level from the file and the dialog, for the searches to come.
void ApplyLevel() {
    FullStrengthSettings wanted = CurrentFullStrengthSettings();
    wanted.strengthElo = LimitInForce() ? EloInForce() : 0;
    ApplyFullStrengthSettings(wanted);
}

bool ReadWhole(const std::string& text, int64_t& number) {
    if (text.empty()) return false;
    char* end = nullptr;
    number = strtoll(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0';
}

}  // namespace

void OfferFullStrengthFeatures() {
    // The dialog's switches must start from the file's values: xboard sends
    // every option back as it was offered whenever it starts the engine
    // again (every game, since the engine asks for a new process), and an
    // offer made before the file was read would turn the file's choices off.
    ReadSettingsQuietly();
    const FullStrengthSettings& now = CurrentFullStrengthSettings();
    printf("feature smp=1\n");
    printf("feature option=\"MultiPV -spin %d 1 %d\"\n", now.multiPv, maximumMultiPv);
    printf("feature option=\"Hash -spin %lld 1 %lld\"\n", (long long)now.hashMegabytes,
           (long long)MaximumHashMegabytes());
    printf("feature option=\"Move Overhead -spin %lld 0 %lld\"\n", (long long)now.moveOverheadMs,
           (long long)maximumMoveOverheadMs);
    for (const SwitchOption& option : switchOptions) {
        // What the file says now: resigning needs both of its keys.
        const int32_t inFile = strcmp(option.key, "use_resign") == 0 ? settings.resignEnabled && settings.use_resign
                                                                      : settings.use_draw_offer;
        const int32_t value = option.chosen >= 0 ? option.chosen : inFile;
        printf("feature option=\"%s -check %d\"\n", option.name, value != 0 ? 1 : 0);
    }
    printf("feature option=\"%s -check %d\"\n", limitOptionName, LimitInForce() ? 1 : 0);
    printf("feature option=\"%s -spin %d %d %d\"\n", eloOptionName, int(EloInForce()), int(weakestLevelElo),
           int(strongestLevelElo));
}

void SetFeatureOption(const std::string& line) {
    const size_t equals = line.find('=');
    const std::string name = line.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
    int64_t number = 0;
    if (!ReadWhole(value, number)) {
        printf("Error (option %s needs a number): option\n", name.c_str());
        return;
    }
    FullStrengthSettings wanted = CurrentFullStrengthSettings();
    if (name == "MultiPV" && number >= 1 && number <= maximumMultiPv) {
        wanted.multiPv = int(number);
    } else if (name == "Hash" && number >= 1 && number <= MaximumHashMegabytes()) {
        wanted.hashMegabytes = number;
    } else if (name == "Move Overhead" && number >= 0 && number <= maximumMoveOverheadMs) {
        wanted.moveOverheadMs = number;
    } else if (name == limitOptionName) {
        limitChosen = number != 0 ? 1 : 0;
        ApplyLevel();
        return;
    } else if (name == eloOptionName && number >= weakestLevelElo && number <= strongestLevelElo) {
        eloChosen = int32_t(number);
        ApplyLevel();
        return;
    } else {
        for (SwitchOption& option : switchOptions) {
            if (name != option.name) continue;
            option.chosen = number != 0 ? 1 : 0;
            SetSettingValue(option.key, option.chosen);
            return;
        }
        printf("Error (option %s=%s is out of range or unknown): option\n", name.c_str(), value.c_str());
        return;
    }
    if (const char* problem = ApplyFullStrengthSettings(wanted)) printf("Error (%s): option\n", problem);
}

void ApplyFeatureOptions() {
    for (const SwitchOption& option : switchOptions)
        if (option.chosen >= 0) SetSettingValue(option.key, option.chosen);
    ApplyLevel();
}

bool StrengthLimited() { return CurrentFullStrengthSettings().strengthElo != 0; }
