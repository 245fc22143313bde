/*
 * Drives the game logic of a whole client against a test server, and checks how replies, pushes
 * and logins change entities and properties and what the client sends back. A test logs in with
 * the saved state, starts a flow or pushes a change, calls Digest, and then reads the state. What
 * the server sends is merged into the held objects where their identities match and is not written
 * back, while the client's own changes go out in a data sync. The saved state has to be edited
 * before the LogIn that should use it.
 */
#include <google/protobuf/text_format.h>

#include "orvanta/localization/localization_manager.h"
#include "orvanta/time/time.h"
#include "rules/base/visited_entities.h"
#include "rules/common.h"
#include "rules/interface_implement/logic/tarnwick_requester_implement.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/structure/tarnwick_utility.h"
#include "support/rules/error_texts.h"
#include "support/rules/whole_client.h"
#include "support/tarnwick/logic_test.h"

namespace rules {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Key;

// These must agree with the numbers in the content that SetUp installs.
constexpr Tid kPlot = 20, kCreate = 21, kWater = 22, kTend = 23, kWait = 24;
constexpr Tid kWetness = 900, kStock = 901, kDay = 902, kAnything = 903;

// Throws on text that does not parse, so a mistake in a test's message fails the test at once.
template <class M>
M FromText(const std::string& text) {
  M message;
  if (!google::protobuf::TextFormat::ParseFromString(text, &message)) throw Error("Not a message: " + text);
  return message;
}

pb::any_value Encoded(Ptr<Object> value) { return ProtobufUtility::Encode(ProtobufUtility::ToCode(value), value); }

/// Each is (uid, count).
Ref<List<Resource>> Stacks(std::initializer_list<std::pair<Uid, int64_t>> stacks) {
  // All stacks get tid 7, so a test that needs another tid has to build its own.
  const auto list = List<Resource>::New();
  for (const auto& [uid, count] : stacks) list->AddItem(Resource::New(uid, 7, count));
  return list;
}

std::string Listed(Ptr<List<Resource>> stacks) {
  std::string text;
  for (const Ref<Resource>& stack : stacks) text += Format("{0}x{1} ", stack->Uid(), stack->Count());
  return text;
}

// The index equals the uid, because {0} is used for both, and LEVEL is 1 unless the properties
// replace it. The fields are protobuf text added to the same message.
pb::entity PlotMessage(Uid uid, const std::string& fields = "", const OrderedMap<Tid, Ref<Object>>& properties = {}) {
  auto plot = FromText<pb::entity>(Format("uid: {0} tid: {1} index: {0} {2}", uid, kPlot, fields));
  (*plot.mutable_dynamic_property())[DynamicPropertyCode::LEVEL] = Encoded(Int64::New(1));
  for (const auto& [tid, value] : properties) (*plot.mutable_dynamic_property())[tid] = Encoded(value);
  return plot;
}

// Starts with plots 1 and 2, of which only plot 1 has a Wetness (3), and a global Day of 1. Push
// only sends, so the caller has to Digest before checking; PushProperty digests by itself. The
// verdicts are the states passed to the flows' callbacks, in order of arrival.
class LogicWithServer : public WholeClientTest {
 protected:
  void SetUp() override {
    // Wetness and Day are declared INT64, while Stock and Anything name no structure, so the tests
    // put stacks, strings and dictionaries there. Water lacks clientExecute and is requested from
    // the server; Tend and Wait run in the client.
    StartGame(R"(
      properties OnPlot = 1
        Wetness = 900  structure=INT64
        Stock = 901
      properties Shared = 2  target=Group
        Day = 902  structure=INT64
        Anything = 903
      entity Plot = 20  infinitely
        flow Create = 21
          UPGRADE
        flow Water = 22
          CLIENT_PARAM_INT64
          CLIENT_PARAM_INT64
        flow Tend = 23  clientExecute
          DURABILITY_INITIALIZE VALUE=5 on=Wetness
          DURABILITY_INITIALIZE VALUE=6 on=Day
        flow Wait = 24  autoFlush clientExecute
          DURABILITY_INITIALIZE VALUE=99 on=Wetness
      table TwErrorTable
        1  flow=22 error=65 text=11
      table StartupTable
        1  flowTid=21
    )");
    LocalizationManager::Instance()->AddRawString(11, "Needs {0} of {1}/{~}");
    (*saved.logic.mutable_entity_map())[1] = PlotMessage(1, "", {{kWetness, Int64::New(3)}});
    (*saved.logic.mutable_entity_map())[2] = PlotMessage(2);
    (*saved.logic.mutable_dynamic_property_map())[kDay] = Encoded(Int64::New(1));
  }

  static TarnwickManager& Logic() { return *TarnwickManager::Instance(); }
  static int64_t Wetness() { return ValueOf(Logic().GetEntity(1)->GetDynamicProperty<Int64>(kWetness)); }

  /// Starts the server's flow Water on plot 1, and waits for its request.
  pb::net_tarnwick Water(bool showError = true) {
    RequestParams params;
    for (int64_t amount : {4, 0}) AddRequestParam(params, ComputeUnitCode::CLIENT_PARAM_INT64, Int64::New(amount));
    Logic().Do(1, kWater, [this](Uid, Tid, bool state) { verdicts.push_back(state); }, params, showError);
    return Expect(Cmd::TarnwickDo);
  }
  static pb::net_tarnwick_back Success(const std::string& fields = "") {
    return FromText<pb::net_tarnwick_back>("status: true entity_uid: 1 " + fields);
  }
  void Push(std::initializer_list<pb::entity> entities, const std::string& fields = "") {
    auto change = FromText<pb::net_tarnwick_change>(fields);
    for (const pb::entity& entity : entities) (*change.mutable_entity_map())[entity.uid()] = entity;
    server.Push(Port::TarnwickChange.id, change);
  }
  void PushProperty(Tid tid, Ptr<Object> value) {
    pb::net_tarnwick_change change;
    (*change.mutable_dynamic_attribute())[tid] = Encoded(value);
    server.Push(Port::TarnwickChange.id, change);
    Digest();
  }
  void Commit(const std::function<void()>& change) {
    OnWorker([&] {
      TransactionScope transaction;
      change();
      transaction.Commit(true);
    });
  }

  std::vector<bool> verdicts;
};

TEST_F(LogicWithServer, AReplyIsAppliedInPlaceAnnouncedAndNotSentBack) {
  LogIn();
  const Ref<Object> wetness = Logic().GetEntity(1)->GetDynamicProperty(kWetness);
  // Only the client has this Stock. Plot 1 in the reply lacks 901, so the merge deletes it, which
  // is heard as 1.901=False.
  OnWorker([] { Logic().GetEntity(1)->DynamicPropertyMap()->SetItem(kStock, 1); });
  std::vector<std::string> heard;
  std::vector<int64_t> owners;
  const auto listening =
      Logic().DynamicPropertyChangeEvent.Subscribe([&](Ptr<Entity> entity, Tid tid, const Any& value, bool fromServer) {
        if (fromServer) heard.push_back(Format("{0}.{1}={2}", entity ? entity->Uid() : 0, tid, value.HasValue()));
        // The properties are told of before the rest of the entity is merged.
        if (entity) owners.push_back(entity->Owner()->Value());
      });

  const pb::net_tarnwick_single single = Water().requests(0);
  EXPECT_EQ(single.entity_uid(), 1);
  EXPECT_EQ(single.flow_id(), kWater);
  const auto& amounts = single.parameter().at(ComputeUnitCode::CLIENT_PARAM_INT64).value();
  ASSERT_EQ(amounts.size(), 2);
  EXPECT_EQ(amounts[0].int64_value(), 4);

  // Property 999 is not held, so its deletion is not announced, unlike that of 902.
  auto reply = Success("delete_entities: 2 delete_dynamic_properties: [902, 999]");
  (*reply.mutable_entity_map())[1] = PlotMessage(1, "owner: 3", {{kWetness, Int64::New(7)}});
  (*reply.mutable_entity_map())[3] = PlotMessage(3, "entities: 1");
  (*reply.mutable_dynamic_attribute())[kAnything] = Encoded(String::New("rain"));
  server.Reply(request, reply);
  Digest();

  EXPECT_THAT(verdicts, ElementsAre(true));
  // Read through the reference taken before the reply, so 7 means that the held value was changed
  // in place.
  EXPECT_EQ(Dump(wetness), "7");
  EXPECT_EQ(Logic().GetEntity(1)->Owner()->Value(), 3);
  EXPECT_THAT(Logic().GetEntities()->Keys(), ElementsAre(1, 3));
  EXPECT_EQ(Dump(Logic().GetDynamicProperties()), "{903: rain}");
  // Within plot 1 the deletion comes before the new values; the globals follow, with their
  // deletion last. The new plot 3 has a LEVEL too, yet no change is announced for it.
  EXPECT_THAT(heard, ElementsAre("1.901=False", "1.900=True", "1.65600=True", "0.903=True", "0.902=False"));
  EXPECT_THAT(owners, ElementsAre(0, 0, 0));
  EXPECT_THAT(server.received, IsEmpty());
}

TEST_F(LogicWithServer, AFailedFlowIsReportedAndExplainedUnlessQuiet) {
  LogIn();
  std::vector<int64_t> faults;
  const auto listening = client->FaultEvent.Subscribe([&](const NetworkFault& fault) { faults.push_back(fault.type); });
  // TwErrorTable maps flow 22 with error 65 to text 11. The first parameter fills {0} with 3, and
  // the list fills {1}/{~} as a/b.
  auto failure = FromText<pb::net_tarnwick_back>("entity_uid: 1 error_flow: 22 error: 65");
  *failure.add_error_parameter() = Encoded(Int64::New(3));
  *failure.add_error_parameter() = Encoded(List<String>::New(std::vector<std::string>{"a", "b"}));

  // A quiet failure hides only the text: the fault event and the false verdict come both times.
  for (const bool showError : {true, false}) {
    Water(showError);
    server.Reply(request, failure);
    Digest();
    EXPECT_EQ(TakeShownError(), showError ? "Needs 3 of a/b" : "");
  }
  EXPECT_THAT(verdicts, ElementsAre(false, false));
  EXPECT_THAT(faults, ElementsAre(kWater, kWater));
}

TEST_F(LogicWithServer, AFlowOnAnotherPlayersCopyIsNeverSent) {
  LogIn();
  // Marking plot 1 as visited makes Do report success without sending a request. The set is
  // static, so it is cleared again before the test ends.
  VisitedEntities::EntityUids.Add(1);
  RequestParams params;
  for (int64_t amount : {4, 0}) AddRequestParam(params, ComputeUnitCode::CLIENT_PARAM_INT64, Int64::New(amount));
  Logic().Do(1, kWater, [this](Uid, Tid, bool state) { verdicts.push_back(state); }, params, true);
  Digest();
  VisitedEntities::EntityUids.Clear();
  EXPECT_THAT(verdicts, ElementsAre(true));
  EXPECT_THAT(server.received, IsEmpty());
}

// Covers a refusal, bytes that do not parse and a closed connection. Each must add exactly one
// false verdict, so the expected list grows by one at a time, and Wetness stays at the saved 3.
TEST_F(LogicWithServer, ARequestThatGetsNoUsableReplyFailsOnce) {
  InstallErrorTexts();
  LogIn();
  Water();
  server.Refuse(request, R"({"type": 1003001})");
  Digest();
  EXPECT_EQ(TakeShownError(), "server error");
  EXPECT_THAT(verdicts, ElementsAre(false));

  Water();
  // Two 0xff bytes are an unfinished varint, which protobuf cannot parse.
  server.Send(ReplyPayload(request.cmd(), request.seq(), true, "\xff\xff"));
  Digest();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("net_tarnwick_back")));
  EXPECT_THAT(verdicts, ElementsAre(false, false));

  // A close explains nothing by itself: the player hears that it may not have been done.
  Water();
  server.CloseClient();
  Await([&] { return verdicts.size() > 2; });
  Settle();
  EXPECT_EQ(TakeShownError(), "no answer");
  EXPECT_THAT(verdicts, ElementsAre(false, false, false));
  EXPECT_EQ(Wetness(), 3);
}

TEST_F(LogicWithServer, PushesCreateAndDeleteEntitiesInTheirOrder) {
  LogIn();
  // All of these reach the worker together, and each must find what the one before has done.
  std::mutex gate;
  std::unique_lock closed(gate);
  // This job blocks the worker on the mutex that the test thread holds, so both pushes wait behind
  // it until closed.unlock(). Without it the first could be applied before the second arrives.
  ThreadManager::Instance()->Do(nullptr, [&] { std::lock_guard wait(gate); }, "Gate");
  Push({PlotMessage(3)}, "delete_entities: 2");
  Push({PlotMessage(2, "parent: 1")});
  Drain();
  closed.unlock();
  Digest();
  // The first push deletes plot 2 and the second creates it anew, so it now stands after 3.
  // Applied the other way round, they would leave no plot 2.
  EXPECT_THAT(Logic().GetEntities()->Keys(), ElementsAre(1, 3, 2));
  EXPECT_EQ(Logic().GetEntity(2)->Parent(), 1);

  Push({FromText<pb::entity>("uid: 3 tid: 77")});
  Digest();
  EXPECT_EQ(Logic().GetEntity(3)->Tid(), 77);
  EXPECT_THAT(server.received, IsEmpty());
}

TEST_F(LogicWithServer, FlowsBuffsAndChildrenKeepTheObjectsThatSurvive) {
  (*saved.logic.mutable_entity_map())[1] = PlotMessage(1, R"(children: [5, 6] entities: [5, 6]
      buff {tid: 1} buff {tid: 2 life: 5}
      flow_running {key: 21 value {}}
      flow_running {key: 22 value {indexes: [1, 2] start: 5 resources {uid: 8 tid: 7 count: 1} resources {uid: 9 tid: 7}
                                   buff_map {key: 1 value {value: [1, 2]}} buff_map {key: 2 value {}}}})");
  LogIn();
  const Ref<Entity> plot = Logic().GetEntity(1);
  const Ref<FlowRunning> flow = plot->FlowRunningMap()->GetItem(kWater);
  const Ref<Resource> stack = flow->ResourceList()->GetItem(1);
  const Ref<Buff> buff = plot->FindBuff(2);

  // Against the saved state, buff 1 and flow 21 are gone, buff 3 and flow 23 are new, and buff 2
  // and flow 22 survive with other values. In flow 22, stack 8 moves from resources to
  // stash_resources.
  const std::string fields = R"(entities: [5, 7] buff {tid: 2 start: 1 life: 9} buff {tid: 3}
      flow_running {key: 23 value {indexes: 1}}
      flow_running {key: 22 value {indexes: 2 start: 1 duration: 2 skip_duration: 3 loop_duration: 4 loop_times: 5
                                   resource_time: 6 resource_tides: 7 resource_tid_count_map {key: 7 value: 2}
                                   resources {uid: 9 tid: 7 count: 4} stash_resources {uid: 8 tid: 7 count: 1}
                                   buff_map {key: 1 value {value: 2}}}})";
  Push({PlotMessage(1, "children: [6, 5] " + fields)});
  Digest();
  // The pushed children 6, 5 differ from the held ones only in order, so 5, 6 stays.
  EXPECT_TRUE(MessagesEqual(rules::TarnwickUtility::ToEntity(plot), PlotMessage(1, "children: [5, 6] " + fields)));
  EXPECT_TRUE(Same(plot->FlowRunningMap()->GetItem(kWater), flow));
  // Stack 9 was at index 1 and has moved to 0 because stack 8 left the list; it is still the same
  // object.
  EXPECT_TRUE(Same(flow->ResourceList()->GetItem(0), stack));
  EXPECT_TRUE(Same(plot->FindBuff(2), buff));
}

TEST_F(LogicWithServer, AFlowThatTheServerSuspendsGoesOnByItself) {
  LogIn();
  // The test never starts flow 24: the pushed record alone, starting now with a duration of 100,
  // must make the client carry on. The half second stepped below outlasts it, and the flow then
  // sets Wetness to 99. Doubled braces are Format's escape for single ones.
  Push({PlotMessage(
      1, Format("flow_running {{key: 24 value {{indexes: 1 start: {0} duration: 100}}}}", Time::NowMillisecond()))});
  Digest();
  StepSeconds(0.5);
  EXPECT_EQ(Wetness(), 99);
}

TEST_F(LogicWithServer, StacksInPropertiesAreMatchedByUid) {
  LogIn();
  PushProperty(kAnything, Stacks({{1, 1}, {2, 2}, {3, 3}}));
  const auto list = Logic().GetDynamicProperty<List<Resource>>(kAnything);
  const Ref<Resource> third = list->GetItem(2);
  // Stack 1 is dropped, 2 and 3 keep their held order while 3 takes the count 5, and 4 is
  // appended; the pushed order 4, 3, 2 is not taken over.
  PushProperty(kAnything, Stacks({{4, 4}, {3, 5}, {2, 2}}));
  EXPECT_EQ(Listed(list), "2x2 3x5 4x4 ");
  EXPECT_TRUE(Same(list->GetItem(1), third));

  PushProperty(kAnything, Resource::New(1, 7, 1));
  const auto single = Logic().GetDynamicProperty<Resource>(kAnything);
  PushProperty(kAnything, Resource::New(1, 7, 2));
  EXPECT_EQ(single->Count(), 2);
  // Another uid means another stack: it replaces the held object, so the old reference still reads
  // 2.
  PushProperty(kAnything, Resource::New(2, 7, 3));
  EXPECT_EQ(single->Count(), 2);
  EXPECT_EQ(Logic().GetDynamicProperty<Resource>(kAnything)->Uid(), 2);

  using Slots = Dictionary<int64_t, Resource>;
  const auto slotsOf = [](std::initializer_list<std::array<int64_t, 3>> entries) {
    const auto slots = Slots::New();
    for (const auto [key, uid, count] : entries) slots->SetItem(key, Resource::New(uid, 7, count));
    return slots;
  };
  PushProperty(kAnything, slotsOf({{1, 11, 1}, {2, 12, 1}, {3, 13, 1}}));
  const auto slots = Logic().GetDynamicProperty<Slots>(kAnything);
  const Ref<Resource> first = slots->GetItem(1);
  // Key 1 keeps its stack, which takes the count 6; key 2 goes from uid 12 to uid 14; key 3 is
  // dropped.
  PushProperty(kAnything, slotsOf({{1, 11, 6}, {2, 14, 2}}));
  EXPECT_THAT(slots->Keys(), ElementsAre(1, 2));
  EXPECT_EQ(first->Count(), 6);
  EXPECT_EQ(slots->GetItem(2)->Uid(), 14);
}

TEST_F(LogicWithServer, AStackWhoseUidNowHasAnotherTidIsReplaced) {
  LogIn();
  PushProperty(kAnything, Resource::New(1, 7, 1));
  // Uid 1 comes back with tid 8 instead of 7, so an equal uid alone must not be enough to keep the
  // held stack.
  PushProperty(kAnything, Resource::New(1, 8, 2));
  EXPECT_EQ(Logic().GetDynamicProperty<Resource>(kAnything)->Tid(), 8);

  PushProperty(kAnything, Stacks({{1, 1}}));
  const auto others = List<Resource>::New();
  others->AddItem(Resource::New(1, 8, 2));
  PushProperty(kAnything, others);
  const auto list = Logic().GetDynamicProperty<List<Resource>>(kAnything);
  EXPECT_EQ(Listed(list), "1x2 ");
  EXPECT_EQ(list->GetItem(0)->Tid(), 8);
}

TEST_F(LogicWithServer, ABadEntryIsNamedAndCostsTheOthersNothing) {
  LogIn();
  // Plot 1 gets a property of an unknown type and plot 2 names a flow that does not exist, while
  // plot 3 is sound. The global 902 has an unknown type as well.
  pb::entity unknownKind = PlotMessage(1, "owner: 4");
  (*unknownKind.mutable_dynamic_property())[kWetness].set_id(123456);
  Push({unknownKind, PlotMessage(2, "owner: 4 flow_running {key: 404 value {}}"), PlotMessage(3)},
       "dynamic_attribute {key: 902 value {id: 123456}}");
  Digest();
  EXPECT_THAT(log.Texts(LogLevel::Exception), ElementsAre(HasSubstr("entity [2] cannot be applied")));
  EXPECT_THAT(TakeErrors(), testing::IsSupersetOf({HasSubstr("动态属性[900]数据类型[123456]未被支持！"),
                                                   HasSubstr("entity [2] cannot be applied: there is no flow [404]"),
                                                   HasSubstr("动态属性[902]数据类型[123456]未被支持！")}));
  // An unreadable value leaves the held 3 alone, whereas a missing key would delete the property,
  // and the rest of plot 1 is still merged. For plot 2 the exception costs the whole entity, so
  // its owner stays 0.
  EXPECT_EQ(Wetness(), 3);
  EXPECT_EQ(Logic().GetEntity(1)->Owner()->Value(), 4);
  EXPECT_EQ(Logic().GetEntity(2)->Owner()->Value(), 0);
  EXPECT_EQ(Dump(Logic().GetDynamicProperties()), "{902: 1}");
  EXPECT_TRUE(Logic().GetEntity(3));
}

TEST_F(LogicWithServer, OnlyWhatTheClientChangesIsWrittenBack) {
  LogIn();
  Logic().Do(2, kTend);
  pb::data_sync sync = TakeSync();
  ASSERT_THAT(sync.update_entities(), ElementsAre(Key(2)));
  // The whole entity is sent, LEVEL included, not just the property that changed.
  EXPECT_TRUE(MessagesEqual(sync.update_entities().at(2), PlotMessage(2, "", {{kWetness, Int64::New(5)}})));
  EXPECT_EQ(sync.update_dynamic_properties().at(kDay).int64_value(), 6);

  // The second run writes the same 5 and 6, so there is nothing to sync.
  Logic().Do(2, kTend);
  Digest();
  EXPECT_THAT(server.received, IsEmpty());

  Commit([] {
    Logic().RemoveEntity(1);
    Logic().AddEntity(Entity::New(3, kPlot, 3, 0));
    Logic().GetDynamicProperties()->DelItem(kDay);
    Logic().GetDynamicProperties()->SetItem(kAnything, String::New("rain"));
    // Wetness is declared INT64, so this string is reported as an error and left out, while the
    // other changes are still synced.
    Logic().GetDynamicProperties()->SetItem(kWetness, String::New("not a number"));
  });
  sync = TakeSync();
  EXPECT_THAT(sync.update_entities(), ElementsAre(Key(3)));
  EXPECT_THAT(sync.delete_entities(), ElementsAre(1));
  EXPECT_THAT(sync.update_dynamic_properties(), ElementsAre(Key(kAnything)));
  EXPECT_THAT(sync.delete_dynamic_properties(), ElementsAre(kDay));
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("动态属性[900]")));
}

TEST_F(LogicWithServer, ANewRoleAsksTheServerToRunItsStartupFlows) {
  // With an empty saved state, login requests flow 21 from StartupTable, and the first entity
  // comes from the reply.
  saved.logic.Clear();
  LogIn();
  EXPECT_EQ(Expect(Cmd::TarnwickDo).requests(0).flow_id(), kCreate);
  auto reply = FromText<pb::net_tarnwick_back>("status: true entity_uid: 0");
  (*reply.mutable_entity_map())[1] = PlotMessage(1);
  server.Reply(request, reply);
  Digest();
  EXPECT_THAT(Logic().GetEntities()->Keys(), ElementsAre(1));
}

TEST_F(LogicWithServer, ASecondLoginReplacesTheStateAndKeepsTheObjectsThatSurvive) {
  // These refer into the saved state, so edits made between the two logins are what the second one
  // delivers.
  auto& entities = *saved.logic.mutable_entity_map();
  auto& globals = *saved.logic.mutable_dynamic_property_map();
  entities[1] = PlotMessage(1, "", {{kStock, Stacks({{1, 1}, {2, 2}})}});
  globals[kAnything] = Encoded(Resource::New(1, 7, 1));
  LogIn();
  const auto stock = Logic().GetEntity(1)->GetDynamicProperty<List<Resource>>(kStock);

  entities[1] = PlotMessage(1, "", {{kStock, Stacks({{2, 5}})}});
  entities.erase(2);
  globals[kAnything] = Encoded(Resource::New(2, 7, 4));
  globals.erase(kDay);
  LogIn();
  // The list taken after the first login is still the held one: stack 1 has gone and stack 2 now
  // counts 5.
  EXPECT_EQ(Listed(stock), "2x5 ");
  EXPECT_THAT(Logic().GetEntities()->Keys(), ElementsAre(1));
  EXPECT_THAT(Logic().GetDynamicProperties()->Keys(), ElementsAre(kAnything));
  EXPECT_EQ(Logic().GetDynamicProperty<Resource>(kAnything)->Count(), 4);
  EXPECT_THAT(server.received, IsEmpty());
}

// A push that the connection delivers while the client shuts down, after the worker has gone.
TEST(LogicPushAtShutdown, IsDroppedWithoutAWorker) {
  // The test uses no fixture, because OnPush has to be called while no ThreadManager exists.
  ASSERT_FALSE(ThreadManager::Instance());
  pb::net_tarnwick_change change;
  (*change.mutable_entity_map())[1] = PlotMessage(1);
  EXPECT_NO_THROW(TarnwickRequesterImplement().OnPush(change));
}

}  // namespace
}  // namespace rules
