#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tinhawk-selfplay as a user runs it.
#   selfplay_cli.sh SELFPLAY DATA endings     games that must end one way
#   selfplay_cli.sh SELFPLAY DATA determinism the same games every run
set -u
selfplay=$1
data=$2
what=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The verbose game lines of a run: "game N: opening K, A - B RESULT (REASON, P plies)".
games() { grep '^game ' "$1"; }

case $what in
endings)
    # One position per line, each played as a pair; what both games of the
    # pair must end in.
    cat >"$work/endings.epd" <<'EOF'
6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -
7k/5Q2/6K1/8/8/8/8/8 b - -
8/8/4k3/8/8/3NK3/8/8 w - -
4k3/8/8/8/8/8/8/Q3K3 w - -
EOF
    "$selfplay" --openings "$work/endings.epd" --nodes 3000 --concurrency 1 --verbose >"$work/out" 2>&1 ||
        fail "run ended $?"
    expected=(
        "opening 1, .* 1-0 (mate, 1 plies)"
        "opening 2, .* 1/2-1/2 (stalemate, 0 plies)"
        "opening 3, .* 1/2-1/2 (insufficient material, 0 plies)"
        "opening 4, .* 1-0 (adjudicated win, 4 plies)"
    )
    for pattern in "${expected[@]}"; do
        [ "$(games "$work/out" | grep -c -- "$pattern")" = 2 ] || fail "not twice: $pattern"
    done
    # Who won: White in openings 1 and 4, player a White in the odd games.
    grep -q '^full vs full: 8 games, +2 -2 =4, score 50.0%' "$work/out" || fail "summary"

    # Without resignation the queen mates; with the draw rule from move 1,
    # a quiet level position is agreed drawn as soon as the searches say so.
    "$selfplay" --openings "$work/endings.epd" --nodes 3000 --concurrency 1 --verbose --resign 0 >"$work/out" 2>&1
    [ "$(games "$work/out" | grep -c -- 'opening 4, .* 1-0 (mate, ')" = 2 ] || fail "no mate without resignation"
    echo '4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -' >"$work/level.epd"
    "$selfplay" --openings "$work/level.epd" --nodes 3000 --concurrency 1 --verbose --draw 1,50,2 >"$work/out" 2>&1
    [ "$(games "$work/out" | grep -c -- '1/2-1/2 (adjudicated draw, 2 plies)')" = 2 ] || fail "no draw by agreement"
    # A ply cap ends the game a draw.
    "$selfplay" --openings "$work/level.epd" --nodes 3000 --concurrency 1 --verbose --draw 0 --cap 6 >"$work/out" 2>&1
    [ "$(games "$work/out" | grep -c -- '1/2-1/2 (ply cap, 6 plies)')" = 2 ] || fail "no ply cap"

    # A clock: nothing lost on time at a rate the engine can keep, and the
    # time losses are reported.
    "$selfplay" --openings "$data/openings.epd" --tc 2+0.05 --max-games 2 --concurrency 1 >"$work/out" 2>&1
    grep -q '^full vs full: 2 games' "$work/out" || fail "clock match"
    grep -q 'time losses 0 ' "$work/out" || fail "lost on time at 2+0.05"

    # Nonsense is refused.
    for bad in "--a full-noSuchThing" "--tc 0" "--tc 40/" "--sprt 5,0" "--resign 100" "--elo-model exact"; do
        # shellcheck disable=SC2086
        if "$selfplay" --openings "$data/openings.epd" --nodes 100 $bad >"$work/out" 2>&1; then
            fail "accepted $bad"
        fi
    done
    ;;
determinism)
    # On node limits, one game at a time: the same output twice (the time
    # taken aside), and the same tuner positions. Two at a time: the same
    # games and the same totals, in another order.
    run() {
        "$selfplay" --openings "$data/openings.epd" --nodes 2000 --max-games 12 --verbose --concurrency "$1" \
            --out "$work/$2.data" >"$work/$2" 2>&1 || fail "run $2 ended $?"
    }
    run 1 first
    run 1 second
    run 2 parallel
    grep -v '^time: ' "$work/first" >"$work/first.kept"
    grep -v '^time: ' "$work/second" >"$work/second.kept"
    cmp -s "$work/first.kept" "$work/second.kept" || fail "two runs differ: $(diff "$work/first.kept" "$work/second.kept" | head -5)"
    [ "$(games "$work/first" | wc -l)" = 12 ] || fail "not 12 games"
    tail -n +2 "$work/first.data" >"$work/first.positions"
    tail -n +2 "$work/second.data" >"$work/second.positions"
    [ -s "$work/first.positions" ] || fail "no positions written"
    # Equal players play the two games of a pair alike: each written once.
    [ "$(sort "$work/first.positions" | uniq -d | wc -l)" = 0 ] || fail "positions written twice"
    cmp -s "$work/first.positions" "$work/second.positions" || fail "positions differ"
    cmp -s <(games "$work/first" | sort) <(games "$work/parallel" | sort) || fail "parallel games differ"
    summary() { grep -E '^(full vs full: [0-9]+ games|pairs |ends: |SPRT )' "$1"; }
    cmp -s <(summary "$work/first") <(summary "$work/parallel") || fail "parallel totals differ"
    cmp -s <(sort "$work/first.positions") <(tail -n +2 "$work/parallel.data" | sort) || fail "parallel positions differ"

    # A test stopped after three of its six pairs and resumed, two games
    # at a time, ends with the totals of the test played through, every
    # pair played once.
    test=(--openings "$data/openings.epd" --nodes 2000 --max-games 12 --a full-killers --b full)
    "$selfplay" "${test[@]}" --concurrency 1 >"$work/whole" 2>&1 || fail "whole test ended $?"
    head -n 4 "$work/whole" >"$work/stopped"
    cp "$work/stopped" "$work/resumed"
    "$selfplay" "${test[@]}" --concurrency 2 --resume "$work/stopped" >>"$work/resumed" 2>&1 || fail "resumed test ended $?"
    totals() { grep -E '^(full-killers vs full: [0-9]+ games|pairs |SPRT )' "$1"; }
    [ "$(totals "$work/whole" | wc -l)" = 3 ] || fail "no totals"
    cmp -s <(totals "$work/whole") <(totals "$work/resumed") || fail "resumed totals differ: $(diff <(totals "$work/whole") <(totals "$work/resumed"))"
    pairs() { grep -o '^pair [0-9]* (opening [0-9]*): [0-9.]*-[0-9.]*' "$1" | sort; }
    cmp -s <(pairs "$work/whole") <(pairs "$work/resumed") || fail "resumed pairs differ"
    # Another test's log, or one with a pair missing from its tally, is refused.
    "$selfplay" "${test[@]}" --nodes 3000 --resume "$work/stopped" >"$work/out" 2>&1 && fail "resumed another test"
    sed 3d "$work/stopped" >"$work/gap"
    "$selfplay" "${test[@]}" --resume "$work/gap" >"$work/out" 2>&1 && fail "resumed a log with a gap"
    ;;
*)
    echo "unknown check $what"
    exit 2
    ;;
esac

if [ "$failures" -gt 0 ]; then
    echo "--- last output:"
    cat "$work/out" 2>/dev/null || cat "$work/first" 2>/dev/null
    exit 1
fi
echo "selfplay $what: all checks passed"
