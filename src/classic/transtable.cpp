// SPDX-License-Identifier: GPL-3.0-or-later
// The transposition table: one block of 20-byte entries in pairs, 2^nrTtBits
// of them, used as one level (the first slot of each pair) or as two (both),
// with the switches that govern its use, its size rules, the packing of an
// entry and the replacement policies.
#include <cmath>

#include "classic/search.h"

// The switches; InitTransTable puts them at their defaults at each game
// initialisation, and only tests change them.
TableSwitches tableSwitches;

// Index bits of the first level: b - 1, b the size exponent of the block.
uint8_t nrTtBits = 0;
// Replacement policy, chosen from the settings by every InitTransTable.
KeepMethod keepMethod = KeepNew;

// The block of 2^b entries, allocated anew by every InitTransTable.
TtEntry* transTable = nullptr;


namespace {

constexpr int defaultSizeBits = 19;
constexpr int minimumTtBits = 7;
constexpr int scoreOffset = 16000;
constexpr uint32_t scoreMask = 0x7FFF;

const char* const keepMethodNames[5] = {"New", "Old", "Deep", "Big1", "BigAll"};

// An entry packs five fields into word 0 and word 2 (words 1, 3 and 4 hold
// the key's high word, the subtree's nodes and the stamp whole):
//   word 0: check bits (the key's low word above the index) | depth << 2 | bound
//   word 2: from << 26 | to << 20 | promotion << 18 | move kind << 15 | score + 16000
Bound BoundOf(const TtEntry& entry) { return Bound(entry.word[0] & 3); }
bool IsFilled(const TtEntry& entry) { return BoundOf(entry) != EmptySlot; }
int DepthOf(const TtEntry& entry) { return int((entry.word[0] >> 2) & 31); }
uint32_t CheckBitsOf(uint32_t word0) { return word0 >> nrTtBits; }

uint32_t PackWord0(uint32_t k0, uint32_t indexMask, int depth, Bound bound) {
    return (k0 & ~indexMask) | (uint32_t(depth) << 2) | uint32_t(bound & 3u);
}

uint32_t PackWord2(uint8_t from, uint8_t to, uint8_t promotion, uint8_t kind, int codedScore) {
    return (uint32_t(from) << 26) | (uint32_t(to) << 20) | (uint32_t(promotion) << 18) |
           (uint32_t(kind) << 15) | uint32_t(codedScore);
}

int FromField(uint32_t word2) { return int((word2 >> 26) & 63); }
int ToField(uint32_t word2) { return int((word2 >> 20) & 63); }
int PromotionField(uint32_t word2) { return int((word2 >> 18) & 3); }
int KindField(uint32_t word2) { return int((word2 >> 15) & 7); }
int ScoreField(uint32_t word2) { return int(word2 & scoreMask) - scoreOffset; }

// Flag byte of each move kind 0..7; the kinds are the only flag bytes
// legal moves carry.
constexpr uint8_t moveKindFlags[8] = {0x00, DOUBLE_STEP, SHORT_CASTLE, LONG_CASTLE,
                                      EN_PASSANT | CAPTURE, CAPTURE, PROMOTION,
                                      CAPTURE | PROMOTION};

// Move coding of word 2, built at compile time. Squares are stored
// file-major in six bits (a1 0, a2 1, ..., h8 63) so that a whole move, its
// promotion piece, its kind and the score fit one word; anything off the
// board packs as 0.
struct MoveCoding {
    uint8_t compactSquare[squareEntries];
    Square boardSquare[64];
    // Promotion piece bits (colour bit ignored) <-> index 0..3.
    uint8_t promotionIndex[256];
    uint8_t promotionPiece[4];
    // Flag byte -> move kind 0..7.
    uint8_t moveKindIndex[256];

    constexpr MoveCoding() : compactSquare(), boardSquare(), promotionIndex(), promotionPiece(), moveKindIndex() {
        for (int f = 1; f <= 8; f++) {
            for (int r = 1; r <= 8; r++) {
                const int compact = 8 * (f - 1) + (r - 1);
                const Square s = MakeSquare(f, r);
                compactSquare[s] = uint8_t(compact);
                boardSquare[compact] = s;
            }
        }
        const uint8_t pieces[4] = {KNIGHT, BISHOP, ROOK, QUEEN};
        for (int i = 0; i < 4; i++) {
            promotionPiece[i] = pieces[i];
            promotionIndex[pieces[i]] = uint8_t(i);
            promotionIndex[pieces[i] | WHITE] = uint8_t(i);
        }
        for (int i = 0; i < 8; i++) moveKindIndex[moveKindFlags[i]] = uint8_t(i);
    }
};
constexpr MoveCoding coding;
constexpr auto& compactSquare = coding.compactSquare;
constexpr auto& boardSquare = coding.boardSquare;
constexpr auto& promotionIndex = coding.promotionIndex;
constexpr auto& promotionPiece = coding.promotionPiece;
constexpr auto& moveKindIndex = coding.moveKindIndex;

uint32_t IndexMask() { return (uint32_t(1) << nrTtBits) - 1; }

// Slots the statistics and the stale-entry clearing look at.
size_t SlotsInUse() {
    return twoLevelTable ? (size_t(1) << (nrTtBits + 1)) : (size_t(1) << nrTtBits);
}

// Whether the block's entry at position i is a slot in use: one level uses
// the first slot of each pair only.
bool InUse(size_t i) { return twoLevelTable || (i & 1) == 0; }

bool HoldsPosition(const TtEntry& entry, uint32_t k0, uint32_t k1) {
    return IsFilled(entry) && entry.word[1] == k1 && CheckBitsOf(entry.word[0]) == CheckBitsOf(k0);
}

// Word 4 keeps the root ply of the write in full above its low byte, so the
// age reaches past 255 plies.
uint32_t StampWord() { return (uint32_t(startPly) << 8) | (startPly & 0xFFu); }

bool IsStale(const TtEntry& entry) {
    return int(startPly) - int(entry.word[4] >> 8) > ageLimit;
}

// The first flag set, in this order, chooses; with none set the method
// stays as it was.
void ChooseKeepMethod() {
    if (settings.Use_New)
        keepMethod = KeepNew;
    else if (settings.Use_Big1)
        keepMethod = KeepBig1;
    else if (settings.Use_BigAll)
        keepMethod = KeepBigAll;
    else if (settings.Use_Deep)
        keepMethod = KeepDeep;
    else if (settings.Use_Old)
        keepMethod = KeepOld;
}

// The replacement test of a collision for Deep, Big1 and BigAll; New and
// Old are decided by the callers.
bool NewResultWins(const TtEntry& old, int depth, uint32_t nodes) {
    if (keepMethod == KeepDeep) return DepthOf(old) <= depth;
    if (keepMethod == KeepBig1 || keepMethod == KeepBigAll) return old.word[3] <= nodes;
    return false;
}

// The block comes from the host, aligned for large pages (every probe lands
// on a random slot, so with small pages nearly every probe would also miss
// the TLB).
TtEntry* AllocateTable(size_t bytes) {
    void* block = CurrentHost().AllocateTable(bytes);
    if (block == nullptr) FatalAllocationFailure();
    return static_cast<TtEntry*>(block);
}

}  // namespace

void InitTransTable(int32_t sizeBits) {
    // 1. Defaults.
    tableSwitches = TableSwitches{};
    int b = sizeBits ? sizeBits : defaultSizeBits;
    ChooseKeepMethod();

    // 2. The report of the switches, the settings and the size, given
    // before the allocation so that a failure shows what was asked for.
    const size_t entries = size_t(1) << b;
    TableReport report{};
    report.transpo = transpo;
    report.ref = ref;
    report.twoLevelTable = twoLevelTable;
    report.ttValue = ttValue;
    report.ttMove = ttMove;
    report.timeStamp = timeStamp;
    report.useFlag = useFlag;
    report.sizeBits = b;
    report.ageLimit = ageLimit;
    report.keepMethod = keepMethodNames[keepMethod];
    report.entries = entries;
    report.entryBytes = int(sizeof(TtEntry));
    CurrentHost().TableMade(report);

    // 3. A fresh block; the old one goes first so both never coexist.
    CurrentHost().ReleaseTable(transTable);
    transTable = nullptr;
    transTable = AllocateTable(entries * sizeof(TtEntry));
    for (size_t i = 0; i < entries; i++) transTable[i].word[0] = 0;

    // 4. The first level is half the block; the check bits start above the
    // index and must clear the flag and depth bits of word 0.
    CurrentHost().TableReady();
    nrTtBits = uint8_t(b - 1);
    if (nrTtBits < minimumTtBits) {
        MessageData data;
        data.number[0] = minimumTtBits;
        TellFatal(MessageId::TableTooSmall, data);
    }
}

// The GUI's "memory" is a ceiling: the largest table of the supported sizes
// whose bytes fit in that many megabytes (2^20 bytes each), and the
// smallest one when even that does not fit.
int MemoryCommandBits(int megabytes) {
    static const int supportedBits[] = {23, 22, 20, 19, 18, 17, 16};
    const int64_t limit = int64_t(megabytes) << 20;
    for (int bits : supportedBits)
        if ((int64_t(1) << bits) * int64_t(sizeof(TtEntry)) <= limit) return bits;
    return 16;
}

int TtProbe(TtHit& hit) {
    TINHAWK_CHECK(transTable != nullptr, "TtProbe", "no table allocated");
    uint64_t key = hashHistory[gamePly];
    uint32_t k0 = KeyLow(key), k1 = KeyHigh(key);
    hit.depth = -1;

    // 1. The first slot, then (only past a live other position) the
    // second one.
    ttReads++;
    const TtEntry* entry = TtFirstSlot(key);
    if (!IsFilled(*entry)) return 0;
    if (!HoldsPosition(*entry, k0, k1)) {
        if (!twoLevelTable) return 0;
        ttReads++;
        entry++;
        if (!HoldsPosition(*entry, k0, k1)) return 0;
    }

    // 2. Unpack; mate scores come back relative to the root.
    ttHits++;
    const uint32_t w2 = entry->word[2];
    int d = int(gamePly) - int(startPly);
    int score = ScoreField(w2);
    if (score >= mateThreshold)
        score -= d;
    else if (score <= -mateThreshold)
        score += d;

    hit.depth = int8_t(DepthOf(*entry));
    hit.flag = BoundOf(*entry);
    hit.value = int16_t(score);
    hit.nodes = entry->word[3];

    uint8_t flags = moveKindFlags[KindField(w2)];
    Move& m = hit.move;
    m.from = boardSquare[FromField(w2)];
    m.to = boardSquare[ToField(w2)];
    m.flags = flags;
    m.promotion = (flags & PROMOTION) ? uint8_t(promotionPiece[PromotionField(w2)] | sideToMove) : 0;
    if (!(flags & CAPTURE))
        m.captured = 0;
    else if (flags & EN_PASSANT)
        m.captured = uint8_t(PAWN | (sideToMove == BLACK ? WHITE : BLACK));
    else
        m.captured = board[m.to];
    return 1;
}

void TtStore(int depth, Bound flag, const Move& move, int16_t score, uint32_t nodes) {
    TINHAWK_CHECK(transTable != nullptr, "TtStore", "no table allocated");
    uint64_t key = hashHistory[gamePly];
    uint32_t k0 = KeyLow(key), k1 = KeyHigh(key);
    uint32_t mask = IndexMask();
    int storedDepth = depth < 0 ? 0 : (depth > 31 ? 31 : depth);

    // 1. The new entry; mate scores are kept relative to this node.
    ttWrites++;
    int d = int(gamePly) - int(startPly);
    int s = score;
    if (s >= mateThreshold)
        s += d;
    else if (s <= -mateThreshold)
        s -= d;
    // Only the 15 bits of the field exist: a bound pushed past them by the
    // distance must not wrap into a score of the other sign.
    int coded = s + scoreOffset;
    if (coded < 0) coded = 0;
    if (coded > int(scoreMask)) coded = int(scoreMask);

    TtEntry fresh;
    fresh.word[0] = PackWord0(k0, mask, storedDepth, flag);
    fresh.word[1] = k1;
    fresh.word[2] = PackWord2(compactSquare[move.from < squareEntries ? move.from : 0],
                              compactSquare[move.to < squareEntries ? move.to : 0],
                              promotionIndex[move.promotion], moveKindIndex[move.flags], coded);
    fresh.word[3] = nodes;
    fresh.word[4] = StampWord();

    // 2. An empty slot or the same position: always the newest result.
    TtEntry& first = *TtFirstSlot(key);
    if (!IsFilled(first) || HoldsPosition(first, k0, k1)) {
        first = fresh;
        return;
    }

    // 3. Another position holds the first slot.
    bool stale = timeStamp && IsStale(first);

    if (!twoLevelTable) {
        // 4. One level.
        if (stale) {
            first = fresh;
            return;
        }
        ttCollisions++;
        bool replace = (useFlag && flag == ExactScore && BoundOf(first) != ExactScore) ||
                       keepMethod == KeepNew || NewResultWins(first, storedDepth, nodes);
        if (replace) first = fresh;
        return;
    }

    // 5. Two levels: a result that wins the first slot pushes the old one
    // into the second; one that loses goes to the second itself.
    TtEntry& second = (&first)[1];
    if (stale) {
        second = first;
        first = fresh;
        return;
    }
    ttCollisions++;
    if (NewResultWins(first, storedDepth, nodes)) {
        second = first;
        first = fresh;
    } else {
        second = fresh;
    }
}

void ClearStaleEntries() {
    const size_t entries = size_t(2) << nrTtBits;
    for (size_t i = 0; i < entries; i++) {
        TtEntry& entry = transTable[i];
        if (InUse(i) && IsFilled(entry) && IsStale(entry)) entry.word[0] = 0;
    }
}

size_t CountFilledEntries() {
    const size_t entries = size_t(2) << nrTtBits;
    size_t filled = 0;
    for (size_t i = 0; i < entries; i++)
        if (InUse(i) && IsFilled(transTable[i])) filled++;
    return filled;
}

double FilledPercentage(size_t filled) { return double(filled) * 100.0 / double(SlotsInUse()); }

size_t ExpectedCollisions(size_t n) {
    double slots = double(SlotsInUse());
    double x = double(n);
    return (size_t)(x - slots * (1.0 - std::exp(-x / slots)));
}
