/*
 * Tests tasks and their counters from the table lookups up to the traffic with a server. The
 * client fixture logs in with fixed tasks and counters, reads each request as compact text,
 * answers it by hand and collects what the callers are told. Two smaller fixtures need no scripted
 * server: one runs a logic script in its check and in its real run, the other turns commits into
 * the pushes that a server would send. Replies alone do not alter the client's tasks or counters;
 * the pushes do.
 */
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "rules/base/data_sync_manager.h"
#include "rules/common.h"
#include "rules/interface_implement/task/task_changes.h"
#include "rules/network/server_failure.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/structure/task_utility.h"
#include "rules/table/structure.schema.h"
#include "rules/table/text.schema.h"
#include "support/base/heard_events.h"
#include "support/rules/error_texts.h"
#include "support/rules/game_tasks.h"
#include "support/rules/scripted_server.h"
#include "support/tarnwick/logic_test.h"

namespace rules {
namespace {

using Texts = std::vector<std::string>;

// A row takes whatever it leaves out from its table's heading, so task 1 is a main task that needs
// 9 catches. Task 2 follows it and is content with either of its two counters, and task 4 is a
// condition met by a single catch.
constexpr std::string_view kTasks = R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1  next=[2]
  2  front=[1] counter=[Catches, CarpCatches] counter_value=[4, 5] counter_type=TaskCounterRelationCode.ANY
  3  type=TaskTypeCode.ORDER
  4  type=TaskTypeCode.CONDITION counter_value=[1]
table TaskInfoTable  sub_task=[]
  1
  2
)";

TEST(TaskCatalogue, AnswersFromTheTablesAndNeutrallyWithoutARow) {
  InstallGameContent(std::string(kTaskContent) + std::string(kTasks) + R"(
table TaskTable
  5  counter=[Catches, Pets] counter_value=[1]
table TaskInfoTable
  11  parent=[1]
  12  parent=[2, 1]
  14  parent=[24]
  15  parent=[25]
  24  island=1
  25  island=2
table TaskMainStoragePointTable
  12  storage_point_owner=[1]
  13  storage_point_owner=[2]
table IslandTable
  1  island_area=1 condition=31
  2  island_area=2 condition=32
table IslandAreaTable
  1  unlock_task=41
  2
)");
  const TaskImplement tasks;
  EXPECT_EQ(tasks.AllTaskIds().size(), 5);
  EXPECT_EQ(tasks.GetTaskCounters(2).Values(), (std::vector<int64_t>{4, 5}));
  EXPECT_EQ(tasks.GetTaskCounterType(2), Task::CounterType::Any);
  EXPECT_TRUE(tasks.IsAutoReceive(1) && tasks.AllowMultiple(3) && tasks.IsConditionTask(4));
  EXPECT_TRUE(tasks.GetTaskCounters(99).Empty() && tasks.GetTaskFront(99).empty() && !tasks.IsAutoReceive(99));
  // Task 5 names two counters but one value. That is an error, unlike the missing row 99, which
  // just gives empty answers.
  EXPECT_THROW(tasks.GetTaskCounters(5), base::Error);

  // Each entry is a task, its owner and its condition. Task 14 leads through its parent 24 to
  // island 1, whose area has unlock task 41, and this goes before the island's own condition 31.
  // Task 15 leads to island 2, whose area has no such task, so the island's 32 is used.
  const std::array<Tid, 3> ownersAndConditions[] = {{11, 0, 0},  {12, 2, 0},  {13, 2, 0},
                                                    {14, 0, 41}, {15, 0, 32}, {99, 0, 0}};
  for (const auto& [tid, owner, condition] : ownersAndConditions) {
    EXPECT_EQ(tasks.GetTaskAutoStartOwner(tid), owner) << tid;
    EXPECT_EQ(tasks.GetTaskAutoStartCondition(tid), condition) << tid;
  }
}

// The login leaves task 1 running, task 3 with the instances 7 (running) and 8 (failed), 5
// catches, and 6 for pet 42. The expected values in the tests count from these.
class TaskClient : public GameClientTest {
 protected:
  void SetUp() override {
    InstallGameContent(std::string(kTaskContent) + std::string(kTasks));
    InstallGameTasks(/*hasServer=*/true);
    StartClient({&TypeOf<TransactionManager>(), &TypeOf<ResourceManager>(), &TypeOf<TaskCounterManager>(),
                 &TypeOf<TaskManager>(), &TypeOf<DataSyncManager>()});
    InstallErrorTexts();
    tasks = TaskManager::Instance();
    counters = TaskCounterManager::Instance();

    pb::task_login section;
    for (const Ref<Task>& task : {MakeTask(1), MakeTask(3, TaskState::Start, 7), MakeTask(3, TaskState::Failure, 8)}) {
      *(*section.mutable_tasks_map())[task->Tid()].add_value() = TaskUtility::ToTask(task);
    }
    (*section.mutable_counter_map())[kCatches] = 5;
    (*(*section.mutable_dynamic_counter_map())[kPets].mutable_value())[42] = 6;
    LogIn(section, 1);
  }

  void LogIn(const pb::task_login& section, int64_t roleId) {
    pb::net_login_back reply;
    reply.set_role_id(roleId);
    for (int64_t id = 100401; id <= 100406; ++id) {
      pb::net_login_back_single& single = *reply.add_data();
      single.set_id(id);
      if (id == DataStructureCode::TASK_LOGIN) single.set_data(SerializeMessage(section));
    }
    // The reply goes straight to the sync manager, so no login request passes through the server
    // and none has to be taken out of its queue.
    OnWorker([&] { DataSyncManager::Instance()->Login(reply); });
    Settle();
  }

  template <class M>
  pb::c2s Expect(int64_t cmd, std::string_view json) {
    const pb::c2s request = NextRequest();
    EXPECT_EQ(request.cmd(), cmd);
    std::string text = MessageToString(ParseMessage<M>(request.data()));
    // Quotes and spaces are dropped to keep the expected texts short. A plain number that is 0
    // does not appear in them at all.
    std::erase_if(text, [](char c) { return c == '"' || c == ' '; });
    EXPECT_EQ(text, json);
    return request;
  }
  void Answer(const pb::c2s& request, bool state) {
    // Requests about counters are answered with this same message.
    pb::net_task_request_back reply;
    reply.set_state(state);
    server.Reply(request, reply);
    Drain();
  }
  ResultCallback Noting(std::string name) {
    return [=, this](bool result) {
      EXPECT_TRUE(ThreadManager::Instance()->IsMainThread());
      // An accepted request for "a" adds "a+ " and a failed one "a- ", so one string shows who was
      // told, how often and in which order.
      answers += name + (result ? "+ " : "- ");
    };
  }
  /// Also expects that no request is left.
  std::string Answers() {
    Settle();
    Drain();
    EXPECT_TRUE(server.received.empty());
    // The notes are handed out and emptied, so each call shows only what has come since the last
    // one.
    return std::exchange(answers, {});
  }

  Ptr<TaskManager> tasks;
  Ptr<TaskCounterManager> counters;
  std::string answers;
};

TEST_F(TaskClient, OneRequestServesEveryCallerOfAnInstance) {
  const ResultCallback twice = Noting("a");
  tasks->AsyncGiveUp(twice, 1);
  tasks->AsyncGiveUp(twice, 1);
  // Task 1 is already on its way and is not asked for again, and the repeated 3/7 is named once.
  // The second request therefore carries only 8 and 7.
  tasks->AsyncGiveUp(Noting("b"), TaskKeys{{1}, {3, 8}, {3, 7}, {3, 7}});
  const pb::c2s first = Expect<pb::net_task_request>(1021, "{tid:[1],uid:[0]}");
  const pb::c2s second = Expect<pb::net_task_request>(1021, "{tid:[3,3],uid:[8,7]}");
  EXPECT_EQ(Answers(), "b+ ") << "for the one that is done, which is asked for all the same";
  Answer(first, true);
  Answer(second, false);
  // Callback "a" was passed twice for the same instance but is called once. Callback "b" hears
  // once for each instance: yes for task 1, no for 3/8 and no for 3/7.
  EXPECT_EQ(Answers(), "a+ b+ b- b- ");
  EXPECT_EQ(TasksText(), "1:Start 3/7:Start 3/8:Failure");
}

TEST_F(TaskClient, WhatIsDoneOrUnknownIsAnsweredWithoutARequest) {
  counters->Add(kCatchType, 1);  // opens the connection
  Answer(NextRequest(), true);
  tasks->AsyncStart(Noting("running"), 1);
  tasks->AsyncStart(Noting("unknown"), 99);
  TaskImplement::Installed()->RequestTaskDelete({{2}}, Noting("absent"));
  // The deletion, asked for last but directly, is answered before the two that went through the
  // manager.
  EXPECT_EQ(Answers(), "absent+ running+ unknown+ ");
}

TEST_F(TaskClient, ARefusalOrACloseAnswersFalseOnce) {
  const std::string refusal = ServerFailure{table::ErrorCode::SERVER_ERROR}.ToJson();
  tasks->AsyncDelete(Noting("task"), 1);
  server.Refuse(Expect<pb::net_task_request>(1022, "{tid:[1],uid:[0]}"), refusal);
  Drain();
  // A refused task request shows the player no error text, while the refused counter request below
  // does.
  EXPECT_EQ(TakeShownError(), "");
  counters->Add(kCatchType, 1, Noting("counter"));
  server.Refuse(NextRequest(), refusal);
  Drain();
  EXPECT_EQ(TakeShownError(), "server error");
  EXPECT_EQ(Answers(), "task- counter- ");

  tasks->AsyncDelete(Noting("task"), 1);
  // Both requests are taken from the queue but left without an answer, so the close has to be what
  // answers them.
  NextRequest();
  counters->Add(kCatchType, 1, Noting("counter"));
  NextRequest();
  server.CloseClient();
  Await([&] { return !answers.empty(); });
  EXPECT_EQ(answers, "task- counter- ");
  TakeErrors();
}

TEST_F(TaskClient, ALostRequestNeverBlocksTheNextForItsInstance) {
  tasks->AsyncDelete(Noting("unreadable"), 1);
  const pb::c2s request = NextRequest();
  // The reply names the right request and claims success, but its body cannot be read as the
  // expected message. The caller is told no, and the instance must be free for another request.
  server.Send(ReplyPayload(request.cmd(), request.seq(), true, "\xff\xff"));
  Drain();
  ASSERT_EQ(Answers(), "unreadable- ");
  TakeErrors();
  tasks->AsyncDelete(Noting("next"), 1);
  Answer(NextRequest(), true);
  EXPECT_EQ(Answers(), "next+ ");
}

TEST_F(TaskClient, ARetryMadeOnHearingOfACloseIsAnswered) {
  client->SetReConnectDoCallback([](Action done) { done(); });
  const auto request = [](ResultCallback callback) { TaskImplement::Installed()->RequestTaskDelete({{1}}, callback); };
  // The second request is made from inside the callback that reports the close, for the same
  // instance. It must be sent over the new connection and not be swallowed with the request that
  // just failed.
  request([&] { request(Noting("retry")); });
  NextRequest();
  server.CloseClient();
  Answer(NextRequest(), true);
  EXPECT_EQ(Answers(), "retry+ ");
}

TEST_F(TaskClient, ARequestDoesNotOvertakeTheClientsOwnChanges) {
  for (const int64_t value : {1, 2}) {
    OnWorker([&] {
      TransactionScope transaction;
      counters->GetCounter(kCarpCatches)->SetValue(value);
      transaction.Commit(/*requireSync=*/true);
    });
  }
  // Giving up the task comes after two commits that wait to be synchronised. The server must see
  // both of them first, or it would judge the request by counters that are out of date.
  OnWorker([&] { tasks->GiveUp(1); });
  pb::data_sync_back confirmation;
  confirmation.set_state(true);
  for (int change = 0; change < 2; ++change) {
    const pb::c2s request = NextRequest();
    ASSERT_EQ(request.cmd(), Cmd::DataSync.id);
    server.Reply(request, confirmation);
  }
  EXPECT_EQ(NextRequest().cmd(), Cmd::TaskGiveUp.id);
}

TEST_F(TaskClient, AMaximumOnItsWayIsNotLoweredByTheNext) {
  counters->SetMax(kCatchType, 8);
  // The counter holds 5 and an 8 is on its way, so this request repeats the 8; sending 6 could
  // lower the value again.
  counters->SetMax(kCatchType, 6, Noting("lower"));
  const pb::c2s first = Expect<pb::net_counter_change>(1016, "{counterId:7100,value:8}");
  const pb::c2s second = Expect<pb::net_counter_change>(1016, "{counterId:7100,value:8}");
  Answer(first, false);
  Answer(second, false);
  EXPECT_EQ(Answers(), "lower- ");

  // Both requests for 8 have failed, so that value no longer counts and 7 is sent as it is. The
  // reset then ends the hold of the 7, and the 6 after it goes out unchanged.
  counters->SetMax(kCatchType, 7);
  counters->Reset(kCatchType, 0);
  counters->SetMax(kCatchType, 6);
  Expect<pb::net_counter_change>(1016, "{counterId:7100,value:7}");
  Expect<pb::net_counter_change>(1016, "{counterId:7100}");
  Expect<pb::net_counter_change>(1016, "{counterId:7100,value:6}");
}

TEST_F(TaskClient, CounterRequestsNameTheCounterAndNeverLowerAMaximum) {
  counters->Add(kCatchType, 0, Noting("add"), {3, 7});
  // An addition of 0 is still sent, and its value is missing from the text because it is 0. The
  // index makes it counter 7101 in place of 7100.
  Answer(Expect<pb::net_counter_change>(1015, "{counterId:7101}"), true);
  counters->SetMaxForDynamic(kPetType, 42, 7, Noting("max"));
  Answer(Expect<pb::net_counter_change>(1016, "{counterId:7200,dynamicId:42,value:7}"), false);
  // A reset, unlike a maximum, may go below the 5 that is held.
  counters->Reset(kCatchType, 2);
  Answer(Expect<pb::net_counter_change>(1016, "{counterId:7100,value:2}"), true);
  EXPECT_EQ(Answers(), "add+ max- ");

  // The counter still holds 5 after the accepted reset, as no push has come. Maxima that are lower
  // or that find no counter are answered yes without a request.
  counters->SetMax(kCatchType, 4, Noting("lower"));
  counters->SetMaxForDynamic(kPetType, 42, 5, Noting("dynamic"));
  counters->SetMax(kCatchType, 9, Noting("none"), {8});
  counters->Reset(kCatchType, 3, Noting("unindexed"), {8});
  counters->Reset(kCatchType, 5, Noting("same"));
  // Raised to the value it holds, a counter is answered all the same: a caller that waits for the answer (a black
  // mask ending a scene logic done before) would wait for ever.
  counters->SetMax(kCatchType, 5, Noting("held"));
  counters->SetMaxForDynamic(kPetType, 42, 6, Noting("held"));
  counters->Add(kCatchType, 1, Noting("none"), {8});
  // The two resets and the last addition are missing here: with nothing to change or no counter to
  // change, they are neither sent nor answered.
  EXPECT_EQ(Answers(), "lower+ dynamic+ none+ held+ held+ ");
}

TEST_F(TaskClient, PushesCompleteATaskAndAreNeverSentBack) {
  counters->Add(kCatchType, 4);
  const pb::c2s request = NextRequest();
  Hear(TaskCounterImplement::OnCounterValueAdd,
       [](Tid, int64_t, int64_t, int64_t trace) { throw base::Error(ToText(trace)); });
  // The server sends the client's own request back as a push, with a trace id added. It is this
  // push that raises the catches from 5 to 9, the value that completes task 1.
  pb::net_counter_change added = ParseMessage<pb::net_counter_change>(request.data());
  added.set_trace_id(42);
  server.Push(Port::CounterChangeAdd.id, added);
  server.Push(Port::CounterChangeReset.id, CounterChangeMessage({kPets, 42, 1}));
  Answer(request, true);
  Answer(Expect<pb::net_task_request>(1018, "{tid:[1],uid:[0]}"), true);
  // The listener's error is logged and shows the trace id, and it did not keep the task from being
  // completed.
  EXPECT_EQ(TakeErrors(), Texts{"42"});

  pb::net_task_change change;
  *change.add_tasks() = TaskUtility::ToTask(MakeTask(1, TaskState::Complete));
  (*change.mutable_deletes())[3].add_value(7);
  server.Push(Port::TaskChange.id, change);
  Drain();
  EXPECT_EQ(Answers(), "");
  EXPECT_EQ(TasksText(), "1:Complete 3/8:Failure");
  EXPECT_EQ(counters->ReadCounter(kPets, 42), 1);
}

TEST_F(TaskClient, ACommitWithSyncWritesTheChangedTidsAndAllCountersOfAChangedKind) {
  OnWorker([&] {
    TransactionScope transaction;
    tasks->GetTask(3, 7)->SetState(TaskState::Failure);
    tasks->GetTaskMap()->DelItem(1);
    counters->GetCounter(kCarpCatches)->SetValue(1);
    transaction.Commit(/*requireSync=*/true);
  });
  const auto sync = ParseMessage<pb::data_sync>(NextRequest().data());
  ASSERT_EQ(sync.update_tasks().size(), 1);
  // Only instance 7 was changed, but both instances of task 3 are written. Both are failed by now,
  // so the state is 5 whichever comes first.
  EXPECT_EQ(sync.update_tasks().at(3).value().size(), 2);
  EXPECT_EQ(sync.update_tasks().at(3).value(0).state(), 5);
  EXPECT_EQ(std::vector(sync.delete_tasks().begin(), sync.delete_tasks().end()), std::vector<Tid>{1});
  // The carp counter was changed, yet the catches go along with it, since plain counters are
  // written as a whole. The counters by id were not touched and stay out.
  EXPECT_EQ(sync.update_task_counters().at(kCatches), 5);
  EXPECT_TRUE(sync.update_task_dynamic_counters().empty());
}

TEST_F(TaskClient, TheLoginTellsWhoseConditionsTheyAre) {
  // This login has no counters, but the condition was met by the 5 catches of the first one and
  // stays met for the same role. Role 2 does not inherit it.
  LogIn({}, 1);
  EXPECT_TRUE(TaskHandleAutoComplete::IsComplete(4));
  EXPECT_EQ(TasksText(), "");
  LogIn({}, 2);
  EXPECT_FALSE(TaskHandleAutoComplete::IsComplete(4));
}

// Runs a script without a client, so a request that is really made can only fail.
class TaskCheckRun : public LogicTest {
 protected:
  void SetUp() override {
    InstallGameTasks(/*hasServer=*/true);
    StartLogic<ResourceManager, TaskCounterManager, TaskManager>();
    Install(std::string(kTaskContent) + std::string(kTasks));
  }
  CompiledContent InstallText(std::string_view text) override { return InstallGameContent(text); }
};

TEST_F(TaskCheckRun, StopsRequestsBeforeTheyAreLookedAt) {
  OnWorker([] { LogInTasks(); });
  std::string answers;
  script = [&](ComputeUnitParam&) {
    const std::string run = Manager().CheckState() ? "check" : "real";
    // The name of the run is captured by copy, because the callback may be called after the
    // script's step has returned; the answers belong to the test and outlast it.
    TaskCounterManager::Instance()->SetMax(kCatchType, 0, [&, run] { answers += "counter:" + run + " "; });
    const auto note = [&, run](bool accepted) { answers += "task:" + run + (accepted ? "+ " : "- "); };
    TaskImplement::Installed()->RequestTaskStart({{1}}, note, false);
    return ComputeUnit::Status::Success;
  };
  EXPECT_TRUE(RunSteps("Script"));
  Settle();
  // The check run has its task request accepted without asking and hears nothing from the counter.
  // The real run gets its request refused, while its maximum of 0 needs no request.
  EXPECT_EQ(answers, "counter:real task:real- task:check+ ") << "there is no client to send the real one";
}

/// Turns each commit into pushes, as a server does.
class TaskPushes : public RuntimeTest, public ITransaction {
 protected:
  void Commit() override {
    // A commit inside another transaction is passed over, so a change is turned into pushes once,
    // when the outermost transaction commits.
    if (TransactionManager::Instance()->Layer() > 1) return;
    const pb::net_task_change change = CommittedTaskPush(*TaskManager::Instance()->GetTaskMap());
    for (const auto& [tid, uids] : change.deletes()) pushed += Format("-{0}/{1} ", tid, uids.value(0));
    for (const pb::task& task : change.tasks()) pushed += Format("{0}:{1} ", task.tid(), task.state());
    for (const auto& push : CommittedCounterPushes(*dynamicCounters)) {
      pushed += Format("{0}/{1}={2} ", push.counter_id(), push.dynamic_id(), push.value());
    }
  }

  // A map of the test's own, apart from that of the counter manager; the test registers it so that
  // its changes are committed through this fixture.
  const Ref<DynamicCounterMap> dynamicCounters = DynamicCounterMap::New();
  std::string pushed;
};

TEST_F(TaskPushes, NameOnlyTheInstancesAndValuesThatChanged) {
  InstallGameContent(std::string(kTaskContent) + std::string(kTasks));
  InstallGameTasks();
  RuntimeTest::Start<TransactionManager, ResourceManager, TaskCounterManager, TaskManager>();
  // This is set before the registration, so that 41 and 42 start at 1 without being told as
  // changes.
  dynamicCounters->SetItem(kPets, CounterMap::New(CountMap{{41, 1}, {42, 1}}));
  TransactionManager::Instance()->Register(this, dynamicCounters);
  OnWorker([&] {
    LogInTasks(
        {MakeTask(1, TaskState::CompleteInput), MakeTask(3, TaskState::Start, 7), MakeTask(3, TaskState::Start, 8)});
    EXPECT_TRUE(TaskManager::Instance()->Over(1) && TaskManager::Instance()->Delete(3, 7));
    TransactionScope transaction;
    dynamicCounters->GetItem(kPets)->SetItem(42, 2);
    // Asking for no sync does not keep the registered fixture from hearing of the commit.
    transaction.Commit(false);
  });
  // Finishing task 1 also starts its follower 2. Deletions are printed first within a commit, so
  // "-3/7" coming after them belongs to a commit of its own. Instance 8 and counter 41 did not
  // change and are not named.
  EXPECT_EQ(pushed, "1:4 2:1 -3/7 7200/42=2 ");
}

}  // namespace
}  // namespace rules
