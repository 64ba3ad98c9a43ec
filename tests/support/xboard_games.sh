# SPDX-License-Identifier: GPL-3.0-or-later
# Matches of TinHawk against fairymax in the real xboard, for the test
# scripts that drive it; sourced after xvfb.sh. The caller sets work (its
# folder, with home/ and engine/ in it), pgn, debug and display, and
# defines fail MESSAGE, which must not return.
#
#   set_match_options FIRST [OPTION...]  fills common: TinHawk (or the
#                                        adapter command FIRST) first,
#                                        fairymax second, legality, claims
#                                        and the debug log checked
#   play_games GAMES LIMIT [OPTION...]   plays the match, which must end
#                                        within LIMIT seconds, then
#                                        check_games GAMES
#   check_games GAMES                    every game of the PGN ended
#                                        normally, none lost on time by
#                                        TinHawk, and TinHawk played each

set_match_options() {
    local first=$1
    shift
    common=(-fcp "$first" -fd "$work/engine" -scp fairymax -sd /tmp "$@"
            -debug -nameOfDebugFile "$debug"
            -noGUI -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false
            -xponder -autoCallFlag true -testLegality true -testClaims true
            -checkMates true -materialDraws true -trivialDraws false
            -showThinking true -pgnExtendedInfo true -matchPause 200
            -soundProgram "" -soundMove "")
}

check_games() {
    local expected=$1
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
        # A time forfeit by TinHawk: the winner is the other side.
        case "$reason" in
            "White wins on time"*) [[ "$black" == *TinHawk* ]] && fail "TinHawk lost on time: $reason" ;;
            "Black wins on time"*) [[ "$white" == *TinHawk* ]] && fail "TinHawk lost on time: $reason" ;;
        esac
    done < "$work/results"
    [ "$ours" -eq "$expected" ] || fail "TinHawk played $ours of $expected games"
    return 0
}

# TinHawk is first, so White in the odd games.
play_games() {
    local games=$1 limit=$2
    shift 2
    HOME=$work/home DISPLAY=$display timeout "$limit" xboard "${common[@]}" \
        -matchGames "$games" -saveGameFile "$pgn" "$@" > "$work/xboard.out" 2>&1
    local status=$?
    [ $status -eq 124 ] && fail "the match hung (killed after $limit s)"
    [ $status -eq 0 ] || fail "xboard exited with status $status"
    check_games "$games"
}
