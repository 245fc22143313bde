/*
 * Checks which life ability stages count as in view while a scroll view moves across them. The
 * stage positions are put straight into the tree's stageXPositionMap; the component under test
 * relates them to the scrolled content and the view's width, lists the tids in view, and stores
 * their positions and the nearest stage outside on either side. Steps must follow a scroll before
 * anything is read, which ScrollTo sees to.
 */
#include "project/bound/player/life_ability_renderers.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using testing::ElementsAre;

class LifeAbilityStagesInView : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Stages leaves reverse unset and lists from right to left, while Forward turns it off and
    // does without the three storages. Unset has no scroll view at all.
    Show(R"("Tree": {"components": {"RectTransform": {}, "DRLifeAbility": {}}},
        "Positions": {"components": {"DPStorageForList": {}}},
        "Last": {"components": {"DPStorageForInt64": {}}}, "Next": {"components": {"DPStorageForInt64": {}}},
        "View": {"components": {"RectTransform": {"sizeDelta": [400, 100]},
            "UI.ScrollRect": {"content": "Port/Content", "viewport": "Port"}},
          "children": {"Port": {"components": {"RectTransform": {"sizeDelta": [400, 100]}},
            "children": {"Content": {"components": {"RectTransform": {"sizeDelta": [1000, 100]}}}}}}},
        "Stages": {"components": {"DPDisplayingLifeAbilityStageTid": {"targetScrollRect": "/View",
          "dRLifeAbility": "/Tree", "dpsStagePositionList": "/Positions", "dpsLastStageTid": "/Last",
          "dpsNextStageTid": "/Next", "itemWidth": 0}}},
        "Forward": {"components": {"DPDisplayingLifeAbilityStageTid": {"targetScrollRect": "/View",
          "dRLifeAbility": "/Tree", "itemWidth": 0, "reverse": false}}},
        "Unset": {"components": {"DPDisplayingLifeAbilityStageTid": {"dRLifeAbility": "/Tree"}}})");
    // The view is 400 wide, so stages 200 apart stand half a view from each other.
    auto& stages = Part<DRLifeAbility>("Tree").stageXPositionMap;
    for (const auto& [tid, x] : {std::pair{10, 0.f}, {20, 200.f}, {30, 400.f}, {40, 600.f}}) stages.Set(tid, x);
  }
  // A negative x moves the content to the left and so brings later stages into view.
  void ScrollTo(float x) {
    Node("View/Port/Content")->FindComponent<RectTransform>()->SetAnchoredPosition({x, 0});
    Step();
    Step();
  }
  std::vector<int64_t> Tids(std::string_view path) const {
    std::vector<int64_t> tids;
    for (const Ref<Int64>& tid : Cast<List<Int64>>(Part<DataProvider>(path).Value())->Value()) {
      tids.push_back(tid->Value());
    }
    return tids;
  }
  std::vector<double> Positions() const {
    std::vector<double> positions;
    for (const Ref<Object>& each : Cast<ICollectionList>(Part<DataProvider>("Positions").Value())->Value()) {
      positions.push_back(Cast<Double>(each)->Value());
    }
    return positions;
  }
};

TEST_F(LifeAbilityStagesInView, TheStagesInViewFollowTheScrollWithTheNearestOnEitherSide) {
  // A different position first, so that the scroll to 0 is a change even if the content already
  // stood there.
  ScrollTo(-1);
  ScrollTo(0);  // at 0, 0.5, 1 and 1.5 of the view's width
  EXPECT_THAT(Tids("Stages"), ElementsAre(30, 20, 10));
  // Both edges belong to the view: stages at exactly 0 and 1 are listed. The positions run in the
  // order of the tids.
  EXPECT_THAT(Positions(), ElementsAre(1, 0.5, 0));
  EXPECT_EQ(Stored<Int64>("Last"), 0);
  EXPECT_EQ(Stored<Int64>("Next"), 40);
  EXPECT_THAT(Tids("Forward"), ElementsAre(10, 20, 30));

  ScrollTo(-300);  // at -0.75, -0.25, 0.25 and 0.75
  EXPECT_THAT(Tids("Stages"), ElementsAre(40, 30));
  // Stage 40 stands at (600 - 300) / 400, which is 0.75. Stage 20, at -0.25, is the nearest on the
  // left, and with nothing on the right Next falls back to 0.
  EXPECT_THAT(Positions(), ElementsAre(0.75, 0.25));
  EXPECT_EQ(Stored<Int64>("Last"), 20);
  EXPECT_EQ(Stored<Int64>("Next"), 0);
  EXPECT_THAT(Tids("Forward"), ElementsAre(30, 40));
  ScrollTo(0);
  EXPECT_THAT(Tids("Stages"), ElementsAre(30, 20, 10)) << "scrolled back, the list grows again";
  EXPECT_THAT(Tids("Forward"), ElementsAre(10, 20, 30));

  EXPECT_FALSE(Part<DataProvider>("Unset").Value());  // no scroll view
}

}  // namespace
}  // namespace project
