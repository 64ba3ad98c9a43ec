// SPDX-License-Identifier: GPL-3.0-or-later
// Square masks for the bitboards (board.h), shared by the attack test and
// the move generators: what a knight, a king, a bishop or a rook could reach
// from each square on an empty board, and each of the eight rays.
#pragma once

#include <initializer_list>

#include "board/board.h"

namespace masks {

// The ray of a step: the squares one step, two steps, ... away, up to the edge.
constexpr int RayIndex(int step) {
    return step == 17 ? 0 : step == 16 ? 1 : step == 15 ? 2 : step == 1 ? 3 : step == -1 ? 4 : step == -15 ? 5
         : step == -16 ? 6 : 7;
}

struct Masks {
    uint64_t knight[squareEntries], king[squareEntries], diagonal[squareEntries], straight[squareEntries];
    uint64_t ray[squareEntries][8];
    uint64_t pawnCaptures[2][squareEntries];  // the squares a pawn of the colour captures onto
    constexpr Masks() : knight(), king(), diagonal(), straight(), ray(), pawnCaptures() {
        constexpr int steps[8] = {17, 16, 15, 1, -1, -15, -16, -17};
        for (int rank = 1; rank <= 8; rank++) {
            for (int file = 1; file <= 8; file++) {
                const Square s = MakeSquare(file, rank);
                for (int r = 1; r <= 8; r++) {
                    for (int f = 1; f <= 8; f++) {
                        const int dr = r > rank ? r - rank : rank - r, df = f > file ? f - file : file - f;
                        const uint64_t bit = squareBits.bit[MakeSquare(f, r)];
                        if ((dr == 1 && df == 2) || (dr == 2 && df == 1)) knight[s] |= bit;
                        if ((dr | df) && dr <= 1 && df <= 1) king[s] |= bit;
                    }
                }
                // White pawns capture towards rank 8 (steps 17 and 15), black ones back.
                for (int colour = 0; colour < 2; colour++)
                    for (int step : {colour == WHITE ? 17 : -15, colour == WHITE ? 15 : -17})
                        if (s + step >= 0 && s + step < squareEntries)
                            pawnCaptures[colour][s] |= squareBits.bit[s + step];
                for (int step : steps) {
                    // Rows are 16 wide, so a step off the 8 x 8 squares leaves them.
                    for (int t = s + step; t >= 0 && t < squareEntries && squareBits.bit[t]; t += step)
                        ray[s][RayIndex(step)] |= squareBits.bit[t];
                }
                // The lines are the rays of their kind together.
                diagonal[s] = ray[s][RayIndex(17)] | ray[s][RayIndex(15)] | ray[s][RayIndex(-15)] |
                              ray[s][RayIndex(-17)];
                straight[s] = ray[s][RayIndex(16)] | ray[s][RayIndex(-16)] | ray[s][RayIndex(1)] |
                              ray[s][RayIndex(-1)];
            }
        }
    }
};
inline constexpr Masks squareMasks;

// The pieces of a colour, one bit per square.
inline uint64_t Pieces(uint8_t colour) {
    return pieceBitboards[PAWN | colour] | pieceBitboards[KNIGHT | colour] | pieceBitboards[BISHOP | colour] |
           pieceBitboards[ROOK | colour] | pieceBitboards[QUEEN | colour] | pieceBitboards[KING | colour];
}

}  // namespace masks
