// The thinking line of the full-strength search, once per finished
// iteration: depth, score (centipawns, or the protocol's mate form), time in
// centiseconds, nodes, and the principal variation in the engine's move text.
// This is the only place the search prints while it runs.
#include <cstdio>
#include <cstring>

#include "full/full.h"

namespace full {

int ProtocolScore(int score) {
    if (score > mateBound) return 100000 + (mateValue - score + 1) / 2;
    if (score < -mateBound) return -100000 - (mateValue + score) / 2;
    return score;
}

void ReportIteration(const SearchRequest& request, int depth, int score, int centiseconds, uint64_t nodeTotal,
                     const Move* line, int length, ReportBound /*bound*/) {
    char text[1024];
    int used = snprintf(text, sizeof text, "%2d %d %d %llu ", depth, ProtocolScore(score), centiseconds,
                        (unsigned long long)nodeTotal);
    // The line's text needs each move's own position: play them, then take
    // them back.
    int played = 0;
    for (int i = 0; i < length && used < int(sizeof text) - 16; i++) {
        char move[8];
        FormatMove(line[i], move);
        for (int end = 6; end >= 0 && move[end] == ' '; end--) move[end] = '\0';
        used += snprintf(text + used, sizeof text - used, " %s", move);
        MakeMove(line[i]);
        played++;
    }
    while (played-- > 0) UnmakeMove();
    if (request.ics) printf("tellics whisper kibitz %s\n", text);
    else if (request.post) printf("%s\n", text);
    fflush(stdout);
}

// The same words as the design's search: the GUI reads them as the engine
// conceding a mate, or claiming the stalemate draw.
void ReportGameEnd(bool mated) {
    if (mated) {
        printf("[Tinhawk] Mate\n");
        printf("opponent mates\n");
    } else {
        printf("[Tinhawk] Stalemate\n");
        printf("game is a draw\n");
    }
}

}  // namespace full
