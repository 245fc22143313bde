/*
 * Drives the batch manager's queue of flows through adding, replacing, deleting and submitting.
 * Entries are sorted by key, and each has a uid by which it is later replaced or deleted. A submit
 * empties the queue at once and locks it against changes until the reply arrives or the lock times
 * out; Settle lets the reply come in. The flow that is queued adds 1 to Runs, which shows how many
 * entries were executed.
 */
#include "orvanta/time/time.h"
#include "rules/common.h"
#include "rules/logic/batch_execute_manager.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;

class BatchExecuteTest : public GameLogicTest {
 protected:
  void SetUp() override {
    StartGame<TarnwickBatchExecuteManager>();
    Install(R"(
      properties Counting = 78
        Runs = 900032
      extend Subject
        flow Count = 801
          HANDLE_VALUE_INT64_ADD VALUE=1 on=Runs
    )");
    Subject();
    Settle();
  }
  static TarnwickBatchExecuteManager& Batch() { return *TarnwickBatchExecuteManager::Instance(); }
  // Returns the new entry's uid, or 0 while a submit holds the lock.
  int64_t Add(int32_t sorting) { return Batch().AddFlow(Subject()->Uid(), 801, sorting, {}); }
  /// The keys in queue order, each with its uid's offset from `first`.
  static std::vector<std::string> Order(int64_t first) {
    std::vector<std::string> order;
    for (const auto& flow : Batch().Flows()) order.push_back(Format("{0}:{1}", flow.flowUid - first, flow.sorting));
    return order;
  }
};

TEST_F(BatchExecuteTest, EntriesKeepTheirKeysInOrderAndEqualKeysInArrival) {
  std::vector<int64_t> added;
  const Subscription heard = Batch().OnFlowAdd.Subscribe(
      [&](const TarnwickBatchExecuteManager::Flow& flow) { added.push_back(flow.flowUid); });
  // The uids are consecutive, so offsets from the first one tell the entries apart. Keys 2, 1, 2,
  // 0 get offsets 0 to 3, and the two entries with key 2 stay in the order 0, 2.
  const int64_t first = Add(2);
  Add(1), Add(2), Add(0);
  EXPECT_THAT(Order(first), ElementsAre("3:0", "1:1", "0:2", "2:2"));
  EXPECT_THAT(added, ElementsAre(first, first + 1, first + 2, first + 3));
  EXPECT_EQ(Batch().FlowCount(), 4);
}

TEST_F(BatchExecuteTest, AReplacedEntryMovesByItsNewKey) {
  // Each case starts from the keys 1, 2, 3, 5 and gives the entry at offset 1 a new key: 4 takes
  // it past the 3, 6 to the end, 0 to the front, and 2 leaves it in place.
  const std::pair<int32_t, std::vector<std::string>> cases[] = {
      {4, {"0:1", "2:3", "1:4", "3:5"}},
      {6, {"0:1", "2:3", "3:5", "1:6"}},
      {0, {"1:0", "0:1", "2:3", "3:5"}},
      {2, {"0:1", "1:2", "2:3", "3:5"}},
  };
  std::vector<int64_t> added;
  for (const auto& [key, order] : cases) {
    Batch().Clear();
    const int64_t a = Add(1), x = Add(2);
    Add(3), Add(5);
    // Subscribed after the four adds, so that just the replacement could be heard. The
    // subscription ends with each round, or the adds of the next would be recorded too.
    const Subscription heard = Batch().OnFlowAdd.Subscribe(
        [&](const TarnwickBatchExecuteManager::Flow& flow) { added.push_back(flow.flowUid); });
    EXPECT_EQ(Batch().ReplaceFlow(x, Subject()->Uid(), 801, key, {}), x);
    EXPECT_EQ(Order(a), order) << key;
  }
  EXPECT_THAT(added, testing::IsEmpty()) << "a replacement in place adds nothing";
  // One that is not queued is added, with a new uid.
  const Subscription heard = Batch().OnFlowAdd.Subscribe(
      [&](const TarnwickBatchExecuteManager::Flow& flow) { added.push_back(flow.flowUid); });
  // The last case leaves the entries in uid order, so the one at the back has the highest uid so
  // far.
  const int64_t last = Batch().Flows().back().flowUid;
  const int64_t made = Batch().ReplaceFlow(-5, Subject()->Uid(), 801, 9, {});
  EXPECT_GT(made, last);
  EXPECT_THAT(added, ElementsAre(made));
  EXPECT_EQ(Batch().FlowCount(), 5);
}

TEST_F(BatchExecuteTest, DeletingRaisesTheRemovedEntry) {
  const int64_t a = Add(1), b = Add(2);
  std::vector<int64_t> removed;
  const Subscription heard = Batch().OnFlowDel.Subscribe(
      [&](const TarnwickBatchExecuteManager::Flow& flow) { removed.push_back(flow.flowUid); });
  EXPECT_TRUE(Batch().DelFlow(a));
  // The second attempt finds nothing and raises no event, so `removed` holds the uid once.
  EXPECT_FALSE(Batch().DelFlow(a));
  EXPECT_FALSE(Batch().ExistFlow(a));
  EXPECT_TRUE(Batch().ExistFlow(b));
  EXPECT_THAT(removed, ElementsAre(a));
}

TEST_F(BatchExecuteTest, ASubmitRunsTheQueueInOrderAndLocksItUntilTheReply) {
  Add(2), Add(1);
  std::vector<bool> states, results;
  const Subscription heard = Batch().OnExecuteStateChange.Subscribe([&](bool state) { states.push_back(state); });
  ASSERT_TRUE(Batch().CanSubmit());
  Batch().Submit([&](bool result) { results.push_back(result); });
  EXPECT_EQ(Batch().FlowCount(), 0);
  EXPECT_TRUE(Batch().Submitting());
  // While locked, adding and replacing return 0 and deleting returns false.
  EXPECT_EQ(Add(1), 0);
  EXPECT_EQ(Batch().ReplaceFlow(1, Subject()->Uid(), 801, 1, {}), 0);
  EXPECT_FALSE(Batch().DelFlow(1));
  EXPECT_FALSE(Batch().ExistFlow(1)) << "the queue went with the submit";
  EXPECT_FALSE(Batch().CanSubmit());
  // Had this submit been accepted, its callback would have added a second result.
  Batch().Submit([&](bool result) { results.push_back(!result); });  // ignored

  Settle();
  EXPECT_THAT(results, ElementsAre(true));
  EXPECT_THAT(states, ElementsAre(true));
  EXPECT_EQ(Get<Int64>("Runs"), 2);
  EXPECT_FALSE(Batch().Submitting());
  const int64_t next = Add(1);
  EXPECT_NE(next, 0);
  EXPECT_TRUE(Batch().ExistFlow(next));
}

TEST_F(BatchExecuteTest, TheLockEndsAfterFiveSecondsWithoutAReplyAndClearStillWorks) {
  Add(1);
  Batch().Submit();
  // Clear ignores the lock.
  Batch().Clear();
  EXPECT_TRUE(Batch().Submitting());
  // The lock is over as soon as exactly kLockMilliseconds have passed, with no reply handled in
  // between.
  Time::SetServerTime(Time::NowMillisecond() + TarnwickBatchExecuteManager::kLockMilliseconds, 0);
  EXPECT_FALSE(Batch().Submitting());
  EXPECT_NE(Add(1), 0);
  Settle();
}

}  // namespace
}  // namespace rules::logic
