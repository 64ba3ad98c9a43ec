# SPDX-License-Identifier: GPL-3.0-or-later
# Reads xboard's debug log of a match in which TinHawk (directly, or behind
# an adapter such as polyglot) is the first engine, and checks when it
# moved and when it thought:
# - it sends "move" only on its own turn: after xboard's "go", or after an
#   opponent's move sent while it was not in force mode; and once a turn.
#   A move that crosses xboard's "result" or "force" (the game ended while
#   it thought) is counted, not a fault: xboard drops it.
# - thinking lines between its move and its next turn are thinking on the
#   opponent's time: a fault after "easy" (xboard's -xponder), and with
#   -v wantPonder=1 required in at least one turn, with "hard" sent.
# Prints one line per fault and a summary; exits 1 on any fault.
function opponentMove(    word) {
    if ($3 != ":") return ""
    word = $NF
    if (word !~ /^[a-h][1-8][a-h][1-8][qrbn]?$/) return ""
    # Bare moves, or (feature usermove=1) "usermove" before them; xboard's
    # log writes that word and the move as one line.
    if (NF == 4 || $4 == "usermove") return word
    return ""
}
/>first : new$/ { game = results + 1; forced = 0; turn = 0; ended = 0; afterMove = 0 }
/>first : (force|edit|analyze)$/ { if (turn) ended = 1; forced = 1; turn = 0; afterMove = 0 }
/>first : result / { results++; if (turn) ended = 1; turn = 0; afterMove = 0 }
/>first : go$/ { forced = 0; turn = 1; ended = 0; afterMove = 0 }
/>first : hard$/ { ponderOn = 1; hardSent = 1 }
/>first : easy$/ { ponderOn = 0 }
/>first : / {
    move = opponentMove()
    if (move != "" && !forced) { turn = 1; ended = 0; afterMove = 0 }
    next
}
/<first : +[0-9]+ [-+]?[0-9]+ [0-9]+ [0-9]+ / {
    if (afterMove && !turn) {
        if (++ponderLines == 1) {
            phases++
            if (!ponderOn) { print "game " game ": thinking on the opponent's time after easy, after move " moves; faults++ }
        }
    }
    next
}
/<first : move / {
    line = $0; sub(/^.*<first : move +/, "", line)
    split(line, w, " ")
    moves++
    if (turn) turns++
    else if (ended) late++
    else if (ponderLines > 0) { print "game " game ": move " w[1] " sent while pondering, before the opponent's reply (" $1 " ms)"; faults++ }
    else { print "game " game ": move " w[1] " sent out of turn, no go or opponent move since its last move (" $1 " ms)"; faults++ }
    turn = 0; ended = 0; afterMove = !forced; ponderLines = 0
}
END {
    if (wantPonder) {
        if (!hardSent) { print "xboard never sent hard"; faults++ }
        else if (phases == 0) { print "no thinking on the opponent's time in " moves " moves"; faults++ }
    }
    printf "turns: %d moves, %d on its turn, %d after the game ended; thinking on the opponent's time after %d moves; %d faults\n",
        moves, turns, late, phases, faults
    exit faults > 0
}
