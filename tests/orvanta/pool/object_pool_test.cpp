/*
 * Checks that object pools hand out the last recycled object first, stop at their capacity and do
 * not give away an object that someone else still holds. A pool may have a function that makes
 * objects and one that resets them on return; typed pools are also reached by run-time type
 * through ObjectPool.
 */
#include "orvanta/pool/object_pool.h"

#include <set>

#include "support/common.h"

namespace orvanta {
namespace {

struct Pebble : Reflected {
  int number = 0;
};
struct Boulder : Pebble {};

Ref<Pebble> NumberedPebble(int number) {
  auto pebble = Make<Pebble>();
  pebble->number = number;
  return pebble;
}

TEST(ObjectPool, KeepsUpToItsCapacityAndHandsOutTheLastFirst) {
  std::vector<int> reset;
  // With no maker, an empty pool gives null. The third pebble finds the pool full and is dropped
  // without a reset, which is why reset ends as 1, 2.
  ObjectPoolBase<Pebble> pool(nullptr, [&](Pebble& pebble) { reset.push_back(pebble.number); }, 2);
  for (int number : {1, 2, 3}) pool.Recycle(NumberedPebble(number));
  pool.Recycle(nullptr);

  EXPECT_THAT(reset, testing::ElementsAre(1, 2));
  EXPECT_EQ(pool.Take()->number, 2);
  EXPECT_EQ(pool.Take()->number, 1);
  EXPECT_FALSE(pool.Take());
  EXPECT_THROW(pool.Untyped().Recycle(Make<Reflected>()), CastError);
}

TEST(ObjectPool, NeverHandsOutWhatIsStillHeld) {
  ObjectPoolOf<Pebble> pool([] { return nullptr; });
  Ref<Pebble> kept = NumberedPebble(1);
  pool.Recycle(kept);
  // The 0 marks a new pebble: kept is still referenced here, so it may not come out, and the
  // maker's null is replaced by a default object.
  EXPECT_EQ(pool.Take()->number, 0);

  pool.Recycle(kept);
  pool.Recycle(std::move(kept));
  const Ref<Pebble> first = pool.Take();
  EXPECT_EQ(first->number, 1);
  EXPECT_FALSE(Same(pool.Take(), first));
}

template <class Container>
size_t SizeAfterRecycling(typename Container::value_type item) {
  auto& pool = ObjectPoolOf<Container>::Default();
  auto container = pool.Take();
  // Weak, because a second strong reference would count as holding the container and keep it from
  // being handed out again.
  const Weak<Pooled<Container>> original = container;
  container->insert(container->end(), item);
  pool.Recycle(std::move(container));
  container = pool.Take();
  EXPECT_TRUE(Same(container, original));
  return container->size();
}

TEST(ObjectPool, EmptiesListsAndMapsOnly) {
  EXPECT_EQ(SizeAfterRecycling<std::vector<int>>(1), 0);
  EXPECT_EQ((SizeAfterRecycling<std::map<int, int>>({1, 2})), 0);
  EXPECT_EQ(SizeAfterRecycling<std::set<int>>(1), 1);

  // A reset of its own replaces the emptying.
  int resets = 0;
  ObjectPoolOf<std::vector<int>> pool(nullptr, [&](std::vector<int>&) { ++resets; });
  auto list = pool.Take();
  list->push_back(1);
  pool.Recycle(std::move(list));
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(pool.Take()->size(), 1);
}

TEST(ObjectPool, ServesRunTimeTypesFromTheDefaultPoolOfTheExactClass) {
  ObjectPool::RecycleObject(NumberedPebble(1));
  EXPECT_EQ(ObjectPool::TakeObject(TypeOf<Pebble>()).Get<Ref<Pebble>>()->number, 0);

  ObjectPool::RecycleObject(NumberedPebble(2));
  ObjectPool::RecycleObject(Make<Boulder>());
  EXPECT_FALSE(ObjectPoolBase<Pebble>::Default().Take());
  // The Boulder was recycled last, so it would come out first, with number 0, if it shared the
  // pool of Pebble.
  EXPECT_EQ(ObjectPoolOf<Pebble>::Default().Take()->number, 2);
  EXPECT_EQ(ObjectPool::TakeObject(TypeOf<int64_t>()).Get<int64_t>(), 0);
}

}  // namespace
}  // namespace orvanta
