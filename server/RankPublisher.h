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
    // Moves the change stamp alone: for a batch that changed names only and
    // could not be published, on an index that is otherwise current.
    virtual void moveStamp() = 0;

    // A rebuild is made aside, while every server goes on writing, then takes
    // the index's place in one step; one server at a time. Every call throws
    // StoreError when the index can't be reached.
    // False when another server is at it already.
    virtual bool claimRebuild() = 0;
    // Fills the aside copy from one snapshot of the store; the version it is at.
    virtual std::int64_t buildAside(BoardStore& store) = 0;
    // Brings the aside copy forward by changes the board made since.
    virtual void applyAside(const std::vector<BoardChange>& changes) = 0;
    // Under the store's write order: the aside copy becomes the index, at
    // `version`. False, changing nothing, when the claim was lost meanwhile.
    virtual bool finishRebuild(std::int64_t version) = 0;
    // Drops the aside copy and the claim.
    virtual void abandonRebuild() = 0;
};

} // namespace velnor::server
