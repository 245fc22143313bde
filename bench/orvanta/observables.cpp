/*
 * Compares the cost of transactional observable values across sizes of state, with SQLite and with
 * a plain locked store, and counts their allocations and bytes. State takes part in transactions
 * through a root that Enrolled registers. StartTransactions has to run before Enrolled, which asks
 * for the manager's instance. The one figure that uses a ThreadManager creates it first and calls
 * its Update until each event arrives.
 */
#include "orvanta/data_structure/observables.h"

#include <sqlite3.h>

#include <thread>

#include "orvanta/base/singleton_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "support/figure.h"

namespace orvanta {
namespace {

using Counts = Dictionary<int64_t, Int64>;

constexpr int kMany = 100'000;
constexpr int kFew = 1'000;
// The writes touch keys 0, 97 and so on up to 873, which exist in the small state of 1,000 as
// well.
constexpr int kWrites = 10;

/// Without a ThreadManager this thread may run the transactions, and their main-thread events are part of the time.
void StartTransactions() {
  SingletonManager::CreateModule<TransactionManager>();
  SingletonManager::Initialize();
  // The C library's mutexes skip their atomic steps until a process has had a second thread, as the game always has.
  std::thread([] {}).join();
}

template <class T>
Ref<T> Enrolled(Ref<T> root) {
  // Static, so that the participant outlives this call, as the registration does; there is one for
  // each T.
  static struct : ITransaction {
  } participant;
  TransactionManager::Instance()->Register(&participant, root);
  return root;
}

Ref<Counts> NewCounts(int count) {
  const Ref<Counts> counts = Counts::New();
  for (int key = 0; key < count; ++key) counts->SetItem(key, 0);
  return counts;
}

std::function<void()> TenWritesIn(Ref<Counts> counts) {
  return [counts, next = 0]() mutable {
    TransactionScope transaction;
    // Each call writes a new number, so every write really changes the value.
    ++next;
    for (int key = 0; key < kWrites; ++key) counts->GetItem(key * 97)->SetValue(next);
    transaction.Commit(true);
  };
}

/// Registration is for good, so the state that is being timed is put below one root, and taken away again.
double TimeWithState(Ptr<List<Object>> root, Ptr<Object> state, const std::function<void()>& work) {
  // The state joins and leaves the root outside the timed part, so its size counts only as far as
  // the transactions themselves depend on it.
  root->AddItem(state);
  const double seconds = bench::RunningSeconds([&] {
    for (int i = 0; i < 1000; ++i) work();
  });
  root->Clear();
  return seconds;
}

FIGURE("transaction.scale", 1.5) {
  StartTransactions();
  const auto root = Enrolled(List<Object>::New());
  const Ref<Counts> many = NewCounts(kMany), few = NewCounts(kFew);
  const auto writeMany = TenWritesIn(many), writeFew = TenWritesIn(few);
  return RatioOfTimes([&] { return TimeWithState(root, many, writeMany); },
                      [&] { return TimeWithState(root, few, writeFew); });
}

FIGURE("transaction.collection", 2) {
  StartTransactions();
  const auto root = Enrolled(List<Object>::New());
  const auto addOneTo = [&](Ref<Counts> counts) {
    return [=] {
      root->AddItem(counts);
      double seconds = 0;
      for (int i = 0; i < 1000; ++i) {
        seconds += Seconds([&] {
          TransactionScope transaction;
          // The keys 100,000 to 100,999 are free in both collections. Each is deleted again
          // outside the timed part, so the collection keeps its size and the next sample can add
          // the same keys.
          counts->SetItem(kMany + i, 1);
          transaction.Commit(true);
        });
        counts->DelItem(kMany + i);
      }
      root->Clear();
      return seconds;
    };
  };
  return RatioOfTimes(addOneTo(NewCounts(kMany)), addOneTo(NewCounts(kFew)));
}

FIGURE("transaction.sqlite", 0.5) {
  sqlite3* database = nullptr;
  sqlite3_open(":memory:", &database);
  const auto prepare = [&](const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK) throw Error(sqlite3_errmsg(database));
    return statement;
  };
  const auto run = [&](sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) throw Error(sqlite3_errmsg(database));
    // The reset readies the statement for another run and keeps its bindings, so the new value is
    // bound once for all ten updates.
    sqlite3_reset(statement);
  };
  run(prepare("CREATE TABLE counts(key INTEGER PRIMARY KEY, value INTEGER)"));
  sqlite3_stmt* const insert = prepare("INSERT INTO counts VALUES(?, 0)");
  for (int key = 0; key < kMany; ++key) {
    sqlite3_bind_int64(insert, 1, key);
    run(insert);
  }
  sqlite3_stmt* const savepoint = prepare("SAVEPOINT layer");
  sqlite3_stmt* const update = prepare("UPDATE counts SET value = ? WHERE key = ?");
  sqlite3_stmt* const release = prepare("RELEASE layer");

  StartTransactions();
  int next = 0;
  return Ratio(TenWritesIn(Enrolled(NewCounts(kMany))), [&] {
    // The savepoint opens a transaction around the ten updates and the release commits it, to
    // match the one scope of TenWritesIn.
    run(savepoint);
    sqlite3_bind_int64(update, 1, ++next);
    for (int key = 0; key < kWrites; ++key) {
      sqlite3_bind_int64(update, 2, key * 97);
      run(update);
    }
    run(release);
  });
}

FIGURE("value.write", 5) {
  constexpr int kRepeats = 1000;
  StartTransactions();
  int64_t sum = 0;
  const Ref<Int64> value = Enrolled(Int64::New());
  value->OnValueChangedRealTime.Add([&](Ptr<Object>, int64_t, int64_t now) { sum += now; });

  std::recursive_mutex mutex;
  int64_t plain = 0;
  const std::function<void(int64_t, int64_t)> handler = [&](int64_t, int64_t now) { sum += now; };
  Keep(handler);
  Keep(plain);

  const auto write = [&] {
    // The scope opens before the clock starts and closes after it stops, so just the writes are
    // timed.
    const TransactionScope transaction;
    return RunningSeconds([&] {
      for (int next = 1; next <= kRepeats; ++next) value->SetValue(next);
    });
  };
  const auto store = [&] {
    return RunningSeconds([&] {
      for (int next = 1; next <= kRepeats; ++next) {
        std::unique_lock lock(mutex);
        const int64_t former = std::exchange(plain, next);
        lock.unlock();
        handler(former, next);
      }
    });
  };
  return RatioOfTimes(write, store);
}

FIGURE("value.allocations", 0) {
  const Ptr<ThreadManager> threads = SingletonManager::CreateModule<ThreadManager>();
  StartTransactions();
  const ScopeExit stop([] { SingletonManager::ReleaseAll(); });
  const Ref<Int64> value = Enrolled(NewCounts(1))->GetItem(0);
  int64_t delivered = 0;
  value->OnValueChanged.Add([&](Ptr<Object>, int64_t, int64_t now) { delivered = now; });

  const auto write = [&] {
    TransactionScope transaction;
    value->SetValue(value->Value() + 1);
    transaction.Commit(true);
  };
  const auto hundredRounds = [&] {
    for (int i = 0; i < 100; ++i) {
      // Each write raises the value by one, so a change in `delivered` shows that this round's
      // event has arrived, and one round ends before the next begins.
      const int64_t before = delivered;
      threads->Do(nullptr, [&] { write(); }, "Bench.Write");
      while (delivered == before) threads->Update(0, 0);
    }
  };
  // These rounds are not counted, so what is allocated on first use stays out of the figure.
  hundredRounds();
  return Allocations(hundredRounds);
}

FIGURE("value.bytes", 128) {
  // Made beforehand, so that one-time allocations of the first value are not counted with the
  // second.
  const Ref<Int64> first = Int64::New();
  return AllocatedBytes([] { Keep(Int64::New(1)); });
}

}  // namespace
}  // namespace orvanta
