/*
 * Checks what flow buttons do with touches that come while a run is still going: drop them, keep
 * them waiting, or repeat a run that failed. A test calls Do several times in one frame, lets
 * frames pass, and then counts the runs through the plot's Water, a script or the reports of the
 * status storage.
 */
#include "binding/renderer/flow.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using testing::ElementsAre;

/// A plot whose Pour flow adds to its water, and a Refuse flow that runs the test's script.
class FlowTriggerRenderers : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Pour adds exactly 1, so Water is the number of its runs that took effect. It answers to flow
    // 102 and to template 7, while Refuse does whatever the test puts into script.
    Install(R"(
properties OnPlot = 50
  Water = 900032
entity Plot = 100
  flow Pour = 102  template=7
    HANDLE_VALUE_INT64_ADD VALUE=1 on=Water
  flow Refuse = 103
    Script
)");
    plot = AddEntity("Plot", {{"Water", int64_t{0}}});
    Settle();
  }
  // Shows a new screen with one button of the given renderer type. The extra text is pasted inside
  // the component's JSON after other fields, so it must begin with a comma, and giving it replaces
  // the default flow 102. Each call builds the button anew, so take the returned reference again.
  DRTarnwickDo& Add(const std::string& renderer, const std::string& extra = R"(, "flowTid": 102)") {
    Show(
        R"("Plot": {"components": {"DPEntity": {"entityTid": 100}}}, "Status": {"components": {"DPStorageForBool": {}}},
      "Button": {"components": {")" +
        renderer + R"(": {"dataProvider": "/Plot", "statusDataProvider": "/Status")" + extra + "}}}");
    return Part<DRTarnwickDo>("Button");
  }
  int64_t Water() { return Get<Int64>(plot, "Water"); }
  // A waiting touch starts in a later frame than the run before it, so settling once is not enough
  // for a row of them.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      Settle();
      Step();
    }
  }

  Ref<Entity> plot;
};

// Four touches in one frame give one run. The touch after that run has ended is not dropped, which
// brings Water to 2.
TEST_F(FlowTriggerRenderers, TouchesDuringARunAreDroppedAndTheNextStartsAfresh) {
  DRTarnwickDo& button = Add("DRTarnwickDoIgnoreClickContinuously");
  for (int i = 0; i < 4; ++i) button.Do();
  Frames(3);
  EXPECT_EQ(Water(), 1);
  button.Do();
  Frames(3);
  EXPECT_EQ(Water(), 2);
}

TEST_F(FlowTriggerRenderers, AChecksChangesNothingAndEachWaitingTouchGetsItsOwnCheck) {
  DRTarnwickDo& button = Add("DRTarnwickDoCheck");
  int checks = 0;
  // The bool is added as 1 or 0, so the reports of true are counted and those of false change
  // nothing.
  Part<DPStorage>("Status").Value()->OnValueChanged.Add(
      [&](Ptr<Object> value, const Reference&, const Reference&) { checks += Cast<Boolean>(value)->Value(); });
  for (int i = 0; i < 3; ++i) button.Do();
  Frames(10);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(Water(), 0);
  EXPECT_TRUE(Stored<Boolean>("Status"));
}

// With retryCount at 2 a touch makes 3 runs, the first and two repeats, and then gives up once.
// The second touch has its full number again: 6 runs and 2 times given up in all.
TEST_F(FlowTriggerRenderers, AFailingRunIsRepeatedUntilItsRetriesAreUsedUpThenGivenUpOnce) {
  int runs = 0;
  script = [&](ComputeUnitParam&) {
    ++runs;
    return ComputeUnit::Status::Fail;
  };
  Show(R"("Plot": {"components": {"DPEntity": {"entityTid": 100}}}, "Status": {"components": {"DPStorageForBool": {}}},
    "Button": {"components": {"DRTarnwickDoRetryOnFail": {"dataProvider": "/Plot", "flowTid": 103,
        "statusDataProvider": "/Status", "retryCount": 2, "showError": false}}},
    "Given": {"components": {"DPStorageForBool": {}}},
    "OnGivenUp": {"components": {"DRStoreState": {"targetDataProvider": "/Given"}}},
    "Watch": {"components": {"RTTarnwickDoRetryFailed": {"drTarnwickDoRetry": "/Button", "dataRenderer": "/OnGivenUp"}}})");
  int givenUp = 0;
  Part<DPStorage>("Given").Value()->OnValueChanged.Add(
      [&](Ptr<Object> value, const Reference&, const Reference&) { givenUp += Cast<Boolean>(value)->Value(); });
  Part<DRTarnwickDo>("Button").Do();
  Frames(12);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(givenUp, 1);
  Part<DRTarnwickDo>("Button").Do();  // afresh
  Frames(12);
  EXPECT_EQ(runs, 6);
  EXPECT_EQ(givenUp, 2);
  TakeErrors();
}

TEST_F(FlowTriggerRenderers, AReplayThatCannotStartLetsTheNextWaitingOneRun) {
  DRTarnwickDo& button = Add("DRTarnwickDoRetryOnFail", R"(, "useTemplate": true, "flowTid": 7)");
  for (int i = 0; i < 3; ++i) button.Do();
  // The first touch has already started with template 7. The waiting ones read the field when
  // their turn comes, find no flow for 8 and are passed over. Had they kept their place, the last
  // touch would not have run and Water would be 1.
  button.flowTid = 8;  // the two that wait cannot start
  Frames(6);
  button.flowTid = 7;
  button.Do();
  Frames(3);
  EXPECT_EQ(Water(), 2);
  TakeErrors();
}

TEST_F(FlowTriggerRenderers, WaitingTouchesThatCanNoLongerRunDoNotHoldBackTheNextTouch) {
  for (const std::string renderer : {"DRTarnwickDoCheck", "DRTarnwickDoRetryOnFail"}) {
    DRTarnwickDo& button = Add(renderer);
    int runs = 0;
    Part<DPStorage>("Status").Value()->OnValueChanged.Add(
        [&](Ptr<Object> value, const Reference&, const Reference&) { runs += Cast<Boolean>(value)->Value(); });
    // The input is copied before Reset empties it, so that the same button can be given its plot
    // again below.
    const EntityInput plotProvider = button.dataProvider;
    for (int i = 0; i < 3; ++i) button.Do();
    button.dataProvider.Reset();  // the two that wait find nothing to run on
    Frames(6);
    EXPECT_EQ(runs, 1) << renderer;
    button.dataProvider = plotProvider;
    button.Do();
    Frames(6);
    EXPECT_EQ(runs, 2) << renderer;
  }
}

}  // namespace
}  // namespace project
