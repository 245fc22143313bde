/*
 * Checks how a task takes another's values into its own members, gets its old ones back when a
 * transaction breaks, and is cleared when recycled to the pool.
 */
#include "support/orvanta/memory_tasks.h"
#include "support/orvanta/transaction_fixture.h"

namespace orvanta {
namespace {

using TaskRecordTest = TransactionTest;

TEST_F(TaskRecordTest, KeepsItsMembersThroughCopiesAndRefusesAnotherTid) {
  // New may hand out a reused task, which keeps its zeroed state; Life 2 marks one made anew.
  if (const Ref<Task> made = Task::New(); made->Life() == 2) EXPECT_EQ(made->GetState(), TaskState::Start);
  const Ref<Int64> start = Int64::New(4);
  const Ref<Task> task = Task::New(8, TaskState::Start, {{1, start}}, {{5, String::New("note")}});
  EXPECT_EQ(task->StartValueMap()->GetItem(1).Get(), start.Get());
  EXPECT_EQ(Contents(task->ExtraMap()), "5=note");
  EXPECT_FALSE(task->SetStartTime(10));
  const Ref<Int64> holder = task->GetStartTime();

  const Ref<Task> other = MakeTask(8, TaskState::Over, 3);
  other->SetStartTime(20);
  // The copy writes into the Int64 already held, so holder reads 20 too; extra entry 5 and start
  // value 1, absent from the source, are dropped.
  task->SetValue(other->Value());
  EXPECT_EQ(Contents(task->ExtraMap()), "-1=20 -4=3");
  EXPECT_EQ(holder->Value(), 20);
  EXPECT_EQ(task->StartValueMap()->Count(), 0);

  // Tid 7 does not match 8, so the copy logs an error and the state stays Over from the earlier
  // one.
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

TEST_F(TaskRecordTest, ARecycledTaskReadsTidAndStateZeroAndOneMoreLife) {
  const Ref<Task> task = Task::New(8, TaskState::Complete, {}, {{5, String::New("note")}});
  // Life is even while handed out and odd once recycled: 2 becomes 3, so a reused task reads more
  // than 2.
  const int32_t life = task->Life();
  EXPECT_EQ(life % 2, 0) << "handed out";
  task->Recycle();
  EXPECT_EQ(task->Life(), life + 1);
  EXPECT_EQ(task->Tid(), 0);
  EXPECT_EQ(static_cast<int32_t>(task->GetState()), 0);
  EXPECT_EQ(task->ExtraMap()->Count(), 0);
}

// Taking a task from the pool changes nothing in it: only one made anew starts out started.
TEST_F(TaskRecordTest, ATaskFromThePoolIsAsItsRecyclingLeftIt) {
  Task::New(8, TaskState::Complete)->Recycle();
  const Ref<Task> again = Task::New();
  ASSERT_GT(again->Life(), 2) << "taken from the pool";
  EXPECT_EQ(again->Tid(), 0);
  EXPECT_EQ(static_cast<int32_t>(again->GetState()), 0);
}

}  // namespace
}  // namespace orvanta
