/*
 * Tells which place a key holds in a sorted sequence without walking it. The sequence is cut into
 * sorted blocks: a lookup finds the block by its last key, takes the number of keys in earlier
 * blocks from a Fenwick tree and adds the position inside the block. Insert and erase change one
 * block, correct the tree for it and then let rebalance restore the block sizes. No block may stay
 * empty between calls, because the block search reads last keys.
 */
#include "RankCache.h"

#include <algorithm>
#include <stdexcept>

namespace velnor::server {

namespace {

// Lowest set bit: 12 (binary 1100) gives 4. For 0 it gives 0, which would stall the loop in
// fenwickAdd, hence the 1-based positions.
std::size_t lowBit(std::size_t n)
{
    return n & (~n + 1);
}

} // namespace

// At least 1: with 0, rebalance would split a one-key block and leave an empty half behind.
RankCache::RankCache(std::size_t blockSize) : blockSize_(std::max<std::size_t>(blockSize, 1)) {}

void RankCache::clear()
{
    blocks_.clear();
    fenwick_.clear();
    size_ = 0;
}

void RankCache::append(const BoardKey& key)
{
    if (size_ > 0 && !(blocks_.back().back() < key))
        throw std::invalid_argument("board keys must be loaded in ascending order");
    // Loading fills a block only to blockSize, half of what rebalance tolerates, so inserts after
    // loading have room before a split.
    if (blocks_.empty() || blocks_.back().size() >= blockSize_) {
        blocks_.emplace_back().reserve(blockSize_ + blockSize_ / 4);
        // The new node covers blocks (n - lowbit(n), n]; the new block itself is still empty.
        const std::size_t n = blocks_.size();
        // For n = 4 this sums blocks 1 to 3; for odd n it is 0. The fenwickAdd below then counts
        // the key itself.
        fenwick_.push_back(keysBefore(n - 1) - keysBefore(n - lowBit(n)));
    }
    blocks_.back().push_back(key);
    fenwickAdd(blocks_.size() - 1, 1);
    ++size_;
}

void RankCache::insert(const BoardKey& key)
{
    if (blocks_.empty()) {
        append(key);
        return;
    }
    // A key that falls between two blocks goes to the front of the later one.
    std::size_t i = blockFor(key);
    if (i == blocks_.size())
        --i; // behind every key: the last block takes it
    Block& b = blocks_[i];
    const auto it = std::lower_bound(b.begin(), b.end(), key);
    if (it != b.end() && *it == key)
        throw std::logic_error("board key is already in the rank cache");
    // Kept as an offset, since reserve may invalidate the iterator.
    const auto at = it - b.begin();
    // Grow by a quarter block rather than doubling: a full board stays near 16 bytes a key.
    if (b.size() == b.capacity())
        b.reserve(b.size() + blockSize_ / 4 + 1);
    b.insert(b.begin() + at, key);
    ++size_;
    fenwickAdd(i, 1);
    rebalance(i);
}

void RankCache::erase(const BoardKey& key)
{
    const std::size_t i = blockFor(key);
    if (i == blocks_.size())
        throw std::logic_error("board key is not in the rank cache");
    Block& b = blocks_[i];
    const auto it = std::lower_bound(b.begin(), b.end(), key);
    if (it == b.end() || *it != key)
        throw std::logic_error("board key is not in the rank cache");
    b.erase(it);
    --size_;
    fenwickAdd(i, -1);
    rebalance(i);
}

std::optional<std::int64_t> RankCache::rankOf(const BoardKey& key) const
{
    const std::size_t i = blockFor(key);
    if (i == blocks_.size())
        return std::nullopt;
    const Block& b = blocks_[i];
    const auto it = std::lower_bound(b.begin(), b.end(), key);
    if (it == b.end() || *it != key)
        return std::nullopt;
    // With two blocks of 512 keys in front and offset 3 inside the block, the rank is 1024 + 3 + 1
    // = 1028.
    return keysBefore(i) + (it - b.begin()) + 1;
}

std::size_t RankCache::blockFor(const BoardKey& key) const
{
    const auto it = std::partition_point(blocks_.begin(), blocks_.end(),
                                         [&key](const Block& b) { return b.back() < key; });
    return static_cast<std::size_t>(it - blocks_.begin());
}

std::int64_t RankCache::keysBefore(std::size_t i) const
{
    std::int64_t sum = 0;
    // For i = 6 this adds node 6 (blocks 5 and 6) and node 4 (blocks 1 to 4).
    for (std::size_t j = i; j > 0; j -= lowBit(j))
        sum += fenwick_[j - 1];
    return sum;
}

void RankCache::fenwickAdd(std::size_t i, std::int64_t delta)
{
    // For i = 4 among 8 blocks, nodes 5, 6 and 8 cover the block.
    for (std::size_t j = i + 1; j <= fenwick_.size(); j += lowBit(j))
        fenwick_[j - 1] += delta;
}

void RankCache::rebuildFenwick()
{
    const std::size_t n = blocks_.size();
    fenwick_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        fenwick_[i] = static_cast<std::int64_t>(blocks_[i].size());
    // Ascending order matters: a node must be complete before it is added to its parent.
    for (std::size_t j = 1; j <= n; ++j) {
        const std::size_t parent = j + lowBit(j);
        if (parent <= n)
            fenwick_[parent - 1] += fenwick_[j - 1];
    }
}

void RankCache::rebalance(std::size_t i)
{
    const auto split = [this](std::size_t at) {
        Block& b = blocks_[at];
        const auto half = static_cast<std::ptrdiff_t>(b.size() / 2);
        Block upper;
        upper.reserve(b.size() - static_cast<std::size_t>(half) + blockSize_ / 4);
        upper.assign(b.begin() + half, b.end());
        b.erase(b.begin() + half, b.end());
        // This may reallocate blocks_, so b must not be used afterwards.
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(at) + 1, std::move(upper));
    };

    const std::size_t n = blocks_[i].size();
    // With blockSize 512, 1025 keys split into 512 and 513, while a block of 255 merges.
    if (n > 2 * blockSize_) {
        split(i);
    } else if (n == 0) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (n < blockSize_ / 2 && blocks_.size() > 1) {
        // Merge with the next block (the previous one for the last block),
        // splitting again if that made one too big.
        const std::size_t lo = i + 1 < blocks_.size() ? i : i - 1;
        Block& a = blocks_[lo];
        Block& c = blocks_[lo + 1];
        a.insert(a.end(), c.begin(), c.end());
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(lo) + 1);
        // For example, 255 + 1024 = 1279 keys become 639 and 640.
        if (blocks_[lo].size() > 2 * blockSize_)
            split(lo);
    } else {
        return;
    }
    // Block positions have shifted, so single corrections no longer suffice.
    rebuildFenwick();
}

} // namespace velnor::server
