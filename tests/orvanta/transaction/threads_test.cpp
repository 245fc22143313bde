/*
 * Checks transactions on the worker thread while the main thread watches. The fixture registers
 * value and notes in seen what its change event brings to the main thread. OnWorker runs a work
 * item to its end, but the events posted there wait for Settle, so most tests compare seen after
 * that call. The last test lets a writer and a reader run side by side instead.
 */
#include <future>

#include "orvanta/data_structure/observables.h"
#include "orvanta/transaction/transaction_manager.h"
#include "support/orvanta/runtime_fixture.h"

namespace orvanta {
namespace {

using testing::ElementsAre;

class WorkerTransactionTest : public RuntimeTest, public ITransaction {
 protected:
  WorkerTransactionTest() {
    RuntimeTest::Start<TransactionManager>();
    TransactionManager::Instance()->Register(this, value);
    value->OnValueChanged.Add([this](Ptr<Object>, int64_t, int64_t now) {
      EXPECT_TRUE(ThreadManager::Instance()->IsMainThread());
      seen.push_back(now);
    });
  }

  const Ref<Int64> value = Int64::New();
  std::vector<int64_t> seen;
};

TEST_F(WorkerTransactionTest, TheMainThreadMayNotStartOneAndAWorkItemMayNotLeaveOneOpen) {
  EXPECT_FALSE(TransactionManager::Instance()->Start());
  // Leaves two layers open. The end of the work item logs one error with its name and undoes both,
  // so value is 0 again.
  OnWorker([&] {
    TransactionManager::Instance()->Start();
    value->SetValue(1);
    TransactionManager::Instance()->Start();
  });
  EXPECT_THAT(TakeErrors(), ElementsAre("不允许在主线程中启动事务", "业务[RuntimeTest.OnWorker]执行完未提交事务！"));
  EXPECT_EQ(TransactionManager::Instance()->Layer(), 0);
  EXPECT_EQ(value->Value(), 0);
}

TEST_F(WorkerTransactionTest, EventsKeepTheirPlaceAmongOtherPostsAndShareTasks) {
  const uint64_t tasksBefore = ThreadManager::Instance()->HandOffCount();
  OnWorker([&] {
    value->SetValue(1);
    ThreadManager::Instance()->DoInMainThread(nullptr, [&] { seen.push_back(2); }, "Test.Between");
    for (int next = 3; next <= 500; ++next) value->SetValue(next);
    TransactionScope transaction;
    for (int next = 501; next <= 1000; ++next) value->SetValue(next);
    transaction.Commit(true);
  });
  EXPECT_THAT(seen, testing::IsEmpty());
  Settle();
  EXPECT_EQ(seen.size(), 1000u);
  EXPECT_TRUE(std::ranges::is_sorted(seen));
  // 1000 callbacks need at least 32 batches of 32. The limit leaves room for a few other
  // hand-offs, while one task per change would need about 1000.
  EXPECT_LT(ThreadManager::Instance()->HandOffCount() - tasksBefore, 50u);
}

// One task on the main thread delivers a batch of at most 32 callbacks: the 33rd starts the next.
TEST_F(WorkerTransactionTest, ABatchHoldsThirtyTwoCallbacks) {
  const auto handOffs = [&](int changes) {
    const uint64_t before = ThreadManager::Instance()->HandOffCount();
    OnWorker([&] {
      for (int next = 1; next <= changes; ++next) value->SetValue(next);
    });
    const uint64_t count = ThreadManager::Instance()->HandOffCount() - before;
    Settle();
    return count;
  };
  // An empty work item gives the baseline, so the differences below count the batches alone.
  const uint64_t none = handOffs(0);
  EXPECT_EQ(handOffs(32) - none, 1u);
  EXPECT_EQ(handOffs(33) - none, 2u);
  EXPECT_EQ(seen.size(), 65u);
}

TEST_F(WorkerTransactionTest, APostedEventIsDroppedWhenItsObjectIsRecycled) {
  int global = 0;
  const Subscription count = Object::OnGlobalValueChanged.Subscribe([&] { ++global; });
  OnWorker([&] {
    // Recycled before Settle delivers, so the global handler hears only of value.
    Int64::New(1)->Recycle();
    value->SetValue(1);
  });
  Settle();
  EXPECT_EQ(global, 1);
}

// The login switch starts off: changes made outside a worker reach the main thread too.
TEST_F(WorkerTransactionTest, WithoutTheLoginSwitchEveryThreadsChangesArrive) {
  value->SetValue(1);
  OnWorker([&] { value->SetValue(2); });
  Settle();
  EXPECT_THAT(seen, ElementsAre(1, 2));
}

TEST_F(WorkerTransactionTest, TheLoginSwitchSilencesAllButTheWorker) {
  // The switch is static and has to be put back for later tests. It is off again before Settle,
  // yet 1 does not arrive: what counts is its state when the value changes.
  Object::ForbidFireMainThreadEvent = true;
  value->SetValue(1);
  OnWorker([&] { value->SetValue(2); });
  Object::ForbidFireMainThreadEvent = false;
  Settle();
  EXPECT_THAT(seen, ElementsAre(2));
}

TEST_F(WorkerTransactionTest, OnceShutDownItNeitherDeliversChangesNorEndsWhatAWorkItemLeftOpen) {
  // The managers stop while a work item is in the middle of a transaction; the worker thread goes on.
  const Ref<TransactionManager> transactions = TransactionManager::Instance();
  std::promise<void> started, stopped;
  ThreadManager::Instance()->Do(
      nullptr,
      [&, stop = stopped.get_future().share()] {
        transactions->Start();
        value->SetValue(1);
        started.set_value();
        stop.wait();
        transactions->Commit(false);
        transactions->Start();
      },
      "Test.Stopping");
  // Makes sure that the transaction is open before the shutdown begins.
  started.get_future().wait();
  SingletonManager::Shutdown({transactions});
  stopped.set_value();
  ASSERT_TRUE(ThreadManager::Instance()->WaitForWorker(std::chrono::seconds(60)));
  Settle();
  EXPECT_THAT(seen, testing::IsEmpty());
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
  EXPECT_EQ(transactions->Layer(), 1);
  // Only the thread that started a transaction can end it, so this goes through the worker.
  OnWorker([&] { transactions->Break(); });
}

TEST_F(WorkerTransactionTest, AnAsyncCallbackRunsOnTheCommittingThread) {
  static int runs = 0;
  const auto callback = [](Object&, int32_t, const Reference&, const Reference&) { ++runs; };
  OnWorker([&] {
    TransactionScope outer, inner;
    TransactionManager::Instance()->RegisterChangeCallbackAsync(callback, value, 0, {}, {});
    inner.Commit(true);
    EXPECT_EQ(runs, 0);
    // The inner commit leaves the callback waiting; this one runs it before returning, so no
    // Settle is needed.
    outer.Commit(true);
    EXPECT_EQ(runs, 1);
  });
}

/// Every committed state has eight rows, each of two even numbers; every uncommitted one breaks that.
TEST_F(WorkerTransactionTest, AReaderNeverSeesUncommittedState) {
  constexpr int kRows = 8;
  const auto rows = Dictionary<int64_t, List<Int64>>::New();
  for (int key = 0; key < kRows; ++key) rows->SetItem(key, List<Int64>::New(std::vector{0, 0}));
  TransactionManager::Instance()->Register(this, rows);

  std::atomic<int> walks = 0;
  std::atomic<bool> done = false;
  const auto write = [&] {
    // Goes on until the reader has made 200 walks, so that the two really overlap.
    for (int round = 0; round < 1500 || walks < 200; ++round) {
      TransactionScope transaction;
      const int key = round % kRows;
      const Ref<List<Int64>> row = rows->DelItem(key);
      row->SetItem(0, 2 * round + 1);
      {
        TransactionScope inner;
        rows->Clear();
        row->AddItem(Int64::New(1));
        // A multiple of 6 is also one of 3, so an inner layer committed here is undone with the
        // outer one. Where the outer one commits, the inner was rolled back: in round 4 that
        // brings back the other seven rows and drops the row's third number, then its 9 becomes 8
        // and the row returns.
        if (round % 6 == 0) inner.Commit(true);
      }
      if (round % 3 == 0) continue;
      row->SetItem(0, 2 * round);
      rows->SetItem(key, round % 5 ? row : List<Int64>::New(std::vector{2, 4}));
      transaction.Commit(true);
    }
    done = true;
  };
  ThreadManager::Instance()->Do(nullptr, write, "Test.Write");

  for (; !done; ++walks) {
    // A list of the reader's own shares the elements, so holders come and go while the writer climbs them.
    const auto shared = List<Int64>::New();
    // The writer goes on between these calls, so they may see different commits; each check holds
    // for every committed state.
    EXPECT_EQ(rows->Count(), kRows);
    EXPECT_TRUE(rows->ContainsKey(walks % kRows));
    int count = 0;
    for (const auto& [key, row] : rows) {
      ++count;
      shared->AddItems(row->Value());
    }
    EXPECT_EQ(count, kRows);
    EXPECT_EQ(shared->Count(), 2 * kRows);
    for (const Ref<Int64>& each : shared) EXPECT_EQ(each->Value() % 2, 0);
    ThreadManager::Instance()->Update(0, 0);
  }
  Settle();
}

}  // namespace
}  // namespace orvanta
