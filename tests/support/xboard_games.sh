# SPDX-License-Identifier: GPL-3.0-or-later
# Matches of TinHawk against an opponent (Fairy-Max through fairymax.sh
# beside this file, unless the caller sets opponent to another engine
# command) in the real xboard, for the test
# scripts that drive it; sourced after xvfb.sh. The caller sets work (its
# folder, fresh, with home/ and engine/ in it), pgn, debug and display, and
# defines fail MESSAGE, which must not return.
#
#   set_match_options FIRST [OPTION...]  fills common: TinHawk (or the
#                                        adapter command FIRST) first, in
#                                        $work/engine, the opponent second,
#                                        in a fresh $work/opponent; legality,
#                                        claims and the debug log checked
#   play_games GAMES LIMIT [OPTION...]   plays the match, which must end
#                                        within LIMIT seconds, then
#                                        check_games GAMES
#   check_games GAMES                    every game of the PGN ended
#                                        normally, none lost on time by
#                                        TinHawk (the opponent's forfeits
#                                        are printed), and TinHawk played
#                                        each
#   check_turns                          TinHawk (or its adapter) moved only
#                                        on its turn, once a turn, and
#                                        thought on the opponent's time only
#                                        after "hard"; with wantPonder=1 it
#                                        did so (xboard_turns.awk)
#   check_engines                        fails, naming the engine, when
#                                        xboard lost one of them (it died,
#                                        closed its pipe or did not start)
#
# Every engine starts in a folder of its own: Fairy-Max, for one, reads a
# persistent hash (normal.hash) from its working folder at every "new", so
# a shared folder such as /tmp would let other programs' files into the game.

opponent=${opponent:-$(readlink -f "$(dirname "${BASH_SOURCE[0]}")")/fairymax.sh}
turnsChecks=$(readlink -f "$(dirname "${BASH_SOURCE[0]}")/../shell/xboard_turns.awk")

set_match_options() {
    local first=$1
    shift
    mkdir -p "$work/engine" "$work/opponent"
    common=(-fcp "$first" -fd "$work/engine" -scp "$opponent" -sd "$work/opponent" "$@"
            -debug -nameOfDebugFile "$debug"
            -noGUI -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false
            -xponder -autoCallFlag true -testLegality true -testClaims true
            -checkMates true -materialDraws true -trivialDraws false
            -showThinking true -pgnExtendedInfo true -matchPause 200
            -soundProgram "" -soundMove "")
}

# xboard's words for an engine it lost: the first engine is TinHawk (behind
# its adapter, if any), the second the opponent. A game the opponent's
# crash ended is no result of TinHawk's.
check_engines() {
    local message
    message=$(cat "$work/xboard.out" "$debug" "$pgn" 2> /dev/null |
        grep -oE "(Error writing to|Error reading from|Failed to start) (first|second) chess program[^\"}]*|Error: (first|second) chess program \([^)]*\) exited unexpectedly" |
        head -n 1)
    [ -n "$message" ] || return 0
    case "$(grep -oE "(first|second) chess program" <<< "$message")" in
        second*) fail "the opponent $opponent (second engine, in $work/opponent) crashed or quit, not TinHawk: $message" ;;
        *) fail "TinHawk (first engine: ${common[1]}, in $work/engine) crashed or quit: $message" ;;
    esac
}

check_games() {
    local expected=$1
    check_engines
    [ -f "$pgn" ] || fail "no PGN written"
    # One line per game: white|black|result|comment before the result.
    awk '
        function flush() { if (white != "") print white "|" black "|" result "|" reason; white = black = result = reason = "" }
        /^\[Event /  { flush() }
        /^\[White "/ { white = substr($0, 9, length($0) - 10) }
        /^\[Black "/ { black = substr($0, 9, length($0) - 10) }
        /^\[Result "/ { result = substr($0, 10, length($0) - 11) }
        /^[^[]/ && match($0, /\{[^}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/) {
            text = substr($0, RSTART, RLENGTH)
            reason = substr(text, 2, index(text, "}") - 2)
        }
        END { flush() }
    ' "$pgn" > "$work/results"
    cat "$work/results"
    local games
    games=$(wc -l < "$work/results")
    [ "$games" -eq "$expected" ] || fail "$games games finished, $expected expected"
    local ours=0
    while IFS='|' read -r white black result reason; do
        case "$white$black" in *TinHawk*) ours=$((ours + 1)) ;; esac
        [ "$result" = "*" ] && fail "a game without result: $reason"
        case "$reason" in
            *Forfeit*|*[Ii]llegal*|*False*|*disconnect*|*terminated*|*exited*|*crash*|*abort*)
                fail "game ended abnormally: $white vs $black: $reason" ;;
        esac
        # A time forfeit by TinHawk: the winner is the other side. The
        # opponent's forfeit is printed, not failed: Fairy-Max loses on
        # time now and then on its own (1 game in 24 at 40 moves in 10 s
        # against a TinHawk level that used a twentieth of its clock), and
        # beside the other tests of a parallel run more often.
        local loser=""
        case "$reason" in
            "White wins on time"*) loser=$black ;;
            "Black wins on time"*) loser=$white ;;
        esac
        if [ -n "$loser" ]; then
            [[ "$loser" == *TinHawk* ]] && fail "TinHawk lost on time: $white vs $black: $reason"
            [[ "$loser" == *TinHawk* ]] || echo "note: the opponent $loser lost on time: $white vs $black: $reason"
        fi
    done < "$work/results"
    [ "$ours" -eq "$expected" ] || fail "TinHawk played $ours of $expected games"
    return 0
}

check_turns() {
    [ -f "$debug" ] || fail "no debug log written"
    awk -v wantPonder="${wantPonder:-0}" -f "$turnsChecks" "$debug" \
        > "$work/turns" || fail "when TinHawk moved and thought: $(cat "$work/turns")"
    cat "$work/turns"
    return 0
}

# TinHawk is first, so White in the odd games.
play_games() {
    local games=$1 limit=$2
    shift 2
    HOME=$work/home DISPLAY=$display timeout "$limit" xboard "${common[@]}" \
        -matchGames "$games" -saveGameFile "$pgn" "$@" > "$work/xboard.out" 2>&1
    local status=$?
    check_engines
    [ $status -eq 124 ] && fail "the match hung (killed after $limit s)"
    [ $status -eq 0 ] || fail "xboard exited with status $status"
    check_games "$games"
}
