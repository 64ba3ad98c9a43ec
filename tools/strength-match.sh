#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How strong TinHawk's full-strength mode plays: matches through the real
# xboard (headless under Xvfb, in its match mode) from the balanced opening
# positions of tests/data/openings.epd, each played with both colours, with
# resignation, draw offers and draw claims on. Prints each match's score,
# Elo difference and 95 % error bar, and what ended its games. A benchmark,
# not a test: run it alone on the machine, since anything beside it changes
# the clocks both engines see.
#
#   tools/strength-match.sh [--engine PATH] [--previous PATH] [--games N] [--tc M:SS] [--from K] [--rounds R] [--elo N]
#                           [--cores N] [--ponder] [--second-cores N] [--second-easy] MATCH...
#
# MATCH is one of
#   classic    TinHawk against its own default mode  96 games, 40 moves in 0:10
#   fairymax   Fairy-Max                                48 games, 40 moves in 0:30
#   phalanx    Phalanx without book and learning       48 games, 40 moves in 0:20
#   gnuchess   GNU Chess without its book (UCI, polyglot) 48 games, 40 moves in 0:20
#   previous   the full strength of another build (--previous PATH) 102 games, 40 moves in 0:10
#   self       the full strength of the same build     102 games, 40 moves in 0:10
#   all        the first four above, one after the other
# --games and --tc replace the defaults of every match named; --from K
# starts at the K-th opening (1 by default), to finish a match that was cut
# short with the openings it had not reached. --rounds R plays each opening
# R times with both colours, one after the other (1 by default), for
# matches longer than twice the openings. --elo N plays TinHawk's full
# strength at the level N in every match (the settings file's strength_elo;
# the engine takes levels beyond its range as the nearest one and says so
# in xboard's debug log), to calibrate the levels; the other TinHawk of the
# classic, previous and self matches plays as always. --cores N has xboard
# give every engine N threads ("cores N"), --ponder has it let every engine
# think on the opponent's time ("hard"); both are xboard's settings for
# both players, so --second-cores N and --second-easy take them back from
# the other TinHawk of the previous and self matches alone (its input is
# passed through a filter that rewrites xboard's "cores" and "hard"), for
# matches of threads or pondering against none. The engine
# defaults to build/tinhawk. Missing Debian packages are installed when the
# script runs as root (apt-get); otherwise it names them. Each match's
# folder (PGN, xboard's debug log) is printed and kept.
set -u

here=$(dirname "$(readlink -f "$0")")
engine=$here/../build/tinhawk
games=""
tc=""
from=1
rounds=1
previous=""
elo=0
cores=1
ponder=-xponder
secondCores=""
secondEasy=0
matches=()
while [ $# -gt 0 ]; do
    case $1 in
        --engine) engine=$2; shift 2 ;;
        --games) games=$2; shift 2 ;;
        --tc) tc=$2; shift 2 ;;
        --from) from=$2; shift 2 ;;
        --rounds) rounds=$2; shift 2 ;;
        --previous) previous=$(readlink -f "$2"); shift 2 ;;
        --elo) elo=$2; shift 2 ;;
        --cores) cores=$2; shift 2 ;;
        --ponder) ponder=-ponder; shift ;;
        --second-cores) secondCores=$2; shift 2 ;;
        --second-easy) secondEasy=1; shift ;;
        all) matches+=(classic fairymax phalanx gnuchess); shift ;;
        classic | fairymax | phalanx | gnuchess | previous | self) matches+=("$1"); shift ;;
        *) sed -n '3,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2 ;;
    esac
done
for number in "$elo" "$cores" "${secondCores:-1}"; do
    case $number in
        '' | *[!0-9]*) echo "--elo, --cores and --second-cores take a number, not '$number'"; exit 2 ;;
    esac
done
[ ${#matches[@]} -gt 0 ] || { sed -n '3,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2; }
engine=$(readlink -f "$engine")
[ -x "$engine" ] || { echo "no engine at $engine (make build first)"; exit 1; }
export PATH=$PATH:/usr/games

# What the matches need, by command and Debian package.
need=(xboard:xboard Xvfb:xvfb)
for match in "${matches[@]}"; do
    case $match in
        fairymax) need+=(fairymax:fairymax) ;;
        phalanx) need+=(phalanx:phalanx) ;;
        gnuchess) need+=(gnuchess:gnuchess polyglot:polyglot) ;;
    esac
done
missing=()
for entry in "${need[@]}"; do
    command -v "${entry%%:*}" > /dev/null || missing+=("${entry#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update -q > /dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" > /dev/null ||
            { echo "could not install: ${missing[*]}"; exit 1; }
    else
        echo "missing packages: ${missing[*]} (sudo apt-get install ${missing[*]})"
        exit 1
    fi
fi

source "$here/../tests/support/xvfb.sh"
trap stop_xvfb EXIT

# The openings as a plain FEN file (xboard does not wrap it: a match takes
# at most two games a position).
openings=$here/../tests/data/openings.epd
positions=$((($(grep -vc '^#' "$openings") - from + 1) * rounds))

# TinHawk starts with --full-strength, so that its protover offers what
# full strength has (threads with smp=1, among others) and xboard sends
# "cores". The settings both TinHawk folders share: resignation, draw offers and
# insufficient-material claims on (repetition and fifty-move claims are
# always made).
common_settings() {
    printf '*use_resign 1\n*use_draw_offer 1\n*use_insuf_draw 1\n'
}

# Score, Elo and the 95 % interval from wins, losses and draws.
report() {
    awk -v w="$1" -v l="$2" -v d="$3" '
        function elo(s) { return s <= 0 ? "-inf" : s >= 1 ? "+inf" : sprintf("%+.0f", -400 * log(1 / s - 1) / log(10)) }
        BEGIN {
            n = w + l + d
            if (n == 0) { print "no games finished"; exit }
            s = (w + d / 2) / n
            v = (w * (1 - s) ^ 2 + l * s ^ 2 + d * (0.5 - s) ^ 2) / n
            e = 1.96 * sqrt(v / n)
            printf "games %d: +%d -%d =%d, score %.1f %% (95 %%: %.1f .. %.1f), Elo %s (%s .. %s)\n",
                n, w, l, d, 100 * s, 100 * (s - e), 100 * (s + e), elo(s), elo(s - e), elo(s + e)
        }'
}

run_match() {
    local match=$1 n=$2 clock=$3 second second_dir
    local work
    work=$(mktemp -d /tmp/tinhawk-strength-XXXXXX)
    mkdir -p "$work/home" "$work/first" "$work/second"
    {
        common_settings
        printf '*full_strength 1\n'
        if [ "$elo" -ne 0 ]; then printf '*strength_elo %d\n' "$elo"; fi
    } > "$work/first/tinhawk.ini"
    grep -v '^#' "$openings" | tail -n +"$from" | awk -v rounds="$rounds" '{ for (i = 0; i < rounds; i++) print $1, $2, $3, $4, "0 1" }' > "$work/openings.fen"
    second_dir=$work/second
    case $match in
        classic) second=$engine; common_settings > "$work/second/tinhawk.ini" ;;
        previous)
            [ -x "$previous" ] || { echo "previous: no engine given with --previous"; return 1; }
            second=$previous
            { common_settings; printf '*full_strength 1\n'; } > "$work/second/tinhawk.ini" ;;
        self)
            second="$engine --full-strength"
            { common_settings; printf '*full_strength 1\n'; } > "$work/second/tinhawk.ini" ;;
        # Through the tests' wrapper: Fairy-Max crashes on xboard's "computer".
        fairymax) second=$here/../tests/support/fairymax.sh ;;
        phalanx) second="phalanx -l- -b-" ;;
        gnuchess)
            # Through polyglot as a UCI engine: in xboard mode GNU Chess
            # answers "protover 2" only after the next line, too late for
            # xboard, which then sets positions up with "edit".
            printf '[PolyGlot]\nEngineCommand=gnuchess --uci\nEngineDir=%s\nBook=false\nLog=true\nLogFile=%s\n[Engine]\nOwnBook=false\n' \
                "$work/second" "$work/second/polyglot.log" > "$work/second/gnuchess.ini"
            second="polyglot $work/second/gnuchess.ini" ;;
    esac
    # The other TinHawk's own threads and pondering: xboard's lines to it
    # rewritten on their way (sed -u passes each line on as it comes).
    if [ "$match" = previous ] || [ "$match" = self ]; then
        if [ -n "$secondCores" ] || [ "$secondEasy" -eq 1 ]; then
            local rewrite=()
            [ -n "$secondCores" ] && rewrite+=(-e "s/^cores [0-9]*\$/cores $secondCores/")
            [ "$secondEasy" -eq 1 ] && rewrite+=(-e 's/^hard$/easy/')
            {
                printf '#!/bin/sh\n'
                printf 'sed -u'
                printf " '%s'" "${rewrite[@]}"
                printf ' | exec %s\n' "$second"
            } > "$work/second/filtered.sh"
            chmod +x "$work/second/filtered.sh"
            second=$work/second/filtered.sh
        fi
    fi
    if [ "$n" -gt $((2 * positions)) ]; then
        echo "$match: $n games need $(((n + 1) / 2)) openings, the file has $positions; playing $((2 * positions))"
        n=$((2 * positions))
    fi
    start_xvfb "$work" || { echo "Xvfb did not start"; return 1; }
    local who="TinHawk full strength"
    [ "$elo" -ne 0 ] && who="TinHawk full strength at the level $elo"
    [ "$cores" -ne 1 ] && who="$who on $cores threads"
    [ "$ponder" = -ponder ] && who="$who pondering"
    echo "$match: $n games at 40 moves in $clock from opening $from, $who first; folder $work"
    HOME=$work/home DISPLAY=$display timeout $((n * 600 + 120)) xboard \
        -fcp "$engine --full-strength" -fd "$work/first" -scp "$second" -sd "$second_dir" \
        -debug -nameOfDebugFile "$work/xboard.debug" \
        -noGUI -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false \
        "$ponder" -smpCores "$cores" -xreuse -xreuse2 -autoCallFlag true -testLegality true -testClaims true \
        -checkMates true -materialDraws true -trivialDraws false \
        -showThinking true -pgnExtendedInfo true -matchPause 500 \
        -soundProgram "" -soundMove "" \
        -lpf "$work/openings.fen" -lpi -2 \
        -matchGames "$n" -tc "$clock" -mps 40 \
        -saveGameFile "$work/games.pgn" > "$work/xboard.out" 2>&1
    local status=$?
    stop_xvfb
    xvfb=""
    [ $status -eq 0 ] || echo "$match: xboard ended with status $status"
    [ -s "$work/games.pgn" ] || { echo "$match: no games were saved"; return 1; }

    # TinHawk (the first engine) has White in the odd games of the match.
    # A game that ended because xboard lost an engine ("Error writing to
    # second chess program", "... exited unexpectedly") is no result: it
    # is left out of the score and counted by the engine that was lost.
    read -r w l d lostFirst lostSecond < <(awk '
        function flush() {
            if (r == "") return
            first_white = game % 2 == 1
            if (reason ~ /(first|second) chess program/) {
                if (reason ~ /second chess program/) second++; else first++
            } else if (r == "1/2-1/2") d++
            else if ((r == "1-0") == first_white && (r == "1-0" || r == "0-1")) w++
            else if (r == "1-0" || r == "0-1") l++
            r = reason = ""
        }
        /^\[Event / { flush() }
        /^\[Result "/ { game++; r = $2; gsub(/[]"]/, "", r) }
        /^[^[]/ && /\{[^}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/ { reason = $0; sub(/^.*\{/, "", reason); sub(/\}.*$/, "", reason) }
        END { flush(); print w + 0, l + 0, d + 0, first + 0, second + 0 }' "$work/games.pgn")
    [ "$lostSecond" -gt 0 ] && echo "$match: $lostSecond games ended by the opponent's crash or exit ($second), not scored"
    [ "$lostFirst" -gt 0 ] && echo "$match: $lostFirst games ended by TinHawk's crash or exit, not scored: a fault"
    echo -n "$match: "
    report "$w" "$l" "$d"
    # How the games ended, as xboard wrote it; a time forfeit or an illegal
    # move by TinHawk is a fault, not a result.
    awk '/ (1-0|0-1|1\/2-1\/2|\*)$/ && /\{/ { sub(/^.*\{/, ""); sub(/\}.*$/, ""); print }' "$work/games.pgn" |
        sort | uniq -c | sort -rn | sed "s/^/$match:   /"
}

for match in "${matches[@]}"; do
    case $match in
        classic) n=${games:-96}; clock=${tc:-0:10} ;;
        previous | self) n=${games:-102}; clock=${tc:-0:10} ;;
        fairymax) n=${games:-48}; clock=${tc:-0:30} ;;
        *) n=${games:-48}; clock=${tc:-0:20} ;;
    esac
    run_match "$match" "$n" "$clock"
done
