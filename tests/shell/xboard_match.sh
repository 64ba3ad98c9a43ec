#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays TinHawk through the real xboard, headless under Xvfb, and checks
# that the GUI saw nothing but normal chess from it.
#
#   xboard_match.sh ENGINE match       two games from the start, colours alternating
#   xboard_match.sh ENGINE positions   four games from set-up positions sent with
#                                      "edit" (Black to move with and without a white
#                                      pawn on a2, White to move, castling rights on
#                                      both sides), one side well ahead so that the
#                                      games are decided soon
#   xboard_match.sh ENGINE analysis    an analysis session over a short game
#   xboard_match.sh ENGINE game [INI]  one short game from the start; INI, if given,
#                                      is the engine's tinhawk.ini
#   xboard_match.sh ENGINE fixed-time  one game at a second per move ("st")
#   xboard_match.sh ENGINE ponder [INI] two games from the start with pondering on
#                                      (xboard's -ponder, "hard"): the engine
#                                      thinks on the opponent's time, ponder hits
#                                      and misses both seen, and neither side
#                                      loses on time
#
# ENGINE may carry switches after the binary, as a plugin file's command
# line does ("/usr/games//tinhawk --full-strength"); an engine started with
# --full-strength must say at its game that it plays in full strength.
#
# A game fails the test when it ends by an illegal move, a false claim, a
# time forfeit of TinHawk, a crash or disconnect, without a result, or when
# the match hangs. Every mode's debug log then goes through check_debug_log,
# which also fails a move sent out of turn or twice in one turn.
# On failure the PGN and xboard's debug log are kept and their paths and
# tails printed.
set -u

read -r -a engineWords <<< "$1"
engine=$(readlink -f "${engineWords[0]}")
switches="${engineWords[*]:1}"
[ -n "$switches" ] && engine="$engine $switches"
mode=$2
settings=${3:-}
export PATH=$PATH:/usr/games

work=$(mktemp -d /tmp/tinhawk-xboard-XXXXXX)
mkdir -p "$work/home" "$work/engine"
if [ -n "$settings" ]; then cp "$settings" "$work/engine/tinhawk.ini" || exit 1; fi
pgn=$work/games.pgn
debug=$work/xboard.debug

source "$(dirname "$0")/../support/xvfb.sh"
source "$(dirname "$0")/../support/xboard_games.sh"
trap stop_xvfb EXIT

fail() {
    echo "FAIL ($mode): $*"
    echo "kept: $work"
    if [ -f "$pgn" ]; then echo "--- tail of $pgn"; tail -n 40 "$pgn"; fi
    if [ -f "$debug" ]; then echo "--- tail of $debug"; tail -n 60 "$debug"; fi
    exit 1
}

for tool in xboard Xvfb fairymax; do
    command -v "$tool" > /dev/null || fail "$tool is not installed"
done

start_xvfb "$work" || fail "Xvfb did not start"

# The engines play on the clock alone: TinHawk's hard stop keeps every
# search inside its clock. TINHAWK_XBOARD_DEPTH=N caps both engines' depth
# as well, for runs on a machine too busy to keep time.
depth=${TINHAWK_XBOARD_DEPTH:-0}
depthOption=()
[ "$depth" != 0 ] && depthOption=(-depth "$depth")

set_match_options "$engine" "${depthOption[@]}"

# Checks over the debug log of xboard's conversation with the engine, run
# after every mode: what must hold for each line TinHawk sent belongs here.
# Nothing the engine said was taken for an illegal-move claim.
# Every move is the first move of the last thinking line before it, the
# first move of each game began no iteration after its budget, and with a
# fixed time per move ($maxMoveMs) no move overran it.
check_debug_log() {
    [ -f "$debug" ] || fail "no debug log written"
    grep -Eq '<first : (Illegal move|Error.*llegal)' "$debug" && fail "TinHawk claimed an illegal move"
    if [[ " $switches " == *" --full-strength "* ]]; then
        grep -Fq '<first : [tinhawk] full strength = 1' "$debug" || fail "started with --full-strength, TinHawk did not play in full strength"
    fi
    awk -v maxMoveMs="${maxMoveMs:-0}" -v wantPonder="${wantPonder:-0}" -f "$(dirname "$0")/xboard_checks.awk" "$debug" \
        > "$work/checks" || fail "what xboard saw of the engine's thinking: $(cat "$work/checks")"
    cat "$work/checks"
    check_turns
    return 0
}

# Short clocks, 40 moves in 6 seconds, and short games: a game from the
# start is adjudicated a draw after 60 moves, a set-up game after 40. The
# hard stop keeps TinHawk's searches inside such clocks on a busy machine.
case "$mode" in
match)
    play_games 2 150 -tc 0:06 -mps 40 -adjudicateDrawMoves 60
    ;;
game)
    play_games 1 90 -tc 0:06 -mps 40 -adjudicateDrawMoves 40
    ;;
ponder)
    # xboard sends "hard" and lets the engine think while Fairy-Max does.
    # 40 moves in 10 s leave the opponent time enough to think, so that
    # TinHawk's ponder searches get deep. The two engines now think at the
    # same time on the machine's cores.
    wantPonder=1
    play_games 2 150 -tc 0:10 -mps 40 -adjudicateDrawMoves 60 -ponder
    grep -Eq '>first : hard$' "$debug" || fail "xboard sent no hard"
    ;;
fixed-time)
    # xboard's -st is in minutes:seconds; it sends "st 1", then the clocks
    # before every move, which must not shorten the second per move.
    maxMoveMs=1300
    play_games 1 150 -st 0:01 -adjudicateDrawMoves 30
    grep -Eq '>first : st 1$' "$debug" || fail "xboard sent no st 1"
    ;;
positions)
    # One game a position, TinHawk White in the first and third, Black in
    # the second and fourth, so it sets up positions for both colours and
    # moves first in some, second in others. In the first two Black is to
    # move with a white pawn on a2 (xboard sends a2a3 before the edit) and
    # without one (it sends "black"); castling rights stand wherever kings
    # and rooks are at home. One side is a piece or more ahead in each, so
    # the games tend to end in mate rather than at the move limit.
    cat > "$work/positions.fen" << 'EOF'
r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPP2PPP/R3K2R b KQkq - 0 1
r3k2r/pp3ppp/2n2n2/3p4/3P4/2N5/1PP2PPP/R3K2R b KQkq - 0 1
r3k2r/ppp2ppp/4bn2/3pp3/3PP3/2N1BN2/PPP2PPP/R3K2R w KQkq - 0 1
4k2r/pp3ppp/8/8/8/5N2/PP3PPP/R3K3 w Qk - 0 1
EOF
    play_games 4 300 -tc 0:06 -mps 40 -adjudicateDrawMoves 40 \
        -lpf "$work/positions.fen" -lpi -1
    # The set-up really went through the edit commands.
    grep -Eq '>first : edit$' "$debug" || fail "no position was sent with edit"
    ;;
analysis)
    # xboard steps through the game in analysis mode: the first move, then
    # "analyze", the other moves one by one, periodic ".", and "exit".
    # Every position must be answered within the second xboard gives it;
    # the table is kept small (xboard sends "memory 16", not 68), so that
    # clearing it at each of xboard's two "new" commands cannot eat that
    # second on a busy machine.
    cat > "$work/game.pgn" << 'EOF'
[Event "analysis"]
[White "a"]
[Black "b"]
[Result "*"]

1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 *
EOF
    HOME=$work/home DISPLAY=$display xboard -fcp "$engine" -fd "$work/engine" \
        -lgf "$work/game.pgn" -mode AnalyzeFile -timeDelay 1 -defaultHashSize 16 -defaultCacheSizeEGTB 0 \
        -debug -nameOfDebugFile "$debug" -noGUI -popupExitMessage false -saveSettingsOnExit false \
        -soundProgram "" -soundMove "" > "$work/xboard.out" 2>&1 &
    gui=$!
    # xboard stays open after the last move: wait for its "exit", let the
    # engine settle, then close the GUI.
    for _ in $(seq 600); do
        grep -Eq '>first : exit$' "$debug" 2> /dev/null && break
        kill -0 $gui 2> /dev/null || break
        sleep 0.1
    done
    sleep 1
    kill -0 $gui 2> /dev/null || fail "xboard ended during the analysis"
    kill $gui; wait $gui 2> /dev/null
    grep -Eq '>first : exit$' "$debug" || fail "the analysis did not reach its end within 60 s"
    grep -Eq '>first : analyze$' "$debug" || fail "xboard did not start an analysis"
    # The engine answered every position with thinking lines and played nothing.
    awk '
        />first : [a-h][1-8][a-h][1-8]/ { moves++; waiting = 1 }
        /<first : +[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ / { if (waiting) answered++; waiting = 0; lines++ }
        /<first : move / { played++ }
        /<first : Error/ { errors++ }
        END {
            printf "moves %d, answered %d, thinking lines %d, played %d, errors %d\n", moves, answered, lines, played, errors
            exit !(moves >= 5 && answered == moves && lines > moves && played == 0 && errors == 0)
        }
    ' "$debug" || fail "the analysis did not follow the moves"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
check_debug_log

echo "PASS ($mode)"
# TINHAWK_XBOARD_KEEP=1 keeps the PGN and the logs of a passing run too.
if [ -n "${TINHAWK_XBOARD_KEEP:-}" ]; then echo "kept: $work"; else rm -rf "$work"; fi
exit 0
