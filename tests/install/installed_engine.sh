#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a folder of its own, as `make install DESTDIR=`
# does, and checks the installation as a user and xboard meet it.
#
#   installed_engine.sh CMAKE BUILD files    every file is there and nothing else; the
#                                            plugin file reads as xboard reads it; the
#                                            installed engine, started in another folder,
#                                            reads the tinhawk.ini there and plays a move
#   installed_engine.sh CMAKE BUILD xboard   xboard plays a short game with the engine
#                                            the installed plugin file names
#
# The prefix is not the configured one, so the test also shows that the
# plugin file and the manual page name the prefix installed to.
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

# The plugin file as xboard reads it: "plugin spec MAJOR.MINOR", the
# command that starts the engine (a "cd FOLDER;" in front would become the
# engine's folder), and the variants it plays, which xboard's scan matches
# with the one it installs for ("chess").
plugin=$installed/share/games/plugins/xboard/tinhawk.eng
[ -f "$plugin" ] || fail "no plugin file"
mapfile -t lines < "$plugin"
[ ${#lines[@]} -eq 3 ] || fail "the plugin file has ${#lines[@]} lines, not 3"
[[ ${lines[0]} =~ ^plugin\ spec\ [0-9]+\.[0-9]+$ ]] || fail "plugin file line 1: ${lines[0]}"
command=${lines[1]}
[ "$command" = "$prefix/games/tinhawk" ] || fail "the plugin file starts '$command', not $prefix/games/tinhawk"
[[ ,${lines[2]}, == *,chess,* ]] || fail "the plugin file's variants '${lines[2]}' lack chess"
engine=$root$command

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
    # settings: it reads them, echoes some, and plays a move.
    mkdir "$work/play"
    cp "$installed/share/doc/tinhawk/tinhawk.ini" "$work/play/"
    (cd "$work/play" && printf 'xboard\nprotover 2\nnew\nsd 3\ngo\n' | timeout 30 "$engine" > "$work/play.out" 2>&1)
    status=$?
    [ $status -eq 0 ] || fail "the engine ended with status $status: $(tail -n 20 "$work/play.out")"
    grep -q '^tinhawk.ini found' "$work/play.out" || fail "the engine did not read tinhawk.ini: $(head -n 30 "$work/play.out")"
    grep -q 'No tinhawk.ini' "$work/play.out" && fail "the engine missed tinhawk.ini"
    grep -q 'ERROR' "$work/play.out" && fail "the example settings gave errors: $(grep ERROR "$work/play.out")"
    grep -Eq 'time adjust += 80' "$work/play.out" || fail "time_adjust 80 of the example was not read"
    grep -Eq '^Keepmethod +: Deep' "$work/play.out" || fail "Use_Deep 1 of the example did not choose the keep method"
    grep -Eq '^move +[a-h][1-8]-[a-h][1-8] *$' "$work/play.out" || fail "no move played: $(tail -n 20 "$work/play.out")"
    ;;
xboard)
    [ -x "$engine" ] || fail "$engine is not executable"
    # The installed example settings go along, so the game also runs with
    # resignation, draw offers and claims switched on.
    bash "$source/tests/shell/xboard_match.sh" "$engine" game "$installed/share/doc/tinhawk/tinhawk.ini" ||
        fail "the game through xboard failed"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

echo "PASS ($mode)"
rm -rf "$work"
exit 0
