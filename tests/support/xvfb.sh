# SPDX-License-Identifier: GPL-3.0-or-later
# A headless X display of its own for the tests that run xboard; sourced.
#
#   start_xvfb FOLDER   starts Xvfb, which picks a free display number and
#                       reports it; sets display (":N") and xvfb (its process
#                       id). Returns 1 when no display came up.
#   stop_xvfb           ends it; for the caller's EXIT trap.
xvfb=""
display=""

start_xvfb() {
    local folder=$1
    exec 9> "$folder/display"
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp > "$folder/xvfb.log" 2>&1 &
    xvfb=$!
    exec 9>&-
    for _ in $(seq 50); do
        [ -s "$folder/display" ] && break
        sleep 0.1
    done
    [ -s "$folder/display" ] || return 1
    display=":$(head -n 1 "$folder/display")"
}

stop_xvfb() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2> /dev/null; wait "$xvfb" 2> /dev/null; fi
    return 0
}
