# SPDX-License-Identifier: GPL-3.0-or-later
# Reads xboard's debug log of a match in which TinHawk is the first engine
# and checks what the GUI saw of its thinking and its clock:
# - every move TinHawk sends is the first move of the last thinking line it
#   printed before it (that line is what xboard stores with the move);
# - on the first move of each game, no iteration began after the budget of
#   equal clocks: every depth below the deepest one shown ended in time.
# - with -v maxMoveMs=N (a fixed time per move), no move took longer than N ms
#   from the last line sent to the engine, and not every move was instant.
# - after "hard", the reply it expected (the second move of the last line
#   before its move) is a ponder hit: the search goes on, no iteration shown
#   before the reply is begun again, and its move may be the first of a line
#   shown before the reply; any other reply is a miss, and a fresh search
#   (from depth 1) leads to its move. With -v wantPonder=1 both happened.
# Prints one line per fault and a summary; exits 1 on any fault.
# The engine's move text ("e7-e5", "d5xe6", "e7-e8Q", "0-0") as the
# coordinates xboard sends; castling as the king's move of either colour.
function Coordinates(text) {
    gsub(/[-x+#]/, "", text)
    if (text == "00" || text == "OO") return "castle:e1g1:e8g8"
    if (text == "000" || text == "OOO") return "castle:e1c1:e8c8"
    return tolower(text)
}
function SameMove(expected, sent) {
    if (expected ~ /^castle:/) return index(expected, ":" sent) > 0
    return expected == sent
}
function budgetCs(t, o, plies,    e, lead, control) {
    # The engine's budget formula in centiseconds, for the first move.
    e = int(t / 6); o = int(o / 6)
    lead = e > o ? int((e - o) / 180) : 0
    control = 2 * mps - plies + lead
    return int(t * (lead + 60 + control) / 600 / 10)
}
/>first : / { sent = $1 + 0 }
/>first : new$/ { game++; plies = 0; have = 0; ours = 0; delete last; clock = -1; other = -1; expected = ""; awaiting = 0; replied = 0 }
/>first : hard$/ { ponderOn = 1 }
/>first : easy$/ { ponderOn = 0 }
/>first : level / { split($0, w, " "); mps = w[5] + 0; if (mps == 0) mps = 40 }
/>first : time / { split($0, w, " "); clock = w[5] + 0 }
/>first : otim / { split($0, w, " "); other = w[5] + 0 }
/>first : (go|force|edit)$/ { have = 0; delete last; firstPlies = plies; awaiting = 0; replied = 0 }
# "a2a3" as the first word of a game only says that Black is to move.
/>first : a2a3$/ && plies == 0 { next }
/>first : [a-h][1-8][a-h][1-8][qrbn]?$/ {
    plies++; delete last; firstPlies = plies
    replied = 0
    if (awaiting && ponderOn && expected != "") {
        reply = $4
        if (SameMove(expected, reply)) { hits++; replied = "hit"; floor = ponderDepth }
        else { misses++; replied = "miss"; fresh = 0 }
    }
    # On a hit the ponder search goes on as the engine's own: its lines stand.
    if (replied != "hit") have = 0
    awaiting = 0
}
/<first : +[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ / {
    line = $0; sub(/^.*<first : +/, "", line)
    split(line, w, " ")
    if (awaiting && w[1] + 0 > ponderDepth) ponderDepth = w[1] + 0
    if (replied == "hit" && w[1] + 0 < floor) {
        print "game " game ": the search began again (depth " w[1] " after depth " floor ") after the expected reply " reply
        faults++
        floor = 0
    }
    if (replied == "miss" && w[1] + 0 == 1) fresh = 1
    have = 1; thought = w[5]; second = w[6]
    if (!(w[1] in last) || w[3] + 0 > last[w[1]]) last[w[1]] = w[3] + 0
    if (w[1] + 0 > deepest) deepest = w[1] + 0
    next
}
/<first : move / {
    line = $0; sub(/^.*<first : move +/, "", line)
    split(line, w, " ")
    moves++
    if (!have) { print "no thinking line before move " w[1] " (game " game ")"; faults++ }
    else if (w[1] != thought) { print "move " w[1] " but the last line shows " thought " (game " game ")"; faults++ }
    if (replied == "miss" && !fresh) {
        print "game " game ": no fresh search after the reply " reply " (the engine expected " expected ") before move " w[1]
        faults++
    }
    expected = have && second != "" ? Coordinates(second) : ""
    awaiting = 1; replied = 0; ponderDepth = 0
    ours++
    elapsed = $1 - sent
    if (maxMoveMs > 0 && elapsed > maxMoveMs) { print "move " w[1] " took " elapsed " ms (game " game ")"; faults++ }
    if (elapsed >= 100) thoughtful++
    if (ours == 1 && clock > 0 && mps > 0) {
        budget = budgetCs(clock, other < 0 ? clock : other, firstPlies)
        for (d in last) if ((d + 1) in last && last[d] > budget + 1) {
            print "game " game ": iteration " d + 1 " began after the budget of " budget " cs (depth " d " ended at " last[d] ")"
            faults++
        }
    }
    plies++; have = 0; delete last; deepest = 0
}
END {
    if (maxMoveMs > 0 && thoughtful == 0) { print "every move was instant"; faults++ }
    if (wantPonder && hits == 0) { print "no ponder hit: the opponent never played the reply the engine expected"; faults++ }
    if (wantPonder && misses == 0) { print "no ponder miss: the opponent always played the reply the engine expected"; faults++ }
    printf "thinking lines: %d engine moves, %d ponder hits, %d ponder misses, %d faults\n", moves, hits, misses, faults
    exit faults > 0
}
