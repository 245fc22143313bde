#include "tarnwick/table/decoded_table.h"
#include "support/tarnwick/tables.h"

extern "C" int mallctl(const char* name, void* old, size_t* oldSize, void* value, size_t size) __attribute__((weak));

namespace tarnwick {
namespace {

/// What this thread has allocated, less what it has freed, through the size-class allocator.
int64_t HeldByThisThread() {
  uint64_t allocated = 0;
  uint64_t freed = 0;
  size_t size = sizeof(uint64_t);
  EXPECT_EQ(mallctl("thread.allocated", &allocated, &size, nullptr, 0), 0);
  EXPECT_EQ(mallctl("thread.deallocated", &freed, &size, nullptr, 0), 0);
  return static_cast<int64_t>(allocated - freed);
}

// The values of one table lie side by side: a text made beyond the values asked for would be taken for the next one,
// and freed twice with it.
TEST(DecodedTable, FreesEachTextOfItsValuesAndEntriesOnce) {
  if (!mallctl) GTEST_SKIP() << "a sanitizer's allocator serves this build";
  using column_types::kString;
  static constexpr ColumnType kWords{.kind = ColumnType::Kind::Map,
                                     .name = "map<string,string>",
                                     .size = sizeof(RawArray),
                                     .element = &kString,
                                     .key = &kString};
  const std::string text(100, 'x');
  const int64_t before = HeldByThisThread();
  {
    DecodedTable table;
    for (size_t count : {2, 1, 3}) {
      auto* values = static_cast<std::string*>(table.NewValues(kString, count));
      for (size_t i = 0; i < count; ++i) values[i] = text;
    }
    for (size_t count : {2, 1, 3}) {
      auto* entries = static_cast<std::byte*>(table.NewEntries(kWords, count));
      for (size_t i = 0; i < count; ++i) {
        std::byte* entry = entries + i * kWords.EntrySize();
        *reinterpret_cast<std::string*>(entry) = text;
        *reinterpret_cast<std::string*>(entry + kString.size) = text;
      }
    }
  }
  EXPECT_EQ(HeldByThisThread(), before);
}

}  // namespace
}  // namespace tarnwick
