// SPDX-License-Identifier: GPL-3.0-or-later
// Transcripts of the real binary for the protocol texts the shell owns:
// banner and notice, prompts, the feature block, the replies of the simple
// commands, and how the process ends. Nothing here starts a game, so the
// whole output is the shell's and is compared byte for byte.
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "transcript.h"

namespace {

using transcript::banner;
using transcript::counters;

const std::string features =
    "feature colors=1\n"
    "feature myname=\"TinHawk 1.19wb ZU by Varden\"\n"
    "feature time=1\n"
    "feature pause=0\n"
    "feature sigint=0\n"
    "feature sigterm=0\n"
    "feature reuse=0\n"
    "feature draw=1\n"
    "feature random=0\n"
    "feature variants=\"normal\"\n"
    "feature setboard=0\n"
    "feature ping=1\n"
    "feature ics=1\n"
    "feature memory=1\n"
    "feature name=1\n"
    "feature analyze=1\n"
    "feature done=1\n";

struct TranscriptCase {
    const char* name;
    std::string input;
    std::string expected;  // the whole of standard output
    int exitStatus;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const TranscriptCase& c, std::ostream* os) { *os << c.name; }

class ShellTranscript : public testing::TestWithParam<TranscriptCase> {};

TEST_P(ShellTranscript, PrintsExactly) {
    const TranscriptCase& c = GetParam();
    transcript::Result run = transcript::Run(c.input);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitStatus, c.exitStatus);
}

// After "xboard" no prompt is printed, so the replies follow each other directly.
const std::string xb = "xboard\n";
const std::string afterXboard = banner + "\n> feature done=0\n";

INSTANTIATE_TEST_SUITE_P(
    Spine, ShellTranscript,
    testing::Values(
        TranscriptCase{"EndOfInputPrintsCounters", "", banner + counters, 0},
        TranscriptCase{"QuitEndsWithoutCounters", "quit\n", banner + "\n> \ntinhawk terminating!\n", 0},
        TranscriptCase{"ExitEndsLikeQuit", xb + "exit\nping 1\n", afterXboard + "\ntinhawk terminating!\n", 0},
        TranscriptCase{"QuitInIcsModeSaysGoodbye", xb + "ics\nquit\n",
                       afterXboard + "\ntinhawk terminating!\ntellics say tinhawk terminating!\n", 0},
        TranscriptCase{"ProtoverFeatureBlockAndPing", xb + "protover 2\nping 7\n",
                       afterXboard + features + "pong 7\n" + counters, 0},
        // Every non-empty line read before "xboard" is followed by a prompt;
        // empty and blank lines get none, and nothing after "xboard" does.
        TranscriptCase{"PromptsUntilXboard", "ping 1\n\n   \n\t\nping 2\nxboard\nping 3\n\nping 4\n",
                       banner + "\n> pong 1\n\n> pong 2\n\n> feature done=0\npong 3\npong 4\n" + counters, 0},
        TranscriptCase{"DepthIsEchoedAsGiven", xb + "sd 5\nsd 300\nsd -3\n",
                       afterXboard + "\ndepth set to 5\n\ndepth set to 300\n\ndepth set to -3\n" + counters, 0},
        TranscriptCase{"UnsupportedVariant", xb + "variant normal\nvariant suicide\nvariant fischerandom\n",
                       afterXboard + "Error (unsupported variant):suicide\nError (unsupported variant):fischerandom\n" +
                           counters,
                       0},
        // The relayed text keeps its line end, so an empty line follows it.
        TranscriptCase{"ToldIsRelayedInAnyMode", xb + "told hello there\ntold\n",
                       afterXboard + "tellics kibitz hello there\n\ntellics draw\ntellics kibitz \ntellics draw\n" +
                           counters,
                       0},
        TranscriptCase{"NameTakesTheFirstWordAndChatsInIcsMode",
                       xb + "name Fairy-Max 5.0b\nics\nname Bob\nics -\nname Carl\n",
                       afterXboard +
                           "opponent's name is Fairy-Max\n"
                           "opponent's name is Bob\ntellics say Tinhawk is playing Bob\n"
                           "opponent's name is Carl\n" +
                           counters,
                       0},
        // A name or word that a GUI would read as a draw claim, a draw offer or
        // an illegal-move claim is not echoed into an engine line.
        TranscriptCase{"EchoesNothingThatReadsAsAClaim",
                       xb + "name DrawMaster\nname offer_draw\nvariant Illegal\nname Bob\n",
                       afterXboard + "opponent's name is ?\nopponent's name is ?\nError (unsupported variant):?\n" +
                           "opponent's name is Bob\n" + counters,
                       0},
        // Before any move of the game unknown words are ignored, and the
        // chat and GUI-only commands answer nothing.
        TranscriptCase{"SilentCommands",
                       xb + "hint\nbk\nwhispered x\nheardkibitz\nheardshout\nheardsshout\nrating 1 2\neasy\nhard\n"
                            "accepted ping\nrejected foo\nrandom\ncomputer\npost\nnopost\n?\nresult 1-0 {x}\nforce\n"
                            "white\nblack\nlevel 40 5 0\ntime 30000\notim 30000\nst 5\nmemory 64\nics -\n",
                       afterXboard + counters, 0},
        // Missing or malformed arguments are ignored without a reply.
        TranscriptCase{"MalformedArgumentsAreIgnored",
                       xb + "ping\nping x\nsd\nsd x\nvariant\nname\nst\ntime\nlevel\nmemory\notim x\nping 8\n",
                       afterXboard + "pong 8\n" + counters, 0},
        // Before any search the last score is 0: the offer is declined.
        TranscriptCase{"DrawDeclinedBeforeAnySearch", xb + "draw\nics\ndraw\n",
                       afterXboard +
                           "\ndraw declined!\nTinHawk is still optimistic about it's chances\nto win!\n"
                           "\ndraw declined!\nTinHawk is still optimistic about it's chances\nto win!\n"
                           "tellics say draw offer declined!\ntellics say still optimistic about my chances\n" +
                           counters,
                       0}),
    [](const testing::TestParamInfo<TranscriptCase>& testCase) { return std::string(testCase.param.name); });

// "quit" while analysing is an ordinary unknown word; "exit" leaves the
// analysis first and only then does "quit" end the process.
TEST(ShellAnalyzeMode, QuitOnlyAfterExit) {
    transcript::Result run = transcript::Run("xboard\nnew\nanalyze\nquit\nexit\nping 3\nquit\nping 4\n");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("pong 3\n\ntinhawk terminating!\n"), std::string::npos);
    EXPECT_EQ(run.out.find("pong 4"), std::string::npos);
    EXPECT_EQ(run.out.find("Allocated"), std::string::npos);
}

// An interrupt from the GUI neither stops nor disturbs the engine, the
// second one included.
TEST(ShellSignals, InterruptsAreIgnored) {
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    transcript::TempDir dir;
    pid_t pid = transcript::StartEngine(dir.Path(), {}, in[0], out[1], -1, {in[0], in[1], out[0], out[1]});
    close(in[0]);
    close(out[1]);
    // Wait for the banner so that the handler is in place.
    std::string output;
    char buffer[4096];
    while (output.find("\n> ") == std::string::npos) {
        ssize_t got = read(out[0], buffer, sizeof buffer);
        ASSERT_GT(got, 0);
        output.append(buffer, size_t(got));
    }
    kill(pid, SIGINT);
    usleep(100000);
    kill(pid, SIGINT);
    usleep(100000);
    const char* lines = "xboard\nping 5\n";
    ASSERT_EQ(write(in[1], lines, strlen(lines)), ssize_t(strlen(lines)));
    close(in[1]);
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    if (transcript::EngineEndsLinesInCrLf()) output = transcript::WithoutCarriageReturns(output);
    EXPECT_NE(output.find("pong 5\n" + counters), std::string::npos);
}

// Whatever bytes arrive (binary data, NUL bytes, lines longer than the
// 255-character read, a last line without its end), the engine keeps
// running and answers the next command.
TEST(ShellRobustness, ArbitraryBytesLeaveTheEngineRunning) {
    std::string input = "xboard\nnew\nforce\n";
    std::mt19937 random(20261216);
    for (int line = 0; line < 200; line++) {
        int length = int(random() % 400);
        for (int i = 0; i < length; i++) {
            char c = char(random() % 256);
            if (c == '\n' && random() % 4 != 0) c = 'e';
            input += c;
        }
        input += '\n';
    }
    // Words that reach the move parser, the piece and undo parsers, long ones.
    input += std::string(300, 'e') + "\n" + std::string(600, '1') + "\n\x01\n\xff\xfe\n a\n-\nx\n";
    input += "undo\nundo 99999999999\nundo -5\nremove\nics\nping 11\nics";
    transcript::Result run = transcript::Run(input);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("pong 11\n"), std::string::npos);
    EXPECT_EQ(run.out.substr(run.out.size() - counters.size()), counters);
}

// A line without its line end at the end of input is still a command.
TEST(ShellRobustness, LastLineWithoutLineEnd) {
    transcript::Result run = transcript::Run("xboard\ntold x\nping 12");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, afterXboard + "tellics kibitz x\n\ntellics draw\npong 12\n" + counters);
}

// A line that ends in CR LF reads as the same line ending in LF (a command
// file written on Windows, a GUI that writes in text mode): each
// conversation, in both forms, gets the same output, the relayed chat text
// and the board edit included.
TEST(ShellRobustness, CrLfLinesReadAsLfLines) {
    const std::vector<std::string> conversations = {
        "xboard\nprotover 2\nnew\nforce\ne2e4\ntold hello there\nname Some One\nping 1\nquit\n",
        "xboard\nnew\nforce\nedit\n#\nKe1\nPe2\nc\nKe8\n.\ne2e4\nundo\ntold ok\nping 2\n",
        "hello\nnew\nics -\ntold a b\nics on\ntold c\nd2d4\nping 3\nexit\n",
    };
    for (const std::string& lfForm : conversations) {
        std::string crLfForm;
        for (char c : lfForm) crLfForm += c == '\n' ? std::string("\r\n") : std::string(1, c);
        transcript::Result lf = transcript::Run(lfForm);
        transcript::Result crLf = transcript::Run(crLfForm);
        ASSERT_FALSE(crLf.timedOut);
        EXPECT_EQ(crLf.out, lf.out) << lfForm;
        EXPECT_EQ(crLf.exitStatus, lf.exitStatus) << lfForm;
        EXPECT_EQ(crLf.err, "");
    }
}

}  // namespace
