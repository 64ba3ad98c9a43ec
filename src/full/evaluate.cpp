// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength evaluation: material and piece-square tables blended
// from middlegame to endgame by the material left, mobility, pawn structure,
// passed pawns, king shelter and attacks on the king, the bishop pair, rooks
// on open files, outposts, threats on pieces and safe checks, and the right
// to move; endings of bishops on opposite colours count their endgame part
// at half. Every weight is in weights.cpp and is read from the position's
// record, so that two weight sets can play in one process.
//
// The sums are kept as White less Black; the side to move's view is taken
// only at the blend. Integer arithmetic and its rounding are part of the
// evaluation's definition (the tuner recomputes scores from the trace and
// must meet them to the centipawn), so a change of the order of a division
// or a cap is a change of the engine.
#include <cstring>
#include <type_traits>

#include "full/evaluate.h"
#include "full/position.h"

// Hardware popcount without giving up the baseline build. The packaged
// engine is built for plain x86-64 (Debian's baseline), which has no popcnt
// instruction: there std::popcount is a call into the compiler's runtime
// library, and the evaluation counts squares a dozen times per piece. Its
// entries are therefore compiled twice, for the baseline and for popcnt,
// and the dynamic loader picks one for the processor (an ifunc); the helpers
// below are forced inline so that each copy carries its own instructions.
// Only where the toolchain and the platform make ifuncs (GCC or Clang, ELF
// on Linux, x86-64); the Windows build and builds already targeting popcnt
// compile one copy.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__POPCNT__) && \
    !defined(TINHAWK_NO_TARGET_CLONES)
#define TINHAWK_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define TINHAWK_POPCOUNT_CLONES
#endif
#if defined(__GNUC__)
#define TINHAWK_EVAL_INLINE inline __attribute__((always_inline))
#else
#define TINHAWK_EVAL_INLINE inline
#endif

namespace full {

namespace {

// Pawn-structure masks by colour and square: the squares in front of a pawn
// on its own and both neighbouring files (no enemy pawn there: passed), the
// neighbouring files, the squares beside and behind on them (an own pawn
// there: the pawn is not backward) and the own file ahead.
struct PawnMasks {
    Bitboard passedSpan[2][64];
    Bitboard neighbourFiles[8];
    Bitboard supportOrBeside[2][64];
    Bitboard front[2][64];
    constexpr PawnMasks() : passedSpan(), neighbourFiles(), supportOrBeside(), front() {
        for (int f = 0; f < 8; f++) {
            if (f > 0) neighbourFiles[f] |= fileA << (f - 1);
            if (f < 7) neighbourFiles[f] |= fileA << (f + 1);
        }
        for (int sq = 0; sq < 64; sq++) {
            const int f = FileOf(sq), r = RankOf(sq);
            for (int r2 = 0; r2 < 8; r2++) {
                for (int f2 = f - 1; f2 <= f + 1; f2++) {
                    if (f2 < 0 || f2 > 7) continue;
                    const Bitboard bit = Bit(MakeSquare(f2, r2));
                    if (r2 > r) passedSpan[White][sq] |= bit;
                    if (r2 < r) passedSpan[Black][sq] |= bit;
                    if (f2 != f && r2 <= r) supportOrBeside[White][sq] |= bit;
                    if (f2 != f && r2 >= r) supportOrBeside[Black][sq] |= bit;
                    if (f2 == f && r2 > r) front[White][sq] |= bit;
                    if (f2 == f && r2 < r) front[Black][sq] |= bit;
                }
            }
        }
    }
};
constexpr PawnMasks pawnMasks;

// b1, d1, ..., a2, c2, ...: the squares of h1's colour.
constexpr Bitboard lightSquares = 0x55AA55AA55AA55AAull;

// The sums, White less Black.
struct Score {
    int mg = 0;
    int eg = 0;
    template <Color c>
    void Add(const Pair& p) {
        if constexpr (c == White) {
            mg += p.mg;
            eg += p.eg;
        } else {
            mg -= p.mg;
            eg -= p.eg;
        }
    }
    template <Color c>
    void Add(const Pair& p, int times) {
        if constexpr (c == White) {
            mg += p.mg * times;
            eg += p.eg * times;
        } else {
            mg -= p.mg * times;
            eg -= p.eg * times;
        }
    }
};

// The same sums, also counting in a trace how often each pair was added:
// +1 per addition for White, -1 for Black. The evaluation is a template on
// the score, so that the search's instance carries no trace at all.
struct TracingScore : Score {
    int* coefficient = nullptr;
    const Weights* record = nullptr;
    int Offset(const Pair& p) const {
        return int((reinterpret_cast<const char*>(&p) - reinterpret_cast<const char*>(record)) / sizeof(int));
    }
    template <Color c>
    void Add(const Pair& p) {
        Score::Add<c>(p);
        coefficient[Offset(p)] += c == White ? 1 : -1;
    }
    template <Color c>
    void Add(const Pair& p, int times) {
        Score::Add<c>(p, times);
        coefficient[Offset(p)] += c == White ? times : -times;
    }
};

template <class S>
constexpr bool tracing = std::is_same_v<S, TracingScore>;

// The squares a colour attacks, by the attacking piece's type and all
// together: filled while its pieces are walked, read by the threats' pass.
struct AttackMap {
    Bitboard by[pieceTypes];
    Bitboard all;
};

// A colour's attack on the enemy king: its pieces that hit the king's zone
// and the sum of their weights per square hit.
struct KingAttack {
    int attackers = 0;
    int weight = 0;
};

// What the pawns alone decide, so that a pawn-structure table keyed by
// Position::PawnKey could keep it per formation: the structure's score
// (White less Black) and the passed pawns, whose further terms depend on
// the kings and the occupancy and are added per evaluation.
struct PawnInfo {
    Bitboard attacks[2];
    Bitboard passers[2];
};

template <Color us, class S>
TINHAWK_EVAL_INLINE void EvaluatePawnStructure(const Weights& w, const Bitboard* pawns, PawnInfo& info, S& score) {
    constexpr Color them = ~us;
    const Bitboard own = pawns[us], enemy = pawns[them];
    Bitboard passers = 0;
    for (Bitboard rest = own; rest;) {
        const int sq = PopLsb(rest);
        const int relRank = RelativeRank(us, sq);
        const int stop = us == White ? sq + 8 : sq - 8;
        const Bitboard neighbours = own & pawnMasks.neighbourFiles[FileOf(sq)];
        const bool blockedByOwn = (pawnMasks.front[us][sq] & own) != 0;
        if (blockedByOwn) score.template Add<us>(w.doubled);
        if (!neighbours) {
            score.template Add<us>(w.isolated);
        } else if (!(neighbours & pawnMasks.supportOrBeside[us][sq]) && (PawnAttacksOf(us, Bit(stop)) & enemy)) {
            // Every neighbour has gone ahead and the next square is guarded.
            score.template Add<us>(w.backward);
        }
        const Bitboard beside = ShiftEast(Bit(sq)) | ShiftWest(Bit(sq));
        if ((beside & own) || (info.attacks[us] & Bit(sq))) score.template Add<us>(w.connected[relRank]);
        if (!(pawnMasks.passedSpan[us][sq] & enemy) && !blockedByOwn) {
            score.template Add<us>(w.passed[relRank]);
            passers |= Bit(sq);
        }
    }
    info.passers[us] = passers;
}

// The passed pawns of EvaluatePawnStructure's loop, by whole bitboards:
// for a hit of the pawn table, whose entries are kept small (a key and a
// sum) so that more of them stay in the cache. A pawn is passed when no
// enemy pawn stands ahead of it on its file or the two beside (it is below
// the spread of the squares below the enemy pawns) and no own pawn ahead
// on its file.
TINHAWK_EVAL_INLINE Bitboard SouthFill(Bitboard b) {
    b |= b >> 8;
    b |= b >> 16;
    return b | (b >> 32);
}
TINHAWK_EVAL_INLINE Bitboard NorthFill(Bitboard b) {
    b |= b << 8;
    b |= b << 16;
    return b | (b << 32);
}
TINHAWK_EVAL_INLINE Bitboard Spread(Bitboard b) { return b | ShiftEast(b) | ShiftWest(b); }
TINHAWK_EVAL_INLINE void Passers(const Bitboard* pawns, PawnInfo& info) {
    const Bitboard white = pawns[White], black = pawns[Black];
    info.passers[White] = white & ~Spread(SouthFill(black >> 8)) & ~SouthFill(white >> 8);
    info.passers[Black] = black & ~Spread(NorthFill(white << 8)) & ~NorthFill(black << 8);
}

// The passed pawns' terms that are not the pawns' alone, more the further
// the pawn is: a free next square, the kings' distances to it, an own rook
// behind it, a path to the last rank that the enemy neither holds nor
// attacks; and, against a king alone with its pawns, the pawn that king
// cannot catch (the rule of the square, the side to move's tempo counted).
template <Color us, class S>
TINHAWK_EVAL_INLINE void EvaluatePassers(const Position& pos, const Weights& w, Bitboard passers,
                                         const AttackMap* maps, int ownKing, int enemyKing, S& score) {
    constexpr Color them = ~us;
    const Bitboard occupied = pos.Pieces();
    const Bitboard ownRooks = pos.Pieces(us, Rook);
    const Bitboard enemyHeld = pos.Pieces(them) | maps[them].all;
    const bool enemyPawnsOnly = pos.Pieces(them) == (pos.Pieces(them, Pawn) | pos.Pieces(them, King));
    for (Bitboard rest = passers; rest;) {
        const int sq = PopLsb(rest);
        const int relRank = RelativeRank(us, sq);
        const int stop = us == White ? sq + 8 : sq - 8;
        const int scale = relRank > 2 ? relRank - 2 : 0;
        if (!(occupied & Bit(stop))) score.template Add<us>(w.passedFreePath, scale);
        score.template Add<us>(w.passedOwnKing, scale * Distance(ownKing, stop));
        score.template Add<us>(w.passedEnemyKing, scale * Distance(enemyKing, stop));
        if (RookAttacks(sq, occupied) & pawnMasks.front[them][sq] & ownRooks)
            score.template Add<us>(w.passedRookBehind, scale);
        const Bitboard path = pawnMasks.front[us][sq];
        if (!(path & enemyHeld)) score.template Add<us>(w.passedSafePath, scale);
        if (enemyPawnsOnly && !(path & pos.Pieces(us))) {
            const int promotion = us == White ? MakeSquare(FileOf(sq), 7) : MakeSquare(FileOf(sq), 0);
            const int pawnSteps = relRank == 1 ? 5 : 7 - relRank;
            const int kingSteps = Distance(enemyKing, promotion) - (pos.SideToMove() == them ? 1 : 0);
            if (pawnSteps < kingSteps) score.template Add<us>(w.passedUnstoppable);
        }
    }
}

// The shelter of the king of one colour: the own pawns on its file and the
// two beside it (the b- to g-files' three for a king on the edge), and the
// enemy pawns storming it there.
template <Color us, class S>
TINHAWK_EVAL_INLINE void EvaluateShelter(const Weights& w, const Bitboard* pawns, int king, S& score) {
    const int kingFile = FileOf(king), kingRank = RankOf(king);
    const int centre = kingFile < 1 ? 1 : kingFile > 6 ? 6 : kingFile;
    const Bitboard allPawns = pawns[White] | pawns[Black];
    // The king's rank and those in front of it.
    const Bitboard frontRanks = us == White ? ~Bitboard(0) << (8 * kingRank) : ~Bitboard(0) >> (8 * (7 - kingRank));
    for (int file = centre - 1; file <= centre + 1; file++) {
        const Bitboard fileMask = fileA << file;
        if (!(allPawns & fileMask)) score.template Add<us>(w.kingOpenFile);
        // The own pawn nearest to the king on its rank or in front of it.
        const Bitboard ahead = pawns[us] & fileMask & frontRanks;
        int rank = 0;
        if (ahead) rank = RelativeRank(us, us == White ? Lsb(ahead) : Msb(ahead));
        score.template Add<us>(w.kingShelter[rank]);
        // The enemy pawn nearest to the king there, by its rank seen from
        // the king's side: the lower, the closer the storm.
        const Bitboard storm = pawns[~us] & fileMask & frontRanks;
        int stormRank = 0;
        if (storm) stormRank = RelativeRank(us, us == White ? Lsb(storm) : Msb(storm));
        score.template Add<us>(w.pawnStorm[stormRank]);
    }
}

// A minor piece the enemy pawns can never drive away: on the 4th to 6th
// rank, guarded by an own pawn, no enemy pawn ahead on the files beside.
template <Color us>
TINHAWK_EVAL_INLINE bool IsOutpost(int sq, const PawnInfo& pawnInfo, Bitboard enemyPawns) {
    const int relRank = RelativeRank(us, sq);
    return relRank >= 3 && relRank <= 5 && (pawnInfo.attacks[us] & Bit(sq)) &&
           !(pawnMasks.passedSpan[us][sq] & pawnMasks.neighbourFiles[FileOf(sq)] & enemyPawns);
}

// Mobility, outposts, rooks' files and ranks, and the attacks on the enemy
// king's zone of one colour's knights, bishops, rooks and queens; their
// attacks are added to the colour's map.
template <Color us, class S>
TINHAWK_EVAL_INLINE void EvaluatePieces(const Position& pos, const Weights& w, const PawnInfo& pawnInfo,
                                        Bitboard enemyZone, int enemyKing, KingAttack& attack, AttackMap& map,
                                        S& score, EvalTrace* trace) {
    constexpr Color them = ~us;
    const Bitboard occupied = pos.Pieces();
    const Bitboard enemyPawns = pos.Pieces(them, Pawn);
    const Bitboard area = ~(pos.Pieces(us) | pawnInfo.attacks[them]);
    const auto hitKing = [&](PieceType type, Bitboard attacks) {
        if (const Bitboard hits = attacks & enemyZone) {
            const int count = PopCount(hits);
            attack.attackers++;
            attack.weight += w.kingAttackWeight[type] * count;
            if constexpr (tracing<S>) trace->attackHits[us][type] += count;
        }
    };
    for (Bitboard rest = pos.Pieces(us, Knight); rest;) {
        const int sq = PopLsb(rest);
        const Bitboard attacks = KnightAttacks(sq);
        map.by[Knight] |= attacks;
        score.template Add<us>(w.knightMobility[PopCount(attacks & area)]);
        if (IsOutpost<us>(sq, pawnInfo, enemyPawns)) score.template Add<us>(w.knightOutpost);
        hitKing(Knight, attacks);
    }
    for (Bitboard rest = pos.Pieces(us, Bishop); rest;) {
        const int sq = PopLsb(rest);
        const Bitboard attacks = BishopAttacks(sq, occupied);
        map.by[Bishop] |= attacks;
        const Bitboard sameColour = Bit(sq) & lightSquares ? lightSquares : ~lightSquares;
        score.template Add<us>(w.bishopPawns, PopCount(pos.Pieces(us, Pawn) & sameColour));
        score.template Add<us>(w.bishopMobility[PopCount(attacks & area)]);
        if (IsOutpost<us>(sq, pawnInfo, enemyPawns)) score.template Add<us>(w.bishopOutpost);
        hitKing(Bishop, attacks);
    }
    const int enemyKingRank = RelativeRank(us, enemyKing);
    for (Bitboard rest = pos.Pieces(us, Rook); rest;) {
        const int sq = PopLsb(rest);
        const Bitboard attacks = RookAttacks(sq, occupied);
        map.by[Rook] |= attacks;
        score.template Add<us>(w.rookMobility[PopCount(attacks & area)]);
        const Bitboard file = fileA << FileOf(sq);
        if (!(file & pos.Pieces(us, Pawn)))
            score.template Add<us>(file & pos.Pieces(them, Pawn) ? w.rookSemiOpenFile : w.rookOpenFile);
        if (RelativeRank(us, sq) == 6 && enemyKingRank == 7) score.template Add<us>(w.rookSeventh);
        hitKing(Rook, attacks);
    }
    for (Bitboard rest = pos.Pieces(us, Queen); rest;) {
        const Bitboard attacks = QueenAttacks(PopLsb(rest), occupied);
        map.by[Queen] |= attacks;
        score.template Add<us>(w.queenMobility[PopCount(attacks & area)]);
        hitKing(Queen, attacks);
    }
    map.all |= map.by[Knight] | map.by[Bishop] | map.by[Rook] | map.by[Queen];
    if (pos.Count(us, Bishop) >= 2) score.template Add<us>(w.bishopPair);
}

// What one colour's attacks threaten, both colours' maps complete: enemy
// pieces under attack by lesser or unguarded, pawn pushes that would attack
// one, and checks its pieces could give from squares the enemy does not
// guard (the enemy king's own reach included). Each threat is the
// attacker's credit.
template <Color us, class S>
TINHAWK_EVAL_INLINE void EvaluateThreats(const Position& pos, const Weights& w, const AttackMap* maps, S& score) {
    constexpr Color them = ~us;
    const AttackMap& ours = maps[us];
    const AttackMap& theirs = maps[them];
    const Bitboard enemyPawns = pos.Pieces(them, Pawn);
    const Bitboard victims = pos.Pieces(them) & ~pos.Pieces(them, King);
    const Bitboard nonPawn = victims & ~enemyPawns;
    const Bitboard unguarded = ~theirs.all;
    const auto byVictim = [&](const Pair* table, Bitboard attacked) {
        for (Bitboard rest = attacked; rest;) score.template Add<us>(table[TypeOf(pos.PieceOn(PopLsb(rest)))]);
    };

    byVictim(w.threatByPawn, nonPawn & ours.by[Pawn]);
    // A pawn its neighbour guards is no target for a minor.
    byVictim(w.threatByMinor, (victims & ~(enemyPawns & theirs.by[Pawn])) & (ours.by[Knight] | ours.by[Bishop]));
    const Bitboard rookTargets = pos.Pieces(them, Queen) | (pos.Pieces(them, Knight) & unguarded) |
                                 (pos.Pieces(them, Bishop) & unguarded);
    byVictim(w.threatByRook, rookTargets & ours.by[Rook]);
    score.template Add<us>(w.hanging, PopCount(nonPawn & ours.all & unguarded));

    // One step forward onto an empty square no enemy pawn guards, newly
    // attacking a piece.
    const Bitboard ownPawns = pos.Pieces(us, Pawn);
    const Bitboard pushed = (us == White ? ShiftNorth(ownPawns) : ShiftSouth(ownPawns)) & ~pos.Pieces() &
                            ~theirs.by[Pawn];
    score.template Add<us>(w.threatByPawnPush, PopCount(PawnAttacksOf(us, pushed) & nonPawn & ~ours.by[Pawn]));

    // Once per type of checker that has a safe square to check from.
    const int king = pos.KingSquare(them);
    const Bitboard occupied = pos.Pieces();
    const Bitboard safe = ~pos.Pieces(us) & unguarded;
    const Bitboard bishopLines = BishopAttacks(king, occupied) & safe;
    const Bitboard rookLines = RookAttacks(king, occupied) & safe;
    if (KnightAttacks(king) & safe & ours.by[Knight]) score.template Add<us>(w.safeCheck[Knight]);
    if (bishopLines & ours.by[Bishop]) score.template Add<us>(w.safeCheck[Bishop]);
    if (rookLines & ours.by[Rook]) score.template Add<us>(w.safeCheck[Rook]);
    if ((bishopLines | rookLines) & ours.by[Queen]) score.template Add<us>(w.safeCheck[Queen]);
}

// Material by the exchange values, the king left out (both have one).
int ExchangeMaterial(const Position& pos, Color c) {
    int sum = 0;
    for (int t = Pawn; t < King; t++) sum += pos.Count(c, PieceType(t)) * seeValue[t];
    return sum;
}

// The pawnless-ending rule for the stronger colour: the eighths of the
// score that remain (8 all, 1 an eighth, 0 a draw).
int EndingEighths(const Position& pos, Color strong) {
    if (pos.Pieces(strong, Pawn)) return 8;
    const int minors = pos.Count(strong, Knight) + pos.Count(strong, Bishop);
    const int majors = pos.Count(strong, Rook) + pos.Count(strong, Queen);
    if (majors == 0 && minors <= 1) return 0;
    return ExchangeMaterial(pos, strong) - ExchangeMaterial(pos, ~strong) < 400 ? 1 : 8;
}

// The endgame part's share that counts, in 64ths (evaluate.h): half for a
// bishop each on squares of opposite colours and nothing else but pawns,
// an ending the weaker side often holds a pawn or two down.
int EndgameScale(const Position& pos, int phase) {
    if (phase != 2 || pos.Count(White, Bishop) != 1 || pos.Count(Black, Bishop) != 1) return egScaleFull;
    const bool whiteLight = (pos.Pieces(White, Bishop) & lightSquares) != 0;
    const bool blackLight = (pos.Pieces(Black, Bishop) & lightSquares) != 0;
    return whiteLight != blackLight ? egScaleFull / 2 : egScaleFull;
}

// Every piece's material and square, one addition each: what the position
// keeps as its incremental sums, counted here for the trace.
template <Color us>
void TraceMaterial(const Position& pos, const Weights& w, TracingScore& score) {
    for (int t = Pawn; t <= King; t++) {
        for (Bitboard rest = pos.Pieces(us, PieceType(t)); rest;) {
            const int sq = PopLsb(rest);
            score.Add<us>(w.material[t]);
            score.Add<us>(w.pieceSquare[t][us == White ? sq : Flip(sq)]);
        }
    }
}

template <class S>
TINHAWK_EVAL_INLINE int EvaluateWith(const Position& pos, S& score, EvalTrace* trace, PawnTable* pawnTable) {
    const Weights& w = pos.GetWeights();
    if constexpr (tracing<S>) {
        std::memset(trace, 0, sizeof *trace);
        score.coefficient = trace->coefficient;
        score.record = &w;
        TraceMaterial<White>(pos, w, score);
        TraceMaterial<Black>(pos, w, score);
    } else {
        score.mg = pos.PsqMg();
        score.eg = pos.PsqEg();
    }
    const Bitboard pawns[2] = {pos.Pieces(White, Pawn), pos.Pieces(Black, Pawn)};
    const int king[2] = {pos.KingSquare(White), pos.KingSquare(Black)};
    const Bitboard zone[2] = {KingAttacks(king[White]) | Bit(king[White]), KingAttacks(king[Black]) | Bit(king[Black])};

    // 1. The pawns: their attacks and structure.
    PawnInfo pawnInfo;
    pawnInfo.attacks[White] = PawnAttacksOf(White, pawns[White]);
    pawnInfo.attacks[Black] = PawnAttacksOf(Black, pawns[Black]);
    if constexpr (tracing<S>) {
        EvaluatePawnStructure<White>(w, pawns, pawnInfo, score);
        EvaluatePawnStructure<Black>(w, pawns, pawnInfo, score);
    } else if (pawnTable == nullptr) {
        EvaluatePawnStructure<White>(w, pawns, pawnInfo, score);
        EvaluatePawnStructure<Black>(w, pawns, pawnInfo, score);
    } else {
        // The structure's sum is added in one piece: integer sums in any
        // order, so the score is the same as when the terms are added here.
        const uint64_t pawnKey = pos.PawnKey();
        PawnTable::Entry& entry = pawnTable->Slot(pawnKey, &w);
        if (entry.key != pawnKey) {
            Score structure;
            EvaluatePawnStructure<White>(w, pawns, pawnInfo, structure);
            EvaluatePawnStructure<Black>(w, pawns, pawnInfo, structure);
            entry.key = pawnKey;
            entry.mg = structure.mg;
            entry.eg = structure.eg;
        } else {
            Passers(pawns, pawnInfo);
        }
        score.mg += entry.mg;
        score.eg += entry.eg;
    }

    // 2. The pieces, and the passed pawns and shelter beside them; then the
    //    threats, which need both colours' attacks.
    KingAttack attack[2];
    AttackMap maps[2];
    for (const Color c : {White, Black}) {
        maps[c].by[Pawn] = pawnInfo.attacks[c];
        maps[c].by[Knight] = maps[c].by[Bishop] = maps[c].by[Rook] = maps[c].by[Queen] = 0;
        maps[c].by[King] = KingAttacks(king[c]);
        maps[c].all = maps[c].by[Pawn] | maps[c].by[King];
    }
    EvaluatePieces<White>(pos, w, pawnInfo, zone[Black], king[Black], attack[White], maps[White], score, trace);
    EvaluatePieces<Black>(pos, w, pawnInfo, zone[White], king[White], attack[Black], maps[Black], score, trace);
    EvaluateThreats<White>(pos, w, maps, score);
    EvaluateThreats<Black>(pos, w, maps, score);
    EvaluatePassers<White>(pos, w, pawnInfo.passers[White], maps, king[White], king[Black], score);
    EvaluatePassers<Black>(pos, w, pawnInfo.passers[Black], maps, king[Black], king[White], score);
    EvaluateShelter<White>(w, pawns, king[White], score);
    EvaluateShelter<Black>(w, pawns, king[Black], score);

    // 3. The attacks each king suffers; only a queen's side mounts a real
    //    one. The penalty is rounded per side, before the two are combined.
    for (const Color attacker : {White, Black}) {
        const int attackers = attack[attacker].attackers > 7 ? 7 : attack[attacker].attackers;
        if constexpr (tracing<S>) {
            trace->attackers[attacker] = attackers;
            trace->attackQueen[attacker] = pos.Pieces(attacker, Queen) != 0;
        }
        if (pos.Pieces(attacker, Queen)) {
            const int penalty = attack[attacker].weight * attack[attacker].weight * w.kingAttackScale[attackers] / 800;
            score.mg += attacker == White ? penalty : -penalty;
        }
    }

    // 4. The side to move's view, blended by phase (24: every piece on).
    const Color us = pos.SideToMove();
    if (us == White) score.template Add<White>(w.tempo);
    else score.template Add<Black>(w.tempo);
    int phase = 0;
    for (const Color c : {White, Black})
        phase += pos.Count(c, Knight) + pos.Count(c, Bishop) + 2 * pos.Count(c, Rook) + 4 * pos.Count(c, Queen);
    const int p = phase > 24 ? 24 : phase;
    const int egScale = EndgameScale(pos, phase);
    const int mg = us == White ? score.mg : -score.mg;
    const int eg = (us == White ? score.eg : -score.eg) * egScale / egScaleFull;
    int blended = (mg * p + eg * (24 - p)) / 24;
    if constexpr (tracing<S>) {
        trace->egScale = egScale;
        trace->phase = p;
        trace->sideToMove = us;
        for (const Color c : {White, Black}) trace->endingEighths[c] = EndingEighths(pos, c);
    }

    // 5. Endings a side without pawns cannot win with a minor piece more.
    const Color strong = blended > 0 ? us : ~us;
    if (!pawns[strong]) {
        const int eighths = EndingEighths(pos, strong);
        if (eighths == 0) return 0;
        if (eighths == 1) blended /= 8;
    }
    return blended;
}

}  // namespace

TINHAWK_POPCOUNT_CLONES int Evaluate(const Position& position) {
    Score score;
    return EvaluateWith(position, score, nullptr, nullptr);
}

TINHAWK_POPCOUNT_CLONES int Evaluate(const Position& position, PawnTable& pawns) {
    Score score;
    return EvaluateWith(position, score, nullptr, &pawns);
}

void PawnTable::Clear() {
    // A key that cannot be found in its own slot: no entry holds anything.
    for (int i = 0; i < entries; i++) table_[i] = Entry{uint64_t(i) + 1, 0, 0};
}

TINHAWK_POPCOUNT_CLONES int EvaluateTraced(const Position& position, EvalTrace& trace) {
    TracingScore score;
    return EvaluateWith(position, score, &trace, nullptr);
}

}  // namespace full
