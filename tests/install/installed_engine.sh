#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a folder of its own, as `make install DESTDIR=`
# does, and checks the installation as a user and xboard meet it.
#
#   installed_engine.sh CMAKE BUILD files    every file is there and nothing else; the
#                                            plugin files read as xboard reads them; the
#                                            installed engine, started in another folder
#                                            by each plugin file's command, reads the
#                                            tinhawk.ini there and plays a move in the
#                                            file's mode
#   installed_engine.sh CMAKE BUILD xboard   xboard plays a short game with the engine
#                                            each installed plugin file names
#
# The prefix is not the configured one, so the test also shows that the
# plugin files and the manual page name the prefix installed to.
set -u

cmake=$1
build=$(readlink -f "$2")
mode=$3
source=$(readlink -f "$(dirname "$0")/../..")
prefix=/opt/tinhawk-test

work=$(mktemp -d /tmp/tinhawk-install-XXXXXX)
root=$work/root
installed=$root$prefix

fail() {
    echo "FAIL ($mode): $*"
    echo "kept: $work"
    exit 1
}

DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
    fail "the installation failed: $(cat "$work/install.log")"

# The plugin files as xboard reads them: "plugin spec MAJOR.MINOR", the
# command that starts the engine (a "cd FOLDER;" in front would become the
# engine's folder), and the variants it plays, which xboard's scan matches
# with the one it installs for ("chess"). One file a mode, each with the
# command it must hold: the classic one, and the same binary with
# --full-strength, its path written with a doubled slash.
plugins=(tinhawk.eng "$prefix/games/tinhawk"
         tinhawk-full-strength.eng "$prefix/games//tinhawk --full-strength")
commands=()
for ((i = 0; i < ${#plugins[@]}; i += 2)); do
    plugin=$installed/share/games/plugins/xboard/${plugins[i]}
    expected=${plugins[i + 1]}
    [ -f "$plugin" ] || fail "no plugin file ${plugins[i]}"
    mapfile -t lines < "$plugin"
    [ ${#lines[@]} -eq 3 ] || fail "${plugins[i]} has ${#lines[@]} lines, not 3"
    [[ ${lines[0]} =~ ^plugin\ spec\ [0-9]+\.[0-9]+$ ]] || fail "${plugins[i]} line 1: ${lines[0]}"
    [ "${lines[1]}" = "$expected" ] || fail "${plugins[i]} starts '${lines[1]}', not $expected"
    [[ ,${lines[2]}, == *,chess,* ]] || fail "the variants '${lines[2]}' of ${plugins[i]} lack chess"
    commands+=("${lines[1]}")
done
# xboard adds the engine of a plugin file only when its command is not yet
# part of the text of its engine list: neither command may hold the other,
# or the entry of the file scanned second would be missing.
[[ ${commands[1]} == *"${commands[0]}"* || ${commands[0]} == *"${commands[1]}"* ]] &&
    fail "one plugin command holds the other: xboard would list only one of '${commands[0]}' and '${commands[1]}'"
# Each command as the installed files run it: its binary under the
# destination, its switches as they are.
installed_command() {
    local words
    read -r -a words <<< "$1"
    words[0]=$root${words[0]}
    echo "${words[*]}"
}
engine=$root${commands[0]}

case "$mode" in
files)
    # Every file, and nothing else anywhere under the destination.
    (cd "$root" && find . ! -type d | sed 's|^\./||' | sort) > "$work/files"
    sed "s|^|${prefix#/}/|" > "$work/expected" << 'EOF'
games/tinhawk
share/doc/tinhawk/changelog.gz
share/doc/tinhawk/copyright
share/doc/tinhawk/tinhawk.ini
share/games/plugins/logos/tinhawk.png
share/games/plugins/xboard/tinhawk-full-strength.eng
share/games/plugins/xboard/tinhawk.eng
share/man/man6/tinhawk.6.gz
EOF
    diff "$work/expected" "$work/files" > "$work/files.diff" || fail "installed files differ: $(cat "$work/files.diff")"
    [ -x "$engine" ] || fail "$engine is not executable"

    # The logo is a PNG of the size of xboard's other engine logos.
    header=$(od -An -tx1 -N24 "$installed/share/games/plugins/logos/tinhawk.png" | tr -d ' \n')
    [ "$header" = "89504e470d0a1a0a0000000d494844520000006400000032" ] || fail "the logo is no 100 x 50 PNG: $header"

    # The manual page and the changelog are compressed as Debian has them:
    # gzip -9 without a name or a time stamp in the header.
    for file in share/man/man6/tinhawk.6.gz share/doc/tinhawk/changelog.gz; do
        header=$(od -An -tx1 -N10 "$installed/$file" | tr -d ' \n')
        [ "$header" = "1f8b0800000000000203" ] || fail "$file is not compressed with gzip -9n: $header"
    done
    # The changelog's entry is of the version the engine itself reports
    # (its number: "TinHawk 1.19wb ZU" is version 1.19).
    version=$("$engine" --version | sed -n '1s/^TinHawk \([0-9.]*[0-9]\).*/\1/p')
    [ -n "$version" ] || fail "no version from $engine --version"
    first=$(zcat "$installed/share/doc/tinhawk/changelog.gz" | head -n 1)
    [ "$first" = "tinhawk ($version) unstable; urgency=medium" ] || fail "the changelog's first line: $first"

    # The manual page names the installed files, with no placeholder left.
    page=$work/tinhawk.6
    zcat "$installed/share/man/man6/tinhawk.6.gz" > "$page" || fail "the manual page does not decompress"
    grep -q '^\.TH TINHAWK 6 ' "$page" || fail "the manual page has no .TH line for section 6"
    grep -q '@[A-Z_]*@' "$page" && fail "the manual page keeps a placeholder: $(grep -m1 '@[A-Z_]*@' "$page")"
    grep -qF "$prefix/share/doc/tinhawk/tinhawk.ini" "$page" || fail "the manual page does not name the installed example"

    # The installed engine in a folder of its own with the installed example
    # settings, started by each plugin file's command: it reads them, echoes
    # some, and plays a move, in full strength exactly when the command
    # says so (the example leaves the mode to the command line).
    mkdir "$work/play"
    cp "$installed/share/doc/tinhawk/tinhawk.ini" "$work/play/"
    for command in "${commands[@]}"; do
        out=$work/play.out
        read -r -a words <<< "$(installed_command "$command")"
        (cd "$work/play" && printf 'xboard\nprotover 2\nnew\nsd 3\ngo\n' | timeout 30 "${words[@]}" > "$out" 2>&1)
        status=$?
        [ $status -eq 0 ] || fail "$command ended with status $status: $(tail -n 20 "$out")"
        grep -q '^tinhawk.ini found' "$out" || fail "$command did not read tinhawk.ini: $(head -n 30 "$out")"
        grep -q 'No tinhawk.ini' "$out" && fail "$command missed tinhawk.ini"
        grep -q 'ERROR' "$out" && fail "the example settings gave errors: $(grep ERROR "$out")"
        grep -Eq 'time adjust += 80' "$out" || fail "time_adjust 80 of the example was not read"
        grep -Eq '^Keepmethod +: Deep' "$out" || fail "Use_Deep 1 of the example did not choose the keep method"
        grep -Eq '^move +[a-h][1-8]-[a-h][1-8] *$' "$out" || fail "$command played no move: $(tail -n 20 "$out")"
        full=$(grep -c '^\[tinhawk\] full strength = 1$' "$out")
        case "$command" in
            *" --full-strength") [ "$full" -eq 1 ] || fail "$command did not play in full strength" ;;
            *) [ "$full" -eq 0 ] || fail "$command played in full strength" ;;
        esac
    done
    ;;
xboard)
    [ -x "$engine" ] || fail "$engine is not executable"
    # The installed example settings go along, so the games also run with
    # resignation, draw offers and claims switched on. One game a plugin
    # file, with the command it names.
    for command in "${commands[@]}"; do
        bash "$source/tests/shell/xboard_match.sh" "$(installed_command "$command")" game \
            "$installed/share/doc/tinhawk/tinhawk.ini" || fail "the game through xboard of $command failed"
    done
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

echo "PASS ($mode)"
rm -rf "$work"
exit 0
