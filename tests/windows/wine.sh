#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Wine for the tests of the Windows build, in the prefix that WINEPREFIX
# names (one in the build folder).
#
#   wine.sh start   makes the prefix on the first start (without the
#                   downloads of .NET and a browser engine, which console
#                   programs do not need) and keeps wine's server and its
#                   system processes running for the tests: started anew for
#                   every engine, they would cost seconds each, and, started
#                   by an engine, they would hold on to its output pipes
#   wine.sh stop    ends them (they also end by themselves a minute after
#                   the last program)
set -u
: "${WINEPREFIX:?WINEPREFIX names the prefix}"
export WINEDEBUG=-all
case "${1:-}" in
start)
    wineserver -p60 2> /dev/null  # fails harmlessly when one is running already
    mkdir -p "$(dirname "$WINEPREFIX")"
    if ! WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot --init < /dev/null > "$WINEPREFIX.log" 2>&1; then
        echo "FAIL: wine's first start:"
        cat "$WINEPREFIX.log"
        exit 1
    fi
    echo "$(wine --version) in $WINEPREFIX"
    ;;
stop)
    wineserver -k 2> /dev/null
    exit 0
    ;;
*)
    echo "usage: wine.sh start|stop"
    exit 2
    ;;
esac
