/*
 * Changes counters through their manager and compares, as text, what its change event and the
 * callbacks report. The event is subscribed once per test, after a login that sets fish to 3;
 * reading the record settles pending work and empties it, so an expectation covers what came since
 * the last reading. Some cases put a second thread, a throwing rule or a server in the way of a
 * change. The final case judges task progress straight from counts, start values and targets.
 */
#include <future>
#include <limits>
#include <thread>

#include "orvanta/task/handle/built_in_handles.h"
#include "support/orvanta/memory_tasks.h"

namespace orvanta {
namespace {

class CounterTest : public TaskTest {
 protected:
  using Texts = std::vector<std::string>;
  static constexpr Tid kFish = MemoryCounters::kFish, kCrops = MemoryCounters::kCrops,
                       kPetted = MemoryCounters::kPetted;

  void SetUp() override {
    LogIn({}, {{kFish, 3}});
    manager = TaskCounterManager::Instance();
    manager->OnCounterChange.Add([this](Tid tid, int64_t dynamicId, int64_t oldValue, int64_t value) {
      heard.push_back(Format("{0}/{1} {2}>{3}", tid, dynamicId, oldValue, value));
    });
  }
  Texts Heard() {
    Settle();
    return std::exchange(heard, {});
  }

  Ptr<TaskCounterManager> manager;
  Texts heard;
  // Answers share the list with the changes, so their place among the events is checked as well.
  const ResultCallback note = [this](bool done) { heard.push_back(done ? "true" : "false"); };
};

TEST_F(CounterTest, AppliesEachRuleToPlainAndDynamicCounters) {
  // 3 - 5 stops at 0, not -2. SetMax lifts 0 to 9 and then ignores 5, which is lower. Reset has no
  // floor and writes -1.
  manager->Add(kFish, -5);
  manager->SetMax(kFish, 9);
  manager->SetMax(kFish, 5);
  manager->Reset(kFish, -1);
  EXPECT_EQ(Heard(), (Texts{"501/0 3>0", "501/0 0>9", "501/0 9>-1"}));

  manager->AddForDynamic(kPetted, 42, 2);
  // 1 is below the 2 held under id 42, so no event follows.
  manager->SetMaxForDynamic(kPetted, 42, 1);
  manager->ResetForDynamic(kPetted, 43, 7);
  EXPECT_EQ(Heard(), (Texts{"601/42 0>2", "601/43 0>7"}));

  // A count that would wrap past the largest number stays there rather than falling to 0.
  const int64_t most = std::numeric_limits<int64_t>::max();
  manager->Reset(kFish, most - 1);
  manager->Add(kFish, 5);
  Heard();
  EXPECT_EQ(manager->ReadCounter(kFish), most);
}

TEST_F(CounterTest, ChangesAllOfATypeInOneCommitAndCallsBackOnlyFromAfar) {
  // Type 1 selects two counters and type 2 none. Events follow the order of the selection, crops
  // before fish, and one write covers both. Both calls pass the callback, yet a single answer is
  // expected.
  counters->selections = {{1, {kCrops, kFish}}, {2, {}}};
  counters->writes = 0;
  manager->Add(1, 1, note);
  manager->Add(2, 1, note);
  EXPECT_EQ(Heard(), (Texts{"502/0 0>1", "501/0 3>4", "true"}));
  EXPECT_EQ(counters->writes, 1);

  // On a worker the add takes effect in place: 4 + 10 reads 14 inside the scope. The scope ends
  // uncommitted, so no event, write or answer follows.
  OnWorker([&] {
    const TransactionScope trial;
    manager->Add(kFish, 10, note);
    EXPECT_EQ(manager->ReadCounter(kFish), 14);
  });
  EXPECT_EQ(Heard(), Texts{});
  EXPECT_EQ(counters->writes, 1);
}

TEST_F(CounterTest, AStepThatThrowsIsRolledBackAndAnswersFalse) {
  // A good counter stands before 666, whose lookup throws, so a value made for id 42 on the way
  // must be gone again afterwards.
  struct Failing : MemoryCounters {
    std::vector<Tid> GetCountersByType(Tid, const ExtTypes&) const override { return {kPetted, 666}; }
    Tid GetCounterType(Tid counterId) const override { return counterId == 666 ? throw Error("no row") : counterId; }
  };
  TaskCounterManager::SetExternalAction(std::make_shared<Failing>());
  manager->AddForDynamic(kPetted, 42, 2, note);
  EXPECT_EQ(Heard(), Texts{"false"});
  EXPECT_EQ(manager->GetCounters(kPetted)->Count(), 0);
  EXPECT_EQ(TakeErrors().size(), 1);
}

TEST_F(CounterTest, AChangeWhileAnotherThreadHoldsATransactionAnswersFalse) {
  // The promises fix the order: the add begins once the other transaction is open, and that one
  // stays open until its effect has been heard.
  std::promise<void> opened, done;
  std::thread holder([&] {
    const TransactionScope other;
    opened.set_value();
    done.get_future().wait();
  });
  opened.get_future().wait();
  manager->Add(kFish, 1, note);
  // Taken before the holder is released, so the answer belongs to the time of the open
  // transaction.
  const Texts heardMeanwhile = Heard();
  done.set_value();
  holder.join();
  EXPECT_EQ(heardMeanwhile, Texts{"false"});
  EXPECT_EQ(manager->ReadCounter(kFish), 3);
  EXPECT_EQ(TakeErrors().size(), 1);
}

TEST_F(CounterTest, WithAServerOnlyPushesChangeAnything) {
  counters->hasServer = true;
  manager->Add(kFish, 2);
  manager->Reset(kFish, 0);
  manager->SetMaxForDynamic(kPetted, 42, 5);
  EXPECT_EQ(Heard(), Texts{});
  EXPECT_EQ(counters->requests, (Texts{"add 501/0 2", "reset 501/0 0", "max 601/42 5"}));

  // A pushed add carries a difference, 3 + 2, while a pushed reset carries the value itself.
  counters->pushAdd({kFish, 0, 2});
  counters->pushReset({kPetted, 42, 5});
  EXPECT_EQ(Heard(), (Texts{"501/0 3>5", "601/42 0>5"}));
}

TEST_F(CounterTest, LogsTheWrongKindAndDoesNothing) {
  // Both calls pass the callback, but a change of the wrong kind is not answered at all, not even
  // with "false".
  manager->Add(kPetted, 1, note);
  manager->ResetForDynamic(kFish, 1, 1, note);
  EXPECT_FALSE(manager->GetCounter(kPetted));
  EXPECT_FALSE(manager->GetCounter(999));
  EXPECT_FALSE(manager->GetCounters(kFish));
  EXPECT_FALSE(manager->GetCounter(kFish, 42));
  EXPECT_EQ(Heard(), Texts{});
  EXPECT_EQ(TakeErrors(),
            (Texts{"计数器类型[601]是动态类型计数器类型，需要使用动态计数器的接口增加计数器值！",
                   "计数器类型[501]不是动态类型计数器类型！",
                   "计数器[601]是动态类型计数器，需要使用动态计数器的接口获取计数器信息！", "计数器[999]不存在！",
                   "计数器[501]不是动态类型计数器！", "计数器[501]是不是动态类型计数器！"}));
}

// Only a dynamic counter reads as nought for an id it has not met; a plain one has no ids, and a dynamic one no plain
// value: both read as none.
TEST_F(CounterTest, AReadOfTheWrongKindIsNone) {
  EXPECT_EQ(manager->ReadCounter(kFish, 42), std::nullopt);
  EXPECT_EQ(manager->ReadCounter(kPetted), std::nullopt);
  EXPECT_EQ(manager->ReadCounter(999), std::nullopt);
  EXPECT_EQ(manager->ReadCounter(kPetted, 42), 0);
  TakeErrors();
}

TEST_F(CounterTest, OnlyGetCounterAddsAMissingDynamicValue) {
  EXPECT_EQ(manager->ReadCounter(kPetted, 42), 0);
  EXPECT_EQ(manager->GetCounters(kPetted)->Count(), 0);
  // Reading makes no entry; this call does and hands out the live value, which follows the 4
  // counted later under id 42.
  const Ref<Int64> made = manager->GetCounter(kPetted, 42);
  Count(kPetted, 4, 42);
  EXPECT_EQ(made->Value(), 4);
}

TEST_F(CounterTest, ALaterLoginKeepsHeldValuesAndStillTellsOfEachChangeOnce) {
  Count(999, 1);
  // The login leaves out the crops, still at 0: what watches their counter goes on seeing it.
  const Ref<Int64> fish = manager->GetCounter(kFish), crops = manager->GetCounter(kCrops);
  LogIn({}, {{kFish, 8}});
  EXPECT_EQ(Heard(), Texts{"501/0 3>8"});
  EXPECT_EQ(fish->Value(), 8);
  Count(kFish, 1);
  Count(kCrops, 1);
  EXPECT_EQ(Heard(), (Texts{"501/0 8>9", "502/0 0>1"}));
  EXPECT_EQ(crops->Value(), 1);
  EXPECT_FALSE(manager->GetCounter(999));
  TakeErrors();
}

TEST_F(CounterTest, JudgesProgressByTheCounterType) {
  // Both targets are 5, so Total needs 10. In the first row 8 + 2 is enough and 8 alone meets Any,
  // but 2 fails All. In the third the 4 fish from the start come off, leaving 4 and 2, which reach
  // nothing.
  const struct {
    int64_t fish, crops, fishAtStart;
    std::string_view reached;
  } cases[] = {{8, 2, 0, "Total Any "},
               {5, 5, 0, "Total All Any "},
               {8, 2, 4, ""},
               {-6, 5, 0, "All Any "},
               {4, 4, 0, ""},
               {0, 5, -5, "Total All Any "},                  // at 0 a counter counts upward again
               {INT64_MAX, INT64_MAX, 0, "Total All Any "}};  // a sum past the largest number stays there
  for (const auto& each : cases) {
    LogIn({}, {{kFish, each.fish}, {kCrops, each.crops}});
    // Crops are missing here and so count from 0.
    const auto start = CounterMap::New(CountMap{{kFish, each.fishAtStart}});
    std::string reached;
    for (const auto type : {Task::CounterType::Total, Task::CounterType::All, Task::CounterType::Any}) {
      if (TaskHandleCheckComplete::CheckReached(nullptr, type, start, {{kFish, 5}, {kCrops, 5}}))
        reached += EnumName(type) + " ";
    }
    EXPECT_EQ(reached, each.reached) << each.fish;
  }
  // With no targets a null start map does no harm and even Any is reached.
  EXPECT_TRUE(TaskHandleCheckComplete::CheckReached(nullptr, Task::CounterType::Any, nullptr, {}));
  EXPECT_THROW(TaskHandleCheckComplete::CheckReached(nullptr, Task::CounterType{7}, nullptr, {{kFish, 1}}), Error);
}

}  // namespace
}  // namespace orvanta
