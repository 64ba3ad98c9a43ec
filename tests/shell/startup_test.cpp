// SPDX-License-Identifier: GPL-3.0-or-later
// The hash-size switches of the command line, read in-process for their
// rules and through the binary for the table they really allocate.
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
