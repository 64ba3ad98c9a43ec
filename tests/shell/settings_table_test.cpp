// SPDX-License-Identifier: GPL-3.0-or-later
// The README's table of the settings keys, from which the manual page is
// built, against the reader's key table in the code: the same keys, each
// with the default and the range the code has. A key added to the code
// without a README row, or a range changed on one side only, fails here.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>

#include "readme.h"
#include "shell/shell.h"
#include "transcript.h"

namespace {

// A README default as a number: "off" is 0, otherwise the leading integer
// ("19 bits" is 19, "90 (threshold 900)" is 90).
bool LeadingNumber(const std::string& cell, long& number) {
    if (cell == "off") {
        number = 0;
        return true;
    }
    char* end = nullptr;
    number = strtol(cell.c_str(), &end, 10);
    return end != cell.c_str();
}

std::string RangeText(const SettingKeyInfo& key) {
    if (key.minimum == INT32_MIN && key.maximum == INT32_MAX) return "any";
    return std::to_string(key.minimum) + ".." + std::to_string(key.maximum);
}

TEST(SettingsTable, ReadmeHasEveryKeyOfTheCodeAndNoOther) {
    std::vector<readme::Row> rows = readme::Table({"key", "default", "range"});
    ASSERT_FALSE(rows.empty()) << "no table with the columns key, default, range in " << readme::Path();
    std::set<std::string> documented, coded;
    for (const readme::Row& row : rows) documented.insert(row.at("key"));
    for (int i = 0; i < SettingKeyCount(); i++) coded.insert(SettingKeyAt(i).name);
    for (const std::string& key : coded) EXPECT_TRUE(documented.count(key)) << key << " is read by the code but has no README row";
    for (const std::string& key : documented) EXPECT_TRUE(coded.count(key)) << key << " has a README row but the code does not read it";
    EXPECT_EQ(rows.size(), documented.size()) << "a key has more than one README row";
}

TEST(SettingsTable, RangesAgree) {
    std::vector<readme::Row> rows = readme::Table({"key", "default", "range"});
    for (int i = 0; i < SettingKeyCount(); i++) {
        SettingKeyInfo key = SettingKeyAt(i);
        for (const readme::Row& row : rows) {
            if (row.at("key") == key.name) {
                EXPECT_EQ(row.at("range"), RangeText(key)) << key.name;
            }
        }
    }
}

// The default is the value in force when no file gives the key. For most
// keys that is the start value of the settings record; four keys keep
// something else there, and their defaults are checked where they arise.
TEST(SettingsTable, DefaultsAgree) {
    std::vector<readme::Row> rows = readme::Table({"key", "default", "range"});
    std::set<std::string> derived = {"use_resign", "resign_score", "time_adjust", "use_hashsize"};
    std::map<std::string, std::string> cells;
    for (const readme::Row& row : rows) cells[row.at("key")] = row.at("default");
    for (int i = 0; i < SettingKeyCount(); i++) {
        SettingKeyInfo key = SettingKeyAt(i);
        if (derived.count(key.name) || !cells.count(key.name)) continue;
        long number = 0;
        ASSERT_TRUE(LeadingNumber(cells[key.name], number)) << key.name << ": " << cells[key.name];
        EXPECT_EQ(number, key.startValue) << key.name << ": README " << cells[key.name];
    }

    // use_resign is stored as 1 (it gates the other resign keys), but the
    // engine resigns only once a file has set it.
    ResetSettings();
    EXPECT_EQ(cells["use_resign"], settings.resignEnabled ? "on" : "off");
    // resign_score is kept as its threshold, ten times the value.
    long number = 0;
    ASSERT_TRUE(LeadingNumber(cells["resign_score"], number));
    EXPECT_EQ(10 * number, settings.resignThreshold);
    EXPECT_NE(cells["resign_score"].find("(threshold " + std::to_string(settings.resignThreshold) + ")"), std::string::npos)
        << cells["resign_score"];
    // time_adjust 0 (not given) leaves the shell's term at its own default.
    ApplySettings();
    ASSERT_TRUE(LeadingNumber(cells["time_adjust"], number));
    EXPECT_EQ(number, timeAdjust);
    // use_hashsize not given: the table the first game allocates.
    ASSERT_TRUE(LeadingNumber(cells["use_hashsize"], number));
    transcript::Result run = transcript::Run("xboard\nnew\n");
    EXPECT_NE(run.out.find("Choosing default nrTtBits " + std::to_string(number) + "\n"), std::string::npos) << run.out;
}

}  // namespace
