/*
 * Stacks counting nodes behind an overlay that repeats pointer events, clicks, and compares which
 * counters moved. ShowStack fills the repeater's settings into one fixed scene, the click goes
 * through the overlay, and TouchCounter records what arrives. Calling ShowStack again builds new
 * nodes, so counts start from zero within the same test.
 */
#include "display/events/receivers.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

/// Counts what reaches its object.
class TouchCounter : public Component, public IPointerDown, public IPointerUp, public IPointerClick {
  REFLECTED(TouchCounter);

 public:
  int downs = 0, ups = 0, clicks = 0;

  void OnPointerDown(PointerEvent&) override { ++downs; }
  void OnPointerUp(PointerEvent&) override { ++ups; }
  void OnPointerClick(PointerEvent&) override { ++clicks; }
};

class Repeater : public ScreenTest {
 protected:
  /// Two counters stacked behind an overlay that repeats; a third counter off to the side.
  void ShowStack(std::string_view repeater, std::string_view overlay = R"("Image": {})") {
    // Later nodes lie in front, so a click in the middle meets Overlay, then Near, then Far. Aside
    // is moved 300 to the right, where such a click does not reach it.
    Show(Format(R"("Far": {{"components": {{"Image": {{}}, "TouchCounter": {{}}}}}},
      "Near": {{"components": {{"Image": {{}}, "TouchCounter": {{}}}}}},
      "Aside": {{"components": {{"RectTransform": {{"anchoredPosition": [300, 0]}}, "Image": {{}}, "TouchCounter": {{}}}}}},
      "Overlay": {{"components": {{{1}, "InteractionRepeater": {{{0}}}}}}})",
                repeater, overlay));
  }
  // Looked up on each call, since another ShowStack replaces the nodes.
  TouchCounter& Counter(std::string_view path) const { return Part<TouchCounter>(path); }
  std::vector<int> Downs() const { return {Counter("Far").downs, Counter("Near").downs, Counter("Aside").downs}; }
};

TEST_F(Repeater, RepeatsOnlyTheChosenEventsToTheHitsBehind) {
  // The events add up as bits: 2 alone repeats the press, 3 adds the click, and 7 brings in the
  // release as well.
  ShowStack(R"("events": 3, "passType": "NextOnly")");
  // The repeater puts a handler component on its own node for each chosen event, so the choice can
  // be read from the component names.
  const auto types = Node("Overlay")->ComponentsView();
  std::vector<std::string> names;
  for (const auto& each : types) names.push_back(each->GetTypeInfo().Name());
  EXPECT_THAT(names, testing::IsSupersetOf({"PointerClickHandler", "PointerDownHandler"}));
  EXPECT_THAT(names, testing::Not(testing::Contains("PointerUpHandler")));

  Click(Node("Overlay"));
  EXPECT_EQ(Downs(), (std::vector{0, 1, 0}));
  EXPECT_EQ(Counter("Near").clicks, 1);
  EXPECT_EQ(Counter("Near").ups, 0);
}

TEST_F(Repeater, AllBehindReachesEveryHit) {
  ShowStack(R"("events": 2, "passType": "AllBehind")");
  Click(Node("Overlay"));
  EXPECT_EQ(Downs(), (std::vector{1, 1, 0}));
}

TEST_F(Repeater, AnOverlayThatIsNotHitRepeatsNothing) {
  ShowStack(R"("events": 2, "passType": "AllBehind")", R"("Image": {"raycastTarget": false})");
  // Clicks by position, as the overlay takes no raycast. If it still repeated to all behind, Far
  // would count a press too.
  ClickAt(ScreenCenterOf(Node("Overlay")));
  EXPECT_EQ(Downs(), (std::vector{0, 1, 0})) << "the near one takes the press itself";
}

TEST_F(Repeater, ACheckedTargetGetsPressesOverItAndTheRestAnywhere) {
  ShowStack(R"("events": 7, "passType": "SpecifiedObjectAndCheckClick", "passObject": "../Aside")");
  Click(Node("Overlay"));
  // Only the press is checked against the pointer's place: Aside is not under it and misses the
  // press, but gets the release and the click.
  EXPECT_EQ(Counter("Aside").downs, 0);
  EXPECT_EQ(Counter("Aside").ups, 1);
  EXPECT_EQ(Counter("Aside").clicks, 1);

  ShowStack(R"("events": 7, "passType": "SpecifiedObjectAndCheckClick", "passObject": "../Near")");
  Click(Node("Overlay"));
  EXPECT_EQ(Counter("Near").downs, 1);
}

TEST_F(Repeater, AListSkipsItsEmptyEntriesAndNoTargetMeansNothing) {
  ShowStack(
      R"("events": 2, "passType": "SpecifiedObjectList", "passObjects": {"objects": ["../Aside", null, "../Far"]})");
  Click(Node("Overlay"));
  // Near lies under the pointer but is not in the list, so it gets nothing, while Aside is reached
  // from afar.
  EXPECT_EQ(Downs(), (std::vector{1, 0, 1}));

  ShowStack(R"("events": 2, "passType": "SpecifiedObject")");
  Click(Node("Overlay"));
  EXPECT_EQ(Downs(), (std::vector{0, 0, 0}));
}

}  // namespace

// Registers the component by name, which lets the templates above create it.
DESCRIBE(TouchCounter, "Test");

}  // namespace project
