#include "RankCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

using velnor::server::BoardKey;
using velnor::server::RankCache;

namespace {

// Ranks the slow way: position in a sorted set.
std::int64_t modelRank(const std::set<BoardKey>& model, const BoardKey& key)
{
    return static_cast<std::int64_t>(std::distance(model.begin(), model.find(key))) + 1;
}

void expectSameRanks(const RankCache& cache, const std::set<BoardKey>& model)
{
    ASSERT_EQ(cache.size(), static_cast<std::int64_t>(model.size()));
    std::int64_t rank = 1;
    for (const BoardKey& k : model)
        ASSERT_EQ(cache.rankOf(k), rank++) << "key " << k.negScore << "/" << k.seq;
}

// Tiny blocks split and merge every few operations; the default size shows
// the loaded, mostly full layout.
class RankCacheRandomTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RankCacheRandomTest, FollowsASortedModelThroughInsertsAndErases)
{
    RankCache cache(GetParam());
    std::set<BoardKey> model;
    std::mt19937 rng(20240611);
    std::int64_t seq = 0;

    // Load a board in order first, as at start-up: few distinct scores, so most keys tie on score.
    for (int i = 0; i < 1500; ++i) {
        const BoardKey k{-static_cast<std::int64_t>(rng() % 50), ++seq};
        model.insert(k);
    }
    for (const BoardKey& k : model)
        cache.append(k);
    expectSameRanks(cache, model);

    for (int step = 0; step < 6000; ++step) {
        // Erase a little more often than insert in the middle third, so the
        // board shrinks through merges and then grows again.
        const bool shrinking = step >= 2000 && step < 4000;
        const bool erase = !model.empty() && rng() % 100 < (shrinking ? 70u : 35u);
        if (erase) {
            auto it = model.begin();
            std::advance(it, static_cast<long>(rng() % model.size()));
            const BoardKey k = *it;
            model.erase(it);
            cache.erase(k);
            EXPECT_FALSE(cache.rankOf(k).has_value());
        } else {
            // A player's better game: later seq, any score (also beyond the current ends).
            const BoardKey k{-static_cast<std::int64_t>(rng() % 60) + 5, ++seq};
            model.insert(k);
            cache.insert(k);
            ASSERT_EQ(cache.rankOf(k), modelRank(model, k));
        }
        if (step % 500 == 0)
            expectSameRanks(cache, model);
    }
    expectSameRanks(cache, model);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, RankCacheRandomTest,
                         ::testing::Values(std::size_t{1}, std::size_t{3}, std::size_t{8},
                                           RankCache::kDefaultBlockSize));

TEST(RankCache, EmptiesAndRefills)
{
    RankCache cache(2);
    EXPECT_FALSE(cache.rankOf(BoardKey{0, 1}).has_value());
    for (std::int64_t s = 1; s <= 20; ++s)
        cache.insert(BoardKey{-s, s}); // each better than the last: always at the front
    EXPECT_EQ(cache.rankOf(BoardKey{-20, 20}), 1);
    EXPECT_EQ(cache.rankOf(BoardKey{-1, 1}), 20);
    for (std::int64_t s = 1; s <= 20; ++s)
        cache.erase(BoardKey{-s, s});
    EXPECT_EQ(cache.size(), 0);
    cache.insert(BoardKey{5, 99});
    EXPECT_EQ(cache.rankOf(BoardKey{5, 99}), 1);
    cache.clear();
    EXPECT_EQ(cache.size(), 0);
    cache.append(BoardKey{7, 1});
    EXPECT_EQ(cache.rankOf(BoardKey{7, 1}), 1);
}

TEST(RankCache, RefusesWhatWouldPutItOutOfStepWithTheBoard)
{
    RankCache cache(4);
    cache.append(BoardKey{-10, 3});
    cache.append(BoardKey{-10, 4});
    cache.append(BoardKey{-5, 1});
    EXPECT_THROW(cache.append(BoardKey{-5, 1}), std::invalid_argument) << "equal key";
    EXPECT_THROW(cache.append(BoardKey{-10, 9}), std::invalid_argument) << "out of order";
    EXPECT_THROW(cache.insert(BoardKey{-10, 4}), std::logic_error) << "already there";
    EXPECT_THROW(cache.erase(BoardKey{-10, 5}), std::logic_error) << "between two keys";
    EXPECT_THROW(cache.erase(BoardKey{0, 0}), std::logic_error) << "behind every key";
    EXPECT_EQ(cache.size(), 3);
    EXPECT_EQ(cache.rankOf(BoardKey{-5, 1}), 3);
    // Scores are stored negated 32-bit values; both ends must order correctly.
    cache.insert(BoardKey{-std::int64_t{2147483647}, 50});
    cache.insert(BoardKey{std::int64_t{2147483648}, 51});
    EXPECT_EQ(cache.rankOf(BoardKey{-std::int64_t{2147483647}, 50}), 1);
    EXPECT_EQ(cache.rankOf(BoardKey{std::int64_t{2147483648}, 51}), 5);
}

} // namespace
