// SPDX-License-Identifier: GPL-3.0-or-later
// tinhawk-tune: fits the full-strength evaluation's weights to the results
// of games by the logistic method. Each position of the data (lines
// "FEN [1.0|0.5|0.0]", White's result, as tinhawk-selfplay --out writes
// them) is first resolved to a quiet one by a search of captures, and the
// evaluation's trace of that position is kept: what each weight was
// multiplied by. The scaling constant K of sigmoid(K * score) is fitted to
// the results with the starting weights; then Adam, a step per weight from
// the gradient's running moments, lowers the mean squared error between the
// results and sigmoid(K * score) over every weight, the king attack's
// included. The weights are written, rounded, as src/full/weights.cpp.
//
//     tinhawk-tune --data FILE [--data FILE ...] [--validation FILE ...]
//                  [--epochs E] [--rate R] [--threads T] [--report N]
//                  [--freeze NAME,NAME...] [--start WEIGHTS.CPP]
//                  [--pull LAMBDA] [--out WEIGHTS.CPP] [--no-resolve]
//
// Lines starting with # in the data name the command that made it; they go
// into the header of the written file, with this command. Positions of a
// game share its result, so a few hundred games are learnt by heart; the
// error on --validation positions (games of another seed, not fitted) shows
// when the fit stops generalising: with them, the weights written are those
// of the report (every N epochs, the start included) where it was lowest.
// --pull LAMBDA adds LAMBDA times the sum of the weights' squared distances
// (in centipawns) from the starting ones to the error the fit lowers, so
// that weights the data barely touches stay where they were.
//
// The piece-square tables and material overlap (a piece adds both), and so
// Adam, stepping each weight on its own, lets them drift together; the
// written tables are centred, their average over the squares a piece can
// stand on moved into its material, which changes no score.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "full/evaluate.h"
#include "full/position.h"
#include "tuning.h"
#include "weightsfile.h"

namespace {

double ReadClockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------------------
// Reading the data
// ---------------------------------------------------------------------------

struct Loaded {
    long lines = 0;
    long unreadable = 0;
    long inCheck = 0;        // the position itself
    long checkAtEnd = 0;     // the end of its line of captures
    long resolved = 0;       // kept, after captures were played out
    long mismatches = 0;     // trace and evaluation disagree: a fault
    std::vector<std::string> commands;
};

bool ReadData(const char* path, bool resolve, tuning::Data& data, Loaded& loaded) {
    std::ifstream in(path);
    if (!in) return false;
    const weightsfile::Numbers compiled = weightsfile::FromWeights(full::weights);
    full::EvalTrace trace;
    full::Position position;
    tuning::LeafLines leaf;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            std::string command = line.substr(1);
            while (!command.empty() && command[0] == ' ') command.erase(0, 1);
            if (std::find(loaded.commands.begin(), loaded.commands.end(), command) == loaded.commands.end())
                loaded.commands.push_back(command);
            continue;
        }
        loaded.lines++;
        const std::size_t open = line.rfind('[');
        double result = -1.0;
        if (open != std::string::npos) result = std::strtod(line.c_str() + open + 1, nullptr);
        if (open == std::string::npos || (result != 0.0 && result != 0.5 && result != 1.0)) {
            loaded.unreadable++;
            continue;
        }
        std::string fen = line.substr(0, open);
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        if (!position.SetFen(fen)) {
            loaded.unreadable++;
            continue;
        }
        if (position.InCheck()) {
            loaded.inCheck++;
            continue;
        }
        if (resolve) {
            position.Reserve(tuning::maxLeafPly);
            tuning::ResolveCaptures(position, leaf, -tuning::resolveInfinite, tuning::resolveInfinite, 0);
            for (int played = 0; played < leaf.length[0]; played++) position.MakeMove(leaf.line[0][played]);
            if (leaf.length[0] > 0) loaded.resolved++;
        }
        if (position.InCheck()) {
            loaded.checkAtEnd++;
            continue;
        }
        const int score = full::EvaluateTraced(position, trace);
        data.Add(trace, result);
        const tuning::Sample& s = data.samples.back();
        const int white = tuning::WhiteScore(s, data.terms.data(), compiled.data());
        if (white != (trace.sideToMove == full::White ? score : -score) || score != full::Evaluate(position))
            loaded.mismatches++;
    }
    return true;
}

std::string ReadText(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---------------------------------------------------------------------------
// Limits the evaluation's code relies on
// ---------------------------------------------------------------------------

// Weights that stay as they are: the king's material (every position has
// both kings) and whatever was frozen by name.
std::vector<bool> FixedWeights(const std::vector<std::string>& frozen) {
    std::vector<bool> fixed(full::weightCount, false);
    const int kingMaterial = int(offsetof(full::Weights, material) / sizeof(int)) + 2 * 5;
    fixed[kingMaterial] = fixed[kingMaterial + 1] = true;
    for (const std::string& name : frozen) {
        const weightsfile::Field* field = weightsfile::FindField(name);
        for (int i = 0; i < weightsfile::FieldInts(*field); i++) fixed[field->offset + i] = true;
    }
    return fixed;
}

// Material stays positive, the king-attack weights too (they are summed
// and squared), and its scale is a percentage.
void Clamp(std::vector<double>& w) {
    const int material = int(offsetof(full::Weights, material) / sizeof(int));
    for (int kind = 0; kind < 5; kind++)
        for (int part = 0; part < 2; part++) w[material + 2 * kind + part] = std::max(w[material + 2 * kind + part], 1.0);
    for (int k = 0; k < full::pieceTypes; k++) w[tuning::attackWeightAt + k] = std::max(w[tuning::attackWeightAt + k], 0.0);
    for (int a = 0; a < 8; a++) w[tuning::attackScaleAt + a] = std::clamp(w[tuning::attackScaleAt + a], 0.0, 100.0);
}

// Moves the average of each piece's table, over the squares it can stand
// on, into its material: every piece adds both, so no score changes. The
// king's table stays, its material being 0 (and the kings cancel anyway).
void CentreTables(weightsfile::Numbers& n) {
    const int material = int(offsetof(full::Weights, material) / sizeof(int));
    const int tables = int(offsetof(full::Weights, pieceSquare) / sizeof(int));
    for (int kind = 0; kind < 5; kind++) {
        const int first = kind == 0 ? 8 : 0, last = kind == 0 ? 56 : 64;  // pawns: ranks 2 to 7
        for (int part = 0; part < 2; part++) {
            long sum = 0;
            for (int sq = first; sq < last; sq++) sum += n[tables + 128 * kind + 2 * sq + part];
            const int mean = int(std::lround(double(sum) / (last - first)));
            for (int sq = first; sq < last; sq++) n[tables + 128 * kind + 2 * sq + part] -= mean;
            n[material + 2 * kind + part] += mean;
        }
    }
}

weightsfile::Numbers Rounded(const std::vector<double>& w) {
    weightsfile::Numbers n;
    for (int i = 0; i < full::weightCount; i++) n[i] = int(std::lround(w[i]));
    return n;
}

void Usage() {
    fprintf(stderr,
            "usage: tinhawk-tune --data FILE [--data FILE ...] [--validation FILE ...]\n"
            "                    [--epochs E] [--rate R] [--threads T] [--report N]\n"
            "                    [--freeze NAME,NAME...] [--start WEIGHTS.CPP] [--pull LAMBDA]\n"
            "                    [--out WEIGHTS.CPP] [--no-resolve]\n");
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<const char*> dataPaths, validationPaths;
    const char* outPath = "src/full/weights.cpp";
    const char* startPath = nullptr;
    int epochs = 1000, threads = 1, report = 50;
    double rate = 1.0, pull = 0.0;
    bool resolve = true;
    std::vector<std::string> frozen;
    std::string command = "tinhawk-tune";
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        command += " " + arg;
        if (arg == "--no-resolve") {
            resolve = false;
            continue;
        }
        if (i + 1 >= argc) {
            Usage();
            return 1;
        }
        const char* value = argv[++i];
        command += std::string(" ") + value;
        if (arg == "--data") dataPaths.push_back(value);
        else if (arg == "--validation") validationPaths.push_back(value);
        else if (arg == "--out") outPath = value;
        else if (arg == "--start") startPath = value;
        else if (arg == "--epochs") epochs = atoi(value);
        else if (arg == "--rate") rate = atof(value);
        else if (arg == "--pull") pull = atof(value);
        else if (arg == "--threads") threads = std::max(1, atoi(value));
        else if (arg == "--report") report = std::max(1, atoi(value));
        else if (arg == "--freeze") {
            std::stringstream names(value);
            for (std::string name; std::getline(names, name, ',');) {
                if (!weightsfile::FindField(name)) return fprintf(stderr, "no weights named %s\n", name.c_str()), 1;
                frozen.push_back(name);
            }
        } else {
            Usage();
            return 1;
        }
    }
    if (dataPaths.empty() || epochs < 0 || !(pull >= 0.0)) {
        Usage();
        return 1;
    }

    // 1. The positions, resolved and traced.
    tuning::Data data;
    Loaded loaded;
    const double loadStart = ReadClockSeconds();
    for (const char* path : dataPaths) {
        if (!ReadData(path, resolve, data, loaded)) return fprintf(stderr, "cannot read %s\n", path), 1;
    }
    printf("%ld positions read in %.1f s: %zu kept (%ld of them moved on by captures to a quiet one), "
           "%ld in check, %ld ending in check after captures, %ld unreadable\n",
           loaded.lines, ReadClockSeconds() - loadStart, data.samples.size(), loaded.resolved, loaded.inCheck,
           loaded.checkAtEnd, loaded.unreadable);
    if (loaded.mismatches) {
        fprintf(stderr, "%ld positions whose trace does not give the evaluation's score\n", loaded.mismatches);
        return 2;
    }
    if (data.samples.empty()) return fprintf(stderr, "no positions\n"), 1;
    tuning::Data validation;
    Loaded validationLoaded;
    for (const char* path : validationPaths) {
        if (!ReadData(path, resolve, validation, validationLoaded)) return fprintf(stderr, "cannot read %s\n", path), 1;
    }
    if (!validationPaths.empty())
        printf("%zu validation positions kept of %ld\n", validation.samples.size(), validationLoaded.lines);
    if (validationLoaded.mismatches) {
        fprintf(stderr, "%ld positions whose trace does not give the evaluation's score\n", validationLoaded.mismatches);
        return 2;
    }
    const auto validationText = [&](const auto* weights, double k) {
        char text[48] = "";
        if (!validation.samples.empty())
            snprintf(text, sizeof text, ", validation %.6f", tuning::MeanError(validation, weights, k));
        return std::string(text);
    };

    // 2. The starting weights, and the K that fits them best.
    weightsfile::Numbers start = weightsfile::FromWeights(full::weights);
    if (startPath && !weightsfile::ParseWeightsSource(ReadText(startPath), start))
        return fprintf(stderr, "no weights record in %s\n", startPath), 1;
    const double k = tuning::FitK(data, start.data());
    const double before = tuning::MeanError(data, start.data(), k);
    printf("K %.6f (sigmoid(K * centipawns)); mean squared error %.6f%s\n", k, before,
           validationText(start.data(), k).c_str());

    // 3. Adam on the weights, full batch.
    const std::vector<bool> fixed = FixedWeights(frozen);
    const std::vector<double> startWeights(start.begin(), start.end());
    std::vector<double> w = startWeights, grad;
    std::vector<double> m(full::weightCount, 0.0), v(full::weightCount, 0.0);
    const double beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    double b1 = 1.0, b2 = 1.0;
    std::vector<double> best = w;
    int bestEpoch = 0;
    double bestValidation = validation.samples.empty() ? 0.0 : tuning::MeanError(validation, w.data(), k);
    const double tuneStart = ReadClockSeconds();
    for (int epoch = 1; epoch <= epochs; epoch++) {
        const double error = tuning::Gradient(data, w.data(), k, threads, grad);
        const double pulled = pull > 0.0 ? tuning::AddPull(w.data(), startWeights.data(), pull, grad) : 0.0;
        b1 *= beta1;
        b2 *= beta2;
        for (int i = 0; i < full::weightCount; i++) {
            if (fixed[i]) continue;
            m[i] = beta1 * m[i] + (1 - beta1) * grad[i];
            v[i] = beta2 * v[i] + (1 - beta2) * grad[i] * grad[i];
            w[i] -= rate * (m[i] / (1 - b1)) / (std::sqrt(v[i] / (1 - b2)) + epsilon);
        }
        Clamp(w);
        if (epoch % report == 0 || epoch == epochs) {
            printf("epoch %d: error %.6f%s%s (%.3f s per epoch)\n", epoch, error,
                   pull > 0.0 ? (", pull " + std::to_string(pulled)).c_str() : "", validationText(w.data(), k).c_str(),
                   (ReadClockSeconds() - tuneStart) / epoch);
            if (validation.samples.empty()) {
                best = w;
                bestEpoch = epoch;
            } else if (const double e = tuning::MeanError(validation, w.data(), k); e < bestValidation) {
                best = w;
                bestEpoch = epoch;
                bestValidation = e;
            }
        }
    }
    if (!validation.samples.empty()) printf("the weights of epoch %d, the lowest validation error\n", bestEpoch);

    // 4. Rounded, as the engine will add them up, the tables centred.
    weightsfile::Numbers tuned = Rounded(best);
    const double after = tuning::MeanError(data, tuned.data(), k);
    CentreTables(tuned);
    if (tuning::MeanError(data, tuned.data(), k) != after) return fprintf(stderr, "centring changed a score\n"), 2;
    printf("mean squared error %.6f before, %.6f after (rounded weights)%s, %zu positions\n", before, after,
           validationText(tuned.data(), k).c_str(), data.samples.size());

    std::vector<std::string> header = {
        "The full-strength evaluation's weights (weights.h describes each term).",
        "Fitted by tinhawk-tune to the results of TinHawk's own games, made by",
    };
    for (const std::string& c : loaded.commands) header.push_back("    " + c);
    for (const std::string& c : validationLoaded.commands) header.push_back("    " + c);
    header.push_back("    " + command);
    char figures[200];
    snprintf(figures, sizeof figures, "K %.6f; mean squared error %.6f before, %.6f after (epoch %d) on %zu positions", k,
             before, after, bestEpoch, data.samples.size());
    header.push_back(figures);
    if (!validation.samples.empty()) {
        snprintf(figures, sizeof figures, "and %.6f before, %.6f after on %zu validation positions",
                 tuning::MeanError(validation, start.data(), k), tuning::MeanError(validation, tuned.data(), k),
                 validation.samples.size());
        header.back() += ",";
        header.push_back(figures);
    }
    header.back() += ".";
    std::ofstream out(outPath);
    out << weightsfile::WeightsSource(tuned, header);
    if (!out) return fprintf(stderr, "cannot write %s\n", outPath), 1;
    printf("written to %s\n", outPath);
    return 0;
}
