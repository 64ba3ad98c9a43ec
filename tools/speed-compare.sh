#!/usr/bin/env bash
# Speed of TinHawk side by side with Debian's chess engines, in four
# measures, each the median of RUNS runs:
#
#   1. search from the start position, nodes per second of the last thinking
#      line: TinHawk (sd TINHAWK_DEPTH) against hoichess (book off, sd 11)
#   2. tinhawk-bench nodes per second
#   3. perft 6 from the start position, every leaf made, against sjeng
#   4. perft 6 --bulk against stockfish's "go perft 6"
#
# Usage: tools/speed-compare.sh [BUILD_DIR]      (default: build)
# Environment: RUNS (default 3), TINHAWK_DEPTH (default 9).
#
# Missing engines and hyperfine are installed with apt-get. Times are wall
# clock of whole processes (start-up included), so run it on an idle machine;
# the timing is not part of the tests and passes or fails nothing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
runs=${RUNS:-3}
depth=${TINHAWK_DEPTH:-9}
games=/usr/games

# --- tools ------------------------------------------------------------------
need=()
[ -x $games/hoichess ] || need+=(hoichess)
[ -x $games/sjeng ] || need+=(sjeng)
[ -x $games/stockfish ] || need+=(stockfish)
command -v hyperfine >/dev/null || need+=(hyperfine)
if [ ${#need[@]} -gt 0 ]; then
    echo "installing ${need[*]}"
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
fi

if [ ! -x "$build/tinhawk-bench" ] || [ ! -x "$build/tinhawk-perft" ] || [ ! -x "$build/tinhawk" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$(nproc)" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"   # no tinhawk.ini or engine files of the caller's folder take part

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Nodes per second of the last thinking line of one xboard search. The
# engine is fed the commands, and "quit" only after it has sent its move
# (hoichess reads input while it thinks).
search_rate() {
    local line nodes=0 centis=0
    coproc ENGINE { "$@" 2>&1; }
    local out=${ENGINE[0]} in=${ENGINE[1]}
    printf 'xboard\nprotover 2\nnew\n' >&"$in"
    cat >&"$in"
    while IFS= read -r line <&"$out"; do
        if [[ $line =~ ^\ *[0-9]+\ +-?[0-9]+\ +([0-9]+)\ +([0-9]+)\  ]]; then
            centis=${BASH_REMATCH[1]}
            nodes=${BASH_REMATCH[2]}
        fi
        [[ $line == move* ]] && break
    done
    echo quit >&"$in"
    wait "$ENGINE_PID" 2>/dev/null || true
    awk -v n="$nodes" -v c="$centis" 'BEGIN { printf "%.0f\n", (c > 0 ? n * 100 / c : 0) }'
}

# Median wall time in seconds of a command line (hyperfine, through a shell).
wall_time() {
    hyperfine -r "$runs" --style none --export-csv "$work/run.csv" "$1" >/dev/null 2>&1
    awk -F, 'NR == 2 { print $4 }' "$work/run.csv"
}

# --- measures ---------------------------------------------------------------
echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "median of $runs runs each"
echo

th_search=$(for _ in $(seq "$runs"); do printf 'post\nsd %d\nst 600\ngo\n' "$depth" | search_rate "$build/tinhawk"; done | median)
hoi_search=$(for _ in $(seq "$runs"); do printf 'book off\npost\nsd 11\nst 600\ngo\n' | search_rate $games/hoichess; done | median)
bench=$(for _ in $(seq "$runs"); do "$build/tinhawk-bench" | sed -n 's/.*nodes\/s: \([0-9]*\).*/\1/p'; done | median)
th_perft=$(wall_time "$build/tinhawk-perft startpos 6 >/dev/null")
sjeng_perft=$(wall_time "printf 'perft 6\nquit\n' | $games/sjeng >/dev/null")
th_bulk=$(wall_time "$build/tinhawk-perft startpos 6 --bulk >/dev/null")
sf_bulk=$(wall_time "printf 'position startpos\ngo perft 6\nquit\n' | $games/stockfish >/dev/null")

awk -v ts="$th_search" -v hs="$hoi_search" -v b="$bench" -v tp="$th_perft" -v sp="$sjeng_perft" \
    -v tb="$th_bulk" -v sb="$sf_bulk" -v d="$depth" 'BEGIN {
    fmt = "| %-44s | %-12s | %-34s | %-26s | %-8s |\n"
    printf fmt, "measure", "TinHawk", "reference engine", "ratio", "target"
    printf fmt, "---", "---", "---", "---", "---"
    printf fmt, "search from the start, nodes/s (sd " d ")", sprintf("%.2f M", ts / 1e6),
        sprintf("hoichess %.2f M (book off, sd 11)", hs / 1e6), sprintf("%.2fx hoichess", ts / hs), ">= 2.5x"
    printf fmt, "tinhawk-bench nodes/s", sprintf("%.2f M", b / 1e6), "-", "-", ">= 6 M"
    printf fmt, "tinhawk-perft startpos 6", sprintf("%.2f s", tp), sprintf("sjeng perft 6: %.2f s", sp),
        sprintf("%.2fx sjeng rate", sp / tp), ">= 1.5x"
    printf fmt, "tinhawk-perft startpos 6 --bulk", sprintf("%.2f s", tb), sprintf("stockfish go perft 6: %.2f s", sb),
        sprintf("%.2fx stockfish time", tb / sb), "<= 1.3x"
}'
