/*
 * Drives the flow runtime through its manager, with a played host in place of the network, the
 * saving and the error display, and checks what is answered, sent, synced and shown. A request
 * ends at the host, which keeps the reply callback until the test calls it; pushes and logins
 * enter through callbacks kept the same way. Answers and events are noted in one list, so their
 * order is checked too. Due times are reached by setting the server clock, and work that crosses
 * threads must settle before its result is read. The last fixture repeats the basics without
 * threads.
 */
#include "orvanta/time/time.h"
#include "support/tarnwick/logic_test.h"

namespace tarnwick {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
constexpr Tid kWear = DynamicPropertyCode::DURABILITY;

/// The game's side of the runtime, played by the test.
struct PlayedHost : IRequester, IDataPersistent, IErrorHandler {
  // The throw comes before anything is kept, so a broken host adds no entry to requests. Each call
  // overwrites reply, so a test can answer only the latest request.
  void Request(std::span<const FlowRequest> flows, ReplyCallback callback, bool, DynamicChangedCallback,
               bool) override {
    if (broken) throw Error("no socket");
    requests.emplace_back(flows.begin(), flows.end());
    reply = callback;
  }
  void Register(PushCallback callback, DynamicChangedCallback) override { push = callback; }
  void OnLogin(LoginCallback callback) override { login = callback; }
  void WriteEntities(Ptr<EntityMap> entities) override {
    // Writes of a transaction that asks for no sync are passed over, which is why a server's reply
    // leaves synced empty.
    if (!TransactionManager::Instance()->RequireSync()) return;
    for (const auto& [uid, entity] : entities->CommittedChanges().written) synced.push_back(uid);
  }
  void WriteDynamicProperties(Ptr<PropertyMap>) override {}
  std::string GetText(Tid flowId, int64_t errorId) override { return Format("{0}/{1}", flowId, errorId); }
  void ShowText(const std::string& text) override { shown.push_back(text); }

  bool broken = false;
  std::vector<std::vector<FlowRequest>> requests;
  ReplyCallback reply;
  PushCallback push;
  LoginCallback login;
  std::vector<Uid> synced;
  std::vector<std::string> shown;
};

class Requests : public LogicTest {
 protected:
  void SetUp() override {
    RegisterExternalAction(host);
    StartLogic({}, threads);
    Install(R"(
      table StartupTable
        1  flowTid=Tool.Use
        2  flowTid=Tool.Create
      entity Tool = 10  infinitely
        flow Create = 11  clientExecute
          UPGRADE
        flow Use = 12  clientExecute
          DURABILITY_REDUCE VALUE=1
        flow Sell = 13
          DURABILITY_REDUCE VALUE=1
        flow Secret = 14  allowClientExecute=false
          NOW_TIME
        flow Scripted = 15  clientExecute
          Script
        flow Grow = 16  clientExecute autoFlush
          Wait static.1=5000
          DURABILITY_REDUCE VALUE=1
        flow Rest = 17  clientExecute
          Wait static.1=1000
        flow Ship = 18  autoFlush
          Wait static.1=1000
        flow Ask = 19  clientExecute autoFlush
          Wait static.1=1000
          OWNERSHIP_TRANSFER
    )");
    // The first entity gets uid 1, which the tests write out as a number. Its wear of 1 allows a
    // single DURABILITY_REDUCE.
    tool = AddEntity("Tool", {{kWear, 1}});
    Manager().DoEvent.Add([this](Uid, Tid flow, bool state) { heard.push_back(Format("event {0} {1}", flow, state)); });
  }

  void Ask(Named flow) {
    Manager().Do(tool->Uid(), Id(flow), [this](Uid, Tid, bool state) { Hear(state); });
    Settle();
  }
  void AskAll(Named first, Named second) {
    Manager().DoBatch({{tool->Uid(), Id(first)}, {tool->Uid(), Id(second)}}, [this](bool state) { Hear(state); });
    Settle();
  }
  // The wear is read at the moment of the answer, which shows whether the change was already in
  // place by then.
  void Hear(bool state) {
    if (const Ptr<ThreadManager> manager = ThreadManager::Instance()) EXPECT_TRUE(manager->IsMainThread());
    heard.push_back(Format("{0} at {1}", state, Get<Int64>(tool, kWear)));
  }
  void Reply(bool state, Ptr<Entity> entity = nullptr) { ReplyAbout(tool->Uid(), state, entity); }
  void ReplyAbout(Uid entityUid, bool state, Ptr<Entity> entity = nullptr) {
    TarnwickRequestBackMessage message{.state = state, .entityUid = {entityUid}};
    if (entity) message.entityMap[entity->Uid()] = entity;
    host->reply(message);
    Settle();
  }
  static Ref<Entity> ServersTool(Uid uid, const Any& wear) {
    const Ref<Entity> entity = Entity::New(uid, 10, uid, 0);
    entity->DynamicPropertyMap()->SetItem(DynamicPropertyCode::LEVEL, 1);
    entity->DynamicPropertyMap()->SetItem(kWear, Object::FromObject(wear));
    return entity;
  }
  // Puts the flow on its first unit, as unit indexes count from 1. It falls due at duration -
  // skipped: 5000 with 1000 skipped is due at 4000.
  static Ref<Entity> Waiting(Ref<Entity> entity, Tid flow, int64_t duration, int64_t skipped = 0) {
    const Ref<FlowRunning> record = FlowRunning::New();
    record->ComputeUnitIndex()->AddItem(Int64::New(1));
    record->StartTime()->SetValue(kStartTime);
    record->Duration()->SetValue(duration);
    record->SkipDuration()->SetValue(skipped);
    entity->FlowRunningMap()->SetItem(flow, record);
    return entity;
  }
  void LogIn(const std::vector<Ref<Entity>>& entities, Ref<PropertyMap> properties = PropertyMap::New()) {
    const Ref<EntityMap> map = EntityMap::New();
    for (const Ref<Entity>& entity : entities) map->SetItem(entity->Uid(), entity);
    OnWorker([&] { host->login(map, properties); });
  }
  /// Lets the automatic runs of that moment happen, with the clock standing still.
  void GoTo(int64_t millisecondsAfterStart) {
    Time::SetServerTime(kStartTime + millisecondsAfterStart, 0);
    for (int frame = 0; frame < 3; ++frame) {
      StepFrames(1, 0);
      OnWorker([] {});
    }
  }

  bool threads = true;
  const std::shared_ptr<PlayedHost> host = std::make_shared<PlayedHost>();
  Ref<Entity> tool;
  std::vector<std::string> heard;
};

// The first use takes the wear from 1 to 0 and raises its event before the answer. The second
// fails, so it raises no event and syncs nothing.
TEST_F(Requests, AClientFlowIsSyncedAndItsFailureShownOnce) {
  Ask("Tool.Use");
  Ask("Tool.Use");
  EXPECT_THAT(heard, ElementsAre("event 12 True", "True at 0", "False at 0"));
  EXPECT_THAT(host->synced, ElementsAre(tool->Uid()));
  EXPECT_THAT(host->shown, ElementsAre("12/16513"));
  EXPECT_THAT(host->requests, IsEmpty());
}

// The check leaves the wear at 1, and the answer waits for the reply, whose entity first brings
// the wear to 0. The answer then precedes the event, the reverse of a client flow. The second sale
// fails the check, so nothing more is sent.
TEST_F(Requests, AServerFlowIsCheckedHereAndAnsweredAfterItsReply) {
  Ask("Tool.Sell");
  ASSERT_EQ(host->requests.size(), 1);
  EXPECT_THAT(heard, IsEmpty());
  EXPECT_EQ(Get<Int64>(tool, kWear), 1);

  Reply(true, ServersTool(1, 0));
  EXPECT_THAT(heard, ElementsAre("True at 0", "event 13 True"));
  EXPECT_THAT(host->synced, IsEmpty());
  Ask("Tool.Sell");
  EXPECT_EQ(heard.back(), "False at 0");
  EXPECT_EQ(host->requests.size(), 1);
}

TEST_F(Requests, RefusalsAndErrorsStillAnswer) {
  Ask(99);
  Ask("Tool.Secret");
  host->broken = true;
  Ask("Tool.Sell");
  // The guard is alive when the exception leaves, so only unwinding can end its ban on errors; the
  // text shown at the end of the test proves that it did.
  script = [](ComputeUnitParam&) -> ComputeUnit::Status {
    const ComputeUnit::ForbidError silence;
    throw Error("boom");
  };
  Ask("Tool.Scripted");
  Manager().DoServer({{tool->Uid(), Id("Tool.Use")}}, [this](bool state) { Hear(state); });
  EXPECT_EQ(std::ranges::count(heard, "False at 1"), 5);
  EXPECT_FALSE(Manager().DoNow(1, 12, {}, {}) || Manager().DoClient(1, 12));
  EXPECT_THAT(TakeErrors(),
              ElementsAre("功能流程[99]不存在！", "功能流程[14]不允许客户端执行！", HasSubstr("no socket"),
                          HasSubstr("boom"), HasSubstr("不是业务线程！"), "仅客户端执行只允许在业务线程中调用！[12]"));

  EXPECT_FALSE(Manager().CheckState());
  Set(tool, kWear, 0);
  Ask("Tool.Use");
  EXPECT_THAT(host->shown, ElementsAre("12/16513")) << "errors are no longer forbidden";
}

TEST_F(Requests, NothingLeavesACheckOrAClientOnlyRun) {
  // The inner call asks for no check itself, so it must take over the one of the run around it, or
  // the sale would spend the wear.
  script = [&](ComputeUnitParam&) {
    const bool succeeded = Manager().DoNow(tool->Uid(), 13, {}, {});
    return ComputeUnit::SucceedIf(succeeded && Manager().CheckState());
  };
  EXPECT_TRUE(OnWorker([&] { return Manager().DoNow(tool->Uid(), 15, {}, {.check = true}); }));
  EXPECT_EQ(Get<Int64>(tool, kWear), 1);
  // A flow that would otherwise go to the server runs here in full: the wear falls to 0, yet no
  // request is sent.
  EXPECT_TRUE(OnWorker([&] { return Manager().DoClient(tool->Uid(), 13); }));
  EXPECT_EQ(Get<Int64>(tool, kWear), 0);
  Settle();
  EXPECT_THAT(host->requests, IsEmpty());
  EXPECT_THAT(heard, IsEmpty());
}

// With a wear of 1 either flow would pass alone, but two need 2, so the batch is refused and the
// first reduction leaves no trace.
TEST_F(Requests, ABatchIsAllOrNothing) {
  AskAll("Tool.Sell", "Tool.Sell");
  AskAll("Tool.Sell", "Tool.Use");
  EXPECT_THAT(heard, ElementsAre("False at 1", "False at 1"));

  // One client flow in the batch makes all of it run here: 4 - 1 - 1 = 2, and the sale is not
  // sent.
  Set(tool, kWear, 4);
  AskAll("Tool.Sell", "Tool.Use");
  EXPECT_EQ(heard.back(), "True at 2");
  EXPECT_THAT(host->requests, IsEmpty());

  heard.clear();
  AskAll("Tool.Sell", "Tool.Sell");
  ASSERT_EQ(host->requests.size(), 1);
  EXPECT_EQ(host->requests[0].size(), 2);
  Reply(false);
  EXPECT_THAT(heard, ElementsAre("False at 2", "event 13 False", "event 13 False"));
}

TEST_F(Requests, APushDeletesFirstAndSkipsOnlyItsBadEntries) {
  const Ref<Entity> second = AddEntity("Tool", {{kWear, 1}});
  const Ref<Entity> mistyped = ServersTool(1, "text");
  mistyped->Owner()->SetValue(5);
  // Uid 77 does not exist and is ignored. Entity 1 has text for its wear, and key 3 holds an
  // entity whose uid is 4; both are dropped whole, while entity 2 and property 900 get through.
  host->push({.deletedEntityUidList = {2, 77},
              .entityMap = {{1, mistyped}, {2, ServersTool(2, 9)}, {3, ServersTool(4, 1)}},
              .dynamicPropertyMap = {{900, Int64::New(3)}}});
  Settle();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("entity [1]"), HasSubstr("entity [3]")));
  EXPECT_EQ(tool->Owner()->Value(), 0);
  EXPECT_THAT(Manager().GetEntities()->Keys(), ElementsAre(1, 2));
  // Deleting comes before adding, so uid 2 is a new object and not the old one updated.
  EXPECT_FALSE(Same(Manager().GetEntity(2), second));
  EXPECT_EQ(Manager().GetDynamicProperty<Int64>(900)->Value(), 3);
}

TEST_F(Requests, NewsOfAnEntityLeavesAloneTheGlobalPropertiesThatItWasCreatedWith) {
  Install(R"(
    properties Shared = 2  target=Group
      Sites = 900
    entity Hut = 20
      flow Build = 21  clientExecute
        UPGRADE
        HANDLE_VALUE_INT_LIST_INDEX VALUE=1 on=Sites
  )");
  Set(tool, "Sites", std::vector<int64_t>{1});
  const Ref<Entity> hut = Create("Hut.Build");
  ASSERT_TRUE(hut);
  const Ref<Entity> asSaved = Entity::New(hut->Uid(), hut->Tid(), hut->Index(), 0);
  // This keeps the list as it stood at creation, in a list of its own, so the push of [7, 8] makes
  // it out of date.
  asSaved->DynamicPropertyMap()->SetItem(900, List<Int64>::New(ToPlain(hut->GetDynamicProperty<List<Int64>>(900))));

  host->push({.dynamicPropertyMap = {{900, List<Int64>::New(std::vector<int64_t>{7, 8})}}});
  host->push({.entityMap = {{hut->Uid(), asSaved}}});
  Settle();
  EXPECT_EQ(Dump(Manager().GetDynamicProperty(900)), "[7, 8]");
}

TEST_F(Requests, LoginReplacesTheDataAndSetsUpANewPlayer) {
  AddEntity("Subject");
  AddEntity("Tool");
  // Uid 1 keeps its object and takes the new wear, uid 2 turns from a Subject into a Tool, and uid
  // 3, which the login lacks, is gone.
  LogIn({ServersTool(1, 7), ServersTool(2, 8)});
  EXPECT_EQ(Get<Int64>(tool, kWear), 7) << "whatever watches an entity keeps its object";
  EXPECT_EQ(Manager().GetEntity(2)->Tid(), Id("Tool"));
  EXPECT_FALSE(Manager().GetEntity(3));

  // The global properties are the login's too: those it lacks are gone.
  host->push({.dynamicPropertyMap = {{900, Int64::New(1)}, {901, Int64::New(2)}}});
  Settle();
  const Ref<PropertyMap> properties = PropertyMap::New();
  properties->SetItem(900, Int64::New(3));
  LogIn({ServersTool(1, 7)}, properties);
  EXPECT_EQ(Manager().GetDynamicProperty<Int64>(900)->Value(), 3);
  EXPECT_FALSE(Manager().GetDynamicProperty<Int64>(901));

  // An empty login makes the startup rows run in order. Tool.Use fails because there is no tool
  // yet, and Tool.Create still runs after it and makes the entity with uid 1 that is synced.
  LogIn({});
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("不是[升级]"), "初始化执行流程失败！[12]"));
  EXPECT_THAT(host->synced, ElementsAre(1));
}

// Automatic runs.

TEST_F(Requests, AWaitingFlowGoesOnWhenItIsDue) {
  // The first is due at 5000 - 1000 = 4000. A duration of -1 never falls due, so the second still
  // waits at 1,000,000.
  LogIn({Waiting(ServersTool(1, 1), 16, 5000, 1000), Waiting(ServersTool(2, 1), 16, -1)});
  GoTo(3999);
  EXPECT_THAT(heard, IsEmpty());
  GoTo(4000);
  EXPECT_THAT(heard, ElementsAre("event 16 True"));
  EXPECT_EQ(Get<Int64>(tool, kWear), 0);
  GoTo(1'000'000);
  EXPECT_EQ(heard.size(), 1);
}

TEST_F(Requests, MovingAWaitsStartMovesItsDueTime) {
  ASSERT_TRUE(Run(tool, "Tool.Grow"));
  GoTo(1000);
  OnWorker([&] {
    TransactionScope transaction;
    tool->FlowRunningMap()->GetItem(16)->StartTime()->SetValue(kStartTime - 4000);
    transaction.Commit(true);
  });
  // The clock stands where it was; the flow is due now because -4000 + 5000 = 1000.
  GoTo(1000);
  EXPECT_EQ(Get<Int64>(tool, kWear), 0);
}

TEST_F(Requests, AFailedAutomaticRunHoldsTheFlowBackEverywhere) {
  // Entity 1 has no wear and fails at 1000, which holds flow 16 back for 5000 on both entities, so
  // even entity 2, due at 2000, waits until 6000. An automatic failure shows no text.
  LogIn({Waiting(ServersTool(1, 0), 16, 1000), Waiting(ServersTool(2, 1), 16, 2000)});
  GoTo(1000);
  Set(tool, kWear, 1);
  GoTo(5999);
  EXPECT_THAT(heard, IsEmpty());
  EXPECT_THAT(host->shown, IsEmpty());
  GoTo(6000);
  EXPECT_THAT(heard, ElementsAre("event 16 True", "event 16 True"));
}

// An entity that no longer runs the flow takes its failure with it: the flow is no longer held back elsewhere.
TEST_F(Requests, AFailureIsForgottenOnceItsEntityNoLongerRunsTheFlow) {
  LogIn({Waiting(ServersTool(1, 0), 16, 1000), Waiting(ServersTool(2, 1), 16, 2000)});
  GoTo(1000);
  CommitOnWorker([&] { Manager().GetEntity(1)->FlowRunningMap()->DelItem(16); });
  GoTo(2000);
  Manager().AddToAutoFlush(2, 17);  // another request makes the runtime look again
  GoTo(2000);
  EXPECT_THAT(heard, ElementsAre("event 16 True"));
}

TEST_F(Requests, OtherFlowsAreWatchedOnlyWhileSomebodyAsks) {
  ASSERT_TRUE(Run(tool, "Tool.Rest"));
  Manager().AddToAutoFlush(1, 17);
  Manager().RemoveFromAutoFlush(1, 17);
  GoTo(1000);
  EXPECT_EQ(tool->FlowRunningMap()->Count(), 1);
  Manager().AddToAutoFlush(1, 17);
  GoTo(1000);
  EXPECT_EQ(tool->FlowRunningMap()->Count(), 0);
  // A request for an entity or a flow that is not there is let go without a word.
  Manager().AddToAutoFlush(99, 17);
  Manager().AddToAutoFlush(1, 404);
  Settle();

  ASSERT_TRUE(Run(tool, "Tool.Ask"));
  EXPECT_THAT(TakeErrors(), ElementsAre("计算流程[19]配置了自动刷新却包含有客户端请求参数"));
}

TEST_F(Requests, AskingForARefreshOrLettingItGoIsALayerOfItsOwn) {
  int commits = 0;
  const Subscription counted = TransactionManager::Instance()->OnCommitEnd.Subscribe([&] { ++commits; });
  Manager().AddToAutoFlush(1, 17);
  Manager().RemoveFromAutoFlush(1, 17);
  Settle();
  // Each of the two calls commits by itself, even though the second undoes the first.
  EXPECT_EQ(commits, 2);
}

TEST_F(Requests, ADueServerFlowIsSentOnceAndAgainAfterAFailure) {
  Ask("Tool.Ship");
  // The reply starts a wait that ends at 10,000, when the second request goes out. It is
  // unanswered at 11,000, so no other follows. After the failure the holding back counts from the
  // sending, not from the reply: 10,000 + 5000 = 15,000.
  Reply(true, Waiting(ServersTool(1, 1), 18, 10'000));
  GoTo(10'000);
  GoTo(11'000);
  EXPECT_EQ(host->requests.size(), 2);
  Reply(false);
  GoTo(14'999);
  EXPECT_EQ(host->requests.size(), 2);
  GoTo(15'000);
  EXPECT_EQ(host->requests.size(), 3);
}

TEST_F(Requests, AReplyAboutAnotherEntityLeavesTheFlowUnwatched) {
  OnWorker([&] {
    TransactionScope transaction;
    Waiting(tool, 18, 1000);
    transaction.Commit(true);
  });
  Ask("Tool.Ship");
  // The uid in the reply does not match, which is reported. The caller is still answered with
  // success, but the flow is not taken up for automatic runs.
  ReplyAbout(2, true);
  EXPECT_THAT(TakeErrors(), ElementsAre("对象1[2]在执行流程18的网络请求时出现异常！"));
  EXPECT_THAT(heard, ElementsAre("True at 1", "event 18 True"));
  GoTo(2000);
  EXPECT_EQ(host->requests.size(), 1);

  Ask("Tool.Ship");
  Reply(true);
  GoTo(2000);
  EXPECT_EQ(host->requests.size(), 3);
}

/// Early in start-up, before the thread manager exists.
class RequestsBeforeThreads : public Requests {
 protected:
  // Set in the constructor because SetUp, which runs after it, passes the value on to StartLogic.
  RequestsBeforeThreads() { threads = false; }
};

TEST_F(RequestsBeforeThreads, AreRunAndAnsweredOnTheCallingThread) {
  const auto hear = [this](Uid, Tid, bool state) { Hear(state); };
  Manager().Do(tool->Uid(), Id("Tool.Use"), hear);
  Manager().Do(tool->Uid(), 99, hear);
  EXPECT_THAT(TakeErrors(), ElementsAre("功能流程[99]不存在！"));
  EXPECT_THAT(heard, ElementsAre("event 12 True", "True at 0", "False at 0"));

  Set(tool, kWear, 2);
  // Without a thread manager these calls succeed on the test's own thread, and each takes one from
  // the wear of 2.
  EXPECT_TRUE(Manager().DoNow(tool->Uid(), Id("Tool.Use"), {}, {}));
  EXPECT_TRUE(Manager().DoClient(tool->Uid(), Id("Tool.Use")));
  heard.clear();
  Manager().DoBatch({{tool->Uid(), Id("Tool.Use")}, {tool->Uid(), Id("Tool.Use")}},
                    [this](bool state) { Hear(state); });
  EXPECT_THAT(heard, ElementsAre("False at 0"));

  Set(tool, kWear, 1);
  heard.clear();
  Manager().Do(tool->Uid(), Id("Tool.Sell"), hear);
  ASSERT_EQ(host->requests.size(), 1);
  host->reply({.state = true, .entityUid = {tool->Uid()}});
  EXPECT_THAT(heard, ElementsAre("True at 1", "event 13 True"));
}

}  // namespace
}  // namespace tarnwick
