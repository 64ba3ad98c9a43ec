#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed of TinHawk side by side with Debian's chess engines, in four
# measures, each the median of RUNS runs. TinHawk and the reference engine
# run in turns (first one, then the other, in alternating order), and each
# ratio is the median of the ratios of those pairs: on a shared machine the
# load drifts, and runs next to each other see about the same load.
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
# Missing engines are installed with apt-get. Times are wall clock of whole
# processes (start-up included), so run it on an idle machine; the timing is
# not part of the tests and passes or fails nothing.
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

# Wall time in seconds of one run of a command line (through a shell).
wall_time() {
    local start=$EPOCHREALTIME
    bash -c "$1" >/dev/null 2>&1
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", b - a }'
}

# RUNS pairs of measures, TinHawk's first in odd rounds and second in even
# ones; prints "TINHAWK REFERENCE" per pair. Each measure is a function that
# prints one number for its argument.
pairs() {
    local our_measure=$1 ours=$2 their_measure=$3 theirs=$4 a b
    for i in $(seq "$runs"); do
        if ((i % 2)); then
            a=$($our_measure "$ours"); b=$($their_measure "$theirs")
        else
            b=$($their_measure "$theirs"); a=$($our_measure "$ours")
        fi
        echo "$a $b"
    done
}

# From pair lines: the median of each column, the median of the ratios
# column 1 / column 2, and the best value of each column (BEST is min for
# times, max for rates): noise only ever slows a run, so the best runs are the
# least disturbed ones.
summary() {
    local best=$1 data
    data=$(cat)
    echo "$(cut -d' ' -f1 <<<"$data" | median) $(cut -d' ' -f2 <<<"$data" | median)" \
        "$(awk '{ print ($2 > 0 ? $1 / $2 : 0) }' <<<"$data" | median)" \
        "$(cut -d' ' -f1 <<<"$data" | sort -g | "$best") $(cut -d' ' -f2 <<<"$data" | sort -g | "$best")"
}
min() { head -n 1; }
max() { tail -n 1; }

search_th() { printf 'post\nsd %d\nst 600\ngo\n' "$depth" | search_rate "$1"; }
search_hoi() { printf 'book off\npost\nsd 11\nst 600\ngo\n' | search_rate "$1"; }

# One table: TinHawk's and the reference engines' figures, then the three
# ratios as printed (search rate, perft rate, bulk time).
table() {
    awk -v ts="$1" -v hs="$2" -v b="$3" -v tp="$4" -v sp="$5" -v tb="$6" -v sb="$7" \
        -v rs="$8" -v rp="$9" -v rb="${10}" -v d="$depth" 'BEGIN {
        fmt = "| %-44s | %-12s | %-34s | %-26s | %-8s |\n"
        printf fmt, "measure", "TinHawk", "reference engine", "ratio", "target"
        printf fmt, "---", "---", "---", "---", "---"
        printf fmt, "search from the start, nodes/s (sd " d ")", sprintf("%.2f M", ts / 1e6),
            sprintf("hoichess %.2f M (book off, sd 11)", hs / 1e6), sprintf("%.2fx hoichess", rs), ">= 2.5x"
        printf fmt, "tinhawk-bench nodes/s", sprintf("%.2f M", b / 1e6), "-", "-", ">= 6 M"
        printf fmt, "tinhawk-perft startpos 6", sprintf("%.2f s", tp), sprintf("sjeng perft 6: %.2f s", sp),
            sprintf("%.2fx sjeng rate", rp), ">= 1.5x"
        printf fmt, "tinhawk-perft startpos 6 --bulk", sprintf("%.2f s", tb),
            sprintf("stockfish go perft 6: %.2f s", sb), sprintf("%.2fx stockfish time", rb), "<= 1.3x"
    }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > 0 ? a / b : 0) }'; }

# --- measures ---------------------------------------------------------------
echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "median of $runs runs each, TinHawk and the reference engine in turns"
echo

read -r th_search hoi_search search_ratio th_search_best hoi_search_best < <(pairs search_th \
    "$build/tinhawk" search_hoi $games/hoichess | summary max)
benches=$(for _ in $(seq "$runs"); do "$build/tinhawk-bench" | sed -n 's/.*nodes\/s: \([0-9]*\).*/\1/p'; done)
bench=$(median <<<"$benches")
bench_best=$(sort -g <<<"$benches" | max)
read -r th_perft sjeng_perft perft_ratio th_perft_best sjeng_perft_best < <(pairs wall_time \
    "$build/tinhawk-perft startpos 6" wall_time "printf 'perft 6\nquit\n' | $games/sjeng" | summary min)
read -r th_bulk sf_bulk bulk_ratio th_bulk_best sf_bulk_best < <(pairs wall_time \
    "$build/tinhawk-perft startpos 6 --bulk" wall_time \
    "printf 'position startpos\ngo perft 6\nquit\n' | $games/stockfish" | summary min)

table "$th_search" "$hoi_search" "$bench" "$th_perft" "$sjeng_perft" "$th_bulk" "$sf_bulk" \
    "$search_ratio" "$(ratio 1 "$perft_ratio")" "$bulk_ratio"
echo
echo "best run of each (the least disturbed), ratios of the best runs"
echo
table "$th_search_best" "$hoi_search_best" "$bench_best" "$th_perft_best" "$sjeng_perft_best" "$th_bulk_best" \
    "$sf_bulk_best" "$(ratio "$th_search_best" "$hoi_search_best")" \
    "$(ratio "$sjeng_perft_best" "$th_perft_best")" "$(ratio "$th_bulk_best" "$sf_bulk_best")"
