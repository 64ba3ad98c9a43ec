// SPDX-License-Identifier: GPL-3.0-or-later
// The transposition table every searcher of one engine shares. Its block
// comes from the host; buckets of four entries fill one cache line, so that
// a probe touches one line, which the searcher fetches ahead as soon as it
// knows the key.
//
// Threads read and write entries without a lock. Each entry is two 64-bit
// words, relaxed atomics: the data, and the key XOR the data. A probe takes
// an entry only when the two words XOR to its key, so a torn entry (one
// word of one write, the other of another) reads as a miss rather than as
// another position's result. The race that remains is benign and defined:
// two writers of one entry, the last one wins.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/host.h"

namespace full {

enum Bound : uint8_t { BoundNone = 0, BoundUpper = 1, BoundLower = 2, BoundExact = 3 };

struct TableHit {
    uint16_t move;  // a Move's data; any value, checked before it is played
    int16_t score;  // as stored: mate scores counted from the stored node
    int16_t eval;   // the static evaluation (0 for a node in check)
    int8_t depth;
    Bound bound;
};

class TranspositionTable {
public:
    TranspositionTable() = default;
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // A block of this many megabytes from the host, cleared; the old block
    // is given back first. False (and no table: every probe misses) when the
    // host has none that large.
    bool Resize(Host& host, std::size_t megabytes);
    // The block back to its host; the table is empty and holds nothing.
    void Release();
    std::size_t Megabytes() const { return megabytes_; }
    bool Empty() const { return buckets_ == nullptr; }

    // Forgets every entry (a new game); no search may run.
    void Clear();
    // A new search: entries of earlier ones become the first to go.
    void NewSearch() { age_ = uint8_t((age_ + 1) & 63); }

    bool Probe(uint64_t key, TableHit& hit) const;
    void Store(uint64_t key, uint16_t move, int score, int eval, int depth, Bound bound);
    void Prefetch(uint64_t key) const {
        if (buckets_ != nullptr) __builtin_prefetch(&BucketOf(key));
    }
    // Thousandths of the entries of a sample that this search has written.
    int Use() const;

private:
    static constexpr int bucketEntries = 4;
    struct Entry {
        std::atomic<uint64_t> check;  // key ^ data
        std::atomic<uint64_t> data;
    };
    struct alignas(64) Bucket {
        Entry entry[bucketEntries];
    };
    static_assert(sizeof(Bucket) == 64);

    Bucket& BucketOf(uint64_t key) const {
        // The high half of key * count: every bucket index, evenly, for a
        // count that need not be a power of two.
        return buckets_[std::size_t((unsigned __int128)key * count_ >> 64)];
    }

    // Takes a block of the host's as the table (nothing when it is null).
    void Adopt(Host& host, void* block, std::size_t megabytes);

    Host* host_ = nullptr;
    void* block_ = nullptr;
    Bucket* buckets_ = nullptr;
    uint64_t count_ = 0;
    std::size_t megabytes_ = 0;
    uint8_t age_ = 0;
};

}  // namespace full
