// SPDX-License-Identifier: GPL-3.0-or-later
// The shared transposition table. An entry's data word: the move (bits
// 0-15), the score (16-31), the static evaluation (32-47), the depth
// (48-55), the bound (56-57) and the age of the search that stored it
// (58-63). Its check word is the key XOR the data (see table.h).
#include "full/table.h"

#include <memory>

namespace full {

namespace {

constexpr uint64_t Pack(uint16_t move, int score, int eval, int depth, Bound bound, uint8_t age) {
    return uint64_t(move) | uint64_t(uint16_t(int16_t(score))) << 16 | uint64_t(uint16_t(int16_t(eval))) << 32 |
           uint64_t(uint8_t(int8_t(depth))) << 48 | uint64_t(bound) << 56 | uint64_t(age) << 58;
}

constexpr uint16_t MoveOf(uint64_t data) { return uint16_t(data); }
constexpr int16_t ScoreOf(uint64_t data) { return int16_t(uint16_t(data >> 16)); }
constexpr int16_t EvalOf(uint64_t data) { return int16_t(uint16_t(data >> 32)); }
constexpr int8_t DepthOf(uint64_t data) { return int8_t(uint8_t(data >> 48)); }
constexpr Bound BoundOf(uint64_t data) { return Bound((data >> 56) & 3); }
constexpr uint8_t AgeOf(uint64_t data) { return uint8_t(data >> 58); }

static_assert(ScoreOf(Pack(0, -32000, 0, 0, BoundNone, 0)) == -32000);
static_assert(EvalOf(Pack(0, 0, -1234, 0, BoundNone, 0)) == -1234);
static_assert(DepthOf(Pack(0, 0, 0, -1, BoundExact, 63)) == -1);
static_assert(BoundOf(Pack(0xffff, -1, -1, -1, BoundLower, 63)) == BoundLower);
static_assert(AgeOf(Pack(0xffff, -1, -1, -1, BoundLower, 63)) == 63);

constexpr std::size_t megabyte = std::size_t(1) << 20;

}  // namespace

TranspositionTable::~TranspositionTable() { Release(); }

void TranspositionTable::Release() {
    if (block_ != nullptr) host_->ReleaseTable(block_);
    host_ = nullptr;
    block_ = nullptr;
    buckets_ = nullptr;
    count_ = 0;
    megabytes_ = 0;
}

bool TranspositionTable::Resize(Host& host, std::size_t megabytes) {
    if (megabytes == 0 || megabytes > (std::size_t(1) << 40) / megabyte) return false;
    const std::size_t bytes = megabytes * megabyte;
    // The new block while the old one is still held, so that a refusal
    // keeps the old table; when memory allows only one of them, the old one
    // goes first, and comes back if the new one still cannot be had.
    void* block = host.AllocateTable(bytes);
    if (block == nullptr && block_ != nullptr) {
        Host& oldHost = *host_;
        const std::size_t oldMegabytes = megabytes_;
        Release();
        block = host.AllocateTable(bytes);
        if (block == nullptr) {
            Adopt(oldHost, oldHost.AllocateTable(oldMegabytes * megabyte), oldMegabytes);
            return false;
        }
    }
    if (block == nullptr) return false;
    Release();
    Adopt(host, block, megabytes);
    return true;
}

void TranspositionTable::Adopt(Host& host, void* block, std::size_t megabytes) {
    if (block == nullptr) return;
    host_ = &host;
    block_ = block;
    count_ = megabytes * megabyte / sizeof(Bucket);
    // The host aligns the block to a large page; the buckets' lifetime
    // begins here, every word zero.
    buckets_ = static_cast<Bucket*>(block);
    std::uninitialized_value_construct_n(buckets_, count_);
    megabytes_ = megabytes;
    age_ = 0;
}

void TranspositionTable::Clear() {
    for (uint64_t i = 0; i < count_; i++)
        for (Entry& e : buckets_[i].entry) {
            e.check.store(0, std::memory_order_relaxed);
            e.data.store(0, std::memory_order_relaxed);
        }
    age_ = 0;
}

bool TranspositionTable::Probe(uint64_t key, TableHit& hit) const {
    if (buckets_ == nullptr) return false;
    const Bucket& bucket = BucketOf(key);
    for (const Entry& e : bucket.entry) {
        const uint64_t data = e.data.load(std::memory_order_relaxed);
        if ((e.check.load(std::memory_order_relaxed) ^ data) != key || BoundOf(data) == BoundNone) continue;
        hit.move = MoveOf(data);
        hit.score = ScoreOf(data);
        hit.eval = EvalOf(data);
        hit.depth = DepthOf(data);
        hit.bound = BoundOf(data);
        return true;
    }
    return false;
}

void TranspositionTable::Store(uint64_t key, uint16_t move, int score, int eval, int depth, Bound bound) {
    if (buckets_ == nullptr) return;
    Bucket& bucket = BucketOf(key);
    // The same position's entry, else the least valuable one: from an
    // older search first, then the shallowest.
    Entry* slot = nullptr;
    uint64_t slotData = 0;
    bool same = false;
    int worst = 1 << 20;
    for (Entry& e : bucket.entry) {
        const uint64_t data = e.data.load(std::memory_order_relaxed);
        if ((e.check.load(std::memory_order_relaxed) ^ data) == key && BoundOf(data) != BoundNone) {
            slot = &e;
            slotData = data;
            same = true;
            break;
        }
        const int value = DepthOf(data) - (AgeOf(data) != age_ || BoundOf(data) == BoundNone ? 256 : 0);
        if (value < worst) {
            worst = value;
            slot = &e;
            slotData = data;
        }
    }
    if (same) {
        // A shallower bound does not push out a deeper result of this
        // position, though its move is still news.
        if (bound != BoundExact && depth + 2 < DepthOf(slotData)) {
            if (move != 0 && move != MoveOf(slotData)) {
                const uint64_t data = (slotData & ~uint64_t(0xffff)) | move;
                slot->check.store(key ^ data, std::memory_order_relaxed);
                slot->data.store(data, std::memory_order_relaxed);
            }
            return;
        }
        // No move found here this time: the one stored stays.
        if (move == 0) move = MoveOf(slotData);
    }
    const uint64_t data = Pack(move, score, eval, depth, bound, age_);
    slot->check.store(key ^ data, std::memory_order_relaxed);
    slot->data.store(data, std::memory_order_relaxed);
}

int TranspositionTable::Use() const {
    if (buckets_ == nullptr) return 0;
    const uint64_t sample = count_ < 250 ? count_ : 250;
    uint64_t used = 0;
    for (uint64_t i = 0; i < sample; i++)
        for (const Entry& e : buckets_[i].entry) {
            const uint64_t data = e.data.load(std::memory_order_relaxed);
            if (BoundOf(data) != BoundNone && AgeOf(data) == age_) used++;
        }
    return int(used * 1000 / (sample * bucketEntries));
}

}  // namespace full
