#include "project/isometric/display/display_common.h"
#include "base/system/fresh_start.h"
#include "display/physics/colliders.h"
#include "display/physics/physics_body.h"
#include "display/ui/canvas.h"
#include "engine/scene/scene.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/other_player_display_manager.h"
#include "project/scene/scene_manager.h"
#include "rules/table/scenes.schema.h"
#include "support/rules/feature_test.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class DisplayCommon : public logic::FeatureTest {
 protected:
  void SetUp() override { StartFeature("", ""); }
};

// Displays look entities up before the logic runs and after it stops: they find none.
TEST(DisplayCommonWithoutLogic, NoEntityIsFound) {
  ASSERT_FALSE(TarnwickManager::Instance());
  EXPECT_FALSE(isometric::FindEntity(1));
}

// Indoors the characters stand still while the player edits the room; other sprites keep their own simulation.
TEST_F(DisplayCommon, EditingAnIndoorSceneStopsItsCharactersOnly) {
  const Ptr<engine::Scene> scene = engine::Scene::Active();
  tarnwick::InstallTable<table::SceneTable>(
      Format(R"({{"5": {{"tid": 5, "engine": "{0}", "inddor": true}}}})", scene->Path()));
  SceneObject::Create("Scenes")->AddComponent<SceneManager>();
  SceneManager::SetCurrentScene(scene->Handle());
  const ScopeExit leave([] { SceneManager::SetCurrentScene(0); });
  const auto add = [](auto made) {
    made->Owner()->template AddComponent<display::PhysicsBody>();
    return made;
  };
  const Ptr<SpriteNpc> npc = add(SceneObject::Create("Npc")->AddComponent<SpriteNpc>());
  const Ptr<SpriteFight> crab = add(SceneObject::Create("Crab")->AddComponent<SpriteFight>());
  StepFrames(2);
  const auto simulated = [](const Ptr<SpriteBase>& sprite) {
    return sprite->Owner()->FindComponent<display::PhysicsBody>()->Simulated();
  };
  isometric::SimulateIndoorNpcs(*npc, true);
  EXPECT_FALSE(simulated(npc));
  EXPECT_TRUE(simulated(crab));
  isometric::SimulateIndoorNpcs(*npc, false);
  EXPECT_EQ(simulated(npc), npc->Visible());
  TakeErrors();
}

// Hidden parts of a display are neither drawn, culled by view, nor touched.
TEST_F(DisplayCommon, PartsSetInvisibleHideTheirSpritesAndColliders) {
  const Ptr<SceneObject> display = SceneObject::Create("Display");
  const Ptr<SceneObject> part = SceneObject::Create("Part", display);
  const Ptr<SpriteFight> crab = part->AddComponent<SpriteFight>();
  const Ptr<display::BoxCollider> box = part->AddComponent<display::BoxCollider>();
  StepFrames(2);
  isometric::SetPartsVisible(display, false, false);
  EXPECT_FALSE(crab->Visible());
  EXPECT_FALSE(box->Enabled());
  isometric::SetPartsVisible(display, true, false);
  EXPECT_TRUE(crab->Visible());
  EXPECT_TRUE(box->Enabled());
  TakeErrors();
}

// A display takes back a hidden object of a template for another uid; one dropped from its list is never taken.
TEST_F(DisplayCommon, AnObjectDroppedFromItsTemplatesListIsNeverTakenAgain) {
  isometric::TemplateObjects made;
  const Ptr<SceneObject> first = SceneObject::Create("First"), second = SceneObject::Create("Second");
  made.Add("tree", first);
  made.Add("tree", second);
  made.Drop(first);
  EXPECT_EQ(made.TemplateOf(first), "");
  EXPECT_EQ(made.TemplateOf(second), "tree");
  const OrderedMap<Uid, Weak<SceneObject>> displayed{{7, first}, {8, second}};
  Uid former = 0;
  EXPECT_TRUE(Same(made.TakeHidden("tree", displayed, former), second));
  EXPECT_EQ(former, 8);
  EXPECT_FALSE(made.TakeHidden("tree", displayed, former)) << "each is taken once";
}

// The canvases of hidden parts leave the layer that the display draws for the default one.
TEST_F(DisplayCommon, CanvasesOfPartsSetInvisibleGoBackToTheDefaultLayer) {
  const Ptr<SceneObject> display = SceneObject::Create("Display");
  const Ptr<SceneObject> label = SceneObject::Create("Label", display);
  label->AddComponent<display::Canvas>();
  const int ui = Layers::Find("UI");
  label->SetLayer(ui);
  isometric::SetPartsVisible(display, false, false);
  EXPECT_EQ(label->Layer(), ui) << "only when asked to";
  isometric::SetPartsVisible(display, false, true);
  EXPECT_EQ(label->Layer(), Layers::Find("Default"));
}

// A holder's entities are split by side: the copies of another player's are taken only for the display of theirs.
TEST_F(DisplayCommon, AHoldersEntitiesAreTakenOnlyOnTheirOwnSide) {
  const Ref<Entity> holder = AddEntity("Subject"), mine = AddEntity("Subject"), theirs = AddEntity("Subject");
  OnWorker([&] {
    holder->Entities()->AddItem(Int64::New(mine->Uid()));
    holder->Entities()->AddItem(Int64::New(theirs->Uid()));
  });
  OtherPlayerDisplayManager::EntityUidSet.Add(theirs->Uid());
  const ScopeExit forget([] { OtherPlayerDisplayManager::EntityUidSet.Clear(); });
  const auto held = [&](bool onlyBase) {
    std::vector<Uid> uids;
    for (const Ref<Entity>& each : isometric::SubEntitiesOnSide(*holder, onlyBase)) uids.push_back(each->Uid());
    return uids;
  };
  EXPECT_EQ(held(false), std::vector<Uid>{mine->Uid()});
  EXPECT_EQ(held(true), std::vector<Uid>{theirs->Uid()});
}

// The scenes stay loaded through the login screen. A display in them goes on watching the entries of its kind's
// state map and its kind's switch, and the next login writes those: a fresh start keeps them while a display of that
// kind lives, and drops them once none does.
TEST_F(DisplayCommon, AFreshStartKeepsTheSharedSwitchesOfAKindWhileADisplayOfItLives) {
  constexpr int64_t kSwitch = 9102;
  struct Kind {
    std::string_view name;
    std::function<Ptr<Component>(Ptr<SceneObject>)> make;  // an ordinary display on that object
    std::function<Ref<Dictionary<int64_t, Boolean>>()> states;
    std::function<Ptr<Boolean>()> edit;  // none for a kind without a switch of its own
  };
  const Kind kinds[] = {
      {"building",
       [](Ptr<SceneObject> at) {
         return at->AddComponent<BuildDisplayForIsometric>(
             [](BuildDisplayForIsometric& made) { made.editGlobalVariableId = kSwitch; });
       },
       [] { return BuildDisplayForIsometric::EntityStateMap(); }, [] { return BuildDisplayForIsometric::EditState(); }},
      {"decoration", [](Ptr<SceneObject> at) { return at->AddComponent<DecorationDisplayForIsometric>(); },
       [] { return DecorationDisplayForIsometric::EntityStateMap(); }, nullptr},
      {"ship",
       [](Ptr<SceneObject> at) {
         return at->AddComponent<ShipDisplayForIsometric>(
             [](ShipDisplayForIsometric& made) { made.simpleLoadVariableId = kSwitch; });
       },
       [] { return ShipDisplayForIsometric::PickUpStateMap(); }, [] { return ShipDisplayForIsometric::EditState(); }},
  };
  for (const Kind& kind : kinds) {
    GlobalVariable::Declare(kSwitch, Boolean::New(false));  // each login declares it afresh
    const Ptr<SceneObject> at = SceneObject::Create("Display");
    ASSERT_TRUE(kind.make(at)) << kind.name;
    kind.states()->SetItem(7, Boolean::New(true));
    const Ref<Boolean> watched = kind.states()->GetItem(7);
    if (kind.edit) ASSERT_TRUE(kind.edit()) << kind.name;

    base::FreshStart::Raise();
    EXPECT_TRUE(Same(kind.states()->GetItem(7), watched)) << kind.name << ": the next login's hide reaches it";
    if (kind.edit) EXPECT_TRUE(kind.edit()) << kind.name << ": the next login's switch reaches it";

    DestroyNow(at);
    base::FreshStart::Raise();
    EXPECT_FALSE(kind.states()->GetItem(7)) << kind.name << ": no display keeps the entries";
    if (kind.edit) EXPECT_FALSE(kind.edit()) << kind.name;
  }
}

}  // namespace
}  // namespace project
