#include "support/orvanta/memory_tasks.h"
#include "support/orvanta/transaction_fixture.h"

namespace orvanta {
namespace {

using TaskRecordTest = TransactionTest;

TEST_F(TaskRecordTest, KeepsItsMembersThroughCopiesAndRefusesAnotherTid) {
  EXPECT_EQ(Task::New()->GetState(), TaskState::Start);
  const Ref<Task> task = Task::New(8, TaskState::Start, {{1, Int64::New(4)}}, {{5, String::New("note")}});
  EXPECT_EQ(Contents(task->ExtraMap()), "5=note");
  EXPECT_FALSE(task->SetStartTime(10));
  const Ref<Int64> holder = task->GetStartTime();

  const Ref<Task> other = MakeTask(8, TaskState::Over, 3);
  other->SetStartTime(20);
  task->SetValue(other->Value());
  EXPECT_EQ(Contents(task->ExtraMap()), "-1=20 -4=3");
  EXPECT_EQ(holder->Value(), 20);
  EXPECT_EQ(task->StartValueMap()->Count(), 0);

  task->SetValue(MakeTask(7)->Value());
  EXPECT_EQ(task->GetState(), TaskState::Over);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"两个Task的Tid[8, 7]不同却进行复制操作"});
}

TEST_F(TaskRecordTest, RollsBackThroughItsMembers) {
  const Ref<Task> task = Registered(MakeTask(8));
  TransactionScope transaction;
  task->SetState(TaskState::Failure);
  task->SetLife(60);
  transaction.Break();
  EXPECT_EQ(task->GetState(), TaskState::Start);
  EXPECT_FALSE(task->GetLife());
}

TEST_F(TaskRecordTest, ItsUidFollowsEveryChangeOfItsExtrasInEachThreadsView) {
  // Each step is read on this thread and another, twice, so that a remembered uid is asked for again.
  const Ref<Task> task = Registered(MakeTask(8));
  const struct {
    const char* step;
    std::function<void()> change;
    int64_t own;
    int64_t elsewhere;
  } steps[] = {
      {"none", [] {}, 0, 0},
      {"a new holder", [&] { task->SetUid(3); }, 3, 3},
      {"written into the holder", [&] { task->SetUid(4); }, 4, 4},
      {"through the holder", [&] { task->GetUid()->SetValue(5); }, 5, 5},
      {"the map assigned", [&] { task->ExtraMap()->SetValue(Task::Extras{{Task::EXTRA_UID, Int64::New(6)}}); }, 6, 6},
      {"removed", [&] { task->ExtraMap()->DelItem(Task::EXTRA_UID); }, 0, 0},
      {"set in a transaction",
       [&] {
         manager->Start();
         task->SetUid(7);
       },
       7, 0},
      {"rolled back", [&] { manager->Break(); }, 0, 0},
      {"set again", [&] { task->SetUid(8); }, 8, 8},
      {"cleared in a transaction",
       [&] {
         manager->Start();
         task->ExtraMap()->Clear();
       },
       0, 8},
      {"written into the holder in the same transaction", [&] { task->SetUid(9); }, 9, 8},
      {"committed", [&] { manager->Commit(false); }, 9, 9},
      {"copied from another task", [&] { task->SetValue(MakeTask(8, TaskState::Start, 2)->Value()); }, 2, 2},
      {"recycled", [&] { task->Recycle(); }, 0, 0},
  };
  for (const auto& each : steps) {
    each.change();
    for (int read = 0; read < 2; ++read) {
      EXPECT_EQ(Elsewhere([&] { return task->Uid(); }), each.elsewhere) << each.step;
      EXPECT_EQ(task->Uid(), each.own) << each.step;
      EXPECT_EQ(task->Uid(), ValueOf(task->GetUid())) << each.step;
    }
  }
}

}  // namespace
}  // namespace orvanta
