// SPDX-License-Identifier: GPL-3.0-or-later
// The attack tables, built once before main. The magic factors are the ones
// a search from a fixed seed found (BuildMagics with an empty list of known
// factors); each is checked against every occupancy at start-up, and the
// search takes over for any that fails, so the tables are right either way.
// The search alone would cost a third of a second at every start.
#include "full/bitboard.h"

#include <algorithm>
#include <cstdlib>

namespace full {
namespace {

// xorshift64*: small, fast and good enough to find magic factors.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ull;
    }
    // Few bits set: magic factors are found much sooner among such numbers.
    uint64_t Sparse() { return Next() & Next() & Next(); }

private:
    uint64_t state_;
};

constexpr uint64_t magicSeed = 0x7A1F0B5E3C9D2468ull;

constexpr Bitboard knownRookFactors[64] = {
    0x0080048010244000ull, 0x8140400020001000ull, 0x4200100842008020ull, 0x9600102200884004ull,
    0x2080040180080002ull, 0x0100010002080400ull, 0x0080020001000080ull, 0x0200002214004881ull,
    0x4020800080400021ull, 0x0040402000401000ull, 0x0a00801000200082ull, 0x4080800800100081ull,
    0x0021001100080004ull, 0x0004808016000400ull, 0x0011000100040200ull, 0x00c0800041002080ull,
    0x8240248000400094ull, 0xc0500b4000201240ull, 0x0000808020001000ull, 0x0130004008040043ull,
    0x0200808004000801ull, 0x241c808004000200ull, 0x0100340052080110ull, 0x88200200010040a4ull,
    0x2270400080028520ull, 0x8040010100408020ull, 0x0000100080200084ull, 0x0600090100201000ull,
    0x0010080080040081ull, 0x1008040080800200ull, 0x8281021400690810ull, 0x0104a08200204401ull,
    0x2140004024800080ull, 0x0020004000802082ull, 0x0808401101002008ull, 0x0241001003002008ull,
    0x1000110005000800ull, 0x008a000802001004ull, 0x4003800100800200ull, 0x08048000c6800900ull,
    0x0480002000404000ull, 0x0010004020044000ull, 0x1800410020030010ull, 0xc008500100890020ull,
    0x0044080004008080ull, 0x0202000804010100ull, 0x0008100208040001ull, 0xc200104100820004ull,
    0x4010800130400180ull, 0x0000804000200080ull, 0x000083e002500880ull, 0x3301041000200b00ull,
    0x0448020040040040ull, 0x0004004100020040ull, 0x00405a2110880c00ull, 0x500000a410410200ull,
    0x0080044012a10081ull, 0x4018402081020412ull, 0x0204b0610a008042ull, 0x0011088500211001ull,
    0x0222002008051002ull, 0x8001000400080203ull, 0x0100300128008204ull, 0x80921580441300a6ull,
};
constexpr Bitboard knownBishopFactors[64] = {
    0x045020a204004010ull, 0x0204010802008830ull, 0x0050192204209000ull, 0xa002408901044900ull,
    0x0054042200c00040ull, 0x1a52010560440004ull, 0x000208042c160000ull, 0x900043041012020cull,
    0x24001010103080a0ull, 0x9000104401005601ull, 0x01001010c60c4081ull, 0x0000210501000000ull,
    0x2022011040420001ull, 0xc004810108400010ull, 0x6400020111201200ull, 0xa432090401010804ull,
    0x002020302616c801ull, 0x2002020408180108ull, 0x0010400204004200ull, 0x0c0c00084013a000ull,
    0x0601004820080852ull, 0x0002002100420201ull, 0x2020410118083404ull, 0x0251200092111000ull,
    0x1042234010441000ull, 0x0108088020420088ull, 0x2810280510108020ull, 0x0008080008202120ull,
    0x1060488004002000ull, 0x1110808041006000ull, 0x0404011a00880108ull, 0x8081020841421482ull,
    0x40100a20c368880aull, 0x002401380004d001ull, 0x0502009004120024ull, 0x0000020080280080ull,
    0x00840040110c0100ull, 0x002408048085b004ull, 0x09100a0212808480ull, 0x0042120840020044ull,
    0x0902021040500408ull, 0x0901080104001040ull, 0x80080a008218b000ull, 0x2401002124008800ull,
    0x0000e11024008080ull, 0x0502021202002408ull, 0x0004881805000240ull, 0x1004044080204200ull,
    0x4004410828401103ull, 0x4080220950080420ull, 0x5500c06402188408ull, 0x0000020084110400ull,
    0x000c005002120800ull, 0x0060410819010200ull, 0x2890600810808051ull, 0x48a0a19400808005ull,
    0x040202210c022024ull, 0x2200013088081800ull, 0x005800020100a880ull, 0x2050004002104400ull,
    0x0820000030021a01ull, 0x0002002020820084ull, 0x8418040812440425ull, 0x0049100301440180ull,
};

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// A slider's attacks by walking each ray until it leaves the board or meets
// a piece (included): the reference the magic tables are checked against.
Bitboard SlidingAttacks(const int (*directions)[2], int sq, Bitboard occupied) {
    Bitboard attacks = 0;
    for (int d = 0; d < 4; d++) {
        int file = FileOf(sq) + directions[d][0], rank = RankOf(sq) + directions[d][1];
        while (OnBoard(file, rank)) {
            const int to = MakeSquare(file, rank);
            attacks |= Bit(to);
            if (occupied & Bit(to)) break;
            file += directions[d][0];
            rank += directions[d][1];
        }
    }
    return attacks;
}

constexpr int rookDirections[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int bishopDirections[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Fills the magic entries of one slider kind, their attack sets starting at
// `table`, trying each square's known factor first (when given); returns
// the first entry after them.
Bitboard* BuildMagics(Magic* magics, Bitboard* table, const int (*directions)[2], const Bitboard* known,
                      Random& random) {
    Bitboard occupancies[4096], references[4096];
    int epoch[4096] = {};
    int attempt = 0;
    for (int sq = 0; sq < 64; sq++) {
        // The edges matter only when the ray does not end there anyway.
        const Bitboard edges = ((rank1 | rank8) & ~(rank1 << (8 * RankOf(sq)))) |
                               ((fileA | fileH) & ~(fileA << FileOf(sq)));
        Magic& m = magics[sq];
        m.mask = SlidingAttacks(directions, sq, 0) & ~edges;
        m.shift = uint8_t(64 - PopCount(m.mask));
        m.attacks = table;

        // Every subset of the mask (carry-rippler) and its attack set.
        int size = 0;
        Bitboard subset = 0;
        do {
            occupancies[size] = subset;
            references[size] = SlidingAttacks(directions, sq, subset);
            size++;
            subset = (subset - m.mask) & m.mask;
        } while (subset);

        for (bool found = false, first = true; !found; first = false) {
            if (first && known) {
                m.factor = known[sq];
            } else {
                do {
                    m.factor = random.Sparse();
                } while (PopCount((m.mask * m.factor) >> 56) < 6);
            }
            attempt++;
            found = true;
            for (int i = 0; i < size; i++) {
                const unsigned index = m.Index(occupancies[i]);
                if (epoch[index] < attempt) {
                    epoch[index] = attempt;
                    table[index] = references[i];
                } else if (table[index] != references[i]) {
                    found = false;
                    break;
                }
            }
        }
        table += size;
    }
    return table;
}

void Build(AttackTables* t) {
    for (int sq = 0; sq < 64; sq++) {
        const Bitboard b = Bit(sq);
        t->pawn[White][sq] = PawnAttacksOf(White, b);
        t->pawn[Black][sq] = PawnAttacksOf(Black, b);
        t->knight[sq] = 0;
        t->king[sq] = 0;
        constexpr int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        for (const auto& step : knightSteps)
            if (OnBoard(FileOf(sq) + step[0], RankOf(sq) + step[1]))
                t->knight[sq] |= Bit(MakeSquare(FileOf(sq) + step[0], RankOf(sq) + step[1]));
        for (int df = -1; df <= 1; df++)
            for (int dr = -1; dr <= 1; dr++)
                if ((df || dr) && OnBoard(FileOf(sq) + df, RankOf(sq) + dr))
                    t->king[sq] |= Bit(MakeSquare(FileOf(sq) + df, RankOf(sq) + dr));
    }

    Random random(magicSeed);
    Bitboard* next = BuildMagics(t->rook, t->slider, rookDirections, knownRookFactors, random);
    BuildMagics(t->bishop, next, bishopDirections, knownBishopFactors, random);

    for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b++) {
            t->distance[a][b] = uint8_t(std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b))));
            t->between[a][b] = 0;
            t->line[a][b] = 0;
            if (a == b) continue;
            for (const auto* directions : {rookDirections, bishopDirections}) {
                if (SlidingAttacks(directions, a, 0) & Bit(b)) {
                    t->between[a][b] = SlidingAttacks(directions, a, Bit(b)) & SlidingAttacks(directions, b, Bit(a));
                    t->line[a][b] = (SlidingAttacks(directions, a, 0) & SlidingAttacks(directions, b, 0)) | Bit(a) | Bit(b);
                }
            }
        }
    }
}

// Built by its constructor ahead of every object of the default priority,
// so that an object of another file made before main (a Position, say) can
// already use the tables; the reference to it needs no initialisation of
// its own.
struct Tables {
    AttackTables tables;
    Tables() { Build(&tables); }
};
const Tables built __attribute__((init_priority(101)));

}  // namespace

const AttackTables& attackTables = built.tables;

}  // namespace full
