// SPDX-License-Identifier: GPL-3.0-or-later
// Transcripts of the real binary speaking UCI: the switch on a first "uci",
// the identification and options, the replies of the simple commands, the
// refusals, and how the process ends. The UCI part of the output is
// compared byte for byte; searches appear only where their output is
// fixed (no legal move, a refused position).
#include <gtest/gtest.h>

#include <ostream>

#include "../shell/transcript.h"
#include "play/play.h"

namespace {

using transcript::banner;

// The answer to "uci": the table, the full-strength engine's options and
// the switch to the classic mode. The keys of the settings file are not
// listed (they stay in tinhawk.ini); the largest table is the machine's.
const std::string identification =
    "id name TinHawk 1.19wb ZU\n"
    "id author Varden\n"
    "option name Hash type spin default 64 min 1 max " + std::to_string(MaximumHashMegabytes()) + "\n"
    "option name Clear Hash type button\n"
    "option name Threads type spin default 1 min 1 max 256\n"
    "option name MultiPV type spin default 1 min 1 max 256\n"
    "option name Ponder type check default false\n"
    "option name Move Overhead type spin default 30 min 0 max 5000\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_Elo type spin default 2790 min 1400 max 2790\n"
    "option name Classic Mode type check default false\n"
    "uciok\n";

// Two lines that close the output of a run which switched to UCI. The tests that compare exact
// output end with them, so a count other than zero at exit fails those tests even when every reply
// was right.
const std::string counters = "info string Allocated move lists: 0\ninfo string Allocated path moves: 0\n";

// The shortest session. Nothing may stand between the identification and the counters, so "quit"
// itself has to be silent, and the exact comparison also fixes the order: banner, identification,
// counters.
TEST(UciStart, FirstCommandUciSwitchesAndQuitEnds) {
    const transcript::Result r = transcript::Run("uci\nquit\n");
    EXPECT_EQ(r.out, banner + "\n" + identification + counters);
    // The error stream is checked apart from the output, because a stray message there would not
    // show in the comparison above.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitStatus, 0);
}

// A blank line and a line of spaces come before "uci" and must not count as the first command, or
// the switch would not happen. No "quit" follows: the input just runs out, and the same bytes and
// exit status 0 are expected as with it.
TEST(UciStart, EndOfInputEndsLikeQuit) {
    const transcript::Result r = transcript::Run("\n  \nuci\n");
    EXPECT_EQ(r.out, banner + "\n" + identification + counters);
    EXPECT_EQ(r.exitStatus, 0);
}

// "uci" after another command is no switch: the CECP loop answers as it
// always has (a word it does not know, silently before the first move).
TEST(UciStart, UciLaterIsNoSwitch) {
    const transcript::Result r = transcript::Run("xboard\nuci\nquit\n");
    // A missing "id name" alone proves little, since a process that died after the banner would
    // pass too. The closing message checked next shows that the run got as far as its end.
    EXPECT_EQ(r.out.find("id name"), std::string::npos);
    EXPECT_NE(r.out.find("tinhawk terminating!"), std::string::npos);
}

// One row of the table below: a short session and its exact answer. The name also becomes part of
// the test's name, where characters other than letters and digits turn into underscores, so two
// names must not differ in such characters alone.
struct UciCase {
    const char* name;
    // Every line needs its own newline, the last one too: "quit" is appended directly and would
    // otherwise fuse with the last command.
    std::string input;     // after "uci", before the end of input
    // Compared byte for byte, so each reply line includes its newline. The text starts after the
    // newline of the first "uciok"; the row that sends "uci" again therefore expects the whole
    // identification here a second time.
    std::string expected;  // what follows "uciok" up to the counters
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UciCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const UciCase& c, std::ostream* os) { *os << c.name; }

class UciTranscript : public testing::TestWithParam<UciCase> {};

// Cuts the output into three parts: the fixed head, the fixed counters at the end, and what lies
// between them, which is the case's own answer. For the "isready" row the middle is "readyok" and
// its newline, 8 characters.
TEST_P(UciTranscript, AnswersExactly) {
    const UciCase& c = GetParam();
    const transcript::Result r = transcript::Run("uci\n" + c.input + "quit\n");
    const std::string head = banner + "\n" + identification;
    // An ASSERT, not an EXPECT, because the cuts below measure from the end of the head and mean
    // nothing if it differs.
    ASSERT_EQ(r.out.compare(0, head.size(), head), 0) << r.out;
    // The sizes are unsigned. If the output were too short to hold head and counters side by side,
    // the length computed for the middle part would wrap to a huge number.
    ASSERT_GE(r.out.size(), head.size() + counters.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - counters.size()), counters) << r.out;
    EXPECT_EQ(r.out.substr(head.size(), r.out.size() - head.size() - counters.size()), c.expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitStatus, 0);
}

// Commands that should give no reply are mostly followed by "isready", so "readyok" shows that the
// process still reads its input and that nothing came before. Example: the strength row sends nine
// options. 5000, 1399, 2791 and -3 are reported as clamped, "strong" and "yes" are refused, while
// 1400 and 2790, the ends of the range, and "TRUE" in capitals pass silently: six info lines, then
// "readyok". Replies stand in the order of the commands that caused them.
const UciCase uciCases[] = {
    {"isready", "isready\n", "readyok\n"},
    {"ignored commands", "debug on\nregister later\nponderhit\nstop\ndebug off\nisready\n", "readyok\n"},
    {"uci again", "uci\n", identification},
    {"ucinewgame", "ucinewgame\nisready\n", "readyok\n"},
    {"unknown command", "frobnicate now\n", "info string unknown command: frobnicate\n"},
    {"options taken silently",
     "setoption name Hash value 1\nsetoption name Clear Hash\nsetoption name use_resign value true\n"
     "setoption name pawn_value value 100\nsetoption name castling_incentive value -5000\n"
     "setoption name hash value 4\nsetoption name USE_DEEP value false\nisready\n",
     "readyok\n"},
    {"clear hash in a game", "position startpos\nsetoption name Clear Hash\nisready\n", "readyok\n"},
    {"unknown option", "setoption name NoSuch value 3\n", "info string no option named 'NoSuch'\n"},
    {"spin without number", "setoption name pawn_value value abc\n",
     "info string pawn_value needs a number, not 'abc'\n"},
    {"check without true or false", "setoption name Use_Deep value 1\n",
     "info string Use_Deep takes true or false, not '1'\n"},
    {"hash without number", "setoption name Hash value big\n",
     "info string Hash needs a number of megabytes, not 'big'\n"},
    {"strength level clamped or refused",
     "setoption name UCI_Elo value 5000\nsetoption name UCI_Elo value 1399\nsetoption name UCI_Elo value 1400\n"
     "setoption name uci_elo value 2791\nsetoption name UCI_Elo value -3\nsetoption name UCI_Elo value 2790\n"
     "setoption name UCI_Elo value strong\nsetoption name UCI_LimitStrength value yes\n"
     "setoption name UCI_LimitStrength value TRUE\nisready\n",
     "info string UCI_Elo 5000 clamped: it takes 1400 to 2790\n"
     "info string UCI_Elo 1399 clamped: it takes 1400 to 2790\n"
     "info string UCI_Elo 2791 clamped: it takes 1400 to 2790\n"
     "info string UCI_Elo -3 clamped: it takes 1400 to 2790\n"
     "info string UCI_Elo needs a number, not 'strong'\n"
     "info string UCI_LimitStrength takes true or false, not 'yes'\nreadyok\n"},
    {"setoption without name", "setoption value 3\n", "info string setoption needs a name\n"},
    {"position without kind", "position sideways\n", "info string position needs startpos or fen, not 'sideways'\n"},
    {"illegal move stops the list", "position startpos moves e2e4 e2e4 e7e5\n",
     "info string illegal move e2e4: the position stops before it\n"},
    {"move word that is no move", "position startpos moves e2e4 castle\n",
     "info string illegal move castle: the position stops before it\n"},
    {"en passant square on the first rank",
     "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq f1 0 1 moves g1h3\nisready\n",
     "info string fen: en passant square f1 dropped: with White to move it lies on rank 6\nreadyok\n"},
    {"en passant square no pawn passed",
     "position fen 4k3/8/8/8/8/8/8/4K3 b - e3 0 1\nposition fen 4k3/8/8/8/4P3/8/4P3/4K3 b - e3 0 1\nisready\n",
     "info string fen: en passant square e3 dropped: no white pawn on e4 with e3 and e2 empty\n"
     "info string fen: en passant square e3 dropped: no white pawn on e4 with e3 and e2 empty\nreadyok\n"},
    {"en passant square with no pawn to take kept", "position fen 4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1\nisready\n",
     "readyok\n"},
    {"castling rights without rook or king",
     "position fen r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1\nposition fen 4k2r/8/8/8/8/8/8/R2K3R b KQk - 0 1\nisready\n",
     "info string fen: castling right Q dropped: no White rook on a1\n"
     "info string fen: castling right k dropped: no Black rook on h8\n"
     "info string fen: castling right K dropped: no White king on e1\n"
     "info string fen: castling right Q dropped: no White king on e1\nreadyok\n"},
    {"empty board", "position fen 8/8/8/8/8/8/8/8 w - - 0 1\ngo depth 3\n",
     "info string illegal position refused: 8/8/8/8/8/8/8/8 w - - 0 1\nbestmove 0000\n"},
    {"no black king", "position fen 8/8/8/8/8/8/8/4K3 w - - 0 1\ngo wtime 1000 btime 1000\n",
     "info string illegal position refused: 8/8/8/8/8/8/8/4K3 w - - 0 1\nbestmove 0000\n"},
    {"two white kings", "position fen 4k3/8/8/8/8/8/8/3KK3 w - - 0 1\ngo infinite\n",
     "info string illegal position refused: 4k3/8/8/8/8/8/8/3KK3 w - - 0 1\nbestmove 0000\n"},
    {"pawn on the last rank", "position fen 3Pk3/8/8/8/8/8/8/4K3 w - - 0 1\ngo depth 1\n",
     "info string illegal position refused: 3Pk3/8/8/8/8/8/8/4K3 w - - 0 1\nbestmove 0000\n"},
    {"pawn on the first rank", "position fen 4k3/8/8/8/8/8/8/p3K3 b - - 0 1\ngo depth 1\n",
     "info string illegal position refused: 4k3/8/8/8/8/8/8/p3K3 b - - 0 1\nbestmove 0000\n"},
    {"side not to move in check", "position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1\ngo depth 1\n",
     "info string illegal position refused: 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1\nbestmove 0000\n"},
    {"three checkers", "position fen 4k3/8/8/8/1b6/5n2/8/r3K3 w - - 0 1\ngo depth 1\n",
     "info string illegal position refused: the side to move is checked by more than two pieces\nbestmove 0000\n"},
    {"refused position takes no moves", "position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves e2e4\ngo depth 1\n",
     "info string illegal position refused: 8/8/8/8/8/8/8/8 w - - 0 1\nbestmove 0000\n"},
    {"a good position after a refused one", "position fen 8/8/8/8/8/8/8/8 w - - 0 1\n"
     "position fen 6k1/5ppp/8/8/8/8/8/K3R3 w - - 0 1 moves e1e8\ngo depth 2\n",
     "info string illegal position refused: 8/8/8/8/8/8/8/8 w - - 0 1\n"
     "info depth 0 score mate 0\nbestmove 0000\n"},
    {"mated", "position fen R5k1/5ppp/8/8/8/8/8/K7 b - - 0 1\ngo depth 3\n",
     "info depth 0 score mate 0\nbestmove 0000\n"},
    {"stalemate", "position fen k7/2Q5/1K6/8/8/8/8/8 b - - 0 1\ngo movetime 500\n",
     "info depth 0 score cp 0\nbestmove 0000\n"},
    {"stalemate in infinite waits for stop", "position fen k7/2Q5/1K6/8/8/8/8/8 b - - 0 1\ngo infinite\nstop\n",
     "info depth 0 score cp 0\nbestmove 0000\n"},
    {"searchmoves with no legal move named",
     "position fen R5k1/5ppp/8/8/8/8/8/K7 b - - 0 1\ngo depth 1 searchmoves e2e4\n",
     "info string searchmoves: e2e4 is not a legal move here, left out\ninfo depth 0 score mate 0\nbestmove 0000\n"},
};

// Each row becomes a test of its own, so a new row needs no further code.
INSTANTIATE_TEST_SUITE_P(Commands, UciTranscript, testing::ValuesIn(uciCases),
                         [](const testing::TestParamInfo<UciCase>& param) {
                             // GoogleTest accepts only letters, digits and underscores in this
                             // suffix and requires it to be unique within the suite: "uci again"
                             // becomes "uci_again".
                             std::string name;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char may hold.
                             for (const char* p = param.param.name; *p; p++)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The settings file is read first and reported in UCI words; its echo and
// progress lines are left out.
TEST(UciSettings, FileProblemsBecomeInfoStrings) {
    // Two settings are bad in different ways: 2000 is brought down to the upper bound 500, and the
    // table size 5 gives way to the default. The third, knight_value 300, draws no line, so
    // accepted settings stay silent.
    const transcript::Result r = transcript::RunWithSettings(
        "*pawn_value 2000\n*use_hashsize 5\n*knight_value 300\n", "uci\nposition startpos\nisready\nquit\n");
    // The unchanged identification comes first: the problems found in the settings file are
    // reported only after "uciok", never ahead of it.
    const std::string head = banner + "\n" + identification;
    ASSERT_EQ(r.out.compare(0, head.size(), head), 0) << r.out;
    // Cut only at the front, so the counters belong to the expected text. "position startpos" adds
    // nothing between the reports and "readyok".
    EXPECT_EQ(r.out.substr(head.size()),
              "info string tinhawk.ini: pawn_value 2000 out of range 0..500, using 500\n"
              "info string use_hashsize names no supported table size; the default table is used\n"
              "readyok\n" +
                  counters);
}

}  // namespace
