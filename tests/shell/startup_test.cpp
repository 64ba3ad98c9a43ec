// SPDX-License-Identifier: GPL-3.0-or-later
// The hash-size switches of the command line, read in-process for their
// rules and through the binary for the table they really allocate; the
// mode switch, through the binary against the settings key it stands for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <vector>

#include "shell/shell.h"
#include "transcript.h"

namespace {

struct SwitchCase {
    const char* name;
    std::vector<const char*> args;
    int bits;     // 0: the default applies
    int allowed;  // "memory" may still change the size
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class HashSwitches : public testing::TestWithParam<SwitchCase> {};

TEST_P(HashSwitches, SelectTableBits) {
    const SwitchCase& c = GetParam();
    hashSizeBits = 0;
    memoryCommandAllowed = 1;
    std::vector<char*> argv = {const_cast<char*>("tinhawk")};
    for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
    argv.push_back(nullptr);
    ReadHashSwitches(int(argv.size()) - 1, argv.data());
    EXPECT_EQ(hashSizeBits, c.bits);
    EXPECT_EQ(memoryCommandAllowed, c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, HashSwitches,
    testing::Values(SwitchCase{"NoArguments", {}, 0, 1},
                    SwitchCase{"Hash3", {"-hash-3"}, 16, 0},
                    SwitchCase{"Hash6", {"-hash-6"}, 17, 0},
                    SwitchCase{"Hash12", {"-hash-12"}, 18, 0},
                    // 22 MB is the larger table, 32 MB the smaller one.
                    SwitchCase{"Hash22", {"-hash-22"}, 20, 0},
                    SwitchCase{"Hash32", {"-hash-32"}, 19, 0},
                    SwitchCase{"Hash82", {"-hash-82"}, 22, 0},
                    SwitchCase{"Hash164", {"-hash-164"}, 23, 0},
                    // The argument after a recognised switch is skipped unexamined.
                    SwitchCase{"FollowingSwitchIsSkipped", {"-hash-22", "-hash-3"}, 20, 0},
                    SwitchCase{"LastExaminedWins", {"-hash-3", "x", "-hash-6"}, 17, 0},
                    SwitchCase{"CaseMatters", {"-HASH-3"}, 0, 1},
                    SwitchCase{"SizeNotInTable", {"-hash-4", "-hash-"}, 0, 1},
                    SwitchCase{"PrefixDoesNotMatch", {"-hash-33", "--hash-3", "-hash-3x"}, 0, 1},
                    SwitchCase{"UnknownArgumentsIgnored", {"foo", "-hash-82", "bar"}, 22, 0}),
    [](const testing::TestParamInfo<SwitchCase>& testCase) { return std::string(testCase.param.name); });

// The switch decides the size of the table the first game allocates, and
// it locks out the GUI's "memory" command; without a switch "memory" works.
TEST(HashSwitchesInTheBinary, SizeTheTableAndLockMemory) {
    struct {
        std::vector<std::string> args;
        const char* input;
        const char* report;
    } cases[] = {
        {{}, "xboard\nnew\n", "Choosing default nrTtBits 19\n"},
        {{"-hash-82"}, "xboard\nnew\n", "Choosing default nrTtBits 22\n"},
        // xboard's default "memory 68": the 20 MB table, the largest that fits.
        {{}, "xboard\nmemory 68\nnew\n", "Choosing default nrTtBits 20\n"},
        {{"-hash-12"}, "xboard\nmemory 68\nnew\n", "Choosing default nrTtBits 18\n"},
        {{"-hash-3", "-hash-82", "junk"}, "xboard\nnew\n", "Choosing default nrTtBits 16\n"},
    };
    for (const auto& c : cases) {
        transcript::Options options;
        options.args = c.args;
        transcript::Result run = transcript::Run(c.input, options);
        ASSERT_FALSE(run.timedOut);
        EXPECT_NE(run.out.find(c.report), std::string::npos) << c.input << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// --full-strength is found wherever it stands, also right after a hash
// switch (which skips its next argument unexamined), and only as written.
TEST(ModeSwitch, ReadExactlyAndAnywhere) {
    struct {
        std::vector<const char*> args;
        int forced;
    } cases[] = {
        {{}, 0},
        {{"--full-strength"}, 1},
        {{"-hash-22", "--full-strength"}, 1},
        {{"x", "--full-strength", "-hash-3"}, 1},
        {{"--full_strength", "-full-strength", "--Full-Strength", "--full-strength=1", "full-strength"}, 0},
    };
    for (const auto& c : cases) {
        fullStrengthForced = 0;
        hashSizeBits = 0;
        std::vector<char*> argv = {const_cast<char*>("tinhawk")};
        for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
        argv.push_back(nullptr);
        ReadModeSwitch(int(argv.size()) - 1, argv.data());
        EXPECT_EQ(fullStrengthForced, c.forced) << (c.args.empty() ? "no arguments" : c.args[0]);
    }
    fullStrengthForced = 0;
    hashSizeBits = 0;
}

// The switch plays exactly what full_strength 1 in the settings file plays,
// and at every game: the file, read again at each "new", cannot take it
// back. The oracle is the run with the key in the file; the only difference
// allowed is where the echo of the mode stands (after the file's own
// echoes). Without the switch nothing changes, and the two modes do differ
// in these games, so the comparison can tell them apart.
TEST(ModeSwitchInTheBinary, PlaysWhatTheSettingsKeyPlaysInEveryGame) {
    const std::string seed = "*key_seed 4711\n";
    const std::string games = "xboard\nnew\nsd 3\ngo\nnew\nsd 3\ngo\nping 1\n";
    const std::string echo = "\n[tinhawk] full strength = 1\n";
    const std::string done = "\ndone. \n\n";
    auto run = [&](const std::string& settings, std::vector<std::string> args) {
        transcript::Options options;
        options.args = std::move(args);
        transcript::Result result = transcript::RunWithSettings(settings, games, options);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitStatus, 0);
        return transcript::WithoutClockReadings(result.out);
    };
    const std::string byKey = run(seed + "*full_strength 1\n", {});
    const std::string classic = run(seed, {});
    ASSERT_EQ(transcript::Count(byKey, echo + done), 2) << byKey;
    ASSERT_EQ(transcript::Count(byKey, "\npong 1\n"), 1) << byKey;
    ASSERT_EQ(transcript::Count(classic, echo), 0) << classic;
    ASSERT_NE(transcript::Between(classic, "depth set to 3", "pong"), transcript::Between(byKey, "depth set to 3", "pong"));

    // The key's run, with the echo after the file's.
    std::string bySwitch = byKey;
    for (size_t at = bySwitch.find(echo + done); at != std::string::npos; at = bySwitch.find(echo + done, at))
        bySwitch.replace(at, echo.size() + done.size(), done + echo);
    struct {
        const char* settings;
        std::vector<std::string> args;
        const std::string& expected;
    } cases[] = {
        {"", {"--full-strength"}, bySwitch},
        {"*full_strength 0\n", {"--full-strength"}, bySwitch},
        {"*full_strength 0\n", {"-hash-32", "--full-strength"}, bySwitch},
        // Chosen twice, echoed once.
        {"*full_strength 1\n", {"--full-strength"}, byKey},
        {"*full_strength 0\n", {}, classic},
    };
    for (const auto& c : cases) {
        std::string name = c.settings;
        for (const std::string& arg : c.args) name += " " + arg;
        EXPECT_EQ(run(seed + c.settings, c.args), c.expected) << name;
    }
}

// The engine started with the switch names its mode to the GUI, which
// shows the name by the clocks and in the PGN; without it the name is the
// classic one, even when the settings file chooses full strength (read only
// at the first game, after protover).
TEST(ModeSwitchInTheBinary, NamesTheModeToTheGui) {
    struct {
        std::vector<std::string> args;
        const char* settings;
        const char* name;
    } cases[] = {
        {{}, "", "feature myname=\"TinHawk 1.19wb ZU by Varden\"\n"},
        {{}, "*full_strength 1\n", "feature myname=\"TinHawk 1.19wb ZU by Varden\"\n"},
        {{"--full-strength"}, "", "feature myname=\"TinHawk 1.19wb ZU (full strength) by Varden\"\n"},
    };
    for (const auto& c : cases) {
        transcript::Options options;
        options.args = c.args;
        transcript::Result run = transcript::RunWithSettings(c.settings, "xboard\nprotover 2\nnew\n", options);
        EXPECT_EQ(transcript::Count(run.out, "feature myname="), 1) << run.out;
        EXPECT_EQ(transcript::Count(run.out, c.name), 1) << run.out;
    }
}

// A time_adjust from the settings file takes the place of the built-in 60
// in the budget formula; without one the term stays 60.
TEST(NewGame, TimeAdjustFromTheSettingsFile) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    struct {
        const char* settings;  // nullptr: no file
        int budget;
    } cases[] = {
        {nullptr, 7000},
        {"*time_adjust 120\n", 30000 * (120 + 80) / 600},
    };
    for (const auto& c : cases) {
        transcript::TempDir dir;
        if (c.settings) dir.Write("tinhawk.ini", c.settings);
        ASSERT_EQ(chdir(dir.Path().c_str()), 0);
        testing::internal::CaptureStdout();
        InitGame();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(chdir(cwd), 0);
        movesPerControl = 40;
        OpponentClockCommand(30000);
        ClockCommand(30000);
        PlanTurnBudget();
        EXPECT_EQ(timeBudget, c.budget) << (c.settings ? c.settings : "no file");
    }
    ResetSettings();
}

}  // namespace
