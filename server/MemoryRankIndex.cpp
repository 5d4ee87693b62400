/*
 * Answers ranks from memory: load fills the cache from the store, and apply then updates it batch
 * by batch.
 */
#include "MemoryRankIndex.h"

#include "BoardStore.h"

#include <mutex>

namespace velnor::server {

void MemoryRankIndex::load(BoardStore& store)
{
    // Filled before locking, so readers keep the old ranks meanwhile and a read that throws
    // changes nothing.
    RankCache fresh;
    const std::int64_t version = store.forEachKey([&fresh](const BoardKey& k) { fresh.append(k); });
    std::unique_lock lock(mutex_);
    cache_ = std::move(fresh);
    version_ = version;
}

void MemoryRankIndex::apply(const std::vector<BoardChange>& changes, std::int64_t version)
{
    std::unique_lock lock(mutex_);
    for (const BoardChange& c : changes) {
        if (c.removed)
            cache_.erase(*c.removed);
        cache_.insert(c.added);
    }
    version_ = version;
}

RankIndex::Answer MemoryRankIndex::rankOf(const BoardKey& key) const
{
    std::shared_lock lock(mutex_);
    // Both are read under one lock, so the version matches the rank.
    return Answer{cache_.rankOf(key), version_};
}

std::int64_t MemoryRankIndex::size() const
{
    std::shared_lock lock(mutex_);
    return cache_.size();
}

} // namespace velnor::server
