/*
 * Checks when triggers and click controls act and which of their targets they reach. Renderers a,
 * b and c each leave their name in a shared record when they run, and reading the record empties
 * it, so each check sees only what ran since the last one. Tests set a status, click, drag, switch
 * nodes on and off or let time pass, then compare the record. Whether a step comes before the
 * comparison matters: without one, the renderer must have run within the call itself.
 */
#include "project/common.h"
#include "project/mini_game/mini_game.h"
#include "support/binding/screen_test.h"
#include "support/display/pointer_input.h"
#include "support/display/ui_test.h"

namespace project {
namespace {

/// A mini-game whose machine the test runs.
class HandMiniGame : public Component, public IMiniGame {
  REFLECTED(HandMiniGame);

 public:
  // Hands out the event by reference, so the test can raise it as the game would.
  Event<int64_t>& OnMachining() override { return m_OnMachining; }

 private:
  Event<int64_t> m_OnMachining;
};
// Makes the component known by name, so that a screen text can ask for it.
DESCRIBE(HandMiniGame, "Tests");

class GameTriggers : public ScreenTest {
 protected:
  // The record is shared between tests, so whatever an earlier one left in it is thrown away
  // first.
  GameTriggers() { binding::NameNote::Taken(); }

  /// Renderers a, b and c, flags Yes (true), No (false) and Status (false), and these children.
  void ShowWith(const std::string& children) {
    Show(R"("a": {"components": {"NameNote": {}}}, "b": {"components": {"NameNote": {}}},
            "c": {"components": {"NameNote": {}}},
            "Yes": {"components": {"DPDefaultForBool": {"value": true}}},
            "No": {"components": {"DPDefaultForBool": {"value": false}}},
            "Status": {"components": {"DPStorageForBool": {}}}, )" +
         children);
  }
  // Reading empties the record; a second call straight after gives an empty text.
  static std::string Ran() { return binding::NameNote::Taken(); }
};

// The condition for b is false, so b must stay out of every result. Two others hold, which tells
// running all of them from running just the first.
constexpr const char* kThreeConditions = R"([{"conditionDataProvider": "/Yes", "executeDataRenderer": "/a"},
    {"conditionDataProvider": "/No", "executeDataRenderer": "/b"},
    {"conditionDataProvider": "/Yes", "executeDataRenderer": "/c"}])";

TEST_F(GameTriggers, ARiseRunsTheRenderersOfEveryConditionAndAClickOnlyTheFirst) {
  ShowWith(Format(R"("Rise": {{"components": {{"RTEventStatusByCondition": {{"dataProvider": "/Status",
                      "conditions": {0}}}}}}},
                    "Button": {{"components": {{"Image": {{}}, "RTInputClickByCondition": {{"conditions": {0}}}}}}})",
                  kThreeConditions));
  EXPECT_EQ(Ran(), "");
  // Two rises within one frame, with a fall between them.
  Part<DPStorage>("Status").SetValue(true);
  Part<DPStorage>("Status").SetValue(false);
  Part<DPStorage>("Status").SetValue(true);
  Step();
  // Each rise runs a and then c, in the order of the conditions.
  EXPECT_EQ(Ran(), "acac");  // each rise
  Click(Node("Button"));
  EXPECT_EQ(Ran(), "a");
  // Going off and on again must not connect the button twice, or the next click would leave aa.
  Node("Button")->SetActive(false);
  Node("Button")->SetActive(true);
  Step();
  Click(Node("Button"));
  EXPECT_EQ(Ran(), "a");
}

// A press trigger keeps the press to itself: the one beneath does not run.
TEST_F(GameTriggers, APressRunsOnlyTheTopTrigger) {
  // Button is a child of Pad and so lies on top of it; both have a press trigger of their own.
  ShowWith(R"("Pad": {"components": {"Image": {}, "RTInputClickDown": {"dataRenderer": "/b"}},
                "children": {"Button": {"components": {"Image": {}, "RTInputClickDown": {"dataRenderer": "/a"}}}}})");
  Click(Node("Pad/Button"));
  EXPECT_EQ(Ran(), "a");
}

// A custom click runs every renderer in order, and only if the pointer kept within the tolerance. It keeps the click
// from what lies beneath; disabled, it lets go of the click and runs nothing.
TEST_F(GameTriggers, ACustomClickRunsEveryRendererUnlessDraggedOrDisabled) {
  ShowWith(R"("Under": {"components": {"Image": {}, "RTInputClickCustom": {"dataRenderers": ["/c"]}}},
              "Button": {"components": {"Image": {}, "RTInputClickCustom": {"dataRenderers": ["/a", "/b"],
                  "moveDelta": 10}}})");
  // A drag of 12 goes beyond the moveDelta of 10 and is no click, while the 8 below stays within
  // it.
  DragBy(Node("Button"), {12, 0});
  EXPECT_EQ(Ran(), "");
  DragBy(Node("Button"), {8, 0});
  // No c in the record: the click did not reach the trigger underneath.
  EXPECT_EQ(Ran(), "ab");
  Part<RendererTrigger>("Button").SetEnabled(false);
  Step();
  Click(Node("Button"));
  EXPECT_EQ(Ran(), "");
}

TEST_F(GameTriggers, ADelayedRunComesLater) {
  // The status is true from the start. Soon and Later act on that by default; Never is told not
  // to.
  ShowWith(R"("Soon": {"components": {"RTEventStatusDelayOneFrame": {"dataProvider": "/Yes", "dataRenderer": "/a"}}},
              "Later": {"components": {"RTEventStatusDelay": {"dataProvider": "/Yes", "dataRenderer": "/b",
                                                               "delay": 0.5}}},
              "Never": {"components": {"RTEventStatusDelay": {"dataProvider": "/Yes", "dataRenderer": "/c",
                                                               "doByInitialize": false}}})");
  Step();
  EXPECT_EQ(Ran(), "a");
  // Goes just past the delay of 0.5 seconds.
  StepSeconds(0.6);
  EXPECT_EQ(Ran(), "b");
  StepSeconds(1.5);
  EXPECT_EQ(Ran(), "");
}

TEST_F(GameTriggers, ATimedClickRunsOnceAtTheEndOfTheFirstWait) {
  ShowWith(R"("Wait": {"components": {"DPDefaultForInt64": {"value": 1500}}},
              "Running": {"components": {"DPStorageForBool": {}}},
              "Button": {"components": {"Image": {}, "RTTimerOnClick": {"dataRenderer": "/a",
                  "timeDataProvider": "/Wait", "IsRunningStorage": "/Running"}}})");
  Click(Node("Button"));
  StepSeconds(0.5);
  // A click during the wait neither restarts it nor adds another. The first wait ends at 1.5
  // seconds; counted from this click it would end at 2.
  Click(Node("Button"));
  EXPECT_TRUE(Stored<Boolean>("Running"));
  StepSeconds(0.8);
  // About 1.3 seconds have passed since the first click, still short of the end.
  EXPECT_EQ(Ran(), "");
  StepSeconds(0.4);
  EXPECT_EQ(Ran(), "a");
  EXPECT_FALSE(Stored<Boolean>("Running"));
  StepSeconds(2);
  // Long enough for a wait of the second click to show itself, had it begun one.
  EXPECT_EQ(Ran(), "");
}

// A wait that has begun ends as promised, whatever becomes of its button meanwhile.
TEST_F(GameTriggers, ATimedClickEndsItsWaitWhenItsButtonIsHiddenOrGone) {
  // The buttons stand 600 apart, so each click reaches its own.
  ShowWith(R"("Wait": {"components": {"DPDefaultForInt64": {"value": 500}}},
              "Running": {"components": {"DPStorageForBool": {}}},
              "Hidden": {"components": {"RectTransform": {"anchoredPosition": [-300, 0]}, "Image": {},
                  "RTTimerOnClick": {"dataRenderer": "/a", "timeDataProvider": "/Wait"}}},
              "Gone": {"components": {"RectTransform": {"anchoredPosition": [300, 0]}, "Image": {},
                  "RTTimerOnClick": {"dataRenderer": "/b",
                  "timeDataProvider": "/Wait", "isRunningStorage": "/Running"}}})");
  Click(Node("Hidden"));
  Click(Node("Gone"));
  EXPECT_TRUE(Stored<Boolean>("Running"));
  Node("Hidden")->SetActive(false);
  // One button is switched off and the other destroyed while both waits of half a second are
  // running.
  Destroy(Node("Gone"));
  StepSeconds(1);
  // Both waits end in one tick, in no order of their own.
  std::string ran = Ran();
  std::ranges::sort(ran);
  EXPECT_EQ(ran, "ab");
  // The flag is taken down as well, though the button that raised it no longer exists.
  EXPECT_FALSE(Stored<Boolean>("Running"));
}

TEST_F(GameTriggers, ClickControlsWriteEveryStorageWhoseConditionHolds) {
  ShowWith(R"("One": {"components": {"DPStorageForBool": {}}}, "Two": {"components": {"DPStorageForBool": {}}},
              "Pulse": {"components": {"Image": {}, "DCStoreStateByClickAndCondition": {"conditions": [
                  {"conditionDataProvider": "/Yes", "targetStorage": "/One"},
                  {"conditionDataProvider": "/No", "targetStorage": "/Two"}]}}},
              "Rise": {"components": {"DPStorageForBool": {}, "DCStoreStateByStatus": {"dataProvider": ".",
                  "targetDataProvider": "/Two"}}})");
  Click(Node("Pulse"));
  EXPECT_TRUE(Stored<Boolean>("One"));
  // Two must still be false here, or the check after the rise would prove nothing.
  EXPECT_FALSE(Stored<Boolean>("Two"));
  Store("Rise", true);
  EXPECT_TRUE(Stored<Boolean>("Two"));

  ShowWith(
      R"("Copy": {"components": {"DPStorageForInt64": {}}}, "Five": {"components": {"DPDefaultForInt64": {"value": 5}}},
              "Value": {"components": {"Image": {}, "DCStoreValueByClickAndCondition": {"sourceDataProvider": "/Five",
                  "conditions": [{"conditionDataProvider": "/Yes", "targetStorage": "/Copy"}]}}})");
  Click(Node("Value"));
  // The value control copies what its source holds, where the pulse control above stores true.
  EXPECT_EQ(Stored<Int64>("Copy"), 5);
}

TEST_F(GameTriggers, EnableAndDisableRunTheFirstConditionThatHolds) {
  ShowWith(Format(R"("Hooks": {{"components": {{"RTEngineEnableByEnable": {{"conditions": {0}}},
                      "RTEngineDisableByCondition": {{"conditions": {0}}}}}}})",
                  R"([{"conditionDataProvider": "/No", "executeDataRenderer": "/a"},
                      {"conditionDataProvider": "/Yes", "executeDataRenderer": "/a"}])"));
  // Showing the screen has already enabled the node, so what that ran is thrown away.
  Ran();
  Node("Hooks")->SetActive(false);
  // The false condition is passed over and the next one runs. The disable hook acts within the
  // call, while the enable hook below is given a step.
  EXPECT_EQ(Ran(), "a");
  Node("Hooks")->SetActive(true);
  Step();
  EXPECT_EQ(Ran(), "a");
}

// Asked to, a hook waits behind the worker's present work for the scene before it runs its renderer.
TEST_F(GameTriggers, AnAsyncHookRunsOnlyOnceTheWorkerIsThrough) {
  ShowWith(R"("Hooks": {"components": {"RTEngineDisableByCondition": {"async": true,
      "conditions": [{"conditionDataProvider": "/Yes", "executeDataRenderer": "/a"}]}}})");
  Ran();
  Node("Hooks")->SetActive(false);
  EXPECT_EQ(Ran(), "") << "not at once";
  // Lets the worker finish what it has, after which the waiting hook runs, although its node is
  // still inactive.
  Settle();
  EXPECT_EQ(Ran(), "a");
}

TEST_F(GameTriggers, AMachiningStepStoresItsResultBeforeTheRendererRuns) {
  ShowWith(R"("Game": {"components": {"HandMiniGame": {}}}, "Type": {"components": {"DPStorageForInt64": {}}},
              "Watch": {"components": {"RTOnMiniGameMachining": {"miniGame": "/Game", "dataRenderer": "/a",
                                                                  "storageForInt64": "/Type"}}})");
  // Gives the trigger a frame to start listening before the event is raised.
  Step();
  // The event is raised by hand and no step follows, so both the renderer's run and the stored
  // value must come from this call.
  Node("Game")->FindComponent<HandMiniGame>()->OnMachining()(1000102);
  EXPECT_EQ(Ran(), "a");
  EXPECT_EQ(Cast<Int64>(Part<DPStorage>("Type").Value())->Value(), 1000102);
}

}  // namespace
}  // namespace project
