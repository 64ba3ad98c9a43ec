// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength search's transposition table. It lives in the block the
// classic table allocated (transTable, 2^b entries of 20 bytes), so that
// both modes keep the same memory limit and this mode allocates nothing.
//
// Layout of the block: a 64-byte header whose first word is a stamp, then
// buckets of two 16-byte entries (one 32-byte half of a cache line per
// probe). The classic InitTransTable writes 0 into the first word of every
// 20-byte entry it allocates, the header's stamp included; a missing stamp
// therefore means a fresh block (new game, "memory"), and this table clears
// it before its first use.
//
// An entry: the whole 64-bit key (so a stale or foreign entry never passes
// for this position), the packed move, the score, the static evaluation,
// the depth, and the bound with the age of the search that stored it.
#include <cstring>

#include "fullold/full.h"

namespace fullold {

namespace {

struct Entry {
    uint64_t key;
    uint16_t move;
    int16_t score;
    int16_t eval;
    int8_t depth;
    uint8_t boundAge;  // bound in bits 0-1, age above
};
static_assert(sizeof(Entry) == 16);

constexpr int bucketSize = 2;
struct Bucket {
    Entry entry[bucketSize];
};

constexpr uint32_t stamp = 0x46554C4Cu;  // any non-zero word
constexpr std::size_t headerBytes = 64;

Bucket* buckets = nullptr;
uint64_t bucketMask = 0;
uint8_t age = 0;

std::size_t BlockBytes() { return (std::size_t(2) << nrTtBits) * sizeof(TtEntry); }

}  // namespace

void ClearTable() {
    if (!buckets) return;
    memset(static_cast<void*>(buckets), 0, (bucketMask + 1) * sizeof(Bucket));
}

void PrepareTable() {
    if (transTable == nullptr) {
        buckets = nullptr;
        return;
    }
    uint32_t* header = reinterpret_cast<uint32_t*>(transTable);
    if (*header != stamp || buckets != reinterpret_cast<Bucket*>(reinterpret_cast<char*>(transTable) + headerBytes)) {
        const std::size_t room = (BlockBytes() - headerBytes) / sizeof(Bucket);
        std::size_t count = 1;
        while (count * 2 <= room) count *= 2;
        buckets = reinterpret_cast<Bucket*>(reinterpret_cast<char*>(transTable) + headerBytes);
        bucketMask = count - 1;
        ClearTable();
        *header = stamp;
        age = 0;
    }
    age = uint8_t((age + 1) & 63);
}

int TableUse() {
    if (!buckets) return 0;
    const std::size_t sample = bucketMask + 1 < 500 ? bucketMask + 1 : 500;
    std::size_t used = 0;
    for (std::size_t i = 0; i < sample; i++)
        for (const Entry& e : buckets[i].entry)
            if ((e.boundAge & 3) != boundNone && (e.boundAge >> 2) == age) used++;
    return int(used * 1000 / (sample * bucketSize));
}

void PrefetchTable(uint64_t key) {
    if (buckets) __builtin_prefetch(&buckets[key & bucketMask]);
}

bool ProbeTable(uint64_t key, TableHit& hit) {
    if (!buckets || !features.table) return false;
    Bucket& bucket = buckets[key & bucketMask];
    for (Entry& e : bucket.entry) {
        if (e.key == key && (e.boundAge & 3) != boundNone) {
            hit.move = e.move;
            hit.score = e.score;
            hit.eval = e.eval;
            hit.depth = e.depth;
            hit.bound = e.boundAge & 3;
            return true;
        }
    }
    return false;
}

void StoreTable(uint64_t key, uint16_t move, int score, int eval, int depth, uint8_t bound) {
    if (!buckets || !features.table) return;
    Bucket& bucket = buckets[key & bucketMask];
    // The same position's entry, else the least valuable one: from an
    // older search first, then the shallowest.
    Entry* slot = nullptr;
    int worst = 1 << 20;
    for (Entry& e : bucket.entry) {
        if (e.key == key) {
            slot = &e;
            break;
        }
        const int value = e.depth - ((e.boundAge >> 2) != age ? 256 : 0);
        if (value < worst) {
            worst = value;
            slot = &e;
        }
    }
    // A shallower bound does not push out a deeper result of this position,
    // though its move is still news.
    if (slot->key == key && bound != boundExact && depth + 2 < slot->depth) {
        if (move) slot->move = move;
        return;
    }
    if (slot->key != key || move) slot->move = move;
    slot->key = key;
    slot->score = int16_t(score);
    slot->eval = int16_t(eval);
    slot->depth = int8_t(depth);
    slot->boundAge = uint8_t(bound | (age << 2));
}

uint16_t PackMove(const Move& move) {
    if (move.from == 0) return 0;
    auto compact = [](Square s) { return (RankOf(s) - 1) * 8 + FileOf(s) - 1; };
    const int promotion = move.flags & PROMOTION ? pieceKindTable.kind[move.promotion] : 0;
    return uint16_t(compact(move.from) | (compact(move.to) << 6) | (promotion << 12));
}

}  // namespace fullold
