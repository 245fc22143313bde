/*
 * Checks when triggers run the renderers bound to them: on clicks, drags, changes of data,
 * enabling, disabling and the filling of a slider. The scene of each test holds objects "a" and
 * "b", whose renderers append their object's name to one shared string, so that the string shows
 * both what ran and in which order. Fired empties the string as it reads it, so an expectation
 * covers everything since the previous read, including steps that had no check of their own.
 */
#include "binding/base/data_consumer.h"
#include "binding/common.h"
#include "orvanta/thread/thread_manager.h"
#include "support/binding/screen_test.h"

namespace binding {
namespace {

std::string s_Fired;

/// Notes the name of its object.
class FiringNote : public ValueRenderer {
  REFLECTED(FiringNote);

  // Execute never reads these. They make the note depend on other data, so that a listener runs it
  // again when "/Flag" changes and a provider that isn't ready can hold it back.
  std::vector<Input<>> needs;

  void Execute() override { s_Fired += Owner()->Name(); }
};
DESCRIBE(FiringNote, "Tests").Relied(FIELD(needs));

class Triggers : public ScreenTest {
 protected:
  // The children are appended after a trailing comma, so they must hold at least one entry for the
  // text to stay well formed.
  void ShowWithNotes(const std::string& children) {
    Show(R"("a": {"components": {"FiringNote": {}}}, "b": {"components": {"FiringNote": {}}},
            "Flag": {"components": {"DPStorageForBool": {}}}, )" +
         children);
  }
  static std::string Fired() { return std::exchange(s_Fired, ""); }
};

TEST_F(Triggers, AClickFiresInOrderWhileTheTriggerIsEnabled) {
  // The result "ba" shows that the list's own order counts, not the order of the scene, and that a
  // null entry is passed over.
  ShowWithNotes(R"("Button": {"components": {"Image": {},
      "RTInputClickMultiple": {"dataRenderers": ["/b", null, "/a"]}}})");
  Click(Node("Button"));
  EXPECT_EQ(Fired(), "ba");

  Part<RendererTrigger>("Button").SetEnabled(false);
  Click(Node("Button"));
  EXPECT_EQ(Fired(), "");

  Part<RendererTrigger>("Button").SetEnabled(true);
  // The trigger's list still names "/b" after this. The click must skip the object that has gone
  // and still reach "a".
  DestroyNow(Node("b"));
  Settle();
  Click(Node("Button"));
  EXPECT_EQ(Fired(), "a");
}

// A trigger switched off is as if none were bound: its button still takes the click from what lies beneath.
TEST_F(Triggers, ADisabledTriggerKeepsTheClickFromWhatLiesBeneath) {
  // Both images lie in the same place and "Button" comes later, so it lies on top. If the click
  // fell through it, "b" would show up in the result.
  ShowWithNotes(R"("Below": {"components": {"Image": {}, "RTInputClick": {"dataRenderer": "/b"}}},
      "Button": {"components": {"Image": {}, "RTInputClick": {"dataRenderer": "/a"}}})");
  Click(Node("Button"));
  EXPECT_EQ(Fired(), "a");
  Part<RendererTrigger>("Button").SetEnabled(false);
  Click(Node("Button"));
  EXPECT_EQ(Fired(), "");
  Part<RendererTrigger>("Button").SetEnabled(true);
  Settle();
  Click(Node("Button"));
  EXPECT_EQ(Fired(), "a");
}

// Initialising is put off to the worker's turn, which on a busy frame comes after the button is seen again.
TEST_F(Triggers, AButtonShownAgainTakesAClickBeforeItsTriggersTurnToInitialise) {
  ShowWithNotes(R"("Button": {"components": {"Image": {}, "RTInputClick": {"dataRenderer": "/a"}}})");
  Node("Button")->SetActive(false);
  std::atomic<bool> busy = true;
  // Keeps the worker occupied until the flag drops, so the trigger's initialising can't get its
  // turn while the button is shown and clicked. The task holds the flag by reference and spins on
  // it, so the flag must be cleared before the test returns.
  ThreadManager::Instance()->Do(
      nullptr,
      [&] {
        while (busy) std::this_thread::yield();
      },
      Part<RendererTrigger>("Button").GetScene()->Handle(), [] {}, "Tests.Busy");
  Node("Button")->SetActive(true);
  Click(Node("Button"));
  busy = false;
  EXPECT_EQ(Fired(), "a");
  Settle();
  Click(Node("Button"));
  // If the late initialising bound the click a second time, this would read "aa".
  EXPECT_EQ(Fired(), "a") << "initialised once, and bound once";
}

TEST_F(Triggers, QuickClicksCountInPairs) {
  ShowWithNotes(R"("Button": {"components": {"Image": {}, "RTInputDoubleClick": {"dataRenderer": "/a"}}})");
  // Clicks two and four each complete a pair. The third starts a new pair and doesn't join with
  // the second, which would have given "a" there as well.
  for (const char* expected : {"", "a", "", "a", ""}) {
    Click(Node("Button"));
    EXPECT_EQ(Fired(), expected);
  }
  // The fifth click above is still waiting for a partner. After 0.6 seconds it no longer counts,
  // so the next click starts a pair instead of completing one.
  StepSeconds(0.6);
  Click(Node("Button"));
  EXPECT_EQ(Fired(), "");
}

TEST_F(Triggers, OnlyAClickBesideTheContentIsOutOfTheForm) {
  ShowWithNotes(R"("Panel": {"components": {"Image": {}, "RTInputClickForOutOfForm": {"dataRenderer": "/a"}}})");
  Click(Node("Panel"));
  EXPECT_EQ(Fired(), "");
  ClickAt({5, 5});
  EXPECT_EQ(Fired(), "a");

  Node("Panel")->SetActive(false);
  // Not read on its own: had the inactive panel fired here, the check below would find "aa".
  ClickAt({5, 5});
  Node("Panel")->SetActive(true);
  Settle();
  ClickAt({1275, 715});
  EXPECT_EQ(Fired(), "a");
  // The five are "a", "b", "Flag", "Panel" and one mask, so showing the panel a second time must
  // not add another.
  EXPECT_EQ(screen->ChildCount(), 5) << "one mask";
}

TEST_F(Triggers, AStatusFiresAtEveryRise) {
  ShowWithNotes(R"("True": {"components": {"DPDefaultForBool": {"value": true},
        "RTEventStatus": {"dataProvider": ".", "dataRenderer": "/a"},
        "RTEventStatus#late": {"dataProvider": ".", "dataRenderer": "/b", "doByInitialize": false}}},
      "Watcher": {"components": {"RTEventStatus": {"dataProvider": "/Flag", "dataRenderer": "/b"}}})");
  // Both triggers see a value that is true from the start. Only the first fires for it, since the
  // second has doByInitialize off.
  EXPECT_EQ(Fired(), "a");
  // Flag starts false, so true, false, true rises twice and gives "bb"; the fall to false after
  // the loop adds nothing.
  for (bool flag : {true, false, true}) Part<DPStorage>("Flag").SetValue(flag);
  Store("Flag", false);
  EXPECT_EQ(Fired(), "bb");
}

TEST_F(Triggers, AListenerKeepsItsRendererFollowing) {
  ShowWithNotes(R"("c": {"components": {"FiringNote": {"needs": ["/Flag"]}}},
      "Listener": {"components": {"RTEventListener": {"dataRenderer": "/c"}}})");
  Store("Flag", true);
  // Nothing has been read since the scene was shown, so the two runs cover the start of listening
  // as well as the store.
  EXPECT_EQ(Fired(), "cc");

  Node("Listener")->SetActive(false);
  Store("Flag", false);
  EXPECT_EQ(Fired(), "");
  Part<DataRenderer>("c").Do();
  EXPECT_EQ(Fired(), "c");

  Node("Listener")->SetActive(true);
  // Throws away whatever enabling the listener ran, leaving only the effect of the next store to
  // be checked.
  Fired();
  Store("Flag", true);
  EXPECT_EQ(Fired(), "c") << "enabled again, it follows again";
}

TEST_F(Triggers, EnablingAndDisablingFireAtOnceOrLater) {
  ShowWithNotes(R"("Late": {"active": false, "components": {"DPStorageForBool": {}}},
      "c": {"components": {"FiringNote": {"needs": ["/Late"]}}},
      "Switch": {"active": false, "components": {
        "RTEngineEnableMultiple": {"dataRenderers": ["/a", "/c"]},
        "RTEngineDisable": {"dataRenderer": "/a"},
        "RTEngineDisable#async": {"dataRenderer": "/b", "async": true}}})");
  Node("Switch")->SetActive(true);
  // "c" depends on "Late", which is still inactive, so only "a" can run now. Once "Late" is
  // active, "c" gets its turn without the switch being enabled again.
  EXPECT_EQ(Fired(), "a");
  Node("Late")->SetActive(true);
  Step();
  Settle();
  EXPECT_EQ(Fired(), "c") << "its second chance";

  // Destroying the object also disables it: "a" runs within the call, while "b", marked async,
  // waits for Settle.
  DestroyNow(Node("Switch"));
  EXPECT_EQ(Fired(), "a");
  Settle();
  EXPECT_EQ(Fired(), "b");
}

TEST_F(Triggers, ADragFiresAtItsSourceAndItsTarget) {
  ShowWithNotes(R"("Seed": {"components": {"Image": {}, "RTInputDragBegin": {"dataRenderer": "/a"},
        "DragForSceneObject": {"delay": 0, "m_Object": "/Ghost", "targetTransform": "/Plot"}}},
      "Ghost": {"components": {"RectTransform": {}}},
      "Plot": {"components": {"RectTransform": {"anchoredPosition": [300, 0]}, "Image": {},
        "RTInputDrag": {"dataRenderer": "/b"}}})");
  // This drag leads away from the plot, which lies 300 to the right, so only the beginning fires.
  // The second drag ends on the plot and fires the source first, then the target.
  DragBy(Node("Seed"), {-300, 0});
  EXPECT_EQ(Fired(), "a");
  DragTo(Node("Seed"), Node("Plot"));
  EXPECT_EQ(Fired(), "ab");
}

TEST_F(Triggers, ASliderFiresEachTimeItFillsUp) {
  ShowWithNotes(R"("Bar": {"components": {"DPStorageForDouble": {}, "Slider": {},
      "DRSlider": {"dataProvider": ".", "targetSlider": "."}, "RTEventListener": {"dataRenderer": "."},
      "RTSliderFilled": {"dataRenderer": "/a"}}})");
  // 0.999995 still counts as full, so falling to it from 1.5 and returning to 1 is no new fill.
  // Only the drop to 0 makes the last 1 fire again.
  const std::pair<double, const char*> steps[] = {{0.5, ""}, {1, "a"}, {1.5, ""}, {0.999995, ""},
                                                  {1, ""},   {0, ""},  {1, "a"}};
  for (const auto& [value, expected] : steps) {
    Store("Bar", value);
    Settle();
    EXPECT_EQ(Fired(), expected) << value;
  }
}

}  // namespace
}  // namespace binding
