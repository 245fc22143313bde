/*
 * Drives an OrderedMap and a plain vector of pairs through the same random sets, removals and
 * clears, and compares them after each step. The vector is the rule for order: a new key goes to
 * the end and an overwritten one keeps its place. Two shorter tests put a removed entry back and
 * provoke the errors of misuse.
 */
#include <random>

namespace base {
namespace {

// A few keys keep the map around the size at which it starts to hash; many take it far past.
class OrderedMapsOfKeys : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Keys, OrderedMapsOfKeys, testing::Values(6, 90));

TEST_P(OrderedMapsOfKeys, AgreeWithAListOfPairs) {
  using Pairs = std::vector<std::pair<int, int>>;
  std::mt19937 random(1);
  OrderedMap<int, int> map;
  Pairs model;
  for (int step = 0; step < 3000; ++step) {
    const int key = random() % GetParam();
    auto found = std::ranges::find(model, key, &std::pair<int, int>::first);
    if (step % 1000 == 999) {
      map.Clear();
      model.clear();
    } else if (random() % 3 == 0) {
      ASSERT_EQ(map.Remove(key), found != model.end());
      if (found != model.end()) model.erase(found);
    } else {
      map.Set(key, step);
      found == model.end() ? void(model.emplace_back(key, step)) : void(found->second = step);
    }
    // Comparing a copy makes each step also check that copying keeps both order and lookup.
    const auto copy = map;
    ASSERT_EQ(Pairs(copy.begin(), copy.end()), model);
    for (const auto& [each, value] : model) ASSERT_EQ(copy.At(each), value);
    ASSERT_EQ(copy.Contains(key), std::ranges::find(model, key, &std::pair<int, int>::first) != model.end());
  }
}

TEST(OrderedMaps, UndoARemovalInPlace) {
  OrderedMap<std::string, int> map{{"a", 1}, {"b", 2}, {"c", 3}};
  // Taken before the removal, the successor marks the gap that "b" returns to.
  const std::string* successor = map.KeyAfter("b");
  map.Remove("b");
  map.AddBefore(successor, "b", 2);
  EXPECT_THAT(map.Values(), testing::ElementsAre(1, 2, 3));
}

TEST(OrderedMaps, ThrowOnMisuse) {
  OrderedMap<int, int> map{{1, 1}};
  EXPECT_THROW(map.Add(1, 2), KeyError);
  EXPECT_THROW(map.At(2), KeyError);
  OrderedSet<int> set{1, 2};
  EXPECT_THROW(for (int key : set) set.Remove(key), Error);
}

}  // namespace
}  // namespace base
