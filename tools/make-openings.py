#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Balanced openings for self-play tests (SPRT): random legal openings.

Each opening is the start position and 6 to 8 random legal moves (the count
drawn too), kept when stockfish, searching it to a modest depth on one
thread, scores it within the margin of equality and it is new (not drawn
before, not in the files given with --exclude). Stockfish is both the rules
(`go perft 1` lists the legal moves, `d` gives the FEN) and the judge, so
nothing but the Python standard library is needed. The same seed, depth
and stockfish version give the same file.

    tools/make-openings.py --count 1000 --seed 1 --out tests/data/sprt-openings.epd \\
                           --exclude tests/data/openings.epd
"""
import argparse
import random
import subprocess
import sys


class Stockfish:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.version = next(line[8:] for line in self.wait_for("uciok") if line.startswith("id name "))
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 16")
        self.send("isready")
        self.wait_for("readyok")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def read(self):
        line = self.process.stdout.readline()
        if not line:
            sys.exit("stockfish ended")
        return line.rstrip("\n")

    def wait_for(self, prefix):
        lines = []
        while True:
            line = self.read()
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def legal_moves(self, moves):
        self.send("position startpos moves " + " ".join(moves))
        self.send("go perft 1")
        found = []
        for line in self.wait_for("Nodes searched"):
            word, _, count = line.partition(": ")
            if count.strip() == "1" and 4 <= len(word) <= 5:
                found.append(word)
        return sorted(found)

    def fen(self, moves):
        self.send("position startpos moves " + " ".join(moves))
        self.send("d")
        for line in self.wait_for("Checkers"):
            if line.startswith("Fen: "):
                return line[5:]
        sys.exit("no FEN from stockfish")

    def score(self, moves, depth):
        """Centipawns for the side to move at the given depth; None for a mate."""
        self.send("ucinewgame")
        self.send("isready")
        self.wait_for("readyok")
        self.send("position startpos moves " + " ".join(moves))
        self.send("go depth %d" % depth)
        score = None
        for line in self.wait_for("bestmove"):
            words = line.split()
            # The last exact score: a bound is only a step of the search.
            if words[:1] == ["info"] and "score" in words and "lowerbound" not in words and "upperbound" not in words:
                at = words.index("score")
                score = int(words[at + 2]) if words[at + 1] == "cp" else None
        return score

    def close(self):
        self.send("quit")
        self.process.wait()


def read_excluded(paths):
    seen = set()
    for path in paths:
        with open(path) as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    seen.add(" ".join(line.split()[:4]))
    return seen


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--min-plies", type=int, default=6)
    parser.add_argument("--max-plies", type=int, default=8)
    parser.add_argument("--depth", type=int, default=12)
    parser.add_argument("--margin", type=int, default=60, help="largest |score| kept, centipawns")
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--exclude", action="append", default=[])
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    engine = Stockfish(args.stockfish)
    version = engine.version
    seen = read_excluded(args.exclude)
    kept = []
    tried = 0
    while len(kept) < args.count:
        tried += 1
        plies = rng.randint(args.min_plies, args.max_plies)
        moves = []
        for _ in range(plies):
            legal = engine.legal_moves(moves)
            if not legal:
                break
            moves.append(rng.choice(legal))
        if len(moves) < plies or not engine.legal_moves(moves):
            continue
        fen = engine.fen(moves)
        position = " ".join(fen.split()[:4])
        if position in seen:
            continue
        seen.add(position)
        score = engine.score(moves, args.depth)
        if score is None or abs(score) > args.margin:
            continue
        white = score if fen.split()[1] == "w" else -score
        kept.append((position, moves, white))
        if len(kept) % 50 == 0:
            print("%d kept of %d drawn" % (len(kept), tried), file=sys.stderr)
    engine.close()

    with open(args.out, "w") as out:
        out.write("# Balanced openings for SPRT self-play tests (tinhawk-selfplay), made by\n")
        out.write("#   tools/make-openings.py --count %d --seed %d --min-plies %d --max-plies %d \\\n"
                  % (args.count, args.seed, args.min_plies, args.max_plies))
        out.write("#       --depth %d --margin %d%s\n"
                  % (args.depth, args.margin, "".join(" --exclude " + e for e in args.exclude)))
        out.write("# Each is the start position and %d to %d random legal moves (stockfish's\n"
                  % (args.min_plies, args.max_plies))
        out.write("# `go perft 1` for legality), kept when %s on one thread scores it\n" % version)
        out.write("# at depth %d within %d centipawns of equality (%d kept of %d drawn; repeats\n"
                  % (args.depth, args.margin, len(kept), tried))
        out.write("# and the positions of the excluded files skipped). Each is meant to be played\n")
        out.write("# with both colours. The tuner's games start from other positions (their own\n")
        out.write("# random plies), so tuning and testing stay apart.\n")
        for position, moves, white in kept:
            out.write('%s c0 "%s"; c1 "stockfish depth %d: %+d cp for White";\n'
                      % (position, " ".join(moves), args.depth, white))


if __name__ == "__main__":
    main()
