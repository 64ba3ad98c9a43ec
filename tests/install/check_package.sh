#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian package with apt as a user would, checks that the
# engine is built hardened (hardening-check, where devscripts is installed),
# that it plays from /usr/games in both modes and that xboard's plugin scan
# puts both into xboard's list of engines, then removes the package and
# checks that every file went with it. Needs root; .ci/run calls it on its
# clean machine.
#
#   check_package.sh build/tinhawk_VERSION_amd64.deb
set -u

deb=$(readlink -f "$1")
work=$(mktemp -d /tmp/tinhawk-package-XXXXXX)
export PATH=$PATH:/usr/games

source "$(dirname "$0")/../support/xvfb.sh"
trap stop_xvfb EXIT

# What xboard said when it lost an engine, with the engine named (the
# first is FIRST, the second the opponent, fairymax), or nothing.
#   lost_engine FIRST FILE...
lost_engine() {
    local first=$1 message
    shift
    message=$(grep -ohE "(Error writing to|Error reading from|Failed to start) (first|second) chess program[^}]*|Error: (first|second) chess program \([^)]*\) exited unexpectedly" "$@" |
        head -n 1)
    case "$message" in
        "") ;;
        *"second chess program"*) echo ": the opponent fairymax (second engine) crashed or quit, not $first: $message" ;;
        *) echo ": $first (first engine) crashed or quit: $message" ;;
    esac
}

fail() {
    echo "FAIL (package): $*"
    echo "kept: $work"
    exit 1
}

files=(/usr/games/tinhawk
       /usr/share/games/plugins/xboard/tinhawk.eng
       /usr/share/games/plugins/xboard/tinhawk-full-strength.eng
       /usr/share/games/plugins/logos/tinhawk.png
       /usr/share/man/man6/tinhawk.6.gz
       /usr/share/doc/tinhawk/changelog.gz
       /usr/share/doc/tinhawk/copyright
       /usr/share/doc/tinhawk/tinhawk.ini)

apt-get install -y "$deb" < /dev/null > "$work/install.log" 2>&1 || fail "apt-get install failed: $(tail -n 20 "$work/install.log")"
echo "installed: $(dpkg-query -W -f='${Package} ${Version}, depends: ${Depends}' tinhawk)"
for file in "${files[@]}"; do
    [ -f "$file" ] || fail "$file is missing"
done
# The package holds these files and no others.
dpkg -L tinhawk | while read -r path; do [ -d "$path" ] || echo "$path"; done | sort > "$work/listed"
printf '%s\n' "${files[@]}" | sort | diff - "$work/listed" > "$work/listed.diff" || fail "the package's files differ: $(cat "$work/listed.diff")"
[ "$(man -w tinhawk 2> /dev/null)" = /usr/share/man/man6/tinhawk.6.gz ] || fail "man does not find tinhawk(6)"

# Every protection of Debian's hardening profile: position-independent,
# stack protector, fortified functions, read-only relocations, immediate
# binding, and stack clash protection (hardening-check fails on any one
# missing; "unknown" for stack clash means no function has a frame large
# enough to need probes). Control-flow protection is marked in a program
# only when every object linked into it is marked, the C library's start-up
# file Scrt1.o among them: Debian 12's is not, so there no program can be
# (Debian's own packages neither), and it is required only where it is.
if command -v hardening-check > /dev/null; then
    options=()
    scrt1=$(ls /usr/lib/*-linux-gnu/Scrt1.o 2> /dev/null | head -n 1)
    if [ -z "$scrt1" ] || ! readelf -n "$scrt1" 2> /dev/null | grep -q 'x86 feature: IBT, SHSTK'; then
        options+=(--nocfprotection)
        echo "control-flow protection not required: ${scrt1:-Scrt1.o} is not marked for it"
    fi
    hardening-check "${options[@]}" /usr/games/tinhawk > "$work/hardening.out" 2>&1 ||
        fail "hardening-check: $(cat "$work/hardening.out")"
    echo "hardening-check ${options[*]} /usr/games/tinhawk: every protection there"
    cat "$work/hardening.out"
else
    echo "hardening-check (devscripts) missing: the protections were not checked"
fi

# --help and --version answer and end with status 0.
/usr/games/tinhawk --help > "$work/help.out" 2>&1 && grep -q '^Usage: tinhawk' "$work/help.out" ||
    fail "tinhawk --help: $(head -n 5 "$work/help.out")"
/usr/games/tinhawk --version > "$work/version.out" 2>&1 && grep -q '^TinHawk ' "$work/version.out" ||
    fail "tinhawk --version: $(head -n 5 "$work/version.out")"

# The engine plays from its installed place, started in a folder of its own,
# in each mode.
mkdir "$work/play"
for switches in "" --full-strength; do
    (cd "$work/play" && printf 'xboard\nprotover 2\nnew\nsd 3\ngo\n' | timeout 30 /usr/games/tinhawk $switches > "$work/play.out" 2>&1) ||
        fail "the engine failed: $(tail -n 20 "$work/play.out")"
    grep -Eq '^move +[a-h][1-8]-[a-h][1-8] *$' "$work/play.out" || fail "no move played: $(tail -n 20 "$work/play.out")"
    full=$(grep -c '^\[tinhawk\] full strength = 1$' "$work/play.out")
    [ "$full" -eq "$([ -n "$switches" ] && echo 1 || echo 0)" ] || fail "/usr/games/tinhawk $switches: full strength echoed $full times"
    echo "/usr/games/tinhawk $switches played: $(grep -E '^move ' "$work/play.out")"
done

# xboard's plugin scan: a first xboard run (a two-move game of the
# installed engine against itself, named by its path) scans the plugin
# folders at its start and saves its list of engines, which must hold both
# plugin files' commands (a command with blanks in quotes). Then each entry
# is loaded from that list by its name, the command without its folder, and
# plays the other mode, named by its path; the names the engines give
# themselves show in the PGN which mode played which side. (Fairy-Max 5.0b,
# the usual opponent, stalls or crashes on the "computer" that xboard sends
# in a game between two engines.)
if command -v xboard > /dev/null && command -v Xvfb > /dev/null; then
    start_xvfb "$work" || fail "Xvfb did not start"
    export DISPLAY=$display
    export HOME=$work/home
    mkdir -p "$HOME"
    quiet=(-noGUI -popupExitMessage false -soundProgram "" -soundMove "" -matchGames 1 -mps 40)
    # Each engine in a fresh folder of its own, never xboard's.
    mkdir -p "$work/scan-first" "$work/scan-second" "$work/game-first" "$work/game-second"
    timeout -s KILL 60 xboard "${quiet[@]}" -fcp /usr/games/tinhawk -fd "$work/scan-first" \
        -scp /usr/games/tinhawk -sd "$work/scan-second" -tc 0:02 \
        -adjudicateDrawMoves 2 -saveSettingsOnExit true -saveSettingsFile "$work/xboardrc" > "$work/scan.out" 2>&1 ||
        fail "the scanning xboard run failed: $(cat "$work/scan.out")"
    awk '/^-firstChessProgramNames/, /^}/' "$work/xboardrc" > "$work/list"
    for entry in /usr/games/tinhawk '"/usr/games//tinhawk --full-strength"'; do
        grep -qxF "$entry" "$work/list" || fail "xboard's engine list lacks $entry: $(cat "$work/list")"
    done
    classic="TinHawk 1.19wb ZU by Varden"
    full="TinHawk 1.19wb ZU (full strength) by Varden"
    entries=("tinhawk|/usr/games/tinhawk --full-strength|$classic|$full"
             "tinhawk --full-strength|/usr/games/tinhawk|$full|$classic")
    for entry in "${entries[@]}"; do
        IFS='|' read -r name other white black <<< "$entry"
        rm -f "$work/game.pgn"
        timeout -s KILL 90 xboard "${quiet[@]}" -settingsFile "$work/xboardrc" -saveSettingsOnExit false \
            -fe "$name" -fd "$work/game-first" -scp "$other" -sd "$work/game-second" -tc 0:06 -adjudicateDrawMoves 10 -saveGameFile "$work/game.pgn" \
            > "$work/game.out" 2>&1 || fail "the game of the listed engine '$name' failed: $(cat "$work/game.out")"
        grep -qxF "[White \"$white\"]" "$work/game.pgn" && grep -qxF "[Black \"$black\"]" "$work/game.pgn" ||
            fail "xboard did not load '$name' by its name: $(head -n 8 "$work/game.pgn")"
        grep -q '^\[Result "\*"\]' "$work/game.pgn" && fail "the game of '$name' ended without a result"
        echo "xboard loaded '$name' from its list and played it: $(grep -h -e "^\[Result" "$work/game.pgn")"
    done
else
    echo "xboard or Xvfb missing: the plugin scan was not checked"
fi

apt-get remove -y tinhawk < /dev/null > "$work/remove.log" 2>&1 || fail "apt-get remove failed: $(tail -n 20 "$work/remove.log")"
for file in "${files[@]}" /usr/share/doc/tinhawk; do
    [ -e "$file" ] && fail "$file is left after the removal"
done
dpkg-query -W tinhawk > /dev/null 2>&1 && fail "dpkg still knows the package"
echo "PASS (package): installed, played, listed by xboard, removed"
rm -rf "$work"
exit 0
