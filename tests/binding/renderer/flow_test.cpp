/*
 * Runs flows and task changes from renderers and checks what reaches the entity, the label and the
 * status. The fixture installs a small table of flows and shows a button whose renderer takes its
 * entity from Plot and its parameter from Amount. Do() puts a request behind the one under way,
 * and its flow and parameters are looked up when its turn comes, so a change made between Do() and
 * SettleAll() reaches the waiting requests.
 */
#include "binding/renderer/flow.h"
#include "binding/common.h"

#include "binding/provider/general/request_param.h"
#include "display/ui/ui_text.h"
#include "support/binding/screen_test.h"
#include "support/orvanta/memory_tasks.h"

namespace binding {
namespace {

using testing::ElementsAre;

/// Throws as it sends its first run, as a request that cannot be encoded does.
class DRTarnwickDoRefusedOnce : public DRTarnwickDo {
  REFLECTED(DRTarnwickDoRefusedOnce);

  void Run(FlowRequest request, Completion done) override {
    // The first call sets m_Refused and throws before the base class sees the request, so done is
    // not called for it; later calls run as usual.
    if (!std::exchange(m_Refused, true)) throw Error("not sent");
    DRTarnwickDo::Run(std::move(request), std::move(done));
  }
  bool m_Refused = false;
};
DESCRIBE(DRTarnwickDoRefusedOnce, "Tests");

/// A plot, a button that waters it by `Amount`, and a label that shows its water.
class FlowRenderers : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Pour adds its parameter to Water and can be reached as flow 102 or as template 7. Refuse
    // runs whatever a test puts into script.
    Install(R"(
properties OnPlot = 50
  Water = 900032
entity Plot = 100
  flow Create = 101
    UPGRADE
  flow Pour = 102  template=7
    amount = CLIENT_PARAM_INT64
    HANDLE_VALUE_INT64_ADD_FOR_MEMORY  VALUE=amount on=Water
  flow Refuse = 103
    Script
)");
    ShowPlot("DRTarnwickDo");
  }

  /// The screen, with the button's flow renderer of that class.
  void ShowPlot(const std::string& button) {
    // The button's own requestParams only name the parameter; the DPRequestParam on the same node
    // supplies its value from Amount.
    Show(R"("Plot": {"components": {"DPEntity": {"entityTid": 100}}},
      "Amount": {"components": {"DPStorageForInt64": {}}},
      "Status": {"components": {"DPStorageForBool": {}}},
      "Button": {"components": {"Image": {},
        "DPRequestParam": {"requestParams": [["ComputeUnitCode.CLIENT_PARAM_INT64", "/Amount"]]},
        ")" +
         button + R"(": {"dataProvider": "/Plot", "flowTid": 102, "statusDataProvider": "/Status",
                         "requestParams": [["ComputeUnitCode.CLIENT_PARAM_INT64"]]},
        "RTInputClick": {"dataRenderer": "."}}},
      "Label": {"components": {"RectTransform": {"anchoredPosition": [0, 200]}, "UIText": {},
        "DPDynamicPropertyForInt64": {"entity": "/Plot", "propertyTid": 900032},
        "DRText": {"dataProvider": ".", "targetText": "."}, "RTEventListener": {"dataRenderer": "."}}})");
    Store("Amount", 5);
  }

  void AddPlot() {
    AddEntity("Plot", {{"Water", int64_t{1}}});
    SettleAll();
  }
  // Settle lets the runs finish, and the step after it gives the bindings a frame to show the
  // result. The other way round, the label could still be old.
  void SettleAll() {
    Settle();
    Step();
  }
  DRTarnwickDo& Button() const { return Part<DRTarnwickDo>("Button"); }
  std::string Label() const { return Part<UIText>("Label").Text(); }
};

TEST_F(FlowRenderers, AClickRunsAFlowAndChangesALabel) {
  AddPlot();
  EXPECT_EQ(Label(), "1");
  Click(Node("Button"));
  SettleAll();
  EXPECT_EQ(Label(), "6");
  EXPECT_TRUE(Stored<Boolean>("Status"));
}

TEST_F(FlowRenderers, RequestsWaitTheirTurnAndTakeTheirParametersThen) {
  AddPlot();
  for (int i = 0; i < 3; ++i) Button().Do();
  OnWorker([] {});  // the first run, since the test codec reads a value only when it is decoded
  // The first request has taken 5 and the two that wait will take 100: 1 + 5 + 100 + 100 = 206.
  Part<DPStorage>("Amount").SetValue(100);
  SettleAll();
  EXPECT_EQ(Label(), "206");
}

TEST_F(FlowRenderers, WaitingRequestsThatCannotStartDoNotBlockLaterOnes) {
  AddPlot();
  Button().useTemplate = true;
  Button().flowTid = 7;
  for (int i = 0; i < 3; ++i) Button().Do();
  // The first request has already found template 7; the two that wait look for 8 when their turn
  // comes, and both fail. Nothing may stay queued after that, as 1 + 5 + 5 = 11 shows below.
  Button().flowTid = 8;
  SettleAll();
  const auto noSuchFlow = testing::EndsWith("中的计算流程没有实现计算流程模板[8]");
  EXPECT_THAT(TakeErrors(), ElementsAre(noSuchFlow, noSuchFlow));

  Button().flowTid = 7;
  Button().Do();
  SettleAll();
  EXPECT_EQ(Label(), "11");
}

// An entity whose kind the tables lack implements no template: it is said, and nothing runs.
TEST_F(FlowRenderers, AnEntityOfAKindWithoutARowImplementsNoTemplate) {
  const Ref<Entity> stray = AddEntity(int64_t{999});
  EXPECT_EQ(FindFlowByTemplate(stray->Uid(), 7), std::nullopt);
  EXPECT_THAT(TakeErrors(), ElementsAre("Tarnwick对象[999]中的计算流程没有实现计算流程模板[7]"));
}

TEST_F(FlowRenderers, ARunThatThrowsAsItStartsHoldsNoLaterClickBack) {
  ShowPlot("DRTarnwickDoRefusedOnce");
  AddPlot();
  EXPECT_THROW(Button().Do(), Error);
  // The refused run must not count as under way, or this request would wait for an end that does
  // not come.
  Button().Do();
  SettleAll();
  EXPECT_EQ(Label(), "6");
}

// A click whose parameter has no value yet runs nothing, and holds no later click back.
TEST_F(FlowRenderers, AClickWhoseParameterIsMissingRunsNothingAndBlocksNothing) {
  AddPlot();
  Ptr<GivenProvider> amount = Given(nullptr);
  Part<DPRequestParam>("Button").requestParams[0].dataProvider = amount;
  Button().Do();
  SettleAll();
  EXPECT_EQ(Label(), "1");
  amount->Give(Int64::New(4));
  Button().Do();
  SettleAll();
  EXPECT_EQ(Label(), "5");
}

TEST_F(FlowRenderers, WithoutAnEntityItCreatesOneButNotByTemplate) {
  // Flow 101 creates an entity and so needs none, but a template is looked up among the flows of
  // an entity's kind. The same tid works once useTemplate is off.
  Button().flowTid = 101;
  Button().useTemplate = true;
  Button().Do();
  EXPECT_THAT(TakeErrors(), ElementsAre("计算流程模板[101]不允许对创建对象使用！"));

  Button().useTemplate = false;
  DestroyNow(Node("Button")->FindComponent<DPRequestParam>());  // nothing to fill in is no reason to wait
  Button().Do();
  SettleAll();
  EXPECT_TRUE(Part<DataProvider>("Plot").Value());
}

/// A scene that is being taken down gives no entity that its providers had not read already: a run would be for want
/// of one that may well exist, and runs nothing. In a scene that stays, the missing entity is still said.
TEST_F(FlowRenderers, AScreenBeingTakenDownRunsNoFlowForAnEntityThatItCannotProvide) {
  DestroyNow(Node("Button")->FindComponent<DPRequestParam>());
  Button().flowTid = 102;
  const Ptr<Scene> scene = Node("Button")->GetScene();
  ASSERT_TRUE(scene);
  scene->SetUnloading(true);
  Button().Do();
  SettleAll();
  scene->SetUnloading(false);
  EXPECT_THAT(TakeErrors(), ElementsAre());
  Button().Do();
  SettleAll();
  EXPECT_EQ(TakeErrors().size(), 1u) << "a flow of an entity that is missing";
}

TEST_F(FlowRenderers, AFailureReachesTheStatusAfterTheButtonHasGone) {
  AddPlot();
  script = [](ComputeUnitParam&) { return ComputeUnit::Status::Fail; };
  // Status starts as true, so that the false at the end must come from the failed run. It sits on
  // a node of its own and outlives the button.
  Store("Status", true);
  Button().flowTid = 103;
  Button().Do();
  DestroyNow(Node("Button"));
  SettleAll();
  EXPECT_FALSE(Stored<Boolean>("Status"));
}

TEST_F(FlowRenderers, ParametersAreSentAsTheClassThatTheirProviderDeclares) {
  struct ClassCodec : ICodec {
    // Writes the class name ahead of the value, so that the expectations can tell which class a
    // parameter was encoded as.
    std::string EncodeServer(Ptr<Object> value) override { return value->GetTypeInfo().FullName() + Dump(value); }
    Ref<Object> DecodeServer(std::string_view) override { return nullptr; }
  };
  RegisterExternalAction(std::make_shared<ClassCodec>());
  const std::string list = TypeOf<List<Int64>>().FullName(), map = TypeOf<Dictionary<int64_t, Int64>>().FullName();
  Show(R"("Three": {"components": {"DPDefaultForInt64": {"value": 3}}},
    "List": {"components": {"DPDefaultForList": {"dataProviders": ["/Three"], "typeName": "orvanta|)" +
       list + R"("}}},
    "Map": {"components": {"DPDefaultForDictionary": {"keyDataProviders": ["/Three"], "valueDataProviders": ["/Three"],
      "typeName": "orvanta|)" +
       map + R"("}}},
    "Loose": {"components": {"DPReference": {"dataProvider": "/Three"}}},
    "Late": {"active": false, "components": {"DPStorageForBool": {}}},
    "Button": {"components": {"DPRequestParam": {"requestParams": [[1, "/List"], [1, "/Map"], [2], [1, "/Loose"],
      [3, "/Late"]]}}})");

  // Entries are matched by position and must agree in tid with the provider's list. The third has
  // no provider there and keeps its saved text. Late is inactive and yields no value, so the first
  // refresh answers false.
  std::vector<IExecute::RequestParam> params = {{1}, {1}, {2, "saved"}, {1}, {3}};
  EXPECT_FALSE(RefreshRequestParams(Part<DataProvider>("Button"), params));
  // With 4 against the listed 3 the entry is reported and passed over, so the missing value of
  // Late no longer makes the refresh answer false.
  params.back().computeUnitTid = 4;
  EXPECT_TRUE(RefreshRequestParams(Part<DataProvider>("Button"), params));
  EXPECT_THAT(TakeErrors(), ElementsAre("Tarnwick执行参数排序异常，请重新序列化！"));
  EXPECT_EQ(params[0].param, list + "[3]");
  EXPECT_EQ(params[1].param, map + "{3: 3}");
  EXPECT_EQ(params[2].param, "saved");
  EXPECT_EQ(params[3].param, TypeOf<Int64>().FullName() + "3") << "a value that is no collection goes as it is";

  // A parameter that the provider no longer lists is reported and keeps what it had.
  Part<DPRequestParam>("Button").requestParams.pop_back();
  params.back() = {3, "kept"};
  EXPECT_TRUE(RefreshRequestParams(Part<DataProvider>("Button"), params));
  EXPECT_THAT(TakeErrors(), ElementsAre("Tarnwick执行参数排序异常，请重新序列化！"));
  EXPECT_EQ(params.back().param, "kept");
}

TEST_F(FlowRenderers, AWaitEndsByItselfOnlyWhileItsFlowIsOnAutoRefresh) {
  Install("entity Oven = 200\n  flow Bake = 201  clientExecute template=9\n    Wait static.1=1000\n");
  const Ref<Entity> oven = AddEntity("Oven");
  ASSERT_TRUE(Run(oven, "Oven.Bake"));
  const auto fire = [&](std::string_view type) {
    AddBound<DataRenderer>(type, {{"entityDataProvider", AddBound("DPEntity", {{"entityTid", Tid{200}}})},
                                  {"useTemplate", true},
                                  {"flowTid", Tid{9}}})
        ->Do();
  };
  fire("DREntityFlowAddToAutoRefresh");
  fire("DREntityFlowRemoveFromAutoRefresh");
  // Two seconds exceed the Wait's 1000 milliseconds, yet the flow stays, since its removal left
  // nothing to carry it on. Added again, it ends, its time being up already.
  StepSeconds(2);
  SettleAll();
  EXPECT_EQ(oven->FlowRunningMap()->Count(), 1);
  fire("DREntityFlowAddToAutoRefresh");
  SettleAll();
  StepSeconds(1);
  SettleAll();
  EXPECT_EQ(oven->FlowRunningMap()->Count(), 0);
}

using TaskRenderers = TaskTest;

TEST_F(TaskRenderers, MoveATaskThatIsGivenByTidOrAsItself) {
  catalogue->rows[7] = {.counters = {{MemoryCounters::kFish, 3}}};
  singletons = {&TypeOf<BindingDriver>()};
  LogIn();
  const auto fire = [&](std::string_view type, Ref<Object> task) {
    AddBound<DataRenderer>(type, {{"dataProvider", Given(task)}})->Do();
    Settle();
  };
  fire("DRTaskOver", Int64::New(7));
  EXPECT_FALSE(tasks->GetTask(7));
  fire("DRTaskStart", Int64::New(7));
  EXPECT_TRUE(tasks->IsRunning(7));
  // Here the instance itself is given, elsewhere its tid in an Int64. The steps build on one
  // another: giving up needs the task that DRTaskStart made.
  fire("DRTaskGiveUp", tasks->GetTask(7));
  EXPECT_TRUE(tasks->IsFailure(7));
  fire("DRTaskDelete", Int64::New(7));
  EXPECT_FALSE(tasks->GetTask(7));
}

}  // namespace
}  // namespace binding
