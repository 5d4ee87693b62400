#pragma once

#include "RankIndex.h"

#include <shared_mutex>

namespace velnor::server {

// The rank index of a single server: a RankCache under a reader-writer lock.
// Only right while this process is the board's one writer (the store's lock).
class MemoryRankIndex : public RankIndex {
public:
    void load(BoardStore& store) override;
    void apply(const std::vector<BoardChange>& changes, std::int64_t version) override;
    Answer rankOf(const BoardKey& key) const override;
    std::int64_t size() const;

private:
    mutable std::shared_mutex mutex_;
    RankCache cache_;
    std::int64_t version_ = 0;
};

} // namespace velnor::server
