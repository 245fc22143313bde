/*
 * Measures what one shown wood count pays when a single stack changes, in a bag of 10,000 stacks
 * over one of 100. Each run logs in full stacks, binds the count to container 1 and changes the
 * middle stack on the worker. Only the settling and the frame after the commit are timed.
 */
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/figure.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// A bag of stacks of 10 wood, whose wood count a screen shows.
class Bag : public GameLogicTest {
 public:
  Bag() {
    SetUp();
    Install(R"(
      table ResourceTable  db_type=2
        Wood = 11
    )");
  }
  ~Bag() override { TearDown(); }
  void TestBody() override {}

  /// One stack's count changing, as the shown count hears it, in a bag of so many stacks.
  double Time(int stacks) {
    // A stack holds 10, so 100 stacks take 1,000 wood.
    LogIn({{"Wood", int64_t{10} * stacks}});
    const auto count = AddBound("DPResourceCountForRelativeContainer",
                                {{"resTidProvider", Given(Int64::New(Id("Wood")))}, {"containerTid", int64_t{1}}});
    count->Value();
    Step(2);
    const Ref<Resource> stack = Inventory().GetResourceContainer(1)->Resources()->GetItem(stacks / 2);
    double seconds = 0;
    for (int round = 0; round < 20; ++round) {
      OnWorker([&] {
        TransactionScope transaction;
        // Always differs from the count held: with 100 stacks the total goes from 1,000 to 995 and
        // back.
        stack->SetCount(round % 2 == 0 ? 5 : 10);
        transaction.Commit(/*requireSync=*/false);
      });
      seconds += bench::RunningSeconds([&] {
        Settle();
        Step();
      });
    }
    // Leaves the next run with only its own count listening to the bag.
    DestroyNow(count->Owner());
    return seconds;
  }

 protected:
  // The base capacity of container 1 has to stay above the 10,000 stacks of the larger run.
  std::string BaseContent() const override {
    return std::string(R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  1  base_capacity=20_000
  3  base_capacity=1_000_000 type=ResourceContainerTypeCode.CURRENCY
table ResourceDBTypeTable
  1  container=3 repeat_num=1_000_000
  2  container=1 repeat_num=10
)")
        .append(kTaskContent);
  }
};

FIGURE("resource.count.relative", 2) {
  Bag bag;
  return RatioOfTimes([&] { return bag.Time(10'000); }, [&] { return bag.Time(100); });
}

}  // namespace
}  // namespace project
