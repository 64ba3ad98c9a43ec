// SPDX-License-Identifier: GPL-3.0-or-later
// tinhawk-selfplay: games between two configurations of the engine inside
// one process, on fixed nodes or a fixed depth, from a file of balanced
// openings or from random ones, each opening played with both colours.
// Prints the score of the first configuration, its Elo difference and the
// 95 % error bar, and can write the positions of the games with their
// results for the tuner.
//
//     tinhawk-selfplay --openings FILE [--nodes N] [--depth D] [--rounds R]
//                      [--a SPEC] [--b SPEC] [--out FILE] [--cap PLIES]
//                      [--a-weights FILE] [--b-weights FILE]
//     tinhawk-selfplay --random-plies N [--seed S] [--pairs P] ...
//
// --random-plies plays P openings (100 by default) of the start position
// and N random legal moves, drawn from the seed S (1 by default), so that
// the tuner's games start from other positions than the matches' file: a
// drawn position is kept only if the game is not over in it and a search
// of the full mode on 3000 nodes scores it within 150 centipawns. The same
// N, S and P give the same openings.
//
// A SPEC is "full" (the full search as it plays), "full-X+Y" (with the
// technique X off and Y on; names as in fullold::Features, e.g. nullMove),
// or "classic" (the classic search; it plays to --classic-depth, 5 by
// default, since it has no node limit). Rounds repeat the openings file,
// each on a node limit a tenth larger than the last.
// --a-weights and --b-weights give a player the weights of another
// weights.cpp (a tuner's output) instead of the compiled-in ones.
// Games end by mate, stalemate, threefold repetition, the fifty-move rule,
// insufficient material, both full players agreeing that one side is
// 1000 centipawns ahead for four plies, or the ply cap (a draw).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fullold/full.h"
#include "openings.h"
#include "weightsfile.h"
#include "classic/search.h"

namespace {

constexpr uint32_t keySeed = 20261217;
constexpr int tableBits = 18;

struct Player {
    std::string name;
    bool classic = false;
    fullold::Features features;
    const fullold::Weights* weights = &fullold::weights;
    std::string weightsFile;  // where the weights came from, when not compiled in
};

struct FeatureName {
    const char* name;
    bool fullold::Features::*flag;
};
const FeatureName featureNames[] = {
    {"aspiration", &fullold::Features::aspiration},
    {"nullMove", &fullold::Features::nullMove},
    {"lateMoveReductions", &fullold::Features::lateMoveReductions},
    {"checkExtension", &fullold::Features::checkExtension},
    {"reverseFutility", &fullold::Features::reverseFutility},
    {"futility", &fullold::Features::futility},
    {"lateMovePruning", &fullold::Features::lateMovePruning},
    {"killers", &fullold::Features::killers},
    {"counterMove", &fullold::Features::counterMove},
    {"history", &fullold::Features::history},
    {"seeOrdering", &fullold::Features::seeOrdering},
    {"quiescenceSeePruning", &fullold::Features::quiescenceSeePruning},
    {"mateDistancePruning", &fullold::Features::mateDistancePruning},
    {"internalReduction", &fullold::Features::internalReduction},
    {"table", &fullold::Features::table},
};

bool ParsePlayer(const char* spec, Player& player) {
    player.name = spec;
    if (strcmp(spec, "classic") == 0) {
        player.classic = true;
        return true;
    }
    if (strncmp(spec, "full", 4) != 0) return false;
    const char* rest = spec + 4;
    while (*rest == '-' || *rest == '+') {
        const bool on = *rest == '+';
        rest++;
        const char* end = strpbrk(rest, "-+");
        const std::string word = end ? std::string(rest, end) : std::string(rest);
        bool known = false;
        for (const FeatureName& f : featureNames) {
            if (word == f.name) {
                player.features.*f.flag = on;
                known = true;
            }
        }
        if (!known) return false;
        rest = end ? end : rest + word.size();
    }
    return *rest == '\0';
}

int LegalMoveCount() { return int(selfplay::LegalMoves().size()); }

bool ThreefoldRepetition() {
    int seen = 1;
    for (int p = int(gamePly) - 2; p >= int(irreversiblePly[gamePly]); p -= 2)
        if (hashHistory[p] == hashHistory[gamePly]) seen++;
    return seen >= 3;
}

struct MoveChoice {
    Move move;
    int score;  // centipawns for the mover; only from full players
    bool scored;
};

MoveChoice ChooseMove(const Player& player, uint64_t nodeLimit, int depth, int classicDepth) {
    MoveChoice choice{};
    if (player.classic) {
        settings.full_strength = 0;
        InitTransTable(tableBits);
        memset(historyTable, 0, sizeof historyTable);
        EndgameReached();
        AnalyseMaterial();
        SetForceMode(0);
        SetEngineSide(sideToMove);
        SearchRequest request;
        request.maxDepth = int8_t(classicDepth);
        request.timeBudget = depthOnlyBudget;
        const SearchResult result = Think(request);
        choice.move = result.move;
        return choice;
    }
    settings.full_strength = 1;
    fullold::features = player.features;
    // The table is cleared before every move, so no evaluation of the other
    // player's weights survives in it.
    fullold::activeWeights = player.weights;
    fullold::ClearSearchState();
    fullold::ToolLimits limits;
    limits.nodes = nodeLimit;
    if (depth > 0) limits.depth = depth;
    const fullold::ToolResult result = fullold::SearchFor(limits);
    choice.move = result.move;
    choice.score = result.score;
    choice.scored = true;
    return choice;
}

// One game from the FEN; returns White's result (1, 0.5, 0) and appends the
// game's quiet positions to the record.
double PlayGame(const std::string& fen, const Player& white, const Player& black, uint64_t nodeLimit, int depth,
                int classicDepth, int cap, std::vector<std::string>& positions, const char** reason) {
    ResetEngineState();
    SetUpGame(fen.c_str(), keySeed, tableBits);
    int winningPlies = 0, winningSide = -1;
    for (int ply = 0;; ply++) {
        if (LegalMoveCount() == 0) {
            *reason = checkCount ? "mate" : "stalemate";
            if (!checkCount) return 0.5;
            return sideToMove == WHITE ? 0.0 : 1.0;
        }
        if (gamePly - irreversiblePly[gamePly] >= 100) return *reason = "fifty moves", 0.5;
        if (ThreefoldRepetition()) return *reason = "repetition", 0.5;
        if (selfplay::InsufficientMaterial()) return *reason = "insufficient material", 0.5;
        if (ply >= cap) return *reason = "ply cap", 0.5;

        // The generator above scanned this position for checks; the search
        // below leaves checkCount as the scan of some node of its tree.
        const bool inCheck = checkCount != 0;
        const Player& mover = sideToMove == WHITE ? white : black;
        const uint8_t side = sideToMove;
        const MoveChoice choice = ChooseMove(mover, nodeLimit, depth, classicDepth);
        if (choice.move.from == 0) return *reason = "no move", 0.5;
        // Positions for the tuner: out of the opening, not in check, and
        // quiet by the mover's own choice.
        if (ply >= 8 && !inCheck && !(choice.move.flags & (CAPTURE | PROMOTION)) && choice.scored &&
            std::abs(choice.score) < 2000)
            positions.push_back(selfplay::CurrentFen());
        // Both full players agree on a decisive score for four plies.
        if (choice.scored && !white.classic && !black.classic) {
            const int whiteScore = side == WHITE ? choice.score : -choice.score;
            const int leader = whiteScore >= 1000 ? WHITE : whiteScore <= -1000 ? BLACK : -1;
            if (leader >= 0 && leader == winningSide) winningPlies++;
            else winningPlies = leader >= 0 ? 1 : 0;
            winningSide = leader;
            if (winningPlies >= 4) return *reason = "adjudicated", leader == WHITE ? 1.0 : 0.0;
        }
        MakeMove(choice.move);
    }
}

std::vector<std::string> ReadOpenings(const char* path) {
    std::vector<std::string> out;
    FILE* file = fopen(path, "r");
    if (!file) return out;
    char line[1024];
    while (fgets(line, sizeof line, file)) {
        if (line[0] == '#' || line[0] == '\n') continue;
        // The first four fields are the position; the move counters follow.
        std::string fen;
        int fields = 0;
        for (char* word = strtok(line, " \t\n"); word && fields < 4; word = strtok(nullptr, " \t\n"), fields++) {
            if (fields) fen += ' ';
            fen += word;
        }
        if (fields == 4) out.push_back(fen + " 0 1");
    }
    fclose(file);
    return out;
}

// Elo of a score fraction.
double Elo(double score) {
    if (score <= 0.0) return -999.0;
    if (score >= 1.0) return 999.0;
    return -400.0 * std::log10(1.0 / score - 1.0);
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* openingsPath = nullptr;
    const char* outPath = nullptr;
    uint64_t nodeLimit = 0;
    int depth = 0, rounds = 1, cap = 400, classicDepth = 5, randomPlies = -1, pairs = 100;
    uint64_t seed = 1;
    Player a, b;
    static fullold::Weights loadedA, loadedB;
    ParsePlayer("full", a);
    ParsePlayer("full", b);
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            fprintf(stderr, "missing value for %s\n", argv[i]);
            return 1;
        }
        i++;
        if (arg == "--openings") openingsPath = value;
        else if (arg == "--random-plies") randomPlies = atoi(value);
        else if (arg == "--seed") seed = strtoull(value, nullptr, 10);
        else if (arg == "--pairs") pairs = atoi(value);
        else if (arg == "--out") outPath = value;
        else if (arg == "--nodes") nodeLimit = strtoull(value, nullptr, 10);
        else if (arg == "--depth") depth = atoi(value);
        else if (arg == "--classic-depth") classicDepth = atoi(value);
        else if (arg == "--rounds") rounds = atoi(value);
        else if (arg == "--cap") cap = atoi(value);
        else if (arg == "--a-weights" || arg == "--b-weights") {
            weightsfile::Numbers numbers;
            std::ifstream in(value);
            std::stringstream text;
            text << in.rdbuf();
            if (!weightsfile::ParseWeightsSource(text.str(), numbers))
                return fprintf(stderr, "no weights record in %s\n", value), 1;
            (arg == "--a-weights" ? loadedA : loadedB) = weightsfile::ToWeights(numbers);
            Player& player = arg == "--a-weights" ? a : b;
            player.weights = arg == "--a-weights" ? &loadedA : &loadedB;
            player.weightsFile = value;
        }
        else if (arg == "--a" && !ParsePlayer(value, a)) return fprintf(stderr, "bad player %s\n", value), 1;
        else if (arg == "--b" && !ParsePlayer(value, b)) return fprintf(stderr, "bad player %s\n", value), 1;
        else if (arg != "--a" && arg != "--b") return fprintf(stderr, "unknown option %s\n", arg.c_str()), 1;
    }
    if ((!openingsPath) == (randomPlies < 0) || (!nodeLimit && !depth) || pairs < 1) {
        fprintf(stderr,
                "usage: tinhawk-selfplay (--openings FILE | --random-plies N [--seed S] [--pairs P])\n"
                "                        (--nodes N | --depth D) [--rounds R] [--a SPEC] [--b SPEC]\n"
                "                        [--out FILE] [--cap PLIES] [--classic-depth D]\n");
        return 1;
    }
    std::vector<std::string> openings;
    if (openingsPath) {
        openings = ReadOpenings(openingsPath);
        if (openings.empty()) {
            fprintf(stderr, "no openings in %s\n", openingsPath);
            return 1;
        }
    } else {
        selfplay::RandomOpeningRules rules;
        rules.plies = randomPlies;
        rules.seed = seed;
        rules.count = pairs;
        rules.keySeed = keySeed;
        rules.tableBits = tableBits;
        openings = selfplay::RandomOpenings(rules);
        if (int(openings.size()) < pairs)
            fprintf(stderr, "only %zu openings of %d random plies found\n", openings.size(), randomPlies);
        if (openings.empty()) return 1;
    }
    // A player with weights of its own is named after their file, whatever
    // order the options came in.
    for (Player* player : {&a, &b})
        if (!player->weightsFile.empty()) player->name += "@" + player->weightsFile;
    FILE* out = outPath ? fopen(outPath, "a") : nullptr;
    if (outPath && !out) {
        fprintf(stderr, "cannot write %s\n", outPath);
        return 1;
    }
    // The command that made the positions, for the header of the weights
    // the tuner fits to them; the tuner reads lines starting with # as that.
    if (out) {
        std::string command = "#";
        const char* name = strrchr(argv[0], '/');
        command += std::string(" ") + (name ? name + 1 : argv[0]);
        for (int i = 1; i < argc; i++) command += std::string(" ") + argv[i];
        fprintf(out, "%s\n", command.c_str());
        fflush(out);
    }

    int wins = 0, losses = 0, draws = 0;
    std::vector<double> scores;
    for (int round = 0; round < rounds; round++) {
        for (std::size_t o = 0; o < openings.size(); o++) {
            for (int colour = 0; colour < 2; colour++) {
                const Player& white = colour == 0 ? a : b;
                const Player& black = colour == 0 ? b : a;
                std::vector<std::string> positions;
                const char* reason = "";
                // Each round plays the openings again on a node limit a tenth
                // larger, so that its games differ from the last round's.
                const uint64_t roundNodes = nodeLimit + nodeLimit * uint64_t(round) / 10;
                const double whiteResult =
                    PlayGame(openings[o], white, black, roundNodes, depth, classicDepth, cap, positions, &reason);
                const double aResult = colour == 0 ? whiteResult : 1.0 - whiteResult;
                scores.push_back(aResult);
                if (aResult == 1.0) wins++;
                else if (aResult == 0.0) losses++;
                else draws++;
                if (out) {
                    for (const std::string& fen : positions) fprintf(out, "%s [%.1f]\n", fen.c_str(), whiteResult);
                    fflush(out);
                }
                const char* text = whiteResult == 1.0 ? "1-0" : whiteResult == 0.0 ? "0-1" : "1/2-1/2";
                printf("game %zu: opening %zu, %s - %s %s (%s)\n", scores.size(), o + 1, white.name.c_str(),
                       black.name.c_str(), text, reason);
            }
        }
    }

    // Score, Elo and the 95 % interval from the games' spread.
    const double n = double(scores.size());
    double mean = 0.0;
    for (double s : scores) mean += s;
    mean /= n;
    double variance = 0.0;
    for (double s : scores) variance += (s - mean) * (s - mean);
    variance /= n;
    const double margin = 1.96 * std::sqrt(variance / n);
    const double elo = Elo(mean);
    const double low = Elo(mean - margin), high = Elo(mean + margin);
    printf("%s vs %s: %d games, +%d -%d =%d, score %.1f%%, Elo %+.0f +- %.0f (95%%: %+.0f .. %+.0f)\n",
           a.name.c_str(), b.name.c_str(), int(n), wins, losses, draws, 100.0 * mean, elo, (high - low) / 2.0, low,
           high);
    if (out) fclose(out);
    return 0;
}
