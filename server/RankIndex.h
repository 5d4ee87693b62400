#pragma once

#include "RankCache.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velnor::server {

class BoardStore;

// A change a committed batch made to the board.
struct BoardChange {
    std::optional<BoardKey> removed;
    BoardKey added;
};

// Ranks of the board's keys, kept apart from the store because counting rows
// ahead is O(rank) in a database. Versioned like the board (BoardStore): a
// rank is only given for the version the caller read its rows at, so the rank
// and the rows around it always agree.
class RankIndex {
public:
    struct Answer {
        std::optional<std::int64_t> rank; // none: the key is not in the index
        std::int64_t version = 0;         // the version the index is at
    };

    virtual ~RankIndex() = default;

    // Fills the index from the store's board.
    virtual void load(BoardStore& store) = 0;
    // Called after COMMIT only, with the version the store reported.
    virtual void apply(const std::vector<BoardChange>& changes, std::int64_t version) = 0;
    virtual Answer rankOf(const BoardKey& key) const = 0;
    // A shared index only: a value that changes with every batch any server
    // commits (renames too), so that rows read under it stay current while it
    // stays; none when there is no such value to be had.
    virtual std::optional<std::int64_t> changeStamp() const { return std::nullopt; }
    // The same, handed to `done` (maybe on another thread) without the caller
    // waiting on the network for it.
    virtual void changeStampAsync(std::function<void(std::optional<std::int64_t>)> done) const { done(changeStamp()); }
    // Lets no call above outlive the caller: answers what is under way, then takes no more.
    virtual void stopAsync() {}
};

} // namespace velnor::server
