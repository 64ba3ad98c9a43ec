// SPDX-License-Identifier: GPL-3.0-or-later
// --help and --version through the binary: they print their text alone,
// on standard output, and end with status 0 without reading input; the
// switches the usage text names are the README's and the ones the engine
// reads.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "readme.h"
#include "shell/shell.h"
#include "transcript.h"

namespace {

TEST(Usage, HelpAndVersionPrintTheirTextAndExitZero) {
    struct {
        std::vector<std::string> args;
        const char* firstLine;
    } cases[] = {
        {{"--help"}, "Usage: tinhawk [-hash-N] [--full-strength]\n"},
        {{"--version"}, "TinHawk 1.19wb ZU\n"},
        // Wherever they stand, and the first of the two decides.
        {{"-hash-82", "x", "--version", "--help"}, "TinHawk 1.19wb ZU\n"},
        {{"junk", "--help"}, "Usage: tinhawk [-hash-N] [--full-strength]\n"},
    };
    for (const auto& c : cases) {
        transcript::Options options;
        options.args = c.args;
        // Input the engine would play on if it started: it must not.
        transcript::Result run = transcript::Run("xboard\nnew\ngo\n", options);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << c.args.back();
        EXPECT_EQ(run.out.substr(0, std::string(c.firstLine).size()), c.firstLine) << run.out;
        EXPECT_EQ(run.out.find("move "), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("TinHawk chess engine"), std::string::npos) << "the banner: " << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST(Usage, VersionNamesTheEngineVersionAndTheLicence) {
    transcript::Options options;
    options.args = {"--version"};
    transcript::Result run = transcript::Run("", options);
    EXPECT_EQ(run.out.rfind(std::string("TinHawk ") + engineVersion + "\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("GNU GPL version 3 or later"), std::string::npos) << run.out;
}

// Arguments that only look like them change nothing: the engine starts.
TEST(Usage, LookalikesAreIgnoredAsBefore) {
    for (const char* arg : {"-help", "--Help", "--version=1", "-v", "help"}) {
        transcript::Options options;
        options.args = {arg};
        transcript::Result run = transcript::Run("xboard\nnew\nsd 1\ngo\n", options);
        EXPECT_NE(run.out.find("TinHawk chess engine"), std::string::npos) << arg;
        EXPECT_NE(run.out.find("\nmove "), std::string::npos) << arg << run.out;
    }
}

// Each switch the usage text names with its size is a row of the README's
// table with that size, and the other way round; and the engine reads it.
TEST(Usage, SwitchesAreTheReadmesAndTheEnginesOwn) {
    transcript::Options options;
    options.args = {"--help"};
    std::string text = transcript::Run("", options).out;
    std::string flat = std::regex_replace(text, std::regex("\\s+"), " ");
    std::set<std::string> named;
    std::regex pattern("(-hash-[0-9]+) ([0-9.]+ MB)");
    for (std::sregex_iterator it(flat.begin(), flat.end(), pattern), end; it != end; ++it)
        named.insert((*it)[1].str() + " " + (*it)[2].str());

    std::set<std::string> documented;
    for (const readme::Row& row : readme::Table({"switch", "table size"})) {
        documented.insert(row.at("switch") + " " + row.at("table size"));
        hashSizeBits = 0;
        std::string arg = row.at("switch");
        char* argv[] = {const_cast<char*>("tinhawk"), arg.data(), nullptr};
        ReadHashSwitches(2, argv);
        EXPECT_NE(hashSizeBits, 0) << arg << " is not read by the engine";
    }
    EXPECT_EQ(documented.size(), 7u);
    EXPECT_EQ(named, documented) << text;
}

// The mode switch: named by the usage text and the README, and read by the
// engine as written there.
TEST(Usage, ModeSwitchIsTheReadmesAndTheEnginesOwn) {
    transcript::Options options;
    options.args = {"--help"};
    const std::string text = transcript::Run("", options).out;
    EXPECT_NE(text.find(std::string("  ") + fullStrengthSwitch + "\n"), std::string::npos) << text;
    std::ifstream file(readme::Path());
    const std::string readmeText{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_NE(readmeText.find(std::string("`") + fullStrengthSwitch + "`"), std::string::npos);
    fullStrengthForced = 0;
    std::string arg = fullStrengthSwitch;
    char* argv[] = {const_cast<char*>("tinhawk"), arg.data(), nullptr};
    ReadModeSwitch(2, argv);
    EXPECT_EQ(fullStrengthForced, 1);
    fullStrengthForced = 0;
}

}  // namespace
