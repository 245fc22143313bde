/*
 * Checks a store that acts as a list or as a dictionary and is altered by applying ItemChange
 * objects. Applying one also writes into it what it took out, and from that Inverse() makes the
 * change that takes it back; so a change has to be applied before its inverse is asked for. A list
 * has int32 positions for keys, and a dictionary has int64 keys in the order they came in. The
 * random test compares the store with a plain vector of keys.
 */
#include "orvanta/data_structure/detail/item_store.h"

#include <random>

#include "orvanta/common.h"
#include "orvanta/data_structure/scalar.h"

namespace orvanta {
namespace {

using testing::ElementsAre;
using Kind = ItemChange::Kind;

/// The contents as "key=value" texts.
std::vector<std::string> Contents(ItemStore& store) {
  std::vector<std::string> texts;
  for (const auto& [key, element] : *store.Items()) {
    const std::string name = key.Is<int32_t>() ? ToText(key.int32Value()) : ToText(key.int64Value());
    texts.push_back(name + "=" + (element ? ToText(Cast<Int64>(element)->Value()) : "-"));
  }
  return texts;
}

std::unique_ptr<ItemStore> ListOf(std::initializer_list<int64_t> values) {
  auto store = ItemStore::NewList(nullptr);
  for (int32_t index = 0; const int64_t value : values) {
    ItemChange insert = ItemChange::Insert(Reference::New(index++), Int64::New(value));
    store->Apply(insert);
  }
  return store;
}

TEST(ItemStore, AListRemovesARunFromTheBackInOnePassAndAnyOtherOrderOneByOne) {
  const auto removals = [](std::initializer_list<int32_t> positions) {
    std::vector<ItemChange> changes;
    for (const int32_t position : positions) changes.push_back(ItemChange::Remove(Reference::New(position)));
    return changes;
  };
  auto store = ListOf({10, 11, 12, 13, 14});
  // Falling positions all refer to the list as it was, so 3, 1 and 0 take 13, 11 and 10 and leave
  // 12 and 14.
  std::vector<ItemChange> run = removals({3, 1, 0});
  store->ApplyRemovals(run);
  EXPECT_EQ(store->Count(), 2);
  EXPECT_THAT(Contents(*store), ElementsAre("0=12", "1=14"));
  EXPECT_EQ(Cast<Int64>(run[0].removed)->Value(), 13);
  EXPECT_EQ(Cast<Int64>(run[2].removed)->Value(), 10);

  store = ListOf({10, 11, 12});
  // Each position counts in the list that the removal before it left: the first 0 takes 10, the
  // second takes 11.
  std::vector<ItemChange> rising = removals({0, 0});
  store->ApplyRemovals(rising);
  EXPECT_THAT(Contents(*store), ElementsAre("0=12"));
  EXPECT_EQ(Cast<Int64>(rising[1].removed)->Value(), 11);

  ItemChange last = ItemChange::Remove(Reference::New(int32_t{0}));
  store->Apply(last);
  EXPECT_EQ(store->Count(), 0);
  // A position past the end finds null.
  EXPECT_EQ(store->Find(Reference::New(int32_t{0})), nullptr);
}

TEST(ItemStore, EachChangesInverseTakesItBackInPlace) {
  for (const bool isList : {true, false}) {
    SCOPED_TRACE(isList ? "list" : "dictionary");
    const auto key = [&](int64_t number) {
      return isList ? Reference::New(static_cast<int32_t>(number)) : Reference::New(number);
    };
    auto store = isList ? ItemStore::NewList(nullptr) : ItemStore::NewDictionary(nullptr);
    for (const int64_t number : {0, 1, 2}) {
      ItemChange insert = ItemChange::Insert(key(number), Int64::New(10 + number));
      store->Apply(insert);
    }
    const std::vector<std::string> before = Contents(*store);
    // Key 3 is the end of the list and a new key in the dictionary; key 1 lies in the middle, so a
    // removal that came back at the end would show.
    const std::pair<ItemChange, Kind> cases[] = {
        {ItemChange::Replace(key(1), Int64::New(7)), Kind::Replace},
        {ItemChange::Remove(key(1)), Kind::Insert},
        {ItemChange::Insert(key(3), Int64::New(8)), Kind::Remove},
    };
    // A copy of each case, as Apply() writes into the change and the array is const.
    for (auto [change, inverseKind] : cases) {
      store->Apply(change);
      EXPECT_NE(Contents(*store), before);
      ItemChange inverse = change.Inverse();
      EXPECT_EQ(inverse.kind, inverseKind);
      // Taken back at once, it leaves the contents as they were, their order included.
      store->Apply(inverse);
      EXPECT_EQ(Contents(*store), before);
    }
  }
}

TEST(ItemStore, ADictionaryFindsEveryKeyThroughGrowthAndRemovalsAndKeepsItsOrder) {
  // Many keys in few buckets at first, removed and added again at random, so that runs of taken buckets form, wrap
  // around the end and close up; each removal is also taken back now and then.
  auto store = ItemStore::NewDictionary(nullptr);
  std::vector<int64_t> order;
  // The fixed seed gives the same steps in each run.
  std::mt19937 random(7);
  const auto check = [&] {
    std::vector<std::string> wanted;
    for (const int64_t key : order) wanted.push_back(ToText(key) + "=" + ToText(key * 10));
    ASSERT_EQ(Contents(*store), wanted);
    ASSERT_EQ(store->Count(), std::ssize(order));
    // Goes over the full range that keys are drawn from, so keys that are not in are looked for as
    // well.
    for (int64_t key = 0; key < 300; ++key) {
      const Ref<Object>* found = store->Find(Reference::New(key));
      ASSERT_EQ(found != nullptr, std::ranges::find(order, key) != order.end()) << key;
      if (found) ASSERT_EQ(Cast<Int64>(*found)->Value(), key * 10);
    }
  };
  for (int step = 0; step < 3000; ++step) {
    // The first 1000 steps draw from 300 keys, so the store grows; the rest draw from 0 to 40, so
    // the same few keys come and go while those above 40 that are in stay.
    const int64_t key = std::uniform_int_distribution<int64_t>(0, step < 1000 ? 299 : 40)(random);
    const auto place = std::ranges::find(order, key);
    if (place == order.end()) {
      ItemChange insert = ItemChange::Insert(Reference::New(key), Int64::New(key * 10));
      store->Apply(insert);
      order.push_back(key);
    } else {
      ItemChange remove = ItemChange::Remove(Reference::New(key));
      store->Apply(remove);
      if (step % 5 == 0) {
        // Taken back, the key returns to its old place and not to the end, so order needs no
        // change.
        ItemChange back = remove.Inverse();
        store->Apply(back);
      } else {
        order.erase(place);
      }
    }
    if (step % 50 == 0 || step > 2900) check();
  }
  check();
}

TEST(ItemStore, ADictionaryStillFindsTheKeysBehindARemovedOneInItsRun) {
  // Every three of fourteen keys in the seven buckets of a small dictionary, so that keys share a home and sit one or
  // two buckets from it; the first is removed, and the other two must still be found, before and after it comes back.
  const auto find = [](ItemStore& store, int64_t key) { return store.Find(Reference::New(key)) != nullptr; };
  for (int64_t first = 0; first < 14; ++first) {
    for (int64_t second = 0; second < 14; ++second) {
      for (int64_t third = 0; third < 14; ++third) {
        // The order counts as well as the choice, as the key that comes first finds its bucket
        // free; that makes 14 * 13 * 12 = 2184 stores.
        if (first == second || first == third || second == third) continue;
        auto store = ItemStore::NewDictionary(nullptr);
        for (const int64_t key : {first, second, third}) {
          ItemChange insert = ItemChange::Insert(Reference::New(key), Int64::New(key));
          store->Apply(insert);
        }
        ItemChange remove = ItemChange::Remove(Reference::New(first));
        store->Apply(remove);
        ASSERT_TRUE(!find(*store, first) && find(*store, second) && find(*store, third)) << first << second << third;
        ItemChange back = remove.Inverse();
        store->Apply(back);
        ASSERT_TRUE(find(*store, first) && find(*store, second) && find(*store, third)) << first << second << third;
      }
    }
  }
}

}  // namespace
}  // namespace orvanta
