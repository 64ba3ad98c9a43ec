#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays TinHawk in UCI through a UCI-to-xboard adapter in the real xboard,
# headless under Xvfb, against fairymax, and checks what GUI and adapter
# saw of it.
#
#   uci_match.sh ENGINE polyglot            one game from the start through polyglot
#   uci_match.sh ENGINE polyglot-positions  two games from set-up positions (castling
#                                           rights on both sides, sent as FEN), one
#                                           with TinHawk White, one with it Black
#   uci_match.sh ENGINE polyglot-ponder     two games from the start through polyglot
#                                           with pondering on (xboard's -ponder):
#                                           polyglot's "go ... ponder", "ponderhit"
#                                           and "stop" must reach the engine
#   uci_match.sh ENGINE uci2wb              one game from the start through uci2wb
#
# A game fails the test when it ends by an illegal move, a false claim, a
# time forfeit of TinHawk, a crash or disconnect, or without a result; the
# adapter's log (polyglot's log file, or the lines uci2wb relays in its
# debug mode) must hold no unknown command, error or illegal move, and the
# engine must have been spoken to in UCI. In every mode the adapter moves
# only on TinHawk's turn (xboard_turns.awk over xboard's debug log). On
# failure the logs are kept.
set -u

engine=$(readlink -f "$1")
mode=$2
export PATH=$PATH:/usr/games

work=$(mktemp -d /tmp/tinhawk-uci-XXXXXX)
mkdir -p "$work/home" "$work/engine"
pgn=$work/games.pgn
debug=$work/xboard.debug
adapterLog=$work/adapter.log

source "$(dirname "$0")/../support/xvfb.sh"
source "$(dirname "$0")/../support/xboard_games.sh"
trap stop_xvfb EXIT

fail() {
    echo "FAIL ($mode): $*"
    echo "kept: $work"
    if [ -f "$pgn" ]; then echo "--- tail of $pgn"; tail -n 30 "$pgn"; fi
    if [ -f "$adapterLog" ]; then echo "--- tail of $adapterLog"; tail -n 40 "$adapterLog"; fi
    if [ -f "$debug" ]; then echo "--- tail of $debug"; tail -n 40 "$debug"; fi
    exit 1
}

for tool in xboard Xvfb fairymax; do
    command -v "$tool" > /dev/null || fail "$tool is not installed"
done
case "$mode" in
polyglot*) adapter=polyglot ;;
uci2wb) adapter=uci2wb ;;
*) fail "unknown mode $mode" ;;
esac
command -v "$adapter" > /dev/null || fail "$adapter is not installed"

start_xvfb "$work" || fail "Xvfb did not start"

if [ "$adapter" = polyglot ]; then
    cat > "$work/tinhawk.pg" << EOF
[PolyGlot]
EngineName = TinHawk
EngineCommand = $engine
EngineDir = $work/engine
LogFile = $adapterLog
Log = true
Book = false
[Engine]
Hash = 16
EOF
    first="polyglot $work/tinhawk.pg"
else
    # In its debug mode uci2wb relays the engine's lines to xboard, so
    # xboard's debug log is the adapter's log as well.
    first="uci2wb debug $engine $work/engine"
fi

set_match_options "$first"

# The conversation between adapter and engine ($2 marks the engine's
# lines, $3 the adapter's): UCI from the start, a bestmove for every go,
# nothing the adapter could not place, nothing the engine had to report.
check_adapter_log() {
    local log=$1 fromEngine=$2 toEngine=$3
    [ -f "$log" ] || fail "no adapter log written"
    grep -Eq "${toEngine}uci\$" "$log" || fail "the adapter never sent uci"
    grep -Eq "${fromEngine}uciok" "$log" || fail "the engine never answered uciok"
    grep -Ei "unknown (command|option)|error|illegal" "$log" | grep -Ev "${adapterGaps:-^\$}" > "$work/faults"
    [ -s "$work/faults" ] && fail "the adapter's log shows a fault: $(head -n 3 "$work/faults")"
    # The counters at the end (both 0) are the only report expected.
    grep -E "${fromEngine}info string" "$log" | grep -Ev "info string Allocated (move lists|path moves): 0\$" \
        > "$work/reports"
    [ -s "$work/reports" ] && fail "the engine reported something: $(head -n 3 "$work/reports")"
    local gos bests
    gos=$(grep -Ec "${toEngine}go( |\$)" "$log")
    bests=$(grep -Ec "${fromEngine}bestmove [a-h][1-8][a-h][1-8]" "$log")
    echo "adapter log: $gos go, $bests bestmove"
    [ "$gos" -gt 0 ] || fail "no search was started"
    [ "$gos" -eq "$bests" ] || fail "$gos searches started, $bests answered with a move"
    return 0
}

# Searches on the opponent's time, as polyglot runs them: "go ... ponder"
# after each of TinHawk's moves, then "ponderhit" when the opponent played
# the move expected, or "stop" (and a new search) when not. Every bestmove
# answers the oldest search not yet answered (a stopped ponder search's may
# come after the next "go"), and a ponder search answers only once
# released by ponderhit or stop. Both endings must have happened.
check_ponder_log() {
    local log=$1
    grep -Eq 'Adapter->Engine: setoption name Ponder value true$' "$log" ||
        fail "polyglot did not switch the engine's Ponder option on"
    awk '
        / Adapter->Engine: go( |$)/ {
            n++; ponder[n] = $0 ~ / ponder( |$)/; released[n] = !ponder[n]; if (ponder[n]) ponders++
        }
        / Adapter->Engine: ponderhit$/ {
            if (n == 0 || !ponder[n] || released[n]) { print "ponderhit with no ponder search running: " $0; faults++ }
            else { released[n] = 1; hits++ }
        }
        / Adapter->Engine: stop$/ { if (n > 0 && ponder[n] && !released[n]) { released[n] = 1; stops++ } }
        / Engine->Adapter: bestmove / {
            if (head >= n) { print "bestmove with no search to answer: " $0; faults++; next }
            head++
            if (!released[head]) { print "bestmove while pondering, before ponderhit or stop: " $0; faults++ }
        }
        END {
            if (ponders == 0) { print "polyglot never sent go ponder"; faults++ }
            else if (hits == 0) { print "no ponderhit: the opponent never played the move expected"; faults++ }
            else if (stops == 0) { print "no ponder search stopped: the opponent always played the move expected"; faults++ }
            printf "pondering: %d ponder searches, %d ponderhit, %d stopped; %d faults\n", ponders, hits, stops, faults
            exit faults > 0
        }
    ' "$log" > "$work/ponder" || fail "what polyglot and TinHawk said about pondering: $(cat "$work/ponder")"
    cat "$work/ponder"
}

# Short clocks, 40 moves in 10 seconds, games adjudicated after 40 moves.
case "$mode" in
polyglot|uci2wb)
    play_games 1 120 -tc 0:10 -mps 40 -adjudicateDrawMoves 40
    ;;
polyglot-ponder)
    # As in the CECP ponder games: TinHawk thinks while Fairy-Max does.
    wantPonder=1
    play_games 2 150 -tc 0:10 -mps 40 -adjudicateDrawMoves 60 -ponder
    check_ponder_log "$adapterLog"
    ;;
polyglot-positions)
    cat > "$work/positions.fen" << 'EOF'
r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPP2PPP/R3K2R b KQkq - 0 1
4k2r/pp3ppp/8/8/8/5N2/PP3PPP/R3K3 w Qk - 0 1
EOF
    play_games 2 240 -tc 0:10 -mps 40 -adjudicateDrawMoves 40 -lpf "$work/positions.fen" -lpi -1
    grep -Eq 'Adapter->Engine: position fen ' "$adapterLog" || fail "no position was sent as a FEN"
    ;;
esac

if [ "$adapter" = polyglot ]; then
    check_adapter_log "$adapterLog" "Engine->Adapter: " "Adapter->Engine: "
else
    # uci2wb itself answers three xboard commands it has no use for with
    # "Error (unknown command)": a gap between adapter and GUI that no
    # engine line causes, so those three are let through.
    adapterGaps='<first : Error \(unknown command\): (cores|white|black)$'
    grep -E '[<>]first : ' "$debug" > "$adapterLog"
    check_adapter_log "$adapterLog" "<first : # engine said: " "<first : # "
fi

check_turns

echo "PASS ($mode)"
if [ -n "${TINHAWK_XBOARD_KEEP:-}" ]; then echo "kept: $work"; else rm -rf "$work"; fi
exit 0
