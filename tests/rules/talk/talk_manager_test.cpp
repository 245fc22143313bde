/*
 * The talk manager is driven through its choice of the talk to open, the recording of spoken talks
 * and the asynchronous finish with its effects on tasks. The fixture installs a small graph of
 * talks and tasks, then wraps the external action in a scripted one that can refuse, act as a
 * server and list what was requested. Tests either record a talk directly with `Talk` or go the
 * full way with `Finish`, and then read the talk map, which keeps spoken talks under the start of
 * their chain. Reported errors are collected with `TakeErrors`, so each expected one has to be
 * taken by the test that causes it.
 */
#include "rules/talk/talk_manager.h"

#include <semaphore>
#include <thread>
#include "rules/common.h"

#include "rules/table/talks.schema.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/scripted_talks.h"

namespace rules {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Asked last of all; it keeps every candidate.
class TalkHandleLast final : public TalkHandle {
  REFLECTED(TalkHandleLast);

 public:
  int32_t Priority() const override { return std::numeric_limits<int32_t>::max(); }
};

// Nothing else here hands the class to the manager; its description is what lets it turn up among
// the strategies.
DESCRIBE(TalkHandleLast, "Project.Talk.Test");

/// Sprite 4's chain 70, 71, 72 ends tasks 7, 8 (an input) and 6 (a talk counter); 74 leads into it without a row of
/// its own, and 80 and 81 lead to each other. Task 5 and the input task 9 have talks for sprites 1 and 2 by state.
/// Sprite 1 opens 10 (start), 20 (start, needs task 1 over), 30 (tip) and 40 (no type); 10 goes on to
/// 13 or 14, and 13 needs talk 30; 15 comes after 11 and 12. Talk 50 ends task 2 (input 0), 51 task 3 (input 5), 52
/// starts task 4, 54 task 14 (after task 1), and 53 waits for task 3's input; 60 and 61 wait for each other.
class Talks : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table TaskTable
        1
        2
        3  input=5
        4  counter=[Catches] counter_value=[5]
        5  counter=[Catches] counter_value=[5]
        6  counter=[TalkedTo] counter_value=[1]
        7
        8
        9  input=Pack
        13  input=Pack
        14  front=[1]
      table TaskInfoTable
        13  deemed_completed
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Wood = 11
      table ResourcePackageTable
        Pack = 60  resource=[Wood] count=[4]
      table CounterTable
        TalkedTo = 7300  type=CounterTypeCode.COMPLETE_NPC_TALK link=["72"]
      table TaskConnectedTalkTable
        5  task_status=[1, 3, 2, 1] sprite=[1, 1, 1, 2] start_talk=[100, 101, 102, 103]
        9  task_status=[2, 3] sprite=[1, 1] start_talk=[104, 105]
        13  task_status=[2, 3] sprite=[1, 1] start_talk=[106, 107]
      table NpcTalkTable
        10  sprite=1 mode=TalkTypeCode.TALK_START next=[13, 14]
        11  sprite=1 mode=TalkTypeCode.TALK_TIP
        12  sprite=1 mode=TalkTypeCode.TALK_TIP
        13  sprite=1 mode=TalkTypeCode.TALK_START front=[10] talks=[30]
        14  sprite=1 mode=TalkTypeCode.TALK_START front=[10]
        15  sprite=1 front=[11, 12]
        20  sprite=1 mode=TalkTypeCode.TALK_START condition=[1]
        30  sprite=1 mode=TalkTypeCode.TALK_TIP
        40  sprite=1
        50  sprite=2 mode=TalkTypeCode.TALK_TASK
        51  sprite=2 mode=TalkTypeCode.TALK_TASK
        52  sprite=2 mode=TalkTypeCode.TALK_TASK
        53  sprite=2 mode=TalkTypeCode.TALK_TASK
        54  sprite=2 mode=TalkTypeCode.TALK_TASK
        60  sprite=3 mode=TalkTypeCode.TALK_TIP front=[61]
        61  sprite=3 mode=TalkTypeCode.TALK_TIP front=[60]
        70  sprite=4 next=[71]
        71  sprite=5 next=[72]
        72  sprite=4
        74  sprite=4 next=[70]
        80  sprite=4 next=[81]
        81  sprite=4 front=[80] next=[80]
      table NpcTalkInitiativeTable
        70
        71  task=[7]
        72  complete_input_task=[8]
        80
        81
        50  task=[2]
        51  task=[3]
        52  start_task=[4]
        53  complete_input_task=[3]
        54  start_task=[14]
    )");
    // Asking for the start ids works through the talk graph and reports the loop of 80 and 81. The
    // error is taken here, so that later calls to `TakeErrors` see only what their own test
    // caused.
    TalkManager::ExternalAction->GetTalkStartIds(0);
    EXPECT_THAT(TakeErrors(), ElementsAre("对话[80]循环依赖！"));
    // The scripted action wraps the real one, so this must follow the call above. `talks` keeps a
    // typed handle on it for setting verdicts and reading requests.
    talks = std::make_shared<ScriptedTalks>(TalkManager::ExternalAction);
    TalkManager::ExternalAction = talks;
  }

  static TalkManager& Manager() { return *TalkManager::Instance(); }
  static std::string Talked() { return Dump(TalkManager::Instance()->GetTalkMap()); }
  // Records this one talk and does not touch its earlier talks: `Talk(14)` leaves 10 unspoken,
  // whereas `Finish(14)` records 10 as well.
  void Talk(Tid talk) {
    CommitOnWorker([&] { ASSERT_TRUE(Manager().OverTalk(talk)); });
    Settle();
  }
  /// The verdict, once the main thread has it.
  std::optional<bool> Finish(Tid talk) {
    // Stays empty if the callback never runs, so a lost answer fails a comparison with true as
    // well as one with false. The callback writes to this local, so it has to run before `Settle`
    // returns.
    std::optional<bool> verdict;
    Manager().AsyncOverTalk(talk, [&](Tid finished, bool ok) {
      EXPECT_EQ(finished, talk);
      EXPECT_FALSE(verdict.has_value());
      verdict = ok;
    });
    Settle();
    return verdict;
  }

  std::shared_ptr<ScriptedTalks> talks;
};

TEST_F(Talks, StrategiesRunLowestPriorityFirstOverTheWholeRange) {
  // The two priorities are the ends of the `int32_t` range, so an ordering that subtracted one
  // from the other would overflow.
  ASSERT_EQ(Manager().TalkHandles().size(), 2);
  EXPECT_TRUE(Is<TalkHandleCondition>(Manager().TalkHandles().front()));
  EXPECT_TRUE(Is<TalkHandleLast>(Manager().TalkHandles().back()));
  EXPECT_EQ(Manager().GetTaskHandlePriority<TalkHandleCondition>(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Manager().GetTaskHandlePriority<TalkHandleLast>(), std::numeric_limits<int32_t>::max());
}

TEST_F(Talks, ASpriteOpensTheLargestTalkOfTheTypeThatItsConditionsAllow) {
  // 13 and 14 have the same type and sprite but come after 10, so they are not starts; that leaves
  // 10 and 20.
  EXPECT_EQ(Manager().GetTalkStartId(1, TalkTypeCode::TALK_START), 10);  // 20 waits for task 1
  EXPECT_EQ(Manager().GetTalkStartId(1, TalkTypeCode::TALK_TIP), 30);
  EXPECT_EQ(Manager().GetTalkStartId(1, 0), 0);  // 40 has no type and is never offered
  EXPECT_EQ(Manager().GetTalkStartId(9, TalkTypeCode::TALK_START), 0);
  LogIn({}, {MakeTask(1, TaskState::Over)});
  EXPECT_EQ(Manager().GetTalkStartId(1, TalkTypeCode::TALK_START), 20);
}

TEST_F(Talks, TheNextTalkIsTheSmallestOfThoseWhoseEarlierTalksWereSpoken) {
  // 14 also names 10 as an earlier talk, yet it is offered while 10 is unrecorded: the talk being
  // left is not held against its successors. Once 30 is spoken both qualify, and 13 is the
  // smaller.
  EXPECT_EQ(Manager().GetNextTalkId(10), 14);  // 13 waits for 30
  Talk(30);
  EXPECT_EQ(Manager().GetNextTalkId(10), 13);
  EXPECT_EQ(Manager().GetNextTalkId(13), 0);
}

TEST_F(Talks, ATalkIsKeptUnderItsChainsStart) {
  EXPECT_EQ(Manager().GetTalkStartId(14), 10);
  EXPECT_EQ(Manager().GetTalkStartId(40), 40);
  EXPECT_FALSE(Manager().IsTalked(14));
  Talk(14);
  Talk(40);
  EXPECT_EQ(Talked(), "{10: [14], 40: [40]}");
  EXPECT_TRUE(Manager().IsTalked(14));
  EXPECT_TRUE(Manager().IsTalked(std::vector<Tid>{14, 40}));
  // 10 is only the key under which 14 is kept; it was not spoken itself. The list asks for all its
  // talks, so an empty one passes.
  EXPECT_FALSE(Manager().IsTalked(std::vector<Tid>{14, 10}));
  EXPECT_TRUE(Manager().IsTalked(std::vector<Tid>{}));
}

TEST_F(Talks, FinishingATalkFinishesItsEarlierTalksOneAtATimeFirst) {
  EXPECT_EQ(Finish(15), true);
  // 15 is kept under itself although 11 and 12 come before it; neither of them names it in `next`.
  // Finishing 14 below records 10 first, under the same key.
  EXPECT_EQ(Talked(), "{11: [11], 12: [12], 15: [15]}");
  EXPECT_EQ(Finish(14), true);
  EXPECT_EQ(Talked(), "{11: [11], 12: [12], 15: [15], 10: [10, 14]}");
}

TEST_F(Talks, ATalkWhoseEarlierTalkFailsFailsBeforeTheNextIsTried) {
  // With a server and a refusing verdict, 11 is the first talk asked for. The list of requests
  // shows that 12 and 15 were not reached.
  talks->verdict = false;
  talks->server = true;
  EXPECT_EQ(Finish(15), false);
  EXPECT_THAT(talks->requested, ElementsAre(11));
  EXPECT_EQ(Talked(), "{}");
}

TEST_F(Talks, EarlierTalksThatWaitForEachOtherFailTheTalk) {
  EXPECT_EQ(Finish(60), false);
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("go round in a circle")));
  EXPECT_EQ(Talked(), "{}");
}

TEST_F(Talks, ATalkWhoseChangesCannotBeOpenedFailsAndIsNotSpoken) {
  // Another thread's transaction keeps the worker from opening one.
  std::binary_semaphore opened{0}, done{0};
  // The first semaphore makes sure that the transaction is open before the talk is finished, and
  // the second keeps it open until the verdict is in.
  std::thread other([&] {
    const TransactionScope transaction;
    opened.release();
    done.acquire();
  });
  opened.acquire();
  // This is an EXPECT because an early return would skip `done.release()` and destroy a joinable
  // `std::thread`, which terminates the program.
  EXPECT_EQ(Finish(30), false);
  done.release();
  other.join();
  // How many times the error is reported is left open; there must be at least one, and each must
  // be about the transaction already running.
  EXPECT_THAT(TakeErrors(),
              testing::AllOf(testing::Not(IsEmpty()), testing::Each(testing::HasSubstr("已经启动了一个事务"))));
  EXPECT_EQ(Talked(), "{}");
  EXPECT_EQ(Finish(30), true);
}

TEST_F(Talks, WithAServerTheTalkIsOnlyTriedHereAndATalkOverIsNotSentAgain) {
  talks->server = true;
  EXPECT_EQ(Finish(30), true);
  EXPECT_THAT(talks->requested, ElementsAre(30));
  EXPECT_EQ(Talked(), "{}");  // the server's change brings it
  // Stands in for the change the server would send. The second finish then succeeds from the
  // record, and the list of requests stays at one.
  Talk(30);
  EXPECT_EQ(Finish(30), true);
  EXPECT_THAT(talks->requested, ElementsAre(30));
}

TEST_F(Talks, TheTasksOfATalkEndWithIt) {
  struct Case {
    Tid talk;
    std::vector<std::pair<Tid, TaskState>> before;
    bool ok;
    std::vector<std::pair<Tid, TaskState>> after;
  };
  // Task 2 has no input, so talk 50 takes it from `Start` straight to `Over`. Task 3 asks for one,
  // so talk 51 can end it only from `CompleteInput`. Talk 53 merely requires that state and leaves
  // the task in it.
  const Case cases[] = {
      {50, {{2, TaskState::Start}}, true, {{2, TaskState::Over}}},
      {50, {{2, TaskState::Over}}, true, {{2, TaskState::Over}}},  // no second Over
      {51, {{3, TaskState::Complete}}, false, {{3, TaskState::Complete}}},
      {51, {{3, TaskState::CompleteInput}}, true, {{3, TaskState::Over}}},
      {52, {}, true, {{4, TaskState::Start}}},
      {52, {{4, TaskState::Complete}}, true, {{4, TaskState::Complete}}},  // not started again
      {53, {{3, TaskState::Complete}}, false, {{3, TaskState::Complete}}},
      {53, {{3, TaskState::CompleteInput}}, true, {{3, TaskState::CompleteInput}}},
      {54, {}, false, {}},  // task 14 waits for task 1
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.talk);
    std::vector<Ref<Task>> tasks;
    for (const auto& [tid, state] : each.before) tasks.push_back(MakeTask(tid, state));
    LogIn({}, tasks);
    // 50 and 52 come again after a success. A talk still on record would answer true without
    // touching its tasks, so the map is emptied before each case.
    OnWorker([] {
      TransactionScope transaction;
      TalkManager::Instance()->GetTalkMap()->Clear();
      transaction.Commit(/*requireSync=*/false);
    });
    EXPECT_EQ(Finish(each.talk), each.ok);
    for (const auto& [tid, state] : each.after) {
      ASSERT_TRUE(Tasks().GetTask(tid));
      EXPECT_EQ(Tasks().GetTask(tid)->GetState(), state);
    }
    // A talk and its tasks succeed or fail together: one that cannot change its tasks is not
    // recorded either.
    EXPECT_EQ(Manager().IsTalked(each.talk), each.ok);
  }
}

TEST_F(Talks, AChainConcludesATaskWhenOneOfItsTalksEndsItAndTheSpriteOpensIt) {
  struct Case {
    Tid start, task, sprite;
    bool concludes;
  };
  // From 70 the walk goes through 71 to 72: 71 ends task 7, 72 takes the input of task 8, and the
  // counter of task 6 is linked to 72. The sprite is that of the start, so 5 is refused although
  // it speaks 71.
  const Case cases[] = {
      {70, 7, 4, true},  {70, 8, 4, true},   {70, 6, 4, true},  // task, input and counter
      {70, 7, 5, false}, {70, 5, 4, false},                     // another sprite, another task
      {74, 7, 4, false},                                        // a talk without a row ends the walk
      {80, 7, 4, false}, {999, 7, 4, false},                    // a loop, a start that does not exist
  };
  for (const Case& each : cases) {
    EXPECT_EQ(TalkManager::HasOverTalk(each.start, each.task, each.sprite), each.concludes)
        << each.start << " " << each.task << " " << each.sprite;
  }
}

TEST_F(Talks, ASpriteOpensTheTalkOfTheTasksState) {
  struct Case {
    std::vector<std::pair<Tid, TaskState>> tasks;
    Tid sprite, task, talk;
    int32_t index;
    Amounts holdings = {};
  };
  // By the results, status 1 in the table matches a task not started, 3 one that is running or
  // short of its input, and 2 one that is complete. `index` is the position in the row's lists:
  // sprite 2 finds its only entry for task 5 at 3. Pack takes 4 Wood, which moves task 13 from 107
  // to 106.
  const Case cases[] = {
      {{}, 1, 5, 100, 0},
      {{}, 2, 5, 103, 3},
      {{}, 3, 5, 0, -1},
      {{{5, TaskState::Start}}, 1, 5, 101, 1},
      {{{5, TaskState::Complete}}, 1, 5, 102, 2},
      {{{9, TaskState::Complete}}, 1, 9, 105, 1},  // its input is not in the bag
      {{{9, TaskState::Over}}, 1, 9, 0, -1},
      {{{13, TaskState::Start}}, 1, 13, 107, 1},  // deemed complete, but its input is not in the bag
      {{{13, TaskState::Start}}, 1, 13, 106, 0, {{"Wood", 4}}},
      {{}, 1, 404, 0, -1},
  };
  for (const Case& each : cases) {
    std::vector<Ref<Task>> tasks;
    for (const auto& [tid, state] : each.tasks) tasks.push_back(MakeTask(tid, state));
    LogIn(each.holdings, tasks);
    // Starts at a value that no case expects, so a call that left it unwritten would fail, also
    // where -1 is due.
    int32_t index = 7;
    EXPECT_EQ(TalkManager::GetTaskTalkStartId(each.sprite, each.task, index), each.talk) << each.task;
    EXPECT_EQ(index, each.index) << each.task;
  }
}

}  // namespace
}  // namespace rules
