/*
 * Measures how building the bag's red-dot tree and marking one kind seen grow with the number of
 * stacks, 5,000 over 500. The tables are installed once with all the kinds. Each measurement
 * restarts the managers and logs in one item of each kind it needs before the clock starts.
 */
#include "engine/device/preferences.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/red_dot/bag.h"
#include "project/common.h"
#include "support/figure.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

constexpr int kMostStacks = 5'000;
constexpr Tid kFirstKind = 1'000;

/// A backpack of stacks of kinds of their own, none of them seen yet.
class BagOfStacks : public RuntimeTest {
 public:
  BagOfStacks() {
    std::string content = R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  1  base_capacity=10_000
  3  base_capacity=1_000_000 type=ResourceContainerTypeCode.CURRENCY
table ResourceDBTypeTable
  1  container=3 repeat_num=1_000_000
  2  container=1 repeat_num=1
table ResourceTable  db_type=2 type=[4]
)";
    // Adds rows to the table opened last in the text above, for kinds 1,000 to 5,999.
    for (int i = 0; i < kMostStacks; ++i) content += Format("  {0}\n", kFirstKind + i);
    InstallGameContent(content);
    rules = InstallGameResources();
  }
  void TestBody() override {}

  /// Builds the bag entry's tree over so many stacks, and marks one kind seen.
  double Time(int stacks) {
    // An earlier run has marked a kind as seen, so the saved entry is deleted while the managers
    // are stopped, and the new ones start without it.
    Stop();
    Preferences::Delete(RedDotBagResIsNew::kShortName);
    Start<TransactionManager, ResourceManager, RedDotDataManager>();
    CountMap holdings;
    for (int i = 0; i < stacks; ++i) holdings.Add(kFirstKind + i, 1);
    OnWorker([&] { LogInInventory(holdings); });
    Settle();
    return bench::RunningSeconds([&] {
      const Ptr<RedDotMainEntryForBag> entry = RedDotMainEntryForBag::Get();
      RedDotBagResIsNew::MarkResourceAcquired(kFirstKind + stacks / 2);
      // One kind is seen and the others are still new, so the dot must remain. The state is read
      // within the timed part and counts towards the result.
      if (entry->RedDotState() != IRedDot::State::Weak) throw Error("The bag has lost its dot");
    });
  }

 private:
  std::shared_ptr<ResourceImplement> rules;
};

FIGURE("reddot.bag", 13) {
  BagOfStacks bag;
  return RatioOfTimes([&] { return bag.Time(kMostStacks); }, [&] { return bag.Time(kMostStacks / 10); });
}

}  // namespace
}  // namespace project
