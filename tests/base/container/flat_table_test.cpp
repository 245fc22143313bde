#include "base/container/flat_table.h"

namespace base {
namespace {

// A slot that holds its key and a value, free while the value is none; a key of 0 is a key like any other.
struct Entry {
  uint64_t key = 0;
  int value = 0;
  bool Free() const { return value == 0; }
};

struct Case {
  const char* name;
  size_t entries;
  size_t (*hash)(uint64_t key);
};

// Every key that the table has room for goes in: each is found again, once, with its value, and a key that is not
// there still finds a free slot.
template <FlatHashes kHashes>
void FillAndFindAgain(const Case& test) {
  FlatTable<Entry, kHashes> table(test.entries);
  ASSERT_GE(table.Room(), test.entries);
  const auto find = [&](uint64_t key) -> Entry& {
    return table.Find(test.hash(key), [key](const Entry& entry) { return entry.key == key; });
  };
  // All the room, which for a small table is more than was asked for.
  const size_t count = table.Room();
  for (uint64_t key = 0; key < count; ++key) {
    Entry& entry = find(key);
    ASSERT_TRUE(entry.Free()) << key;
    entry = {key, static_cast<int>(key) + 1};
  }
  for (uint64_t key = 0; key < count; ++key) {
    ASSERT_EQ(find(key).value, static_cast<int>(key) + 1) << key;
    ASSERT_EQ(&std::as_const(table).Find(test.hash(key), [key](const Entry& e) { return e.key == key; }), &find(key));
  }
  for (uint64_t key = count; key < 2 * count; ++key) ASSERT_TRUE(find(key).Free()) << key;
}

TEST(FlatTables, HoldAsManyAsTheyPromiseHoweverTheHashesFall) {
  const Case cases[] = {
      {"none", 0, [](uint64_t key) { return size_t{key}; }},
      {"ids that follow each other", 1000, [](uint64_t key) { return size_t{key}; }},
      {"one hash for all", 40, [](uint64_t) { return size_t{7}; }},
      {"hashes apart only in their high bits", 40, [](uint64_t key) { return size_t{key << 48}; }},
      {"the last slot's hash for all", 40, [](uint64_t) { return ~size_t{0}; }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    FillAndFindAgain<FlatHashes::Spread>(test);
    FillAndFindAgain<FlatHashes::AsGiven>(test);
  }
  EXPECT_EQ(FlatTable<Entry>().Room(), 0u);
}

// Ids that follow each other would fill one run of slots, which a missing id whose home lies in it walks to its end.
TEST(FlatTables, SpreadIdsSoThatAMissingOnePassesFewSlots) {
  FlatTable<Entry> table(1000);
  size_t passed = 0;
  const auto find = [&](uint64_t key) -> Entry& {
    return table.Find(key, [key, &passed](const Entry& entry) { return ++passed, entry.key == key; });
  };
  for (uint64_t id = 1; id <= 1000; ++id) find(id) = {id, 1};
  passed = 0;
  // Each of these falls where an id that is there would, were the ids not spread.
  for (uint64_t id = 1; id <= 1000; ++id) ASSERT_TRUE(find(id + (uint64_t{1} << 40)).Free());
  EXPECT_LT(passed, 4 * 1000);
}

}  // namespace
}  // namespace base
