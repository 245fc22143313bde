/*
 * Checks how a request for a resource's icon, by record or by bare tid, goes down a chain of
 * creators until one builds it, and what the finished icon shows. The fixture writes pictures and
 * templates into temporary content and fills the resource tables, MakeChain puts the creators into
 * the active scene, and Ask sends a request and steps frames until the picture has been reported.
 * Content, tables and chain must be in place before a request goes out. The tests then read
 * controllers, sprites and stars from the built object.
 */
#include "project/ui/resource_icon.h"
#include "base/system/fresh_start.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/workshop.schema.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/game_resources.h"
#include "support/rules/tables.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using testing::ElementsAre;

/// Resource 1 has a picture and three stars, 2 a picture, 3 no row; 9 is a tool ball. The icon renderer sorts at 5.
class ResourceIcons : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    // Each sprite is later known by its file's bare name, which is how the tests tell "ball" from
    // "broken".
    for (const char* name : {"apple", "pear", "ball", "broken", "star"})
      content.Write(Format("icons/{0}.svg", name), R"(<svg width="8" height="8"><rect width="8" height="8"/></svg>)");
    content.Write("icon.template", Icon("SceneIconController", ""));
    content.Write("ball_icon.template",
                  Icon("SceneIconControllerForToolBall", R"(, "attachedResIconController": "Held")"));
    InstallTable<ResourceTable>(
        R"({"1": {"tid": 1, "icon": "icons/apple.svg"}, "2": {"tid": 2, "icon": "icons/pear.svg"},
      "9": {"tid": 9, "icon": "icons/ball.svg"}})");
    InstallTable<ToolBallInfoTable>(R"({"9": {"tid": 9, "broken_icon": "icons/broken.svg"}})");
    InstallTable<ResourceStarInfoTable>(R"({"1": {"tid": 1, "star": 3}, "2": {"tid": 2, "star": 2}})");
  }
  // Builds a template's text around one controller type. The doubled braces are escapes that
  // Format turns into single ones. The second argument is pasted right behind the starController
  // field, so it must be empty or begin with a comma.
  static std::string Icon(std::string_view controller, std::string_view more) {
    return Format(R"({{"components": {{"SpriteRenderer": {{"sortingOrder": 5}},
      "{0}": {{"iconRenderer": ":SpriteRenderer", "starController": "Stars"{1}}}}},
      "children": {{"Stars": {{"components": {{"SceneIconStarController": {{"spriteAssetGuid": "icons/star.svg",
        "offset": [1, 0, 0]}}}}}}, "Held": {{"components": {{"SpriteRenderer": {{}},
        "SceneIconController": {{"iconRenderer": ":SpriteRenderer"}}}}}}}}}})",
                  controller, more);
  }
  /// A chain of the tool ball's creator, then the default one; their templates load in the next frames.
  Ptr<SceneObject> MakeChain() {
    const Ref<SceneObject> icons = SceneObject::CreateDormant("Icons");
    // The order of these components is the order in which the creators are asked, so the tool
    // ball's must come before the default one.
    icons->AddComponent<ResourceIconCreatorForToolBall>([](auto& made) { made.sceneIconTemplateGuid = "ball_icon"; });
    icons->AddComponent<DefaultResourceIconCreator>([](auto& made) { made.sceneIconTemplateGuid = "icon"; });
    icons->AddComponent<ResourceIcon>();
    // The object enters the scene only now, with its creators and their template names already
    // set.
    icons->MoveToScene(Scene::Active());
    Step(3);
    return icons;
  }
  /// The icon for the request, and the name of the picture it was called back with ("none" for none) once loaded.
  template <class Request>
  std::pair<Ptr<SceneObject>, std::string> Ask(const Request& request) {
    // The starting text differs from both outcomes, so a callback that never came can be told from
    // one that came without a picture. The callback writes to this local by reference and
    // therefore has to arrive within the three frames below.
    std::string loaded = "not yet";
    const Ptr<SceneObject> icon = ResourceIcon::CreateIconObject(
        request, [&loaded](Ref<Sprite> sprite) { loaded = sprite ? "a picture" : "none"; });
    Step(3);
    return {icon, loaded};
  }
  // Reads the renderer on the icon object itself, not on its children. The object must have one,
  // for the result of the search is used unchecked.
  static Ref<Sprite> Shown(Ptr<SceneObject> icon) { return icon->FindComponent<SpriteRenderer>()->sprite; }

  engine::TempContent content;
};

TEST_F(ResourceIcons, TheFirstCreatorThatTakesARequestBuildsIt) {
  EXPECT_FALSE(ResourceIcon::CreateIconObject(Tid{1}, nullptr)) << "no chain";
  EXPECT_FALSE(ResourceIcon::CreateIconObject(Resource::New(1, 1, 1), nullptr));
  MakeChain();
  // The second argument of New is the tid that the tables are looked up by: 9 is the ball, 1 the
  // apple.
  const auto [ball, ballLoaded] = Ask(Resource::New(1, 9, 1));
  EXPECT_TRUE(ball->FindComponent<SceneIconControllerForToolBall>());
  // The record of an apple is passed over by the first creator and built by the default one, which
  // the missing tool ball controller shows.
  const auto [apple, appleLoaded] = Ask(Resource::New(2, 1, 1));
  EXPECT_FALSE(apple->FindComponent<SceneIconControllerForToolBall>());
  EXPECT_EQ(appleLoaded, "a picture");
  EXPECT_TRUE(Shown(apple));
  // A bare tid is taken by the first creator asked, so even the apple's tid 1 gets the tool ball
  // controller here.
  const auto [byTid, tidLoaded] = Ask(Tid{1});
  EXPECT_TRUE(byTid->FindComponent<SceneIconControllerForToolBall>()) << "every creator takes tids";
  // Tid 3 has no row in any of the tables. The icon is built all the same, but the callback gets a
  // null sprite and no star is made.
  const auto [unknown, unknownLoaded] = Ask(Resource::New(3, 3, 1));
  EXPECT_EQ(unknownLoaded, "none");
  EXPECT_FALSE(Shown(unknown));
  EXPECT_EQ(unknown->FindInChildren<SceneIconStarController>()->starObjList.size(), 0u);
}

TEST_F(ResourceIcons, StarsAreMadeInARowOrTakenFromTheTemplate) {
  MakeChain();
  // The hook is static and outlives the test, while its replacement refers to a local vector. The
  // old one must therefore be put back before the test ends.
  const auto hook = SceneIconStarController::AddStarRenderers;
  std::vector<size_t> handed;  // how many new stars each call hands on
  SceneIconStarController::AddStarRenderers = [&](Ptr<SceneObject>, const std::vector<Ptr<SpriteRenderer>>& made) {
    handed.push_back(made.size());
  };
  const auto [apple, loaded] = Ask(Resource::New(2, 1, 1));
  EXPECT_THAT(handed, ElementsAre(3u));
  const Ptr<SceneIconStarController> stars = apple->FindInChildren<SceneIconStarController>();
  std::vector<std::string> made;
  for (const Weak<SceneObject>& star : stars->starObjList) {
    // The offset [1, 0, 0] is applied once per preceding star, and the sorting order counts up
    // from the icon's own 5. The third star thus lies at x = 2 with order 5 + 2 = 7.
    made.push_back(Format("{0} x{1} at {2}", star->Name(), star->GetTransform()->LocalPosition().x,
                          star->FindComponent<SpriteRenderer>()->sortingOrder));
  }
  EXPECT_THAT(made, ElementsAre("star_1 x0 at 5", "star_2 x1 at 6", "star_3 x2 at 7"));

  // The same controller set for two stars again: the first two are placed, the third is put away.
  const Ptr<SceneObject> third = stars->starObjList[2];
  stars->Set(2, apple->FindComponent<SpriteRenderer>());
  // A surplus star stays in the list and is only deactivated, so the size remains 3 after a call
  // for two.
  EXPECT_EQ(stars->starObjList.size(), 3u);
  EXPECT_TRUE(stars->starObjList[1]->ActiveSelf());
  EXPECT_FALSE(third->ActiveSelf());
  EXPECT_THAT(handed, ElementsAre(3u)) << "no star was made: none is handed on";
  SceneIconStarController::AddStarRenderers = hook;
}

// The same record is asked for twice. Without a durability value it shows the broken_icon of
// ToolBallInfoTable, with durability 1 the icon of ResourceTable.
TEST_F(ResourceIcons, AToolBallWithoutDurabilityShowsItsBrokenPicture) {
  MakeChain();
  const Ref<Resource> ball = Resource::New(1, 9, 1);
  const auto [broken, brokenLoaded] = Ask(ball);
  EXPECT_EQ(Shown(broken)->Name(), "broken");
  ball->SetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY, Int64::New(1));
  // A uid of 0 stands for an empty ball, so the Held renderer must stay without a sprite.
  ball->SetExtra(logic::ResourcePropertyCode::INCLUDED_RES_UID, Int64::New(0));
  const auto [whole, wholeLoaded] = Ask(ball);
  EXPECT_EQ(Shown(whole)->Name(), "ball");
  EXPECT_FALSE(Shown(whole->FindChild("Held"))) << "nothing held";
}

TEST_F(ResourceIcons, AToolBallShowsTheToolItHolds) {
  // The pear lies in the balls' own space.
  InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  2011  base_capacity=8
table ResourceDBTypeTable
  4  container=2011 repeat_num=1
)");
  // This replaces the table from SetUp to give the pear a db_type. Type 4 leads through the
  // ResourceDBTypeTable row above to container 2011, which has room for 8.
  InstallTable<ResourceTable>(R"({"1": {"tid": 1, "icon": "icons/apple.svg"},
    "2": {"tid": 2, "icon": "icons/pear.svg", "db_type": 4}, "9": {"tid": 9, "icon": "icons/ball.svg"}})");
  const auto rules = InstallGameResources();
  Start<TransactionManager, ResourceManager>();
  // The managers have to be running before the login fills the inventory with one pear, tid 2.
  OnWorker([] { LogInInventory({{2, 1}}); });
  MakeChain();
  const Ref<Resource> ball = Resource::New(5, 9, 1);
  ball->SetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY, Int64::New(1));
  // Here the uid is that of the pear logged in above, so the icon finds it in the inventory and
  // draws it in Held.
  ball->SetExtra(logic::ResourcePropertyCode::INCLUDED_RES_UID, Int64::New(1));
  const auto [icon, loaded] = Ask(ball);
  EXPECT_EQ(Shown(icon)->Name(), "ball");
  ASSERT_TRUE(Shown(icon->FindChild("Held")));
  EXPECT_EQ(Shown(icon->FindChild("Held"))->Name(), "pear");
}

TEST_F(ResourceIcons, AnIconWithoutStarsShowsItsPictureAlone) {
  content.Write(
      "plain.template",
      R"({"components": {"SpriteRenderer": {}, "SceneIconController": {"iconRenderer": ":SpriteRenderer"}}})");
  // No chain takes part: the template is instantiated directly and its controller is set by hand.
  const Ptr<SceneObject> icon = AssetManager::InstantiateAsset("plain");
  std::string loaded = "not yet";
  icon->FindComponent<SceneIconController>()->Set(Tid{1},
                                                  [&](Ref<Sprite> sprite) { loaded = sprite ? "a picture" : "none"; });
  Step(3);
  EXPECT_EQ(loaded, "a picture");
  ASSERT_TRUE(Shown(icon));
  EXPECT_EQ(Shown(icon)->Name(), "apple");
}

// A template without a controller still builds the icon; a caller that asked for a record hears at once that no
// picture comes.
TEST_F(ResourceIcons, AnIconWithoutAControllerIsBuiltAndARecordsCallerToldItHasNoPicture) {
  // The template from SetUp is overwritten before a chain exists that could load it.
  content.Write("icon.template", R"({"components": {"SpriteRenderer": {}}})");
  const Ref<SceneObject> icons = SceneObject::CreateDormant("Icons");
  icons->AddComponent<DefaultResourceIconCreator>([](auto& made) { made.sceneIconTemplateGuid = "icon"; });
  icons->AddComponent<ResourceIcon>();
  icons->MoveToScene(Scene::Active());
  Step(3);
  std::string loaded = "not yet";
  EXPECT_TRUE(ResourceIcon::CreateIconObject(
      Resource::New(1, 1, 1), [&loaded](Ref<Sprite> sprite) { loaded = sprite ? "a picture" : "none"; }));
  // No frame is stepped between the request and this check, so the callback must have run inside
  // CreateIconObject.
  EXPECT_EQ(loaded, "none");
  EXPECT_TRUE(ResourceIcon::CreateIconObject(Tid{1}, nullptr));
}

// The chain sits beside the scene manager, which outlives the login screen: a second login in the process still gets
// its icons from it. One that goes makes room for the next to wake.
TEST_F(ResourceIcons, TheChainOutlivesAFreshStartAndTheNextOneTakesOverWhenItGoes) {
  const Ptr<SceneObject> icons = MakeChain();
  FreshStart::Raise();
  Step();
  const auto [kept, keptLoaded] = Ask(Resource::New(2, 1, 1));
  ASSERT_TRUE(kept);
  EXPECT_EQ(keptLoaded, "a picture");

  // Destroying the chain must also clear what CreateIconObject finds it by, or the request below
  // would still be answered.
  DestroyNow(icons);
  Step();
  EXPECT_FALSE(ResourceIcon::CreateIconObject(Tid{1}, nullptr)) << "no chain";
  const Ref<SceneObject> next = SceneObject::CreateDormant("Next");
  next->AddComponent<DefaultResourceIconCreator>([](auto& made) { made.sceneIconTemplateGuid = "icon"; });
  next->AddComponent<ResourceIcon>();
  next->MoveToScene(Scene::Active());
  Step(3);
  // The ball's tid tells the two chains apart: the old one would have built it with the tool ball
  // controller, while this one has only the default creator.
  const auto [taken, takenLoaded] = Ask(Resource::New(3, 9, 1));
  ASSERT_TRUE(taken);
  EXPECT_FALSE(taken->FindComponent<SceneIconControllerForToolBall>()) << "the next chain's own creators";
}

}  // namespace
}  // namespace project
