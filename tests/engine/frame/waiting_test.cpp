#include "engine/frame/waiting.h"

#include "support/common.h"

namespace engine {
namespace {

// An entry is the tag alone or the tag after the queue's own word and a space; a longer name that ends the same is
// other work.
TEST(Waiting, KnowsRecurringWorkByItsWholeTag) {
  Waiting::MarkRecurring("Test.Tick");
  const std::pair<const char*, bool> cases[] = {
      {"Test.Tick", true},
      {"completion Test.Tick", true},
      {"completion My.Test.Tick", false},
      {"completionTest.Tick", false},
      {"Test.Tick later", false},
      {"Test.Tock", false},
  };
  for (const auto& [entry, recurring] : cases) EXPECT_EQ(Waiting::IsRecurring(entry), recurring) << entry;
}

}  // namespace
}  // namespace engine
