// SPDX-License-Identifier: GPL-3.0-or-later
// Whole short games through the binary: the engine's moves, the end of a
// game by mate, stalemate, resignation and draw, the answer to draw offers,
// depth limits that allow no search, the ply limit of the game record, and
// analysis bounded by the GUI's input.
#include <gtest/gtest.h>

#include <regex>

#include "transcript.h"

namespace {

using transcript::Count;
using transcript::LinesStartingWith;
using transcript::RunWithSettings;
using transcript::counters;

const std::regex engineMove("move  [a-h][1-8][-x][a-h][1-8][ qrbn]|move   0-0  |move  0-0-0 ");

void ExpectCleanEnd(const transcript::Result& run) {
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    ASSERT_GE(run.out.size(), counters.size());
    EXPECT_EQ(run.out.substr(run.out.size() - counters.size()), counters);
}


// The engine plays both sides for a few plies, and answers the opponent's
// moves as Black; every move is sent in the engine's own notation and the
// leak counters are back at 0 at the end of input.
TEST(ShortGames, EngineMovesAndCountersReturnToZero) {
    struct {
        const char* input;
        int moves;
    } games[] = {
        {"xboard\nnew\nsd 2\ngo\n", 1},
        {"xboard\nnew\nforce\nsd 2\ngo\ngo\ngo\ngo\n", 4},
        {"xboard\nprotover 2\nnew\nlevel 40 5 0\npost\nhard\neasy\ntime 3000\notim 3000\ne2e4\n"
         "time 2900\notim 2950\nd2d4\n",
         2},
        {"xboard\nnew\nst 1\nsd 3\nnopost\ng1f3\n", 1},
    };
    for (const auto& game : games) {
        transcript::Result run = transcript::Run(game.input);
        ExpectCleanEnd(run);
        std::vector<std::string> moves = LinesStartingWith(run.out, "move ");
        EXPECT_EQ(int(moves.size()), game.moves) << game.input << run.out;
        for (const std::string& move : moves) EXPECT_TRUE(std::regex_match(move, engineMove)) << move;
    }
}

// The side to move has no legal move: the engine announces the result,
// plays nothing and waits in force mode.
TEST(GameEnds, MateAndStalemateOnTheEnginesTurn) {
    // Black to move: the first move, then the edit keeps the side.
    const std::string blackToMove = "xboard\nnew\nforce\na2a3\nedit\n#\n";
    struct {
        const char* pieces;
        const char* announcement;
    } cases[] = {
        {"Kg6\nQg7\nc\nKh8\n.\n", "[Tinhawk] Mate\nopponent mates\n"},
        {"Kf7\nQg6\nc\nKh8\n.\n", "[Tinhawk] Stalemate\ngame is a draw\n"},
    };
    for (const auto& c : cases) {
        transcript::Result run = transcript::Run(blackToMove + c.pieces + "sd 3\ngo\nping 1\n");
        ExpectCleanEnd(run);
        EXPECT_NE(run.out.find(c.announcement), std::string::npos) << run.out;
        EXPECT_TRUE(LinesStartingWith(run.out, "move").empty()) << run.out;
        EXPECT_NE(run.out.find("pong 1\n"), std::string::npos);
    }
}

// Black alone against queen and rook: every search of the engine scores far
// below the resignation threshold. The opponent's rook walks up the a-file
// (a shuffle would repeat a position, which the engine scores as a draw).
const std::string lostAsBlack =
    "xboard\nnew\nforce\na2a3\nedit\n#\nKe1\nQd1\nRa1\nc\nKh8\n.\nsd 3\ngo\na1a2\na2a3\na3a4\n";

TEST(Resignation, OnTheThirdConsecutiveLowTurn) {
    transcript::Result run = RunWithSettings("*use_resign 1\n", lostAsBlack);
    ExpectCleanEnd(run);
    EXPECT_EQ(Count(run.out, "[tinhawk] score is "), 3) << run.out;
    EXPECT_EQ(LinesStartingWith(run.out, "move ").size(), 2u);
    EXPECT_NE(run.out.find("\nresign\n" + counters), std::string::npos) << run.out;
    // The endgame switch is announced once, before the first search.
    const std::string underscores(39, '_');
    EXPECT_EQ(Count(run.out, underscores + "\n\n[tinHawk] endgame reached\n[tinhawk] activating endgame evaluation\n" +
                                 underscores + "\n"),
              1);
    std::vector<std::string> lines = LinesStartingWith(run.out, "[tinhawk] score is ");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("\\[tinhawk\\] score is -[0-9]+ \\| concede score is -900")))
        << lines[0];
}

TEST(Resignation, CountGuardAndSettings) {
    struct {
        const char* name;
        const char* settings;
        int scoreLines;
        int moves;
        bool resigns;
    } cases[] = {
        // The counter is reset when it reaches a guard below 3: never resigns.
        {"Guard2", "*use_resign 1\n*resign_count 2\n", 3, 4, false},
        {"Guard5", "*use_resign 1\n*resign_count 5\n", 3, 2, true},
        // Without use_resign the engine plays on whatever the score.
        {"NoFile", nullptr, 0, 4, false},
        {"ResignOff", "*use_resign 0\n", 0, 4, false},
        {"ResignSwitchedOffAgain", "*use_resign 1\n*use_resign 0\n", 0, 4, false},
        // A threshold beyond the score keeps the counter at 0.
        {"HighThreshold", "*use_resign 1\n*resign_score 900\n", 0, 4, false},
    };
    for (const auto& c : cases) {
        transcript::Result run = c.settings ? RunWithSettings(c.settings, lostAsBlack) : transcript::Run(lostAsBlack);
        ExpectCleanEnd(run);
        EXPECT_EQ(Count(run.out, "[tinhawk] score is "), c.scoreLines) << c.name;
        EXPECT_EQ(int(LinesStartingWith(run.out, "move ").size()), c.moves) << c.name;
        EXPECT_EQ(run.out.find("\nresign\n") != std::string::npos, c.resigns) << c.name;
    }
}

// The answer to the opponent's offer rests on the last search: accepted in
// a lost position, declined in an even one.
TEST(DrawOffers, AnswerFollowsTheLastScore) {
    transcript::Result run = transcript::Run(lostAsBlack.substr(0, lostAsBlack.find("a1a2")) + "ping 1\ndraw\nping 2\n");
    ExpectCleanEnd(run);
    EXPECT_NE(run.out.find("pong 1\n\noffer draw\npong 2\n"), std::string::npos) << run.out;

    run = transcript::Run("xboard\nnew\nsd 2\ne2e4\nping 1\ndraw\nping 2\n");
    ExpectCleanEnd(run);
    EXPECT_NE(run.out.find("pong 1\n\ndraw declined!\nTinHawk is still optimistic about it's chances\nto win!\n"
                           "pong 2\n"),
              std::string::npos)
        << run.out;
}

// With use_draw_offer, drawish material (a rook each) makes the engine offer
// a draw with each of its moves; without the setting it never offers.
TEST(DrawOffers, EngineOffersWithDrawishMaterial) {
    const std::string rookEach = "xboard\nnew\nforce\na2a3\nedit\n#\nKg1\nRa1\nc\nKg8\nRh7\n.\nsd 2\ngo\ngo\n";
    transcript::Result run = RunWithSettings("*use_draw_offer 1\n", rookEach);
    ExpectCleanEnd(run);
    EXPECT_EQ(LinesStartingWith(run.out, "move ").size(), 2u) << run.out;
    EXPECT_EQ(Count(run.out, "\noffer draw\nmove "), 2) << run.out;

    run = transcript::Run(rookEach);
    ExpectCleanEnd(run);
    EXPECT_EQ(LinesStartingWith(run.out, "move ").size(), 2u) << run.out;
    EXPECT_EQ(Count(run.out, "offer draw"), 0);
}

// The settings file reaches the game: its table size and keep method are
// the ones the table is built with, and its pawn value is the unit of the
// scores the engine reports (a pawn up is worth about that much more).
TEST(SettingsInAGame, TableAndValuesFollowTheFile) {
    // White is a pawn up (no black pawn on a7); one ply, so the score is
    // material plus piece-square sums.
    const std::string pawnUp =
        "xboard\nnew\nforce\nedit\n#\nRa1\nNb1\nBc1\nQd1\nKe1\nBf1\nNg1\nRh1\n"
        "Pa2\nPb2\nPc2\nPd2\nPe2\nPf2\nPg2\nPh2\nc\nRa8\nNb8\nBc8\nQd8\nKe8\nBf8\nNg8\nRh8\n"
        "Pb7\nPc7\nPd7\nPe7\nPf7\nPg7\nPh7\n.\nsd 1\ngo\n";
    auto firstScore = [](const std::string& out) {
        std::smatch m;
        static const std::regex thinking("\n 1 (-?[0-9]+) ");
        return std::regex_search(out, m, thinking) ? std::stoi(m[1]) : -99999;
    };

    transcript::Result plain = transcript::Run(pawnUp);
    ExpectCleanEnd(plain);
    EXPECT_NE(plain.out.find("Keepmethod   : New\n"), std::string::npos);
    EXPECT_NE(plain.out.find("(524288 entries * 20) --> 10485760 bytes"), std::string::npos);

    transcript::Result tuned =
        RunWithSettings("*use_hashsize 82\n*Use_New 0\n*Use_Deep 1\n*pawn_value 500\n", pawnUp);
    ExpectCleanEnd(tuned);
    EXPECT_NE(tuned.out.find("Keepmethod   : Deep\n"), std::string::npos) << tuned.out;
    EXPECT_NE(tuned.out.find("(4194304 entries * 20) --> 83886080 bytes"), std::string::npos);

    const int plainScore = firstScore(plain.out), tunedScore = firstScore(tuned.out);
    EXPECT_GT(plainScore, 100) << plain.out;
    EXPECT_GT(tunedScore - plainScore, 250) << plainScore << " " << tunedScore;
}

// Material is never taken for a mate. White is far ahead and mates with
// Re2-e8; with the piece values at the top of their ranges the material
// difference alone is larger than the mate threshold, yet the mate is still
// played, and Black, to move in the same position, still searches to its
// depth limit instead of giving up every move as mated.
TEST(MateBand, MaterialStaysBelowTheMateScores) {
    const std::string pieces =
        "edit\n#\nKg1\nQd1\nRa1\nRe2\nBc1\nBf1\nNb1\nNg3\nPa2\nPb2\nPc2\nPd2\nPf2\nPg2\nPh2\nPc4\n"
        "c\nKh8\nPf7\nPg7\nPh7\n.\nsd 3\ngo\nping 1\n";
    const char* valueSets[] = {
        "",
        "*pawn_value 500\n*knight_value 1800\n*queen_value 1800\n*rook_value_endgame 1300\n*bishop_value 800\n",
        "*pawn_value 500\n*knight_value 1800\n*bishop_value 800\n*queen_value 1800\n*pawn_value_endgame 500\n"
        "*knight_value_endgame 1800\n*rook_value_endgame 1300\n*queen_value_endgame 1800\n"
        "*castling_incentive 1000\n",
    };
    for (const char* values : valueSets) {
        transcript::Result white = RunWithSettings(values, "xboard\nnew\nforce\n" + pieces);
        ExpectCleanEnd(white);
        EXPECT_EQ(LinesStartingWith(white.out, "move "), std::vector<std::string>{"move  e2-e8 "})
            << values << white.out;

        transcript::Result black = RunWithSettings(values, "xboard\nnew\nforce\na2a3\n" + pieces);
        ExpectCleanEnd(black);
        EXPECT_EQ(Count(black.out, "--> Best value loses"), 0) << values << black.out;
        EXPECT_EQ(LinesStartingWith(black.out, " 3 ").empty(), false) << values << black.out;
        EXPECT_EQ(LinesStartingWith(black.out, "move ").size(), 1u) << values << black.out;
    }
}

// The deepest iteration among the thinking lines of a run (0 without any).
int DeepestIteration(const std::string& out) {
    static const std::regex thinking("(^|\n) ?([0-9]+) -?[0-9]+ [0-9]+ [0-9]+ ");
    int deepest = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), thinking), end; it != end; ++it)
        deepest = std::max(deepest, std::stoi((*it)[2]));
    return deepest;
}

// Limits and clocks sent before the first game are meant for it: the game
// that the first "go" sets up keeps them. Without them the budget would be 0
// and the search would end after its first iteration.
TEST(FirstGame, LimitsSentBeforeItHold) {
    struct {
        const char* limits;
        int least, most;
    } cases[] = {
        {"sd 2\n", 2, 2},
        {"sd 3\nst 1\n", 2, 3},
        {"st 1\nsd 2\n", 2, 2},
        {"time 1000\notim 1000\n", 2, 80},
    };
    for (const auto& c : cases) {
        transcript::Result run = transcript::Run(std::string("xboard\nprotover 2\n") + c.limits + "go\nping 1\n");
        ExpectCleanEnd(run);
        EXPECT_EQ(LinesStartingWith(run.out, "move ").size(), 1u) << c.limits << run.out;
        EXPECT_NE(run.out.find("pong 1\n"), std::string::npos);
        const int deepest = DeepestIteration(run.out);
        EXPECT_GE(deepest, c.least) << c.limits << run.out;
        EXPECT_LE(deepest, c.most) << c.limits << run.out;
    }
}

// With knights, bishops and queens worth nothing, nearly every capture is
// worth searching, and the quiescence searches of iteration 1 alone take
// hundreds of thousands of nodes in this position (millions in others).
// On a 0.2 s clock the hard stop has long passed when the first root move
// has its score: the search stops there, within one look at the clock,
// instead of finishing the iteration. The move sent is the searched one.
TEST(HardStop, WatchedFromTheFirstRootMoveOn) {
    const std::string settings =
        "*knight_value 0\n*bishop_value 0\n*queen_value 0\n*knight_value_endgame 0\n*queen_value_endgame 0\n"
        "*show_hash_stats 1\n*key_seed 7\n";
    const std::string kiwipete =
        "xboard\nnew\nforce\nedit\n#\nRa1\nKe1\nRh1\nPa2\nPb2\nPc2\nBd2\nBe2\nPf2\nPg2\nPh2\nNc3\nQf3\nPe4\n"
        "Pd5\nNe5\nc\nRa8\nKe8\nRh8\nPa7\nPc7\nPd7\nQe7\nPf7\nBg7\nBa6\nNb6\nPe6\nNf6\nPg6\nPb4\nPh3\n.\n"
        "time 20\notim 20\ngo\nping 1\n";
    transcript::Result run = RunWithSettings(settings, kiwipete);
    ExpectCleanEnd(run);
    std::smatch first, total;
    ASSERT_TRUE(std::regex_search(run.out, first, std::regex("\n 1 -?[0-9]+ [0-9]+ ([0-9]+)  ([a-h][1-8][-x][a-h][1-8])")))
        << run.out;
    ASSERT_TRUE(std::regex_search(run.out, total, std::regex("\n([0-9]+) nodes \\(int:"))) << run.out;
    const long firstMoveNodes = std::stol(first[1]), searched = std::stol(total[1]);
    EXPECT_GT(firstMoveNodes, 100000) << run.out;
    EXPECT_LE(searched - firstMoveNodes, 4096 + 64) << run.out;
    EXPECT_EQ(LinesStartingWith(run.out, "move "), std::vector<std::string>{"move  " + first[2].str() + " "});
    EXPECT_NE(run.out.find("pong 1\n"), std::string::npos);
}

// A depth limit of 0 ("sd 0", or 256 as a signed byte) allows no search:
// the engine goes to force mode instead of trying again for ever.
TEST(DepthLimits, ZeroDepthEndsInForceMode) {
    for (const char* depth : {"sd 0", "sd 256"}) {
        transcript::Options options;
        options.timeoutMs = 20000;
        transcript::Result run = transcript::Run(std::string("xboard\nnew\n") + depth + "\ngo\nping 1\n", options);
        ExpectCleanEnd(run);
        EXPECT_NE(run.out.find("pong 1\n"), std::string::npos) << depth;
        EXPECT_TRUE(LinesStartingWith(run.out, "move").empty()) << depth;
    }
}

// Unknown words are answered once the game has seen a move; "go" never is.
TEST(UnknownCommands, AnsweredOnlyAfterAMove) {
    transcript::Result run = transcript::Run("xboard\nnew\nforce\nhint\nping 1\ne2e4\nhint\nbk\ngo\nforce\nping 2\n");
    ExpectCleanEnd(run);
    size_t pong1 = run.out.find("pong 1\n");
    ASSERT_NE(pong1, std::string::npos);
    EXPECT_EQ(run.out.find("Error (unknown command)"), run.out.find("Error (unknown command): hint\n", pong1));
    EXPECT_EQ(Count(run.out, "Error (unknown command)"), 2);
    EXPECT_EQ(Count(run.out, "Error (unknown command): bk\n"), 1);
    // Capital castling and piece moves reach the move parser, not this reply.
    run = transcript::Run("xboard\nnew\nforce\ne2e4\nO-O\nNf3\n");
    EXPECT_EQ(Count(run.out, "Error (unknown command)"), 0);
    EXPECT_EQ(Count(run.out, "Error (ambiguous move): "), 2) << run.out;
}

// A word shaped like a move that holds a character of the command words
// names no move the engine plays, and is answered even before the first
// move: the GUI sent it as a move and would otherwise wait for ever. The
// engine's own castling texts among them, in whichever side's turn.
TEST(UnknownCommands, MoveShapedWordsAreAlwaysAnswered) {
    const char* words[] = {"e7e8k", "a7a8p", "0-0", "0-0-0", "o-o", "o-o-o", "e7e8king"};
    const char* starts[] = {
        "xboard\nnew\nforce\n",
        "xboard\nnew\nforce\nedit\n#\nKe1\nRh1\nRa1\nPe7\nPa7\nc\nKh8\n.\n",
        "xboard\nnew\nforce\na2a3\nedit\n#\nKe1\nc\nKe8\nRh8\nRa8\nPe2\n.\n",
    };
    for (const char* start : starts) {
        for (const char* word : words) {
            transcript::Result run = transcript::Run(std::string(start) + word + "\nping 1\n");
            ExpectCleanEnd(run);
            EXPECT_EQ(Count(run.out, std::string("Error (unknown command): ") + word + "\npong 1\n"), 1)
                << start << word << run.out;
        }
    }
}

// The game record has a fixed capacity: at its limit the engine plays no
// further move rather than write past the history.
TEST(GameRecord, EngineStopsAtThePlyLimit) {
    std::string input = "xboard\nnew\nforce\n";
    for (int i = 0; i < 230; i++) input += "g1f3\ng8f6\nf3g1\nf6g8\n";
    input += "sd 1\ngo\ngo\ngo\nping 1\n";
    transcript::Result run = transcript::Run(input);
    ExpectCleanEnd(run);
    EXPECT_NE(run.out.find("ERROR: game record full at ply 900"), std::string::npos);
    EXPECT_LE(LinesStartingWith(run.out, "move ").size(), 1u);
    EXPECT_NE(run.out.find("pong 1\n"), std::string::npos);
}

// At the limit the engine still ends its side of the game: the GUI hears a
// draw claim when the fifty-move rule holds, a resignation otherwise, each
// time it asks for a move.
TEST(GameRecord, PlyLimitEndsTheGameAudibly) {
    const std::string shuffle = "g1f3\ng8f6\nf3g1\nf6g8\n";
    std::string fiftyMoves = "xboard\nnew\nforce\n", pawnMoves = fiftyMoves;
    for (int i = 0; i < 225; i++) fiftyMoves += shuffle;
    for (int i = 0; i < 223; i++) pawnMoves += shuffle;
    pawnMoves += "a2a3\na7a6\nh2h3\nh7h6\nb2b3\nb7b6\ng2g3\ng7g6\n";
    struct {
        const std::string& moves;
        const char* claim;
    } cases[] = {{fiftyMoves, "1/2-1/2 {50 move rule}\n"}, {pawnMoves, "resign\n"}};
    for (const auto& c : cases) {
        transcript::Result run = transcript::Run(c.moves + "sd 1\ngo\nping 1\ngo\nping 2\n");
        ExpectCleanEnd(run);
        const std::string full = "ERROR: game record full at ply 900, the engine stops playing\n";
        EXPECT_EQ(Count(run.out, full + c.claim + "pong 1\n" + full + c.claim + "pong 2\n"), 1) << run.out;
        EXPECT_TRUE(LinesStartingWith(run.out, "move ").empty());
    }
}

// Past ply 455 mate distances count from a capped root ply; the engine says
// so once per game, not with every move.
TEST(GameRecord, CappedRootPlyWarnedOncePerGame) {
    std::string game = "new\nforce\n";
    for (int i = 0; i < 114; i++) game += "g1f3\ng8f6\nf3g1\nf6g8\n";
    game += "sd 1\ngo\ngo\ngo\nforce\n";
    transcript::Result run = transcript::Run("xboard\n" + game + game + "ping 1\n");
    ExpectCleanEnd(run);
    EXPECT_EQ(LinesStartingWith(run.out, "move ").size(), 6u) << run.out;
    EXPECT_EQ(Count(run.out, "Warning: startPly too big!\n"), 2) << run.out;
}

// Analysis searches until the GUI says something; a move, "undo", "new" or a
// finished edit starts a new analysis of the new position, "." is accepted
// silently (the analysis goes on), and "exit" leaves analysis mode with no
// move played.
TEST(Analysis, BoundedByTheGuisInput) {
    std::vector<transcript::Step> steps = {
        {0, "xboard\nnew\npost\nanalyze\n"},
        {1200, "e2e4\n"},
        {1200, ".\n"},
        {1200, "undo\n"},
        {1200, "new\n"},
        {1200, "edit\n#\nKe1\nPe2\nc\nKe8\n.\n"},
        {1200, "exit\n"},
        {800, "ping 1\nquit\n"},
    };
    transcript::Result run = transcript::RunSteps(steps);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(LinesStartingWith(run.out, "move").empty());
    EXPECT_EQ(Count(run.out, "Error"), 0) << run.out;
    EXPECT_NE(run.out.find("pong 1\n\ntinhawk terminating!\n"), std::string::npos);

    // Every start of an analysis begins again at depth 1: the first one, the
    // move, the resumption after ".", the undo, the new game and the edit.
    // (Iteration 1 may print several lines as the best move changes.)
    std::regex depth("\\n *([0-9]+) -?[0-9]+ [0-9]+ [0-9]+ ");
    int starts = 0, lastDepth = 0;
    for (std::sregex_iterator it(run.out.begin(), run.out.end(), depth), end; it != end; ++it) {
        int n = std::stoi((*it)[1].str());
        if (n == 1 && lastDepth != 1) starts++;
        lastDepth = n;
    }
    EXPECT_EQ(starts, 6) << run.out;

    // Thinking lines whose line starts with a white move (from rank 1 or 2),
    // then with a black one after e2e4, then white again after the undo.
    std::regex thinking("\\n *[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ [ .][a-h]([1-8])[-x]");
    std::string order;
    for (std::sregex_iterator it(run.out.begin(), run.out.end(), thinking), end; it != end; ++it) {
        char rank = (*it)[1].str()[0];
        char side = rank <= '2' ? 'w' : rank >= '7' ? 'b' : '?';
        if (order.empty() || order.back() != side) order += side;
    }
    EXPECT_EQ(order, "wbw") << run.out;
}

// The deepest iteration of the last search before the engine's move.
int DeepestBeforeMove(const std::string& out) {
    const size_t move = out.rfind("\nmove ");
    if (move == std::string::npos) return 0;
    const size_t start = out.rfind("\n 1 ", move);
    return start == std::string::npos ? 0 : DeepestIteration(out.substr(start, move - start));
}

// The analysis has no limits of its own to leave behind: after "exit" the
// game's depth limit, time per move or clocks hold again, also when the
// position changed during the analysis. The "go" comes in a write of its own
// after the "exit".
TEST(Analysis, GameLimitsHoldAgainAfterExit) {
    struct {
        const char* limits;
        int least, most;
    } cases[] = {
        {"sd 3\n", 3, 3},
        {"", 1, 1},  // no clock yet: the budget is 0, one iteration
        {"st 1\n", 2, 80},
        {"time 1000\notim 1000\n", 2, 80},
    };
    for (const auto& c : cases) {
        std::vector<transcript::Step> steps = {
            {0, std::string("xboard\nprotover 2\nnew\n") + c.limits + "analyze\n"},
            {600, "e2e4\n"},
            {600, "exit\n"},
            {200, "go\n"},
            {0, "ping 1\n"},
        };
        transcript::Options options;
        options.timeoutMs = 20000;
        transcript::Result run = transcript::RunSteps(steps, options);
        ExpectCleanEnd(run);
        EXPECT_EQ(LinesStartingWith(run.out, "move ").size(), 1u) << c.limits << run.out;
        EXPECT_NE(run.out.find("pong 1\n"), std::string::npos) << c.limits;
        const int deepest = DeepestBeforeMove(run.out);
        EXPECT_GE(deepest, c.least) << c.limits << run.out;
        EXPECT_LE(deepest, c.most) << c.limits << run.out;
    }
}

// "?" belongs to the search it interrupts. Sent while the engine does not
// think it is ignored, so the next search still finds the mate in one
// (Qd8-h4) or reaches its depth limit.
TEST(MoveNow, IgnoredWhenNotThinking) {
    struct {
        const char* input;
        const char* move;  // expected move, or empty
        int deepest;
    } cases[] = {
        {"xboard\nnew\nforce\nf2f3\ne7e5\n?\ng2g4\nsd 2\ngo\nping 1\n", "move  d8-h4 ", 1},
        {"xboard\nnew\n?\nforce\n?\nsd 3\ngo\nping 1\n", "", 3},
        {"xboard\n?\nnew\nsd 3\nst 5\ngo\nping 1\n", "", 3},
    };
    for (const auto& c : cases) {
        transcript::Result run = transcript::Run(c.input);
        ExpectCleanEnd(run);
        const std::vector<std::string> moves = LinesStartingWith(run.out, "move ");
        ASSERT_EQ(moves.size(), 1u) << c.input << run.out;
        if (*c.move) {
            EXPECT_EQ(moves[0], c.move) << run.out;
        }
        EXPECT_EQ(DeepestBeforeMove(run.out), c.deepest) << c.input << run.out;
        EXPECT_NE(run.out.find("pong 1\n"), std::string::npos);
    }
}

// Sent while the engine thinks, "?" makes it move at once, whatever would
// otherwise end the search (a depth no search reaches in minutes, a long
// time per move, a long clock), and the next search is not touched by it.
TEST(MoveNow, StopsTheSearchItInterrupts) {
    for (const char* limits : {"sd 60\n", "st 60\n", "time 360000\notim 360000\n"}) {
        std::vector<transcript::Step> steps = {
            {0, std::string("xboard\nprotover 2\nnew\nforce\n") + limits + "go\n"},
            {700, "?\n"},
            {0, "ping 1\n"},
            {500, "force\nsd 3\ngo\nping 2\n"},
        };
        transcript::Options options;
        options.timeoutMs = 20000;
        transcript::Result run = transcript::RunSteps(steps, options);
        ExpectCleanEnd(run);
        const size_t pong1 = run.out.find("pong 1\n");
        ASSERT_NE(pong1, std::string::npos) << limits << run.out;
        EXPECT_EQ(LinesStartingWith(run.out.substr(0, pong1), "move ").size(), 1u) << limits << run.out;
        const std::string second = run.out.substr(pong1);
        EXPECT_EQ(LinesStartingWith(second, "move ").size(), 1u) << limits << run.out;
        EXPECT_EQ(DeepestBeforeMove(second), 3) << limits << run.out;
        EXPECT_NE(second.find("pong 2\n"), std::string::npos);
    }
}

// At the end of input an analysis stops and the process ends normally.
TEST(Analysis, EndsAtEndOfInput) {
    transcript::Options options;
    options.timeoutMs = 30000;
    transcript::Result run = transcript::Run("xboard\nnew\nanalyze\n", options);
    ExpectCleanEnd(run);
}

}  // namespace
