#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The xboard games' verdict when an engine dies: a stand-in engine that
# crashes (SIGSEGV) when xboard tells it "computer" plays one game as the
# opponent, then one in TinHawk's place. The first game must fail naming
# the opponent (its crash is no result of TinHawk's), the second must fail
# without blaming the opponent (xboard may notice that crash only as a game
# that never ended).
#
#   lost_engine.sh ENGINE
set -u

engine=$(readlink -f "$1")
here=$(dirname "$(readlink -f "$0")")
work=$(mktemp -d /tmp/tinhawk-lost-XXXXXX)
crasher=$work/crasher
cat > "$crasher" << 'EOF2'
#!/bin/bash
while read -r line; do
    case "$line" in
        protover*) echo 'feature myname="Crasher" sigint=0 done=1' ;;
        computer) kill -SEGV $$ ;;
    esac
done
EOF2
chmod +x "$crasher"

status=0
expect() {
    local what=$1 wanted=$2 unwanted=$3
    shift 3
    "$@" > "$work/$what.out" 2>&1
    if grep -q "$wanted" "$work/$what.out" && ! grep -q "$unwanted" "$work/$what.out"; then
        echo "$what: $(grep -m 1 FAIL "$work/$what.out")"
    else
        echo "FAIL ($what): '$wanted' missing or '$unwanted' found in:"
        tail -n 20 "$work/$what.out"
        status=1
    fi
}
expect opponent "FAIL (game): the opponent $crasher (second engine, in .*) crashed or quit, not TinHawk" "^PASS" \
    env opponent="$crasher" bash "$here/../shell/xboard_match.sh" "$engine" game
expect first "^FAIL (game)" "the opponent\|^PASS" \
    bash "$here/../shell/xboard_match.sh" "$crasher" game
# The failed games keep their folders; these failures were wanted.
if [ $status -eq 0 ]; then
    sed -n 's/^kept: //p' "$work"/*.out | xargs -r rm -rf
    rm -rf "$work"
    echo "PASS (lost engine)"
fi
exit $status
