/*
 * Checks two pools that keep stacks of spare values per key and limit both the keys and the values
 * under each. When the keys are full, a new one gets in only if its price, or its summed cost in
 * the accumulating pool, is above that of the cheapest held key, which is then evicted with its
 * values.
 */
#include "orvanta/pool/cache_pools.h"

#include "base/text/text.h"

namespace orvanta {
namespace {

using testing::ElementsAre;

class CachePools : public testing::Test {
 protected:
  void Watch(CachePool<std::string, int>& pool) {
    pool.CacheEvict = [this](const std::string& key, const std::vector<int>& values, uint64_t price) {
      evicted.push_back(Format("{0} [{1}] at {2}", key, Join(values, " "), price));
    };
  }

  std::vector<std::string> evicted;
};

TEST_F(CachePools, OnlyADearerKeyDisplacesTheCheapest) {
  PricedCachePool<std::string, int> pool(2, 2);
  Watch(pool);
  pool.TryPutValue("b", 1, 3);
  pool.TryPutValue("a", 2, 9);
  pool.TryPutValue("a", 3, 9);
  EXPECT_FALSE(pool.TryPutValue("a", 4, 3)) << "its stack is full, but it takes the price";
  EXPECT_FALSE(pool.TryPutValue("c", 5, 3));
  EXPECT_TRUE(pool.TryPutValue("c", 6, 4));
  // With a and b both at 3, it is a that goes, and its values are listed from the last put to the
  // first.
  EXPECT_THAT(evicted, ElementsAre("a [3 2] at 3"));

  EXPECT_EQ(pool.TryGetValue("c"), 6);
  EXPECT_EQ(pool.TryGetValue("c"), std::nullopt);
  // An emptied key still holds its place.
  EXPECT_EQ(pool.Count(), 2);
  EXPECT_EQ(pool.begin()->first.key, "b");

  EXPECT_THROW(pool.UpdateCapacity(0), Error);
  pool.UpdateCapacity(1);
  EXPECT_EQ(evicted.back(), "b [1] at 3");
}

// A key that gets into the priced pool comes with its value, whatever the limit; one put under a held key does not.
TEST_F(CachePools, ANewKeyOfAPricedPoolKeepsItsFirstValueEvenWithNoRoomForSpares) {
  PricedCachePool<std::string, int> priced(2, 0);
  EXPECT_TRUE(priced.TryPutValue("a", 1, 3));
  EXPECT_FALSE(priced.TryPutValue("a", 2, 3));
  EXPECT_EQ(priced.TryGetValue("a"), 1);
  EXPECT_EQ(priced.TryGetValue("a"), std::nullopt);

  AccCostCachePool<std::string, int> accumulated(2, 0);
  EXPECT_TRUE(accumulated.TryPutValue("a", 1, 3)) << "held, though the value is not";
  EXPECT_EQ(accumulated.TryGetValue("a"), std::nullopt);
}

TEST_F(CachePools, CostsAddUpAcrossRefusalsAndEvictions) {
  AccCostCachePool<std::string, int> pool(1, 1);
  Watch(pool);
  pool.TryPutValue("a", 1, 5);
  EXPECT_FALSE(pool.TryPutValue("b", 2, 3));
  // The refused 3 is remembered: 3 + 3 = 6 beats the 5 of a. In turn a comes back with 5 + 2 = 7,
  // above 6.
  EXPECT_TRUE(pool.TryPutValue("b", 3, 3));
  EXPECT_TRUE(pool.TryPutValue("a", 4, 2));
  EXPECT_TRUE(pool.TryPutValue("a", 5, 1)) << "the key is held, though the value is not";
  EXPECT_THAT(evicted, ElementsAre("a [1] at 5", "b [3] at 6"));
  EXPECT_EQ(pool.TryGetValue("a"), 4);

  pool.Clear();
  pool.TryPutValue("c", 6, 2);
  // Had Clear kept the costs, a would stand at 8 + 1 = 9 and displace c; starting over at 1, it
  // does not.
  EXPECT_FALSE(pool.TryPutValue("a", 7, 1));
}

}  // namespace
}  // namespace orvanta
