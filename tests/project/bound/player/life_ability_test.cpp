#include "project/bound/player/life_ability_renderers.h"
#include "project/common.h"

#include "rules/table/life_abilities.schema.h"
#include "support/binding/screen_test.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Columns = DRLifeAbility::Columns;

TEST(LifeAbilityColumns, SuccessorsStandInTheNextColumnAlignedWithWhatLeadsToThem) {
  // Abilities 1 (A), 2 (B), 3 (C), 4 (D or E).
  const struct {
    const char* name;
    const char* table;
    Columns columns;
  } cases[] = {
      {"the first successor shares its row",
       R"({"1": {"tid": 1, "next_ability": [2, 3]}, "2": {"tid": 2, "necessary_ability": [1], "next_ability": [4]},
           "3": {"tid": 3, "necessary_ability": [1]}, "4": {"tid": 4, "necessary_ability": [2]}})",
       {{1}, {2, 3}, {4}}},
      {"a successor moves down to its ability's row",
       R"({"1": {"tid": 1, "next_ability": [2, 3]}, "2": {"tid": 2, "necessary_ability": [1]},
           "3": {"tid": 3, "necessary_ability": [1], "next_ability": [4]}, "4": {"tid": 4, "necessary_ability": [3]}})",
       {{1}, {2, 3}, {0, 4}}},
      {"an ability reached at two depths stays in its rightmost column",
       R"({"1": {"tid": 1, "next_ability": [2, 4]}, "2": {"tid": 2, "necessary_ability": [1], "next_ability": [4]},
           "4": {"tid": 4, "necessary_ability": [1, 2]}})",
       {{1}, {2, 0}, {4}}},
      {"an earlier ability moves down to its first successor's row",
       R"({"1": {"tid": 1, "next_ability": [5, 6]}, "2": {"tid": 2, "next_ability": [7]},
           "5": {"tid": 5, "necessary_ability": [1]}, "6": {"tid": 6, "necessary_ability": [1]},
           "7": {"tid": 7, "necessary_ability": [2]}})",
       {{1, 0, 2}, {5, 6, 7}}},
      {"only the abilities of earlier columns move a successor down, not one beside it",
       R"({"1": {"tid": 1, "next_ability": [9, 2]}, "5": {"tid": 5, "next_ability": [3]},
           "9": {"tid": 9, "necessary_ability": [1]}, "2": {"tid": 2, "necessary_ability": [1, 3]},
           "3": {"tid": 3, "necessary_ability": [5], "next_ability": [2]}})",
       {{1, 0, 5}, {9, 0, 3}, {0, 0, 2}}},
      {"a cycle ends the tree",
       R"({"1": {"tid": 1, "next_ability": [2]},
           "2": {"tid": 2, "necessary_ability": [1], "next_ability": [2]}})",
       {{1}, {0}, {0}, {2}}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    InstallTable<LifeAbilityTable>(each.table);
    EXPECT_EQ(DRLifeAbility::LayOutColumns(), each.columns);
  }
  InstallTable<LifeAbilityTable>("{}");
}

class LifeAbilityTree : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InstallTables();
    Show(R"("Level": {"components": {"DPStorageForInt64": {}}},
        "Tree": {"components": {"RectTransform": {"sizeDelta": [100, 100]},
          "DRLifeAbility": {"dpLevel": "/Level", "itemTemplate": "Item", "horizontalDistance": 100,
            "verticalDistance": 50}},
          "children": {"Item": {"active": false, "components": {"RectTransform": {"sizeDelta": [60, 30]}},
            "children": {"Tid": {"components": {"DPStorageForInt64": {}}}}}}})");
    tree = &Part<DRLifeAbility>("Tree");
    SetField(*tree, "dpLearnedAbilityList", Given(learned));
  }
  /// 1 leads to 2 and 3, 3 to 4; stage 20 needs level 2 and stage 30 level 3.
  virtual void InstallTables() {
    InstallTable<LifeAbilityTable>(R"({"1": {"tid": 1, "next_ability": [2, 3], "stage": 10},
        "2": {"tid": 2, "necessary_ability": [1], "stage": 20}, "3": {"tid": 3, "necessary_ability": [1], "stage": 20,
          "next_ability": [4]}, "4": {"tid": 4, "necessary_ability": [3], "stage": 30}})");
    InstallTable<LifeAbilityStageTable>(R"({"20": {"tid": 20, "level": 2}, "30": {"tid": 30, "level": 3}})");
  }
  void TearDown() override {
    InstallTable<LifeAbilityTable>("{}");
    InstallTable<LifeAbilityStageTable>("{}");
    ScreenTest::TearDown();
  }
  /// As its trigger does each time the screen opens.
  void Run(int64_t level) {
    Store("Level", level);
    tree->CloseEventListen();
    tree->OpenEventListen();
    tree->Do();
    Step();
  }
  /// "tid@x,y" of each ability item's top left corner, in child order.
  std::string Items() const {
    std::string items;
    for (const Ptr<SceneObject>& child : Node("Tree")->Children()) {
      if (!child->ActiveSelf()) continue;  // the template
      const Ptr<DPStorage> tid = child->FindInChildren<DPStorage>(Inactive::Include);
      if (!tid) continue;
      const Ptr<RectTransform> rect = child->FindComponent<RectTransform>();
      const Vec2 at = rect->AnchoredPosition() + Vec2{rect->LocalRect().Min().x, rect->LocalRect().Max().y};
      items += Format("{0}@{1},{2} ", Shown<Int64>(tid), at.x, at.y);
    }
    return items;
  }
  /// The names of the images in one of the three containers.
  std::vector<std::string> In(std::string_view container) const {
    std::vector<std::string> names;
    for (const Ptr<SceneObject>& child : Node("Tree")->FindChild(std::string(container))->Children()) {
      names.push_back(child->Name());
    }
    std::ranges::sort(names);
    return names;
  }

  /// "name@x,y wxh" of each image in one of the containers, sorted.
  std::vector<std::string> Shapes(std::string_view container) const {
    std::vector<std::string> shapes;
    for (const Ptr<SceneObject>& child : Node("Tree")->FindChild(std::string(container))->Children()) {
      const Ptr<RectTransform> rect = child->FindComponent<RectTransform>();
      shapes.push_back(Format("{0}@{1},{2} {3}x{4}", child->Name(), rect->AnchoredPosition().x,
                              rect->AnchoredPosition().y, rect->SizeDelta().x, rect->SizeDelta().y));
    }
    std::ranges::sort(shapes);
    return shapes;
  }

  DRLifeAbility* tree = nullptr;
  Ref<List<Int64>> learned = List<Int64>::New();
};

TEST_F(LifeAbilityTree, StagesShowOneLevelAheadAndEachItemOnce) {
  Run(0);
  EXPECT_EQ(Items(), "");  // nothing is laid out at level 0
  Run(1);
  EXPECT_EQ(Items(), "1@200,-40 2@300,-40 3@300,-90 ");  // stage 30 needs level 3, two above
  EXPECT_EQ(tree->stageXPositionMap.GetOr(10), 200);
  EXPECT_EQ(tree->stageXPositionMap.GetOr(20), 300);
  EXPECT_FALSE(tree->stageXPositionMap.Contains(30));
  EXPECT_FLOAT_EQ(Node("Tree")->FindComponent<RectTransform>()->Size().x, 60 + 400 + 100);
  Run(1);
  Run(2);
  EXPECT_EQ(Items(), "1@200,-40 2@300,-40 3@300,-90 4@400,-90 ");
  EXPECT_EQ(tree->stageXPositionMap.GetOr(30), 400);
  Run(1);  // the view only grows
  EXPECT_EQ(Items(), "1@200,-40 2@300,-40 3@300,-90 4@400,-90 ");
}

TEST_F(LifeAbilityTree, LinesAreStudiedOnceTheAbilityTheyLeadToIsLearned) {
  Run(2);
  EXPECT_THAT(In("StudiedLinesContainer"), testing::IsEmpty());
  EXPECT_THAT(In("UnstudiedLinesContainer"),
              testing::ElementsAre("LeftLine 0", "LeftLine 0", "LeftLine 0", "RightLine 0", "RightLine 0",
                                   "RightLine 0"));  // named by the last column before the pass
  // Where 1 splits, and where its line turns down to 3; 3 to 4 is a straight line.
  EXPECT_THAT(In("PointsContainer"), testing::ElementsAre("Point 0", "Point 0"));
  // Items are 60 by 30, columns 100 apart from x 200 and rows 50 apart from y -40; the sprites have no size here. The
  // junction stands halfway between two columns, and the line down to 3 runs from row 0 to row 1.
  EXPECT_THAT(
      Shapes("UnstudiedLinesContainer"),
      testing::ElementsAre("LeftLine 0@270,-55 20x0", "LeftLine 0@280,-80 0x50", "LeftLine 0@370,-105 20x0",
                           "RightLine 0@290,-105 20x0", "RightLine 0@290,-55 20x0", "RightLine 0@390,-105 20x0"));
  EXPECT_THAT(Shapes("PointsContainer"), testing::ElementsAre("Point 0@280,-105 0x0", "Point 0@280,-55 0x0"));

  learned->AddItem(Int64::New(3));
  Step();
  // The link 1 to 3, and the left line of 1 to 2, which it shares.
  EXPECT_THAT(In("StudiedLinesContainer"), testing::ElementsAre("LeftLine 0", "LeftLine 0", "RightLine 0"));
  learned->DelItem(0);
  Step();
  // The link 1 to 2 does not touch 3, and keeps its look.
  EXPECT_THAT(In("StudiedLinesContainer"), testing::ElementsAre("LeftLine 0"));

  learned->AddItem(Int64::New(3));
  learned->AddItem(Int64::New(2));
  Step();
  learned->DelItem(1);
  Step();
  // 2 forgotten: the line out of 1 that it shares with 1 to 3 stays lit, as 3 is still learned.
  EXPECT_THAT(In("StudiedLinesContainer"), testing::ElementsAre("LeftLine 0", "LeftLine 0", "RightLine 0"));
}

// Before the player's abilities have come, nothing counts as learned.
TEST_F(LifeAbilityTree, WithoutTheLearnedListNoLineIsStudied) {
  SetField(*tree, "dpLearnedAbilityList", Given(Ref<List<Int64>>()));
  Run(2);
  EXPECT_THAT(In("StudiedLinesContainer"), testing::IsEmpty());
  EXPECT_EQ(In("UnstudiedLinesContainer").size(), 6u);
}

/// 1 and 5 both lead to 2, and 1 also to 3: the links run 1 to 2, 5 to 2, 1 to 3.
class LifeAbilitySharedPrerequisite : public LifeAbilityTree {
 protected:
  void InstallTables() override {
    InstallTable<LifeAbilityTable>(R"({"1": {"tid": 1, "next_ability": [2, 3]}, "5": {"tid": 5, "next_ability": [2]},
        "2": {"tid": 2, "necessary_ability": [1, 5]}, "3": {"tid": 3, "necessary_ability": [1]}})");
    InstallTable<LifeAbilityStageTable>("{}");
  }
};

TEST_F(LifeAbilitySharedPrerequisite, LearningAnAbilityLightsEveryEarlierLineFromItsPrerequisite) {
  Run(1);
  EXPECT_THAT(In("StudiedLinesContainer"), testing::IsEmpty());
  learned->AddItem(Int64::New(3));
  Step();
  // 1 to 3 whole, and the line out of 1 that it shares with 1 to 2, although the link from 5 stands between them.
  EXPECT_THAT(In("StudiedLinesContainer"), testing::ElementsAre("LeftLine 0", "LeftLine 0", "RightLine 0"));
}

}  // namespace
}  // namespace project
