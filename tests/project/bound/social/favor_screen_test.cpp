#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/table/container.schema.h"
#include "rules/table/favor.schema.h"
#include "rules/table/social.schema.h"
#include "support/binding/screen_test.h"
#include "support/project/player_look.h"
#include "support/project/singleton_fixture.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// A character's card wired as a template wires it, over the favor that only the committed feeding flows change. The
/// otter's stages begin at favor 0, 100 and 300, which is also her cap; she likes fish half as much again, minds no
/// bread and will not touch pepper. Each dish is worth 40.
class FavorScreen : public GameLogicTest {
 protected:
  void SetUp() override {
    PrepareForms(content);
    StartGame<AssetManager, FormManager>();
    Install(R"(
      table NPCFavorTable
        Otter = 7  favor_value=[0, 100, 300] favor_stage=[1, 2, 3] favor_news=[71, 72, 73] prefer_food=[1, 2] prefer_rate=[1.5, 0] memoir=[61, 62, 63]
      table FoodInfoTable  favor=40
        Bread = 501  type=[6]
        Fish = 502  type=[1]
        Pepper = 503  type=[2]
      table FavorChangeTypeTable
        FavorChangeTypeCode.INCREASE
        FavorChangeTypeCode.NOCHANGE
        FavorChangeTypeCode.EXTRA_INCREASE
      table NPCFavorBehaviorTable
        Otter  favor_stage=[1, 2, 3, 2] favor_change_type=[4, 4, 4, 1] text=[801, 802, 803, 804]
      table NPCMemoirTable
        61  condition_favor=0
        62  condition_favor=100
        63  condition_favor=300
      table CounterTypeTable
        FAVOR_VALUE_REACHED
        FAVOR_STAGE_REACHED
      properties Befriended = 1
        NPC_FAVOR_VALUE_MAP
      extend Subject
        flow FeedBread = 911
          otter = STATIC_PROPERTY_FOR_INT64  INT64=Otter
          who = MEMORY_PARAM_INT64  VALUE=otter
          dish = STATIC_PROPERTY_FOR_INT64  INT64=Bread
          F_FAVOR_CALCULATE_BY_FOOD  SPRITE_ID=who FOOD_TID=dish
        flow FeedFish = 912
          otter = STATIC_PROPERTY_FOR_INT64  INT64=Otter
          who = MEMORY_PARAM_INT64  VALUE=otter
          dish = STATIC_PROPERTY_FOR_INT64  INT64=Fish
          F_FAVOR_CALCULATE_BY_FOOD  SPRITE_ID=who FOOD_TID=dish
        flow FeedPepper = 913
          otter = STATIC_PROPERTY_FOR_INT64  INT64=Otter
          who = MEMORY_PARAM_INT64  VALUE=otter
          dish = STATIC_PROPERTY_FOR_INT64  INT64=Pepper
          F_FAVOR_CALCULATE_BY_FOOD  SPRITE_ID=who FOOD_TID=dish
    )");
    LogIn();
    Show();
  }

  /// The card: the otter's favor, its stage and news, the memoir it has opened and what she says after a fish; and
  /// how each dish would change her favor.
  void Show() {
    const std::string uid =
        Format(R"("Uid": {{"components": {{"DPDefaultForInt64": {{"value": {0}}}}}}},)", Subject()->Uid());
    screen = OpenForm(content, "card", uid + R"(
      "Friend": {"components": {"DPEntityByUid": {"dataProvider": "/Uid"}}},
      "Favors": {"components": {"DPDynamicProperty": {"entity": "/Friend",
        "propertyTid": "DynamicPropertyCode.NPC_FAVOR_VALUE_MAP"}}},
      "Otter": {"components": {"DPDefaultForInt64": {"value": 7}}},
      "Favor": {"components": {"DDMapValue": {"dataProvider": "/Favors", "keyDataProvider": "/Otter"}}},
      "Stage": {"components": {"DPFavorStage": {"spriteDataProvider": "/Otter", "favorDataProvider": "/Favor"}}},
      "News": {"components": {"DPFavorNews": {"spriteDataProvider": "/Otter", "favorDataProvider": "/Favor"}}},
      "Memoir": {"components": {"DPFavorUnlockedMemoir": {"spriteDataProvider": "/Otter",
        "favorDataProvider": "/Favor"}}},
      "Dishes": {"components": {"DPDefaultForInt64#bread": {"value": 501}, "DPDefaultForInt64#fish": {"value": 502},
        "DPDefaultForInt64#pepper": {"value": 503}}},
      "Bread": {"components": {"DPFavorChangeType": {"spriteDataProvider": "/Otter",
        "foodDataProvider": "/Dishes:bread"}}},
      "Fish": {"components": {"DPFavorChangeType": {"spriteDataProvider": "/Otter", "foodDataProvider": "/Dishes:fish"}}},
      "Pepper": {"components": {"DPFavorChangeType": {"spriteDataProvider": "/Otter",
        "foodDataProvider": "/Dishes:pepper"}}},
      "Says": {"components": {"DPFavorBehaviorText": {"spriteDataProvider": "/Otter", "stageDataProvider": "/Stage",
        "changeTypeDataProvider": "/Fish"}}}
    )");
    Step(3);
  }
  Ptr<DataProvider> Node(std::string_view path) const {
    const Ptr<SceneObject> node = screen->FindChild(path);
    return node ? node->FindComponent<DataProvider>() : nullptr;
  }
  std::string Seen(std::string_view path) const { return Dump(Node(path)->Value()); }
  void Feed(Named flow) {
    ASSERT_TRUE(Run(Subject(), flow)) << flow.name;
    Settle();
    Step(2);
  }

  TempContent content;
  Weak<SceneObject> screen;
};

TEST_F(FavorScreen, TheCardFollowsTheFavorThatEachMealCommits) {
  EXPECT_EQ(Shown<Int64>(Node("Bread")), FavorChangeTypeCode::INCREASE);
  EXPECT_EQ(Shown<Int64>(Node("Fish")), FavorChangeTypeCode::EXTRA_INCREASE);
  EXPECT_EQ(Shown<Int64>(Node("Pepper")), FavorChangeTypeCode::NOCHANGE);

  struct Case {
    const char* what;
    std::vector<Named> meals;
    const char *favor, *stage, *news, *memoir, *says;
  };
  // One otter throughout: each case goes on from the one before.
  const Case cases[] = {
      {"never fed: nothing to show yet", {}, "none", "none", "none", "none", "none"},
      {"bread", {"Subject.FeedBread"}, "40", "1", "71", "[61]", "[801]"},
      {"a fish reaches the second stage", {"Subject.FeedFish"}, "100", "2", "72", "[61]", "[802]"},
      {"pepper changes nothing", {"Subject.FeedPepper"}, "100", "2", "72", "[61]", "[802]"},
      {"above 100 the second memoir", {"Subject.FeedFish"}, "160", "2", "72", "[61, 62]", "[802]"},
      {"up to the cap, the last stage",
       {"Subject.FeedFish", "Subject.FeedFish", "Subject.FeedFish"},
       "300",
       "3",
       "73",
       "[61, 62]",
       "[803]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Named& meal : c.meals) ASSERT_NO_FATAL_FAILURE(Feed(meal));
    EXPECT_EQ(Seen("Favor"), c.favor);
    EXPECT_EQ(Seen("Stage"), c.stage);
    EXPECT_EQ(Seen("News"), c.news);
    EXPECT_EQ(Seen("Memoir"), c.memoir);
    EXPECT_EQ(Seen("Says"), c.says);
  }
}

/// The skin store on a screen, as a template wires it: a row for each skin of the part picked, the skins owned, and a
/// mark on the hat 33 once it is owned. What changes it is a skin that a committed transaction puts in the wardrobe.
/// Hats 31 and 33, the coat 32 (owned from the start) and the bag 34.
class WardrobeScreen : public SingletonTest {
 protected:
  void SetUp() override {
    PrepareForms(content);
    StartSingletons(kWardrobeContent, {&TypeOf<AssetManager>(), &TypeOf<FormManager>()});
    (*saved.resources.mutable_resource_container_map())[ResourceContainerCode::SKIN].set_capacity(10);
    LogIn();
    screen = OpenForm(content, "wardrobe", R"(
      "Part": {"components": {"DPStorageForInt64": {}}},
      "Store": {"components": {"RectTransform": {}, "DPAllSkinTidList#skins": {"dpPartFilter": "/Part"},
          "DRList": {"dataProvider": ":skins", "root": ".", "element": "Skin"},
          "RTEventListener": {"dataRenderer": ":DRList"}},
        "children": {"Skin": {"active": false, "components": {"RectTransform": {},
          "DPListElementForInt64": {"dataProvider": "..:skins"}}}}},
      "Owned": {"components": {"DPOwnedSkinTidList": {}}},
      "Hat": {"components": {"DPDefaultForInt64": {"value": 33}}},
      "Worn": {"components": {"DPIsSkinOwned": {"dpSkinTid": "/Hat"},
        "DRSceneObjectActive": {"dataProvider": ":DPIsSkinOwned", "engineObject": "Mark", "hideOnDefault": true},
        "RTEventListener": {"dataRenderer": ":DRSceneObjectActive"}},
        "children": {"Mark": {"active": false}}}
    )");
    Step(3);
  }

  void Arrive(Tid skin) {
    CommitOnWorker([&] {
      ResourceManager::Instance()
          ->GetResourceContainer(ResourceContainerCode::SKIN)
          ->Resources()
          ->AddItem(Resource::New(skin, skin, 1));
    });
    Digest();
    Step(2);
  }
  void Pick(int64_t part) {
    screen->FindChild("Part")->FindComponent<DPStorage>()->SetValue(part);
    Step(2);
  }
  std::vector<int64_t> Store() const { return ShownRows(screen->FindChild("Store")); }
  std::string Owned() const { return Dump(screen->FindChild("Owned")->FindComponent<DataProvider>()->Value()); }
  bool Marked() const { return screen->FindChild("Worn/Mark")->IsActive(); }

  TempContent content;
  Weak<SceneObject> screen;
};

TEST_F(WardrobeScreen, TheStoreFollowsThePartPickedAndTheSkinsThatArrive) {
  struct Case {
    const char* what;
    int64_t part;
    Tid arrives;
    std::vector<int64_t> store;
    const char* owned;
    bool marked;
  };
  // One wardrobe throughout: each case goes on from the one before.
  const Case cases[] = {
      {"every part", 0, 0, {31, 32, 33, 34}, "[32]", false},
      {"hats", SkinPartCode::HEAD, 0, {31, 33}, "[32]", false},
      {"a bag arrives", SkinPartCode::HEAD, 34, {31, 33}, "[32, 34]", false},
      {"the hat arrives", SkinPartCode::HEAD, 33, {31, 33}, "[32, 33, 34]", true},
      {"bags", SkinPartCode::BAG, 31, {34}, "[31, 32, 33, 34]", true},
      {"a part of no skin", SkinPartCode::SUIT, 0, {}, "[31, 32, 33, 34]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pick(c.part);
    if (c.arrives) Arrive(c.arrives);
    EXPECT_EQ(Store(), c.store);
    EXPECT_EQ(Owned(), c.owned);
    EXPECT_EQ(Marked(), c.marked);
  }
}

}  // namespace
}  // namespace project
