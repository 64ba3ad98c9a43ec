#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How well TinHawk keeps time on a loaded machine: a match against fairymax
# through the real xboard (headless under Xvfb) while two busy processes
# keep the cores occupied. Reports TinHawk's time forfeits and, from
# xboard's debug log, how long each of its moves took from the moment
# xboard sent "go" or the opponent's move (when xboard starts the clock) to
# the moment it read "move", against the hard stop the engine computes from
# the clock it was sent. A benchmark, not a test: the numbers depend on the
# machine and on whatever else runs on it.
#
#   tools/load-match.sh ENGINE [GAMES] [TC] [MPS] [BUSY]
#
# Defaults: 4 games, 0:06 for 40 moves, 2 busy processes. The folder with
# the PGN and the debug log is printed and kept.
set -u

engine=$(readlink -f "${1:?usage: tools/load-match.sh ENGINE [GAMES] [TC] [MPS] [BUSY]}")
games=${2:-4}
tc=${3:-0:06}
mps=${4:-40}
busy=${5:-2}
export PATH=$PATH:/usr/games
here=$(dirname "$(readlink -f "$0")")

work=$(mktemp -d /tmp/tinhawk-load-XXXXXX)
mkdir -p "$work/home" "$work/engine" "$work/opponent"
pgn=$work/games.pgn
debug=$work/xboard.debug

source "$here/../tests/support/xvfb.sh"
loaders=()
cleanup() {
    for pid in "${loaders[@]}"; do kill "$pid" 2> /dev/null; done
    stop_xvfb
}
trap cleanup EXIT

for tool in xboard Xvfb fairymax; do
    command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 1; }
done
start_xvfb "$work" || { echo "Xvfb did not start"; exit 1; }

# The load: processes that never sleep, one per core of the machine this
# was written for.
for _ in $(seq "$busy"); do
    bash -c 'while :; do :; done' &
    loaders+=($!)
done

HOME=$work/home DISPLAY=$display timeout $((games * 120 + 60)) xboard \
    -fcp "$engine" -fd "$work/engine" -scp "$here/../tests/support/fairymax.sh" -sd "$work/opponent" \
    -debug -nameOfDebugFile "$debug" \
    -noGUI -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false \
    -xponder -autoCallFlag true -testLegality true -testClaims true \
    -checkMates true -materialDraws true -trivialDraws false \
    -showThinking true -pgnExtendedInfo true -matchPause 200 \
    -soundProgram "" -soundMove "" \
    -matchGames "$games" -tc "$tc" -mps "$mps" -adjudicateDrawMoves 80 \
    -saveGameFile "$pgn" > "$work/xboard.out" 2>&1
status=$?
cleanup
loaders=()

echo "games: $games at $tc for $mps moves, $busy busy processes beside them; kept: $work"
[ $status -eq 0 ] || echo "xboard ended with status $status"
# An engine xboard lost (the first is TinHawk, the second fairymax): the
# games it ended are no results of TinHawk's.
grep -ohE "(Error writing to|Error reading from|Failed to start) (first|second) chess program[^}]*|Error: (first|second) chess program \([^)]*\) exited unexpectedly" \
    "$work/xboard.out" "$debug" 2> /dev/null | sort -u |
    sed -e 's/^.*second chess program.*$/the opponent fairymax crashed or quit: &/' -e 's/^.*first chess program.*$/TinHawk crashed or quit: &/'

# Forfeits: a game TinHawk lost on time (TinHawk is White in the odd games).
awk '
    /^\[White "/ { white = $0 }
    /^\[Black "/ { black = $0 }
    /wins on time/ {
        lost = (/White wins on time/ && black ~ /TinHawk/) || (/Black wins on time/ && white ~ /TinHawk/)
        if (lost) forfeits++
    }
    /^\[Result "/ { played++ }
    END { printf "games finished: %d, TinHawk time forfeits: %d\n", played, forfeits }
' "$pgn" 2> /dev/null || echo "no PGN written"

# Each move of TinHawk: the time from xboard's last line to it before the
# move, against the hard stop for the clock of the last "time" (a fifth of
# it, less a tenth of that but at most 50 ms).
awk '
    / >first : time / { clock = $5 + 0 }
    / >first : / { sent = $1 + 0 }
    / <first : move / {
        took = $1 - sent
        ms = clock * 2
        margin = ms / 10 < 50 ? ms / 10 : 50
        hard = int(ms - margin)
        over = took - hard
        moves++
        if (over > 0) overruns++
        if (moves == 1 || over > worst) { worst = over; worstTook = took; worstClock = clock }
        total += took
    }
    END {
        if (moves == 0) { print "no moves of TinHawk in the debug log"; exit }
        printf "TinHawk moves: %d, mean time %.0f ms, moves past the hard stop: %d\n", moves, total / moves, overruns + 0
        printf "worst: %d ms past the hard stop (took %d ms with %d cs on the clock)\n", worst, worstTook, worstClock
    }
' "$debug"
