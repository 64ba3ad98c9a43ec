// SPDX-License-Identifier: GPL-3.0-or-later
// The CECP front end at full strength (the command-line switch), through
// the real binary: the features it offers, threads ("cores"), the
// engine-settings dialog's options, and thinking on the opponent's time
// ("hard"/"easy") with xboard's clocks sent ahead of the reply. Every move
// the engine plays is checked against the board's own generator; timings
// are bounded only generously, since the machine is shared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../uci/session.h"
#include "../uci/ucitest.h"
#include "play/play.h"
#include "transcript.h"

namespace {

using uci_session::Session;

const std::string startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::vector<std::string> fullStrength = {"--full-strength"};

bool Contains(const std::vector<std::string>& moves, const std::string& move) {
    return std::find(moves.begin(), moves.end(), move) != moves.end();
}

// A move as the engine writes it ("e2-e4", "d5xe6", "e7-e8Q", "0-0") in the
// coordinates a GUI sends; castling needs the side that castles.
std::string Coordinates(std::string text, bool whiteMoves) {
    const std::string rank = whiteMoves ? "1" : "8";
    if (text == "0-0" || text == "O-O") return "e" + rank + "g" + rank;
    if (text == "0-0-0" || text == "O-O-O") return "e" + rank + "c" + rank;
    std::string plain;
    for (char c : text)
        if (c != '-' && c != 'x') plain += char(tolower(static_cast<unsigned char>(c)));
    return plain;
}

// The move of a "move ..." line.
std::string MoveOf(const std::string& line, bool whiteMoves) {
    std::istringstream words(line);
    std::string word, move;
    words >> word >> move;
    return Coordinates(move, whiteMoves);
}

// A thinking line starts with its depth; its principal variation follows
// the depth, score, time and nodes.
bool IsThinkingLine(const std::string& line) {
    std::istringstream words(line);
    std::string depth;
    return words >> depth && !depth.empty() &&
           std::all_of(depth.begin(), depth.end(), [](char c) { return isdigit(static_cast<unsigned char>(c)); });
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

// ---------------------------------------------------------------------------
// Features, threads and options
// ---------------------------------------------------------------------------

// The protover reply at full strength offers threads and the dialog's
// options, before "done=1". The switches and the level start from the
// settings file: xboard starts the engine anew for every game and sends
// each option back as it was offered, so an offer that ignored the file
// would turn the file's choices off. The file is read for the reply
// without a word; its echoes come at the first game as always.
TEST(CecpFullStrength, ProtoverOffersThreadsAndOptions) {
    const struct {
        const char* file;
        std::vector<std::string> switches;
        const char* echo;  // the file's echo, once, at the game ("" for none)
    } cases[] = {
        {"",
         {"\nfeature option=\"Resign -check 0\"\n", "\nfeature option=\"Offer draws -check 0\"\n",
          "\nfeature option=\"Limit strength -check 0\"\n",
          "\nfeature option=\"Strength (Elo) -spin 2790 1400 2790\"\n"},
         ""},
        {"*use_resign 1\n*use_draw_offer 1\n*strength_elo 1800\n",
         {"\nfeature option=\"Resign -check 1\"\n", "\nfeature option=\"Offer draws -check 1\"\n",
          "\nfeature option=\"Limit strength -check 1\"\n",
          "\nfeature option=\"Strength (Elo) -spin 1800 1400 2790\"\n"},
         "[tinhawk] strength level = 1800 Elo\n"},
    };
    for (const auto& c : cases) {
        transcript::Options options;
        options.args = fullStrength;
        const transcript::Result run = transcript::RunWithSettings(c.file, "xboard\nprotover 2\nnew\n", options);
        EXPECT_FALSE(run.timedOut);
        const size_t done = run.out.find("\nfeature done=1\n");
        ASSERT_NE(done, std::string::npos) << run.out;
        std::vector<std::string> wanted = {
            "\nfeature smp=1\n",
            "\nfeature option=\"MultiPV -spin 1 1 256\"\n",
            "\nfeature option=\"Move Overhead -spin 30 0 5000\"\n",
        };
        wanted.insert(wanted.end(), c.switches.begin(), c.switches.end());
        for (const std::string& line : wanted) {
            EXPECT_EQ(transcript::Count(run.out, line), 1) << line << run.out;
            EXPECT_LT(run.out.find(line), done) << line;
        }
        // The largest table depends on the machine.
        static const std::regex hash("\nfeature option=\"Hash -spin 64 1 [1-9][0-9]*\"\n");
        std::smatch found;
        ASSERT_TRUE(std::regex_search(run.out, found, hash)) << run.out;
        EXPECT_LT(size_t(found.position(0)), done);
        EXPECT_EQ(transcript::Count(run.out, "feature done=1\n"), 1) << run.out;
        EXPECT_EQ(run.out.substr(0, done).find("[tinhawk]"), std::string::npos) << run.out;
        if (c.echo[0] != '\0') {
            EXPECT_EQ(transcript::Count(run.out, c.echo), 1) << run.out;
        }
    }
}

// "cores" and "option": accepted values are silent and the game goes on;
// refused ones are answered with an Error line naming the command.
TEST(CecpFullStrength, CoresAndOptionsAcceptedOrRefused) {
    struct {
        const char* command;
        const char* error;  // "" when accepted
    } cases[] = {
        {"cores 2", ""},
        {"cores 1", ""},
        {"cores 0", "Error (cores 0: full strength takes 1 to 256): cores"},
        {"cores 257", "Error (cores 257: full strength takes 1 to 256): cores"},
        {"option MultiPV=2", ""},
        {"option MultiPV=0", "Error (option MultiPV=0 is out of range or unknown): option"},
        {"option Resign=1", ""},
        {"option Offer draws=0", ""},
        {"option Move Overhead=100", ""},
        {"option Hash=16", ""},
        {"option Limit strength=1", ""},
        {"option Strength (Elo)=1400", ""},
        {"option Strength (Elo)=2790", ""},
        {"option Strength (Elo)=1399", "Error (option Strength (Elo)=1399 is out of range or unknown): option"},
        {"option Strength (Elo)=2791", "Error (option Strength (Elo)=2791 is out of range or unknown): option"},
        {"option Limit strength=x", "Error (option Limit strength needs a number): option"},
        {"option Hash=x", "Error (option Hash needs a number): option"},
        {"option Foo=1", "Error (option Foo=1 is out of range or unknown): option"},
    };
    for (const auto& c : cases) {
        transcript::Options options;
        options.args = fullStrength;
        const transcript::Result run = transcript::RunWithSettings(
            "", std::string("xboard\nprotover 2\n") + c.command + "\nnew\nsd 4\ngo\n", options);
        EXPECT_FALSE(run.timedOut) << c.command;
        EXPECT_EQ(run.exitStatus, 0) << c.command;
        const std::vector<std::string> errors = transcript::LinesStartingWith(run.out, "Error");
        if (c.error[0] == '\0') EXPECT_TRUE(errors.empty()) << c.command << "\n" << run.out;
        else EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.command;
        const std::vector<std::string> moves = transcript::LinesStartingWith(run.out, "move ");
        ASSERT_EQ(moves.size(), 1u) << c.command << "\n" << run.out;
        EXPECT_TRUE(Contains(ucitest::LegalMoves(startFen), MoveOf(moves[0], true))) << c.command << ": " << moves[0];
    }
}

// Two lines per depth after "option MultiPV=2", on two threads: every depth
// of the thinking output shows two different first moves.
TEST(CecpFullStrength, TwoLinesOnTwoThreads) {
    transcript::Options options;
    options.args = fullStrength;
    const transcript::Result run = transcript::RunWithSettings(
        "", "xboard\nprotover 2\ncores 2\noption MultiPV=2\nnew\npost\nsd 5\ngo\n", options);
    EXPECT_FALSE(run.timedOut);
    std::vector<std::vector<std::string>> firstMoves(6);
    std::istringstream text(run.out);
    std::string line;
    while (std::getline(text, line)) {
        if (!IsThinkingLine(line)) continue;
        const std::vector<std::string> words = Words(line);
        ASSERT_GE(words.size(), 5u) << line;
        const int depth = std::stoi(words[0]);
        ASSERT_GE(depth, 1) << line;
        ASSERT_LE(depth, 5) << line;
        firstMoves[size_t(depth)].push_back(words[4]);
    }
    for (int depth = 1; depth <= 5; depth++) {
        ASSERT_EQ(firstMoves[size_t(depth)].size(), 2u) << "depth " << depth << "\n" << run.out;
        EXPECT_NE(firstMoves[size_t(depth)][0], firstMoves[size_t(depth)][1]) << "depth " << depth;
    }
    const std::vector<std::string> moves = transcript::LinesStartingWith(run.out, "move ");
    ASSERT_EQ(moves.size(), 1u) << run.out;
    EXPECT_TRUE(Contains(ucitest::LegalMoves(startFen), MoveOf(moves[0], true))) << moves[0];
}

// ---------------------------------------------------------------------------
// Strength levels
// ---------------------------------------------------------------------------

// The nodes of a thinking line (depth, score, time, nodes, line).
uint64_t ThinkingNodes(const std::string& line) { return std::stoull(Words(line)[3]); }

// The level comes from the settings file's strength_elo, the dialog's
// switch and Elo (which win over the file), or from nowhere; a game on a
// ten-second clock then searches the level's nodes at most, or, without a
// level, many times the nodes of the level it is compared with. The
// protover given after the game has read the file shows the level in force.
TEST(CecpLevels, LevelFromFileOrDialog) {
    struct {
        const char* name;
        const char* settings;
        const char* options;   // before the game
        std::vector<std::string> args;
        int level;             // 0: none
        int shownElo;          // what the dialog's spin shows then
        const char* told;      // the file's complaint, "" for none
    } cases[] = {
        {"file key", "*strength_elo 1700\n", "", fullStrength, 1700, 1700, ""},
        {"dialog", "", "option Limit strength=1\noption Strength (Elo)=1700\n", fullStrength, 1700, 1700, ""},
        {"dialog switch alone plays the strongest level", "", "option Limit strength=1\n", fullStrength, 2790, 2790, ""},
        {"dialog Elo alone sets no level", "", "option Strength (Elo)=1400\n", fullStrength, 0, 1400, ""},
        {"dialog switch off over the file", "*strength_elo 1700\n", "option Limit strength=0\n", fullStrength, 0, 1700,
         ""},
        {"dialog Elo over the file", "*strength_elo 1700\n", "option Strength (Elo)=1400\n", fullStrength, 1400, 1400,
         ""},
        {"file below the weakest level", "*strength_elo 800\n", "", fullStrength, 1400, 1400, ""},
        {"file above the range", "*strength_elo 9000\n", "", fullStrength, 2790, 2790,
         "ERROR: tinhawk.ini: strength_elo 9000 out of range 0..2790, using 2790"},
        {"file 0 is full strength", "*strength_elo 0\n", "", fullStrength, 0, 2790, ""},
        {"classic mode ignores it", "*strength_elo 1400\n", "", {}, 0, 0, ""},
    };
    const uint64_t unlimitedAtLeast = 4 * LevelNodes(1700);
    for (const auto& c : cases) {
        transcript::Options options;
        options.args = c.args;
        const transcript::Result run = transcript::RunWithSettings(
            std::string("*key_seed 4711\n") + c.settings,
            std::string("xboard\nprotover 2\n") + c.options +
                "new\npost\nlevel 40 0:10 0\ntime 1000\notim 1000\ngo\nprotover 2\n",
            options);
        EXPECT_FALSE(run.timedOut) << c.name;
        const std::vector<std::string> moves = transcript::LinesStartingWith(run.out, "move ");
        ASSERT_EQ(moves.size(), 1u) << c.name << "\n" << run.out;
        EXPECT_TRUE(Contains(ucitest::LegalMoves(startFen), MoveOf(moves[0], true))) << c.name << ": " << moves[0];
        std::vector<std::string> thinking;
        std::istringstream text(run.out);
        std::string line;
        while (std::getline(text, line))
            if (IsThinkingLine(line)) thinking.push_back(line);
        ASSERT_FALSE(thinking.empty()) << c.name;
        if (c.level != 0) {
            for (const std::string& t : thinking) EXPECT_LE(ThinkingNodes(t), LevelNodes(c.level)) << c.name << ": " << t;
            // One line a depth: the level searches one line.
            EXPECT_EQ(Words(thinking.back())[0], std::to_string(thinking.size())) << c.name;
        } else {
            EXPECT_GT(ThinkingNodes(thinking.back()), unlimitedAtLeast) << c.name << ": " << thinking.back();
        }
        const std::vector<std::string> errors = transcript::LinesStartingWith(run.out, "ERROR");
        EXPECT_EQ(errors, c.told[0] ? std::vector<std::string>{c.told} : std::vector<std::string>{}) << c.name;
        if (c.args.empty()) continue;
        // The second protover, after the game read the file.
        const std::string shown = run.out.substr(run.out.rfind("\nfeature colors=1"));
        const bool limited = c.level != 0;
        const int elo = c.shownElo;
        EXPECT_EQ(transcript::Count(shown, "\nfeature option=\"Limit strength -check " + std::to_string(limited) + "\"\n"), 1)
            << c.name << "\n" << shown;
        EXPECT_EQ(transcript::Count(shown, "\nfeature option=\"Strength (Elo) -spin " + std::to_string(elo) +
                                               " 1400 2790\"\n"),
                  1)
            << c.name << "\n" << shown;
    }
}

// ---------------------------------------------------------------------------
// The clock
// ---------------------------------------------------------------------------

// "level MPS BASE INC" without an increment: the first move of a control
// of 40 moves on a one-minute clock takes a small share of it. Full
// strength aims at about a 41st of the clock and stops at the latest after
// four times that (under 6 s, by the wall clock, however loaded the
// machine); an increment read from the wrong word (40 s a move) made it
// take 12 s and more.
TEST(CecpFullStrength, LevelWithoutIncrementLeavesMostOfTheClock) {
    for (const char* level : {"level 40 1 0", "level 40 0:30 0"}) {
        Session engine("", fullStrength);
        engine.Send("xboard");
        engine.Send("protover 2");
        ASSERT_GE(engine.WaitFor("feature done=1", 10000), 0);
        for (const char* line : {"new", level, "time 6000", "otim 6000", "ping 1"}) engine.Send(line);
        ASSERT_GE(engine.WaitFor("pong 1", 10000), 0);
        const size_t before = engine.Count();
        const long long goAt = engine.Send("go");
        const int move = engine.WaitFor("move ", 60000, before);
        ASSERT_GE(move, 0) << level;
        const long long took = engine.Lines()[size_t(move)].atMs - goAt;
        std::cout << "[ measured ] first move, " << level << ", 60 s clock: " << took << " ms\n";
        EXPECT_LT(took, 10000) << level;
        engine.Send("quit");
        EXPECT_EQ(engine.WaitForExit(10000), 0);
    }
}

// ---------------------------------------------------------------------------
// Thinking on the opponent's time
// ---------------------------------------------------------------------------

constexpr int moveWaitMs = 60000;  // a move on a one-minute clock, on a loaded machine
constexpr int promptMs = 3000;

// A game on a one-minute clock in which the engine plays White's first
// move; returns the index of its "move" line, -1 when none came. A depth
// limit ("sd N"), if given, holds for the ponder searches too.
int FirstEngineMove(Session& engine, const std::string& mode, int depth = 0) {
    engine.Send("xboard");
    engine.Send("protover 2");
    if (engine.WaitFor("feature done=1", 10000) < 0) return -1;
    for (const char* line : {"new", mode.c_str(), "post", "level 40 1 0"}) engine.Send(line);
    if (depth > 0) engine.Send("sd " + std::to_string(depth));
    for (const char* line : {"time 6000", "otim 6000", "go"}) engine.Send(line);
    return engine.WaitFor("move ", moveWaitMs);
}

// The reply the engine expects: the second move of its last thinking line
// before the move ("" when that line has only one move).
std::string ExpectedReply(const Session& engine, int moveLine) {
    for (int i = moveLine - 1; i >= 0; i--) {
        const std::string& line = engine.Lines()[size_t(i)].text;
        if (!IsThinkingLine(line)) continue;
        const std::vector<std::string> words = Words(line);
        return words.size() >= 6 ? Coordinates(words[5], false) : "";
    }
    return "";
}

// The thinking lines of one depth among the lines from..to (0: any depth).
int ThinkingLines(const Session& engine, size_t from, size_t to, int depth) {
    int count = 0;
    for (size_t i = from; i < to && i < engine.Count(); i++) {
        const std::string& line = engine.Lines()[i].text;
        if (IsThinkingLine(line) && (depth == 0 || std::stoi(Words(line)[0]) == depth)) count++;
    }
    return count;
}

// After the engine's move it ponders; xboard's clocks and then a reply
// (the expected one or another) get a legal next move, and nothing that
// looks like a move appears before the reply is sent. With a small depth
// limit the ponder search has ended before the reply comes.
void PonderThenReply(bool expected, const char* what, int depth = 0) {
    Session engine("", fullStrength);
    const int first = FirstEngineMove(engine, "hard", depth);
    ASSERT_GE(first, 0) << what << ": no first move";
    const std::string engineMove = MoveOf(engine.Lines()[size_t(first)].text, true);
    ASSERT_TRUE(Contains(ucitest::LegalMoves(startFen), engineMove)) << what << ": " << engineMove;
    const std::vector<std::string> replies = ucitest::LegalMoves(startFen, {engineMove});
    std::string reply = ExpectedReply(engine, first);
    if (!expected) {
        // Any other legal reply: a miss.
        const std::string predicted = reply;
        reply = replies.front() != predicted ? replies.front() : replies.back();
    }
    ASSERT_TRUE(Contains(replies, reply)) << what << ": expected reply '" << reply << "' is not legal";

    // The opponent thinks a while; the engine ponders meanwhile.
    engine.Drain(1700);
    EXPECT_EQ(engine.WaitFor("move", 0, size_t(first) + 1), -1) << what << ": a move while pondering";
    const size_t beforeReply = engine.Count();
    // The ponder search posts its thinking, from its first iteration on.
    EXPECT_GT(ThinkingLines(engine, size_t(first) + 1, beforeReply, 1), 0) << what << ": no pondering seen";
    engine.Send("time 5900");
    engine.Send("otim 5700");
    engine.Send(reply);
    const int second = engine.WaitFor("move ", moveWaitMs, beforeReply);
    ASSERT_GE(second, 0) << what << ": no move after the reply " << reply;
    const std::string answer = MoveOf(engine.Lines()[size_t(second)].text, true);
    EXPECT_TRUE(Contains(ucitest::LegalMoves(startFen, {engineMove, reply}), answer))
        << what << ": " << engineMove << " " << reply << " " << answer;
    // A hit goes on with the ponder search: no first iteration after the
    // reply. A miss starts the engine's own search afresh.
    const int restarts = ThinkingLines(engine, beforeReply, size_t(second), 1);
    if (expected) EXPECT_EQ(restarts, 0) << what << ": the search began again after the expected reply";
    else EXPECT_EQ(restarts, 1) << what << ": no fresh search after another reply";
    for (size_t i = beforeReply; i < engine.Count(); i++) {
        EXPECT_EQ(engine.Lines()[i].text.rfind("Illegal", 0), std::string::npos) << engine.Lines()[i].text;
        EXPECT_EQ(engine.Lines()[i].text.rfind("Error", 0), std::string::npos) << engine.Lines()[i].text;
    }
    // Only the one answer.
    EXPECT_EQ(engine.WaitFor("move", 0, size_t(second) + 1), -1) << what;
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(10000), 0) << what;
}

TEST(CecpPonder, ExpectedReplyGetsALegalMove) { PonderThenReply(true, "hit"); }
TEST(CecpPonder, OtherReplyGetsALegalMove) { PonderThenReply(false, "miss"); }
// A ponder search that reached its depth before the reply keeps its result
// for the hit (it used to be dropped and the same search run again).
TEST(CecpPonder, ExpectedReplyAfterTheLastDepthKeepsTheSearch) { PonderThenReply(true, "hit at sd 6", 6); }
TEST(CecpPonder, OtherReplyAfterTheLastDepthSearchesAfresh) { PonderThenReply(false, "miss at sd 6", 6); }

// The engine's first move after COMMAND; then nothing may follow it for a
// while (no thinking on the opponent's time). Negative when no move came.
int FirstMoveThenSilence(Session& engine, const char* command) {
    const int first = FirstEngineMove(engine, command);
    if (first < 0) return first;
    engine.Drain(1700);
    for (size_t i = size_t(first) + 1; i < engine.Count(); i++)
        EXPECT_TRUE(Words(engine.Lines()[i].text).empty()) << engine.Lines()[i].text;
    return first;
}

// After "easy" the engine does not think on the opponent's time: nothing
// follows its move, and a line sent then is answered at once.
TEST(CecpPonder, EasyLeavesTheOpponentsTimeAlone) {
    Session engine("", fullStrength);
    const int first = FirstMoveThenSilence(engine, "easy");
    ASSERT_GE(first, 0) << "no first move";
    const size_t before = engine.Count();
    const long long askedAt = engine.Send("ping 7");
    const int pong = engine.WaitFor("pong 7", promptMs + 2000, before);
    ASSERT_GE(pong, 0);
    const long long took = engine.Lines()[size_t(pong)].atMs - askedAt;
    std::cout << "[ measured ] pong after easy: " << took << " ms\n";
    EXPECT_LT(took, promptMs);
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(10000), 0);
}

// At a level the engine does not think on the opponent's time, even
// after "hard": nothing follows its move, and its next move comes from a
// search of its own turn within the level.
TEST(CecpPonder, NoPonderingAtALevel) {
    Session engine("*strength_elo 1700\n", fullStrength);
    const int first = FirstMoveThenSilence(engine, "hard");
    ASSERT_GE(first, 0) << "no first move";
    const std::string engineMove = MoveOf(engine.Lines()[size_t(first)].text, true);
    const std::vector<std::string> replies = ucitest::LegalMoves(startFen, {engineMove});
    ASSERT_FALSE(replies.empty());
    const size_t before = engine.Count();
    engine.Send(replies.front());
    const int second = engine.WaitFor("move ", moveWaitMs, before);
    ASSERT_GE(second, 0) << "no move after the reply";
    EXPECT_TRUE(Contains(ucitest::LegalMoves(startFen, {engineMove, replies.front()}),
                         MoveOf(engine.Lines()[size_t(second)].text, true)));
    for (size_t i = before; i < size_t(second); i++) {
        if (IsThinkingLine(engine.Lines()[i].text)) {
            EXPECT_LE(ThinkingNodes(engine.Lines()[i].text), LevelNodes(1700)) << engine.Lines()[i].text;
        }
    }
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(10000), 0);
}

}  // namespace
