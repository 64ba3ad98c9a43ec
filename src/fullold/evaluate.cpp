// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength evaluation: material and piece-square tables blended
// from middlegame to endgame by the material left, mobility, pawn structure,
// passed pawns, king shelter and attacks on the king, the bishop pair, rooks
// on open files and the right to move. Every weight is in weights.cpp.
//
// Bitboards use the board layer's bit order (a1 = bit 0, h8 = bit 63), so
// that the pawn masks below shift by ranks and files directly.
#include <bit>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "fullold/full.h"
#include "full/weights.h"

namespace fullold {

const Weights* activeWeights = &weights;

const int seeValue[pieceKinds] = {100, 320, 330, 500, 950, 20000};

namespace {

constexpr uint64_t fileA = 0x0101010101010101ull;
constexpr uint64_t fileH = fileA << 7;

// Bit index of a mailbox square, and the mailbox square of a bit index.
struct IndexTable {
    int8_t index[squareEntries];
    constexpr IndexTable() : index() {
        for (int s = 0; s < squareEntries; s++) index[s] = -1;
        for (int rank = 1; rank <= 8; rank++)
            for (int file = 1; file <= 8; file++) index[MakeSquare(file, rank)] = int8_t(8 * (rank - 1) + file - 1);
    }
};
constexpr IndexTable indexTable;

// Pawn-structure masks by colour and bit index: the squares in front of a
// pawn on its own and both neighbouring files (no enemy pawn there: passed),
// the neighbouring files, and the squares beside and behind on them (an own
// pawn there: the pawn is not backward).
struct PawnMasks {
    uint64_t passed[2][64];
    uint64_t neighbourFiles[8];
    uint64_t supportOrBeside[2][64];
    uint64_t front[2][64];  // the own file ahead
    constexpr PawnMasks() : passed(), neighbourFiles(), supportOrBeside(), front() {
        for (int f = 0; f < 8; f++) {
            if (f > 0) neighbourFiles[f] |= fileA << (f - 1);
            if (f < 7) neighbourFiles[f] |= fileA << (f + 1);
        }
        for (int sq = 0; sq < 64; sq++) {
            const int f = sq % 8, r = sq / 8;
            for (int r2 = 0; r2 < 8; r2++) {
                for (int f2 = f - 1; f2 <= f + 1; f2++) {
                    if (f2 < 0 || f2 > 7) continue;
                    const uint64_t bit = uint64_t(1) << (8 * r2 + f2);
                    if (r2 > r) passed[WHITE][sq] |= bit;
                    if (r2 < r) passed[BLACK][sq] |= bit;
                    if (f2 != f && r2 <= r) supportOrBeside[WHITE][sq] |= bit;
                    if (f2 != f && r2 >= r) supportOrBeside[BLACK][sq] |= bit;
                    if (f2 == f && r2 > r) front[WHITE][sq] |= bit;
                    if (f2 == f && r2 < r) front[BLACK][sq] |= bit;
                }
            }
        }
    }
};
constexpr PawnMasks pawnMasks;

inline uint64_t PawnAttacks(uint64_t pawns, uint8_t colour) {
    if (colour == WHITE) return ((pawns << 9) & ~fileA) | ((pawns << 7) & ~fileH);
    return ((pawns >> 7) & ~fileA) | ((pawns >> 9) & ~fileH);
}

inline int Distance(int a, int b) {
    const int df = std::abs(a % 8 - b % 8), dr = std::abs(a / 8 - b / 8);
    return df > dr ? df : dr;
}

struct Accumulator {
    int mg = 0;
    int eg = 0;
    void Add(const Pair& p) {
        mg += p.mg;
        eg += p.eg;
    }
    void Add(const Pair& p, int times) {
        mg += p.mg * times;
        eg += p.eg * times;
    }
};

// The same sums, also counting in a trace how often each pair was added:
// +1 per addition for White, -1 for Black. The evaluation is a template on
// the accumulator, so that the search's instance carries no trace at all.
struct TracingAccumulator : Accumulator {
    int* coefficient = nullptr;
    int sign = 0;
    void Add(const Pair& p) {
        Accumulator::Add(p);
        coefficient[WeightOffset(&p)] += sign;
    }
    void Add(const Pair& p, int times) {
        Accumulator::Add(p, times);
        coefficient[WeightOffset(&p)] += sign * times;
    }
};

template <class Acc>
constexpr bool tracing = std::is_same_v<Acc, TracingAccumulator>;

// What one colour's pieces do: filled while walking them, read by the king
// safety of the other side.
struct SideInfo {
    uint64_t pawns;
    uint64_t pawnAttacks;
    uint64_t kingZone;
    int attackers;
    int attackWeight;
};

constexpr int16_t diagonalSteps[4] = {17, 15, -15, -17};
constexpr int16_t straightSteps[4] = {16, -16, 1, -1};

// Attacks of a slider along its lines: the squares it reaches, as a bitboard.
inline uint64_t SliderAttacks(Square from, const int16_t* steps) {
    uint64_t attacks = 0;
    for (int i = 0; i < 4; i++) {
        int to = from + steps[i];
        for (; board[to] == EMPTY; to += steps[i]) attacks |= SquareBit(Square(to));
        if (board[to] != OFF_BOARD) attacks |= SquareBit(Square(to));
    }
    return attacks;
}

inline uint64_t KnightAttacks(Square from) {
    uint64_t attacks = 0;
    for (int16_t offset : knightOffsets) {
        const int to = from + offset;
        if (board[to] != OFF_BOARD) attacks |= SquareBit(Square(to));
    }
    return attacks;
}

// Pawn structure and passed pawns of one colour.
template <class Acc>
void EvaluatePawns(uint8_t us, const SideInfo* info, int ownKing, int enemyKing, Acc& acc) {
    const uint8_t them = us ^ 1;
    const uint64_t own = info[us].pawns, enemy = info[them].pawns;
    for (uint64_t rest = own; rest; rest &= rest - 1) {
        const int sq = std::countr_zero(rest);
        const int file = sq % 8;
        const int relRank = us == WHITE ? sq / 8 : 7 - sq / 8;
        const int stop = us == WHITE ? sq + 8 : sq - 8;
        const uint64_t neighbours = own & pawnMasks.neighbourFiles[file];
        if (pawnMasks.front[us][sq] & own) acc.Add(activeWeights->doubled);
        if (!neighbours) {
            acc.Add(activeWeights->isolated);
        } else if (!(neighbours & pawnMasks.supportOrBeside[us][sq]) &&
                   (PawnAttacks(uint64_t(1) << stop, us) & enemy)) {
            // Every neighbour has gone ahead and the next square is guarded.
            acc.Add(activeWeights->backward);
        }
        const uint64_t beside = (((uint64_t(1) << sq) << 1) & ~fileA) | (((uint64_t(1) << sq) >> 1) & ~fileH);
        if ((beside & own) || (info[us].pawnAttacks & (uint64_t(1) << sq))) acc.Add(activeWeights->connected[relRank]);
        if (!(pawnMasks.passed[us][sq] & enemy) && !(pawnMasks.front[us][sq] & own)) {
            acc.Add(activeWeights->passed[relRank]);
            const int scale = relRank > 2 ? relRank - 2 : 0;
            if (board[squareBits.square[stop]] == EMPTY)
                acc.Add(activeWeights->passedFreePath, scale);
            acc.Add(activeWeights->passedOwnKing, scale * Distance(ownKing, stop));
            acc.Add(activeWeights->passedEnemyKing, scale * Distance(enemyKing, stop));
        }
    }
}

// The shelter of the king of one colour: the own pawns on its file and the
// two beside it.
template <class Acc>
void EvaluateShelter(uint8_t us, const SideInfo* info, int king, Acc& acc) {
    const int kingFile = king % 8;
    const int centre = kingFile < 1 ? 1 : kingFile > 6 ? 6 : kingFile;
    const uint64_t allPawns = info[WHITE].pawns | info[BLACK].pawns;
    for (int file = centre - 1; file <= centre + 1; file++) {
        const uint64_t onFile = info[us].pawns & (fileA << file);
        if (!(allPawns & (fileA << file))) acc.Add(activeWeights->kingOpenFile);
        // The own pawn nearest to the king on its rank or in front of it.
        const int kingRank = king / 8;
        const uint64_t frontRanks = us == WHITE ? ~((uint64_t(1) << (8 * kingRank)) - 1)
                                                : (kingRank == 7 ? ~uint64_t(0) : (uint64_t(1) << (8 * (kingRank + 1))) - 1);
        const uint64_t ahead = onFile & frontRanks;
        int rank = 0;
        if (ahead) {
            const int sq = us == WHITE ? std::countr_zero(ahead) : 63 - std::countl_zero(ahead);
            rank = us == WHITE ? sq / 8 : 7 - sq / 8;
        }
        acc.Add(activeWeights->kingShelter[rank]);
    }
}

// The pawnless-ending rule for the stronger colour: the eighths of the
// score that remain (8 all, 1 an eighth, 0 a draw).
int EndingEighths(uint8_t strong, const SideInfo* info) {
    if (info[strong].pawns) return 8;
    int minors = 0, majors = 0;
    for (int i = 0; i < pieceCount[strong]; i++) {
        const int kind = pieceKindTable.kind[pieceList[strong][i].piece];
        if (kind == 1 || kind == 2) minors++;
        if (kind == 3 || kind == 4) majors++;
    }
    if (majors == 0 && minors <= 1) return 0;
    const int weak = strong ^ 1;
    int weakMaterial = 0, strongMaterial = 0;
    for (int i = 0; i < pieceCount[weak]; i++) weakMaterial += seeValue[pieceKindTable.kind[pieceList[weak][i].piece]];
    for (int i = 0; i < pieceCount[strong]; i++)
        strongMaterial += seeValue[pieceKindTable.kind[pieceList[strong][i].piece]];
    return strongMaterial - weakMaterial < 400 ? 1 : 8;
}

template <class Acc>
int EvaluateWith(EvalTrace* trace) {
    Acc side[2];
    if constexpr (tracing<Acc>) {
        std::memset(trace, 0, sizeof *trace);
        for (uint8_t c = 0; c < 2; c++) {
            side[c].coefficient = trace->coefficient;
            side[c].sign = c == WHITE ? 1 : -1;
        }
    }
    SideInfo info[2] = {};
    int phase = 0;
    int kingIndex[2] = {indexTable.index[kingSquare[BLACK]], indexTable.index[kingSquare[WHITE]]};

    // 1. Pawns and their attacks, the king zones.
    for (uint8_t c = 0; c < 2; c++) {
        uint64_t pawns = pieceBitboards[PAWN | c];
        info[c].pawns = pawns;
        info[c].pawnAttacks = PawnAttacks(pawns, c);
        const uint64_t kingBit = uint64_t(1) << kingIndex[c];
        uint64_t zone = kingBit | ((kingBit << 1) & ~fileA) | ((kingBit >> 1) & ~fileH);
        zone |= (zone << 8) | (zone >> 8);
        info[c].kingZone = zone;
    }
    uint64_t occupied[2];
    for (uint8_t c = 0; c < 2; c++)
        occupied[c] = pieceBitboards[PAWN | c] | pieceBitboards[KNIGHT | c] | pieceBitboards[BISHOP | c] |
                      pieceBitboards[ROOK | c] | pieceBitboards[QUEEN | c] | pieceBitboards[KING | c];

    // 2. Every piece: material, its square, its mobility and its attacks on
    //    the enemy king's zone.
    for (uint8_t c = 0; c < 2; c++) {
        Acc& acc = side[c];
        const uint8_t them = c ^ 1;
        const uint64_t area = ~(occupied[c] | info[them].pawnAttacks);
        int bishops = 0;
        for (int i = 0; i < pieceCount[c]; i++) {
            const Square s = pieceList[c][i].square;
            const Piece piece = pieceList[c][i].piece;
            const int kind = pieceKindTable.kind[piece];
            const int index = indexTable.index[s];
            const int own = c == WHITE ? index : index ^ 56;
            acc.Add(activeWeights->material[kind]);
            acc.Add(activeWeights->pieceSquare[kind][own]);
            uint64_t attacks = 0;
            switch (kind) {
                case 1:
                    phase += 1;
                    attacks = KnightAttacks(s);
                    acc.Add(activeWeights->knightMobility[std::popcount(attacks & area)]);
                    break;
                case 2:
                    phase += 1;
                    bishops++;
                    attacks = SliderAttacks(s, diagonalSteps);
                    acc.Add(activeWeights->bishopMobility[std::popcount(attacks & area)]);
                    break;
                case 3: {
                    phase += 2;
                    attacks = SliderAttacks(s, straightSteps);
                    acc.Add(activeWeights->rookMobility[std::popcount(attacks & area)]);
                    const uint64_t file = fileA << (index % 8);
                    if (!(file & info[c].pawns)) acc.Add(file & info[them].pawns ? activeWeights->rookSemiOpenFile : activeWeights->rookOpenFile);
                    const int relRank = c == WHITE ? index / 8 : 7 - index / 8;
                    const int enemyKingRank = c == WHITE ? kingIndex[them] / 8 : 7 - kingIndex[them] / 8;
                    if (relRank == 6 && enemyKingRank == 7) acc.Add(activeWeights->rookSeventh);
                    break;
                }
                case 4:
                    phase += 4;
                    attacks = SliderAttacks(s, diagonalSteps) | SliderAttacks(s, straightSteps);
                    acc.Add(activeWeights->queenMobility[std::popcount(attacks & area)]);
                    break;
                default:
                    break;
            }
            if (const uint64_t hits = attacks & info[them].kingZone) {
                info[c].attackers++;
                info[c].attackWeight += activeWeights->kingAttackWeight[kind] * std::popcount(hits);
                if constexpr (tracing<Acc>) trace->attackHits[c][kind] += std::popcount(hits);
            }
        }
        if (bishops >= 2) acc.Add(activeWeights->bishopPair);
    }

    // 3. Pawn structure, shelter, and the attacks each king suffers.
    for (uint8_t c = 0; c < 2; c++) {
        const uint8_t them = c ^ 1;
        EvaluatePawns(c, info, kingIndex[c], kingIndex[them], side[c]);
        EvaluateShelter(c, info, kingIndex[c], side[c]);
        const int attackers = info[them].attackers > 7 ? 7 : info[them].attackers;
        if constexpr (tracing<Acc>) {
            trace->attackers[them] = attackers;
            trace->attackQueen[them] = pieceBitboards[QUEEN | them] != 0;
        }
        // Only a queen's side mounts a real attack on the king.
        if (pieceBitboards[QUEEN | them])
            side[c].mg -= info[them].attackWeight * info[them].attackWeight * activeWeights->kingAttackScale[attackers] / 800;
    }

    // 4. The side to move's view, blended by phase (24: every piece on).
    const uint8_t us = sideToMove, them = us ^ 1;
    side[us].Add(activeWeights->tempo);
    const int mg = side[us].mg - side[them].mg;
    const int eg = side[us].eg - side[them].eg;
    const int p = phase > 24 ? 24 : phase;
    int score = (mg * p + eg * (24 - p)) / 24;
    if constexpr (tracing<Acc>) {
        trace->phase = p;
        trace->sideToMove = us;
        for (uint8_t c = 0; c < 2; c++) trace->endingEighths[c] = EndingEighths(c, info);
    }

    // 5. Endings a side without pawns cannot win with a minor piece more.
    const uint8_t strong = score > 0 ? us : them;
    if (!info[strong].pawns) {
        const int eighths = EndingEighths(strong, info);
        if (eighths == 0) return 0;
        if (eighths == 1) score /= 8;
    }
    return score;
}

}  // namespace

int Evaluate() { return EvaluateWith<Accumulator>(nullptr); }

int EvaluateTraced(EvalTrace& trace) { return EvaluateWith<TracingAccumulator>(&trace); }

}  // namespace fullold
