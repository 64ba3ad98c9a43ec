// SPDX-License-Identifier: GPL-3.0-or-later
// tinhawk-selfplay: games between two configurations of the full-strength
// engine inside one process, several at once, as a testing framework plays
// them: each player is an engine object of its own that keeps its table and
// histories from move to move of a game (a new game forgets them), each
// opening is played with both colours as a pair, and the pairs feed a
// sequential probability ratio test (tools/sprt.h) that stops the match as
// soon as it can tell whether a change gains at least elo1 or at most elo0.
//
//     tinhawk-selfplay (--openings FILE | --random-plies N [--seed S] [--pairs P])
//                      (--nodes N | --tc TC | --depth D) [options]
//
// Players: --a SPEC and --b SPEC, "full" (the engine as it plays) or
// "full-X+Y" (the technique X off and Y on; names as in full::Features,
// e.g. full-nullMove). --a-weights FILE and --b-weights FILE give a player
// the weights of another weights.cpp (a tuner's output).
//
// Limits per move: --nodes N, --depth D, or a clock kept by this tool:
// --tc 10+0.1 (10 s for the game and 0.1 s more per move) or --tc 40/10
// (40 moves in 10 s, again and again), the forms combined as 40/60+0.5. A
// player whose clock runs out (more than --time-margin MS, 0 by default)
// loses on time. The clock is wall time: on a loaded machine it is the
// machine's as much as the engine's; nodes are the same on any machine.
//
// Games end by mate, stalemate, threefold repetition, the fifty-move rule,
// insufficient material, a time loss, an illegal or missing move (the mover
// loses), the ply cap (--cap PLIES, 400 by default; a draw), and, when both
// engines agree, adjudication: --resign CP,PLIES (1000,4 by default; 0 off)
// gives the game to a side that every search of PLIES plies in a row saw
// CP centipawns or more ahead; --draw MOVE,CP,PLIES (40,10,8 by default; 0
// off) calls it a draw once MOVE moves have been played and PLIES searches
// in a row saw the score within CP of 0.
//
// The match: --openings FILE plays every position of an EPD file with both
// colours, --rounds R times (each round on a node limit a tenth larger than
// the last, so that its games differ), or until --max-games. With
// --sprt [ELO0,ELO1] (0,5 by default) the openings are played round after
// round until the test accepts H0 or H1, or --max-games (30000 by default).
// --alpha and --beta are the test's error rates (0.05 each), --elo-model
// normalized (the default) or logistic the unit of its bounds. Without
// --sprt the ratio for 0,5 is printed all the same.
//
// --concurrency N plays N games at once (the number of cores by default),
// each on its thread with its two engines of one search thread each and
// --hash MB of table each (16 by default). With node or depth limits every
// game is the same on every run and at any concurrency; with one game at a
// time the whole output is.
//
// --random-plies N plays P openings (--pairs, 100 by default) of the start
// position and N random legal moves, drawn from the seed S (1 by default),
// so that the tuner's games start from other positions than the matches'
// files (see tools/openings.h). --out FILE appends the positions of the
// games with their results for the tuner: "FEN [1.0]", White's result, for
// quiet positions out of the opening; its first line is the command.
// Equal players (the same SPEC and weights) on a node or depth limit would
// play the two games of a pair move for move alike, so the second is the
// first again, neither played nor written twice.
// --verbose prints every game; otherwise one line per pair.
//
// --resume LOG goes on with a test that was stopped before it decided: LOG
// is its output, and the command must be the same but for --concurrency
// (the first lines must agree). The pairs of LOG count again and are not
// played twice, so a test of thousands of games on the clock can take the
// machine in several sittings:
//     tinhawk-selfplay ... --sprt 0,10 >test.log    (stopped by Ctrl-C)
//     tinhawk-selfplay ... --sprt 0,10 --resume test.log >>test.log
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "full/engine.h"
#include "full/position.h"
#include "openings.h"
#include "sprt.h"
#include "weightsfile.h"

namespace {

// Every game asks it between moves and every search now and then; set by
// the test's verdict or by an interrupt (whose handler may only store a
// lock-free atomic).
std::atomic<bool> stopAll{false};
static_assert(std::atomic<bool>::is_always_lock_free);

bool StopAsked() { return stopAll.load(std::memory_order_relaxed); }

void OnInterrupt(int) { stopAll.store(true, std::memory_order_relaxed); }

struct Player {
    std::string name;
    full::Features features;
    const full::Weights* weights = nullptr;  // null: the compiled-in ones
    std::string weightsFile;
};

struct FeatureName {
    const char* name;
    bool full::Features::*flag;
};
const FeatureName featureNames[] = {
    {"aspiration", &full::Features::aspiration},
    {"nullMove", &full::Features::nullMove},
    {"lateMoveReductions", &full::Features::lateMoveReductions},
    {"checkExtension", &full::Features::checkExtension},
    {"reverseFutility", &full::Features::reverseFutility},
    {"futility", &full::Features::futility},
    {"lateMovePruning", &full::Features::lateMovePruning},
    {"killers", &full::Features::killers},
    {"counterMove", &full::Features::counterMove},
    {"history", &full::Features::history},
    {"seeOrdering", &full::Features::seeOrdering},
    {"quiescenceSeePruning", &full::Features::quiescenceSeePruning},
    {"mateDistancePruning", &full::Features::mateDistancePruning},
    {"internalReduction", &full::Features::internalReduction},
    {"table", &full::Features::table},
    {"continuationHistory", &full::Features::continuationHistory},
    {"captureHistory", &full::Features::captureHistory},
    {"correctionHistory", &full::Features::correctionHistory},
    {"singularExtension", &full::Features::singularExtension},
    {"seeQuietPruning", &full::Features::seeQuietPruning},
    {"historyPruning", &full::Features::historyPruning},
    {"probCut", &full::Features::probCut},
    {"nodeShareTime", &full::Features::nodeShareTime},
};

bool ParsePlayer(const std::string& spec, Player& player) {
    player.name = spec;
    player.features = full::Features{};
    if (spec.rfind("full", 0) != 0) return false;
    std::size_t at = 4;
    while (at < spec.size()) {
        const char sign = spec[at];
        if (sign != '-' && sign != '+') return false;
        const std::size_t end = spec.find_first_of("-+", at + 1);
        const std::string word = spec.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        const FeatureName* found = nullptr;
        for (const FeatureName& f : featureNames)
            if (word == f.name) found = &f;
        if (!found) return false;
        player.features.*found->flag = sign == '+';
        at = end == std::string::npos ? spec.size() : end;
    }
    return true;
}

// moves/seconds+increment, each part but the seconds optional.
struct TimeControl {
    bool used = false;
    int64_t baseMs = 0;
    int64_t incrementMs = 0;
    int moves = 0;  // per control; 0: the base is for the whole game
};

bool ParseTimeControl(const std::string& text, TimeControl& tc) {
    std::string rest = text;
    const std::size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        char* end = nullptr;
        tc.moves = int(strtol(rest.c_str(), &end, 10));
        if (end != rest.c_str() + slash || tc.moves <= 0) return false;
        rest = rest.substr(slash + 1);
    }
    const std::size_t plus = rest.find('+');
    const std::string base = rest.substr(0, plus);
    char* end = nullptr;
    const double seconds = strtod(base.c_str(), &end);
    if (base.empty() || *end || seconds <= 0.0) return false;
    tc.baseMs = int64_t(seconds * 1000.0 + 0.5);
    if (plus != std::string::npos) {
        const std::string inc = rest.substr(plus + 1);
        const double increment = strtod(inc.c_str(), &end);
        if (inc.empty() || *end || increment < 0.0) return false;
        tc.incrementMs = int64_t(increment * 1000.0 + 0.5);
    }
    tc.used = true;
    return true;
}

// Numbers separated by commas, as many as asked for.
bool ParseNumbers(const std::string& text, std::vector<double>& out, std::size_t count) {
    out.clear();
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        char* end = nullptr;
        const double value = strtod(part.c_str(), &end);
        if (part.empty() || *end) return false;
        out.push_back(value);
    }
    return out.size() == count;
}

struct Rules {
    uint64_t nodes = 0;
    int depth = 0;
    TimeControl tc;
    int64_t timeMarginMs = 0;
    int cap = 400;
    int resignCp = 1000, resignPlies = 4;             // resignPlies 0: off
    int drawMove = 40, drawCp = 10, drawPlies = 8;    // drawPlies 0: off
    bool collectPositions = false;
};

struct GameResult {
    double white = 0.5;  // White's points
    const char* reason = "";
    int plies = 0;
    int loserOnTime = -1;  // the colour that lost on time
    int forfeiter = -1;    // the colour that lost by an illegal or missing move
    bool aborted = false;
    int64_t clockLeft[2] = {};  // ms, White's and Black's, at the end (clock games)
    std::vector<std::string> positions;
};

constexpr int mateScore = 32000;

// One game from the opening, white and black the engines of the colours.
GameResult PlayGame(const std::string& opening, full::Engine* engines[2], uint64_t nodes, const Rules& rules) {
    GameResult result;
    full::Position position;
    position.SetFen(opening);
    std::vector<PlainMove> moves;
    engines[0]->NewGame();
    engines[1]->NewGame();
    int64_t clock[2] = {rules.tc.baseMs, rules.tc.baseMs};
    int movesLeft[2] = {rules.tc.moves, rules.tc.moves};
    int winningPlies = 0, winningSide = -1, drawnPlies = 0;
    full::Move list[full::maxMoves];
    const auto end = [&result, &clock](double white, const char* reason) {
        result.clockLeft[0] = clock[0];
        result.clockLeft[1] = clock[1];
        result.white = white;
        result.reason = reason;
        return result;
    };
    for (int ply = 0;; ply++) {
        result.plies = ply;
        const int side = position.SideToMove() == full::White ? 0 : 1;
        const double moverLoses = side == 0 ? 0.0 : 1.0;
        if (position.GenerateLegal(list) == 0) {
            if (position.InCheck()) return end(moverLoses, "mate");
            return end(0.5, "stalemate");
        }
        if (position.Fifty() >= 100) return end(0.5, "fifty moves");
        if (position.IsDraw(position.Ply())) return end(0.5, "repetition");
        if (position.InsufficientMaterial()) return end(0.5, "insufficient material");
        if (ply >= rules.cap) return end(0.5, "ply cap");

        full::Engine& mover = *engines[side];
        GoLimits limits;
        limits.nodes = nodes;
        limits.depth = rules.depth;
        if (rules.tc.used) {
            limits.timeMs[0] = clock[0];
            limits.timeMs[1] = clock[1];
            limits.incrementMs[0] = limits.incrementMs[1] = rules.tc.incrementMs;
            limits.movesToGo = rules.tc.moves ? movesLeft[side] : 0;
        }
        limits.stopAsked = StopAsked;
        const auto start = std::chrono::steady_clock::now();
        if (!mover.SetPosition(opening, moves)) {
            result.forfeiter = side;
            return end(moverLoses, "position refused");
        }
        const GoOutcome outcome = mover.Go(limits);
        const int64_t elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (StopAsked()) {
            result.aborted = true;
            return end(0.5, "aborted");
        }
        if (rules.tc.used) {
            clock[side] -= elapsed;
            if (clock[side] < -rules.timeMarginMs) {
                result.loserOnTime = side;
                return end(moverLoses, "time forfeit");
            }
            clock[side] += rules.tc.incrementMs;
            if (rules.tc.moves && --movesLeft[side] == 0) {
                clock[side] += rules.tc.baseMs;
                movesLeft[side] = rules.tc.moves;
            }
        }
        const full::Move move = outcome.best.IsNone() ? full::Move() : position.FromPlain(outcome.best);
        if (!move) {
            result.forfeiter = side;
            return end(moverLoses, outcome.best.IsNone() ? "no move" : "illegal move");
        }
        const int score = outcome.mateMoves > 0 ? mateScore : outcome.mateMoves < 0 ? -mateScore : outcome.centipawns;

        // Positions for the tuner: out of the opening, not in check, and
        // quiet by the mover's own choice.
        if (rules.collectPositions && ply >= 8 && !position.InCheck() && move.IsQuiet() && std::abs(score) < 2000)
            result.positions.push_back(position.Fen());

        // Adjudication on both engines' word: each search in a row counts.
        const int whiteScore = side == 0 ? score : -score;
        if (rules.resignPlies > 0) {
            const int leader = whiteScore >= rules.resignCp ? 0 : whiteScore <= -rules.resignCp ? 1 : -1;
            winningPlies = leader >= 0 && leader == winningSide ? winningPlies + 1 : leader >= 0 ? 1 : 0;
            winningSide = leader;
            if (winningPlies >= rules.resignPlies) {
                result.plies = ply + 1;
                return end(leader == 0 ? 1.0 : 0.0, "adjudicated win");
            }
        }
        if (rules.drawPlies > 0) {
            drawnPlies = std::abs(whiteScore) <= rules.drawCp ? drawnPlies + 1 : 0;
            if (drawnPlies >= rules.drawPlies && (ply + 2) / 2 >= rules.drawMove) {
                result.plies = ply + 1;
                return end(0.5, "adjudicated draw");
            }
        }
        position.MakeMove(move);
        moves.push_back(outcome.best);
    }
}

std::string ResultText(double white) { return white == 1.0 ? "1-0" : white == 0.0 ? "0-1" : "1/2-1/2"; }

// What every worker reads, and the tally they report to under the mutex.
struct Match {
    // Read only while the workers run.
    std::vector<std::string> openings;
    Player players[2];
    Rules rules;
    int pairs = 0;          // at most this many
    std::size_t hashMb = 16;
    bool sprtStops = false;
    double elo0 = 0.0, elo1 = 5.0, alpha = 0.05, beta = 0.05;
    sprt::EloModel model = sprt::EloModel::normalized;
    sprt::Bounds bounds{};
    bool verbose = false;
    FILE* out = nullptr;

    std::atomic<int> nextPair{0};
    std::vector<char> resumed;  // by pair: played before, in the log resumed

    std::mutex mutex;
    int wins = 0, losses = 0, draws = 0;  // of player a
    sprt::Pentanomial pentanomial{};
    std::vector<std::pair<std::string, int>> reasons;
    int timeLosses[2] = {};  // by player
    int forfeits[2] = {};
    int64_t plies = 0;
    int pairsDone = 0;
    int copies = 0;  // second games that are the first again, not played
    int resumedGames = 0;
    sprt::Verdict verdict = sprt::Verdict::undecided;
    double llr = 0.0;
    std::string error;

    void Count(const char* reason) {
        for (auto& [name, count] : reasons)
            if (name == reason) return void(count++);
        reasons.emplace_back(reason, 1);
    }

    // One finished pair: game 0 with player a as White, game 1 with b.
    void Report(int pair, const GameResult games[2], bool copied) {
        std::lock_guard<std::mutex> lock(mutex);
        if (verdict != sprt::Verdict::undecided) return;  // decided before this pair ended
        if (copied) copies++;
        const int opening = pair % int(openings.size()) + 1;
        double points = 0.0;
        for (int g = 0; g < 2; g++) {
            const GameResult& game = games[g];
            const double aPoints = g == 0 ? game.white : 1.0 - game.white;
            points += aPoints;
            if (aPoints == 1.0) wins++;
            else if (aPoints == 0.0) losses++;
            else draws++;
            Count(game.reason);
            plies += game.plies;
            // Colour to player: a is White in game 0, Black in game 1.
            if (game.loserOnTime >= 0) timeLosses[game.loserOnTime ^ g]++;
            if (game.forfeiter >= 0) forfeits[game.forfeiter ^ g]++;
            // The second game of equal players is the first again: its
            // positions are written once.
            const bool repeated = g == 1 && game.positions == games[0].positions && game.white == games[0].white;
            if (out && !repeated) {
                for (const std::string& fen : game.positions) fprintf(out, "%s [%.1f]\n", fen.c_str(), game.white);
            }
            if (verbose) {
                const Player& white = players[g], &black = players[1 - g];
                char clocks[64] = "";
                if (rules.tc.used)
                    snprintf(clocks, sizeof clocks, ", clocks %.2f s - %.2f s", game.clockLeft[0] / 1000.0,
                             game.clockLeft[1] / 1000.0);
                printf("game %d: opening %d, %s - %s %s (%s, %d plies%s)\n", 2 * pair + g + 1, opening,
                       white.name.c_str(), black.name.c_str(), ResultText(game.white).c_str(), game.reason,
                       game.plies, clocks);
            }
        }
        if (out) fflush(out);
        pentanomial[int(points * 2.0 + 0.5)] += 1.0;
        pairsDone++;
        llr = sprt::Llr(pentanomial, elo0, elo1, model);
        const sprt::Estimate e = sprt::TrinomialElo(wins, draws, losses);
        printf("pair %d (opening %d): %.1f-%.1f; %d games +%d -%d =%d, score %.1f%%, Elo %+.1f +- %.1f, "
               "LLR %+.2f [%+.2f, %+.2f]\n",
               pair + 1, opening, points, 2.0 - points, 2 * pairsDone, wins, losses, draws, 100.0 * e.score, e.elo,
               (e.high - e.low) / 2.0, llr, bounds.lower, bounds.upper);
        if (sprtStops) {
            verdict = sprt::Decide(llr, bounds);
            if (verdict != sprt::Verdict::undecided) stopAll.store(true);
        }
    }
};

void Configure(full::Engine& engine, const Player& player, std::size_t hashMb) {
    full::EngineOptions options;
    options.threads = 1;
    options.features = player.features;
    options.weights = player.weights;
    engine.SetOptions(options);
    engine.ResizeTable(hashMb);
}

// One thread: its own two engines, pair after pair until the match has
// them all or is stopped.
void Worker(Match& match) {
    full::Engine a, b;
    Configure(a, match.players[0], match.hashMb);
    Configure(b, match.players[1], match.hashMb);
    const int count = int(match.openings.size());
    // Equal players on a node or depth limit play the second game of a pair
    // move for move as the first: it is the same game, and not played twice.
    const bool alike = !match.rules.tc.used && match.players[0].name == match.players[1].name &&
                       match.players[0].weightsFile == match.players[1].weightsFile;
    while (!StopAsked()) {
        const int pair = match.nextPair.fetch_add(1);
        if (pair >= match.pairs) break;
        if (pair < int(match.resumed.size()) && match.resumed[pair]) continue;
        const uint64_t round = uint64_t(pair / count);
        const uint64_t nodes = match.rules.nodes + match.rules.nodes * round / 10;
        GameResult games[2];
        full::Engine* aWhite[2] = {&a, &b};
        full::Engine* bWhite[2] = {&b, &a};
        games[0] = PlayGame(match.openings[pair % count], aWhite, nodes, match.rules);
        if (games[0].aborted) break;
        games[1] = alike ? games[0] : PlayGame(match.openings[pair % count], bWhite, nodes, match.rules);
        if (games[1].aborted) break;
        match.Report(pair, games, alike);
    }
}

void PrintSummary(Match& match, double seconds) {
    const Player& a = match.players[0];
    const Player& b = match.players[1];
    const int games = match.wins + match.losses + match.draws;
    const sprt::Estimate e = sprt::TrinomialElo(match.wins, match.draws, match.losses);
    printf("%s vs %s: %d games, +%d -%d =%d, score %.1f%%, Elo %+.0f +- %.0f (95%%: %+.0f .. %+.0f)\n",
           a.name.c_str(), b.name.c_str(), games, match.wins, match.losses, match.draws, 100.0 * e.score, e.elo,
           (e.high - e.low) / 2.0, e.low, e.high);
    if (games == 0) return;
    const sprt::Estimate p = sprt::PentanomialElo(match.pentanomial);
    const sprt::Estimate n = sprt::NormalizedElo(match.pentanomial);
    printf("pairs 0/0.5/1/1.5/2 points: %.0f %.0f %.0f %.0f %.0f; Elo by pairs %+.1f (95%%: %+.1f .. %+.1f), "
           "normalized Elo %+.1f (95%%: %+.1f .. %+.1f)\n",
           match.pentanomial[0], match.pentanomial[1], match.pentanomial[2], match.pentanomial[3],
           match.pentanomial[4], p.elo, p.low, p.high, n.elo, n.low, n.high);
    std::string ends;
    std::sort(match.reasons.begin(), match.reasons.end(),
              [](const auto& x, const auto& y) { return x.second != y.second ? x.second > y.second : x.first < y.first; });
    for (const auto& [name, count] : match.reasons) ends += (ends.empty() ? "" : ", ") + name + " " + std::to_string(count);
    const int playedHere = games - match.resumedGames;
    if (match.resumedGames > 0)
        printf("of them %d resumed from the log; the ends and counts below are of the other %d\n", match.resumedGames,
               playedHere);
    printf("ends: %s; %.1f plies a game; time losses %d (%s %d, %s %d); illegal or missing moves %d\n", ends.c_str(),
           playedHere > 0 ? double(match.plies) / playedHere : 0.0, match.timeLosses[0] + match.timeLosses[1], a.name.c_str(),
           match.timeLosses[0], b.name.c_str(), match.timeLosses[1], match.forfeits[0] + match.forfeits[1]);
    const char* verdict = match.verdict == sprt::Verdict::acceptH0   ? "H0 accepted"
                          : match.verdict == sprt::Verdict::acceptH1 ? "H1 accepted"
                          : StopAsked()                              ? "interrupted, no verdict"
                          : match.sprtStops                          ? "no verdict"
                                                                     : "not a test (no --sprt)";
    printf("SPRT elo0 %g, elo1 %g (%s Elo), alpha %g, beta %g: LLR %+.2f [%+.2f, %+.2f], %s after %d games\n",
           match.elo0, match.elo1, sprt::ModelName(match.model), match.alpha, match.beta, match.llr, match.bounds.lower,
           match.bounds.upper, verdict, games);
    // The rate is of games played in this run: a copied game costs nothing,
    // and a resumed one was played before.
    const int played = playedHere - match.copies;
    printf("time: %.1f s, %.1f games played a minute", seconds, seconds > 0 ? played * 60.0 / seconds : 0.0);
    if (match.copies > 0) printf(" (%d more the first of their pair again, not played)", match.copies);
    printf("\n");
}

// What a stopped test printed: its first line, and per pair "pair N
// (opening K): A-B; G games +W -L =D, ..." with A player a's points and the
// tally so far (printed under the lock, so the line of most games has the
// totals). Lines of anything else (a summary, the header of a resumed run)
// are passed over.
struct ResumeLog {
    std::string header;
    std::vector<std::pair<int, double>> pairs;  // pair index, player a's points
    int wins = 0, losses = 0, draws = 0;
};

bool ReadResumeLog(const char* path, ResumeLog& log, std::string& why) {
    std::ifstream in(path);
    if (!in) return why = "cannot read it", false;
    int most = 0;
    for (std::string line; std::getline(in, line);) {
        if (log.header.empty()) {
            log.header = line;
            continue;
        }
        int pair = 0, opening = 0, games = 0, wins = 0, losses = 0, draws = 0;
        double a = 0.0, b = 0.0;
        if (sscanf(line.c_str(), "pair %d (opening %d): %lf-%lf; %d games +%d -%d =%d", &pair, &opening, &a, &b, &games,
                   &wins, &losses, &draws) != 8)
            continue;
        if (pair < 1 || a < 0.0 || a > 2.0 || a + b != 2.0) return why = "a bad line: " + line, false;
        log.pairs.emplace_back(pair - 1, a);
        if (games > most) {
            most = games;
            log.wins = wins, log.losses = losses, log.draws = draws;
        }
    }
    if (log.header.empty() || log.pairs.empty()) return why = "no pairs in it", false;
    if (most != 2 * int(log.pairs.size()) || log.wins + log.losses + log.draws != most)
        return why = "its tally is not of its pairs (two tests in one file?)", false;
    return true;
}

// The first line of a run without its ", N at a time": a test may go on
// with more or fewer games at once.
std::string WithoutConcurrency(std::string header) {
    const std::string tail = " at a time";
    const std::size_t end = header.find(tail);
    const std::size_t begin = end == std::string::npos ? end : header.rfind(", ", end);
    if (begin != std::string::npos) header.erase(begin, end + tail.size() - begin);
    return header;
}

int Usage() {
    fprintf(stderr,
            "usage: tinhawk-selfplay (--openings FILE | --random-plies N [--seed S] [--pairs P])\n"
            "                        (--nodes N | --tc [MOVES/]SECONDS[+INC] | --depth D)\n"
            "                        [--a SPEC] [--b SPEC] [--a-weights FILE] [--b-weights FILE]\n"
            "                        [--sprt [ELO0,ELO1]] [--elo-model normalized|logistic]\n"
            "                        [--alpha A] [--beta B] [--max-games N] [--rounds R]\n"
            "                        [--concurrency N] [--hash MB] [--time-margin MS] [--cap PLIES]\n"
            "                        [--resign CP,PLIES | 0] [--draw MOVE,CP,PLIES | 0]\n"
            "                        [--out FILE] [--resume LOG] [--verbose]\n");
    return 1;
}

bool LoadWeights(const char* path, full::Weights& weights) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    weightsfile::Numbers numbers;
    if (!in || !weightsfile::ParseWeightsSource(text.str(), numbers)) return false;
    weights = weightsfile::ToWeights(numbers);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* openingsPath = nullptr;
    const char* outPath = nullptr;
    const char* resumePath = nullptr;
    std::string tcText;
    int rounds = 1, randomPlies = -1, randomPairs = 100, concurrency = 0, maxGames = 0;
    uint64_t seed = 1;
    static full::Weights loaded[2];
    static Match match;
    Rules& rules = match.rules;
    double& alpha = match.alpha;
    double& beta = match.beta;
    ParsePlayer("full", match.players[0]);
    ParsePlayer("full", match.players[1]);
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--verbose") {
            match.verbose = true;
            continue;
        }
        if (arg == "--sprt") {
            match.sprtStops = true;
            // The bounds may follow; without them, 0 and 5.
            if (i + 1 >= argc || strncmp(argv[i + 1], "--", 2) == 0) continue;
            std::vector<double> bounds;
            if (!ParseNumbers(argv[++i], bounds, 2) || bounds[0] >= bounds[1])
                return fprintf(stderr, "bad --sprt %s (ELO0,ELO1 with ELO0 < ELO1)\n", argv[i]), 1;
            match.elo0 = bounds[0];
            match.elo1 = bounds[1];
            continue;
        }
        if (i + 1 >= argc) {
            fprintf(stderr, "missing value for %s\n", argv[i]);
            return Usage();
        }
        const std::string value = argv[++i];
        std::vector<double> numbers;
        if (arg == "--openings") openingsPath = argv[i];
        else if (arg == "--random-plies") randomPlies = atoi(value.c_str());
        else if (arg == "--seed") seed = strtoull(value.c_str(), nullptr, 10);
        else if (arg == "--pairs") randomPairs = atoi(value.c_str());
        else if (arg == "--out") outPath = argv[i];
        else if (arg == "--resume") resumePath = argv[i];
        else if (arg == "--nodes") rules.nodes = strtoull(value.c_str(), nullptr, 10);
        else if (arg == "--depth") rules.depth = atoi(value.c_str());
        else if (arg == "--rounds") rounds = atoi(value.c_str());
        else if (arg == "--cap") rules.cap = atoi(value.c_str());
        else if (arg == "--max-games") maxGames = atoi(value.c_str());
        else if (arg == "--concurrency") concurrency = atoi(value.c_str());
        else if (arg == "--hash") match.hashMb = std::size_t(strtoull(value.c_str(), nullptr, 10));
        else if (arg == "--time-margin") rules.timeMarginMs = strtoll(value.c_str(), nullptr, 10);
        else if (arg == "--alpha") alpha = strtod(value.c_str(), nullptr);
        else if (arg == "--beta") beta = strtod(value.c_str(), nullptr);
        else if (arg == "--tc") {
            tcText = value;
            if (!ParseTimeControl(value, rules.tc)) return fprintf(stderr, "bad --tc %s\n", value.c_str()), 1;
        } else if (arg == "--elo-model") {
            if (value == "normalized") match.model = sprt::EloModel::normalized;
            else if (value == "logistic") match.model = sprt::EloModel::logistic;
            else return fprintf(stderr, "bad --elo-model %s\n", value.c_str()), 1;
        } else if (arg == "--resign") {
            if (value == "0") rules.resignPlies = 0;
            else if (ParseNumbers(value, numbers, 2) && numbers[0] > 0 && numbers[1] > 0) {
                rules.resignCp = int(numbers[0]);
                rules.resignPlies = int(numbers[1]);
            } else return fprintf(stderr, "bad --resign %s (CP,PLIES or 0)\n", value.c_str()), 1;
        } else if (arg == "--draw") {
            if (value == "0") rules.drawPlies = 0;
            else if (ParseNumbers(value, numbers, 3) && numbers[1] >= 0 && numbers[2] > 0) {
                rules.drawMove = int(numbers[0]);
                rules.drawCp = int(numbers[1]);
                rules.drawPlies = int(numbers[2]);
            } else return fprintf(stderr, "bad --draw %s (MOVE,CP,PLIES or 0)\n", value.c_str()), 1;
        } else if (arg == "--a-weights" || arg == "--b-weights") {
            const int p = arg == "--a-weights" ? 0 : 1;
            if (!LoadWeights(argv[i], loaded[p])) return fprintf(stderr, "no weights record in %s\n", argv[i]), 1;
            match.players[p].weights = &loaded[p];
            match.players[p].weightsFile = value;
        } else if (arg == "--a" || arg == "--b") {
            Player& player = match.players[arg == "--a" ? 0 : 1];
            const full::Weights* weights = player.weights;
            if (!ParsePlayer(value, player)) return fprintf(stderr, "bad player %s\n", value.c_str()), 1;
            player.weights = weights;
        } else {
            fprintf(stderr, "unknown option %s\n", arg.c_str());
            return Usage();
        }
    }
    if ((!openingsPath) == (randomPlies < 0) || (!rules.nodes && !rules.depth && !rules.tc.used) || randomPairs < 1 ||
        rounds < 1 || !(alpha > 0 && alpha < 1) || !(beta > 0 && beta < 1))
        return Usage();
    if (concurrency <= 0) concurrency = std::max(1, int(std::thread::hardware_concurrency()));

    if (openingsPath) {
        match.openings = selfplay::ReadOpenings(openingsPath);
        if (match.openings.empty()) return fprintf(stderr, "no openings in %s\n", openingsPath), 1;
    } else {
        selfplay::RandomOpeningRules random;
        random.plies = randomPlies;
        random.seed = seed;
        random.count = randomPairs;
        match.openings = selfplay::RandomOpenings(random);
        if (int(match.openings.size()) < randomPairs)
            fprintf(stderr, "only %zu openings of %d random plies found\n", match.openings.size(), randomPlies);
        if (match.openings.empty()) return 1;
    }
    // Each opening is checked once here rather than in every game.
    for (const std::string& fen : match.openings) {
        full::Position position;
        std::string why;
        if (!position.SetFen(fen, &why)) return fprintf(stderr, "bad opening %s: %s\n", fen.c_str(), why.c_str()), 1;
    }
    const int openingCount = int(match.openings.size());
    if (match.sprtStops) match.pairs = (maxGames > 0 ? maxGames : 30000) / 2;
    else match.pairs = maxGames > 0 ? std::min(maxGames / 2, openingCount * rounds) : openingCount * rounds;
    if (match.pairs < 1) return fprintf(stderr, "--max-games must allow a pair (2 games)\n"), 1;
    match.bounds = sprt::LlrBounds(alpha, beta);

    // A player with weights of its own is named after their file.
    for (Player& player : match.players)
        if (!player.weightsFile.empty()) player.name += "@" + player.weightsFile;
    if (outPath) {
        match.out = fopen(outPath, "a");
        if (!match.out) return fprintf(stderr, "cannot write %s\n", outPath), 1;
        rules.collectPositions = true;
        // The command that made the positions, for the header of the weights
        // the tuner fits to them; the tuner reads lines starting with # as that.
        std::string command = "#";
        const char* name = strrchr(argv[0], '/');
        command += std::string(" ") + (name ? name + 1 : argv[0]);
        for (int i = 1; i < argc; i++) command += std::string(" ") + argv[i];
        fprintf(match.out, "%s\n", command.c_str());
        fflush(match.out);
    }

    int threads = std::min(concurrency, match.pairs);
    // The first line says the test's every rule, so that a log is resumed
    // only by the same test.
    char limit[160];
    const int written = rules.tc.used ? snprintf(limit, sizeof limit, "clock %s", tcText.c_str())
                            : rules.nodes ? snprintf(limit, sizeof limit, "%llu nodes a move", (unsigned long long)rules.nodes)
                                          : snprintf(limit, sizeof limit, "depth %d", rules.depth);
    const std::size_t limitLength = std::min(std::size_t(written), sizeof limit - 1);  // a long --tc is cut
    snprintf(limit + limitLength, sizeof limit - limitLength,
             " (resign %d,%d, draw %d,%d,%d, cap %d, time margin %lld ms, hash %zu MB)", rules.resignCp,
             rules.resignPlies, rules.drawMove, rules.drawCp, rules.drawPlies, rules.cap,
             (long long)rules.timeMarginMs, match.hashMb);
    char header[768];
    snprintf(header, sizeof header,
             "%s vs %s: %d openings, at most %d games, %s, %d at a time; SPRT %s elo0 %g elo1 %g (%s Elo), "
             "bounds %+.2f %+.2f",
             match.players[0].name.c_str(), match.players[1].name.c_str(), openingCount, 2 * match.pairs, limit, threads,
             match.sprtStops ? "stops at" : "shown for", match.elo0, match.elo1, sprt::ModelName(match.model),
             match.bounds.lower, match.bounds.upper);
    ResumeLog log;
    if (resumePath) {
        std::string why;
        if (!ReadResumeLog(resumePath, log, why)) return fprintf(stderr, "cannot resume %s: %s\n", resumePath, why.c_str()), 1;
        if (WithoutConcurrency(log.header) != WithoutConcurrency(header))
            return fprintf(stderr, "cannot resume %s: its test was another:\n  %s\n", resumePath, log.header.c_str()), 1;
        match.resumed.assign(std::size_t(match.pairs), 0);
        for (const auto& [pair, points] : log.pairs) {
            if (pair >= match.pairs || match.resumed[std::size_t(pair)])
                return fprintf(stderr, "cannot resume %s: pair %d twice or out of range\n", resumePath, pair + 1), 1;
            match.resumed[std::size_t(pair)] = 1;
            match.pentanomial[int(points * 2.0 + 0.5)] += 1.0;
        }
        match.pairsDone = int(log.pairs.size());
        match.resumedGames = 2 * match.pairsDone;
        match.wins = log.wins, match.losses = log.losses, match.draws = log.draws;
        match.llr = sprt::Llr(match.pentanomial, match.elo0, match.elo1, match.model);
        if (match.sprtStops) match.verdict = sprt::Decide(match.llr, match.bounds);
        if (match.verdict != sprt::Verdict::undecided || match.pairsDone >= match.pairs) threads = 0;
    }
    printf("%s\n", header);
    if (resumePath)
        printf("resumed from %s: %d games of %d pairs, LLR %+.2f\n", resumePath, match.resumedGames, match.pairsDone,
               match.llr);
    std::signal(SIGINT, OnInterrupt);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) workers.emplace_back(Worker, std::ref(match));
    for (std::thread& worker : workers) worker.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PrintSummary(match, seconds);
    if (match.out) fclose(match.out);
    return 0;
}
