#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velnor::server {

// A place on the board: the key of the index best_board. Smaller is better.
struct BoardKey {
    std::int64_t negScore = 0;
    std::int64_t seq = 0;

    auto operator<=>(const BoardKey&) const = default;
};

// The ranks of the board in memory, so that a new score does not count the
// rows ahead of the player in the database (O(rank) there).
//
// Keys are kept sorted in blocks of blockSize to 2 * blockSize keys (a lone
// block may be smaller), with a Fenwick tree over the block sizes: rank,
// insert and erase are O(log N) plus a move of at most one block. 16 bytes a
// player, about a quarter of a node-based order-statistic tree, and a board
// read in index order loads in one pass.
//
// Not thread-safe; the owner guards it.
class RankCache {
public:
    static constexpr std::size_t kDefaultBlockSize = 512;

    explicit RankCache(std::size_t blockSize = kDefaultBlockSize);

    void clear();
    // Loading: keys must come strictly ascending (throws std::invalid_argument).
    void append(const BoardKey& key);
    // Both throw std::logic_error if the key is already there / not there:
    // the cache would no longer be the board.
    void insert(const BoardKey& key);
    void erase(const BoardKey& key);

    // 1 for the best key; nullopt if the key is not on the board.
    std::optional<std::int64_t> rankOf(const BoardKey& key) const;
    std::int64_t size() const { return size_; }

private:
    using Block = std::vector<BoardKey>;

    // The first block whose last key is not below `key`; blocks_.size() if none.
    std::size_t blockFor(const BoardKey& key) const;
    // Keys in blocks before block i.
    std::int64_t keysBefore(std::size_t i) const;
    void fenwickAdd(std::size_t i, std::int64_t delta);
    void rebuildFenwick();
    // Splits block i if it outgrew 2 * blockSize, or merges it into a
    // neighbour once under blockSize / 2; empty blocks go.
    void rebalance(std::size_t i);

    std::size_t blockSize_;
    std::vector<Block> blocks_;
    std::vector<std::int64_t> fenwick_; // 1-based sums over block sizes, stored from index 0
    std::int64_t size_ = 0;
};

} // namespace velnor::server
