#pragma once

#include "RankIndex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velnor::server {

class BoardStore;

// A rank index shared by several servers, kept by the store that orders
// their commits. Every call comes under the store's write order (no server
// commits until it returns), so the index sees batches exactly in commit
// order; a batch it misses (a server killed between COMMIT and publishing, an
// index that was down) shows as a version that is not the one before.
class RankPublisher {
public:
    virtual ~RankPublisher() = default;

    // Names the board (one index server may hold several); called once, first.
    virtual void bind(const std::string& board) = 0;
    // After the COMMIT that took the board from version `before` to `version`.
    // False, changing nothing, when the index was not at `before`. Throws
    // StoreError when the index can't be reached.
    virtual bool publish(const std::vector<BoardChange>& changes, std::int64_t before, std::int64_t version) = 0;
    // Whether the index holds the board at `version`.
    virtual bool atVersion(std::int64_t version) = 0;
    // Makes the index the board, from one snapshot of the store.
    virtual void rebuild(BoardStore& store) = 0;
};

} // namespace velnor::server
