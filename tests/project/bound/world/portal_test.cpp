#include "binding/provider/entity/entity_provider.h"
#include "binding/renderer/scene_load.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/isometric/display/building_display.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {

/// Stands the building objects of entities, as the display does once it has placed them.
class PortalDisplayStandIn : public BuildDisplayForIsometric {
  REFLECTED(PortalDisplayStandIn);

 public:
  // Writes straight into the inherited map from uid to object, which is how a test decides where a
  // portal stands.
  void Show(Uid uid, Ptr<SceneObject> object) { m_EntityMap.Set(uid, object); }
};
DESCRIBE(PortalDisplayStandIn, "Test");

/// Gives one entity.
class GivenEntity : public binding::DPEntityBase {
  REFLECTED(GivenEntity);

 public:
  Ref<Entity> entity;
  // Without an entity the tid is 0.
  int64_t EntityTid() const override { return entity ? entity->Tid() : 0; }

 private:
  Ref<Object> Initialize() override { return entity; }
};
DESCRIBE(GivenEntity, "Test");

namespace {

using binding::AddBound;

class PortalInteractions : public binding::BindingTest {};

TEST_F(PortalInteractions, OutsideTheShipTheSelectionGoesToTheTriggerVariable) {
  constexpr int64_t kSelected = 9201, kTrigger = 9202;
  GlobalVariable::Declare(kSelected, Int64::New(0));
  GlobalVariable::Declare(kTrigger, Int64::New(0));
  const Ptr<Int64> selected = Cast<Int64>(GlobalVariable::GetVariable(kSelected)),
                   trigger = Cast<Int64>(GlobalVariable::GetVariable(kTrigger));
  OnWorker([&] {
    // The two variables start out different, so the 31 found in the trigger at the end can only
    // have come from the selection.
    selected->SetValue(31);
    trigger->SetValue(0);
  });
  Settle();
  const auto interaction =
      AddBound<DataRenderer>("DRBuildPortalInteraction",
                             {{"selectBuildingGlobalVariableId", kSelected}, {"triggerGlobalVariableId", kTrigger}});
  Settle();
  interaction->Do();
  EXPECT_EQ(trigger->Value(), 31);
}

// Authored lit, a portal's markers are dark from the start. One that listens shows the form's state again when its uid
// comes: a marker still lit then, the form being closed, goes dark. One that does not listen shows it only when told.
TEST_F(PortalInteractions, APortalsMarkersAreDarkWhileTheFormIsClosed) {
  InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
  CompleteFightAttributeTypes();
  InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
  // Both runs use the same fields and differ only in whether the renderer listens to its provider.
  for (const bool listens : {true, false}) {
    const Ptr<SpriteAlive> marker = SceneObject::Create("Marker")->AddComponent<SpriteAlive>();
    ASSERT_TRUE(marker->RenderState());
    // No uid at first, so the one given later arrives as a change.
    const Ptr<binding::GivenProvider> uid = binding::Given(nullptr);
    const binding::FieldValues fields = {{"dataProvider", uid},
                                         {"sprites", std::vector<Any>{Ptr<SpriteBase>(marker)}},
                                         {"formName", std::string("PortalLink")}};
    const Ptr<DataRenderer> display = listens ? binding::AddListening("DRBuildPortalDisplay", fields)
                                              : AddBound<DataRenderer>("DRBuildPortalDisplay", fields);
    Settle();
    EXPECT_FALSE(marker->RenderState()) << listens;

    // Light the marker again by hand: it went dark at binding, and only a relit marker shows
    // whether the uid's arrival makes the renderer act.
    marker->SetRenderState(true);
    uid->Give(Int64::New(7));
    Settle();
    // Listening, the renderer has darkened the marker, so false is expected; not listening, it has
    // left it lit, so true.
    EXPECT_EQ(marker->RenderState(), !listens) << listens;
    // Told directly, the renderer darkens the marker in both runs, as no form called PortalLink is
    // open.
    display->Do();
    EXPECT_FALSE(marker->RenderState()) << listens;
  }
}

class PortalLink : public binding::BindingTest {
 protected:
  void SetUp() override {
    // Two templates, one for the root of the forms and one for the form itself. The root is
    // instantiated before the form manager is set up.
    content.Write("form_root.template", R"({"components": {"FormRoot": {}}})");
    content.Write("portal_link.template", R"({"components": {"UI.Form": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    Start<AssetManager, FormManager, TransactionManager, binding::BindingDriver>();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
  }
  void TearDown() override {
    // The current scene is static and is cleared before the base class takes the rest down.
    SceneManager::SetCurrentScene(0);
    BindingTest::TearDown();
  }
  engine::TempContent content;
};

// Entering portal 600 from portal 500: the way into 600's scene lands the player at 500, and the form closes.
TEST_F(PortalLink, EnteringTheSelectedPortalLandsThePlayerHere) {
  constexpr int64_t kSelected = 9211, kTrigger = 9212;
  constexpr Uid kHere = 500, kThere = 600;
  GlobalVariable::Declare(kSelected, Int64::New(31));
  GlobalVariable::Declare(kTrigger, Int64::New(0));
  SceneManager::SetCurrentScene(Scene::Active()->Handle());
  const Ptr<SceneObject> building = SceneObject::Create("Selected");
  // The selected building carries both numbers of the portal: 31 within the scene, which is what
  // the selection variable holds, and entity uid 600, under which the display knows its object.
  building->AddComponent<GivenEntity>([&](GivenEntity& each) { each.entity = Entity::New(kThere, 1, 0, 0); });
  building->AddComponent<SpriteBuilding>([](SpriteBuilding& each) { each.uidInScene = 31; });
  const Ptr<SceneObject> here = SceneObject::Create("Here"), there = SceneObject::Create("There");
  // A position unlike the origin, so that the landing place can be told from a default one.
  here->GetTransform()->SetPosition({7, 8, 0});
  // The loader sits on a child of the portal to be entered, so it has to be found below the object
  // that the display gives for 600.
  const auto loader = AddBound<binding::SceneLoaderWithPosition>("Tarnwick.DataRenderer.DRSceneLoadByCustom", {},
                                                                 SceneObject::Create("Way in", there));
  SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& each) { each.sceneTid = 77; });
  const Ptr<PortalDisplayStandIn> display = SceneObject::Create("Buildings")->AddComponent<PortalDisplayStandIn>();
  FormManager::Open("portal_link");
  Settle();
  // The display learns both objects only after the form is opened and things have settled, but
  // before the enter renderer is bound.
  display->Show(kHere, here);
  display->Show(kThere, there);
  // The provider gives the portal the player stands at, 500. The selected one is 600, so this is
  // not the case of the same portal, for which the error text is given.
  const auto enter = AddBound<DataRenderer>("DRBuildPortalEnter",
                                            {{"dataProvider", binding::Given(Int64::New(kHere))},
                                             {"errorDataProvider", binding::Given(String::New("the same portal"))},
                                             {"selectBuildingGlobalVariableId", kSelected},
                                             {"triggerGlobalVariableId", kTrigger},
                                             {"formName", AssetManager::AssetPathToGuid("portal_link")}});
  Settle();
  // The form must be open before entering, or its absence afterwards would show nothing.
  ASSERT_TRUE(FormManager::GetForm("portal_link"));
  enter->Do();
  Settle();
  EXPECT_TRUE(loader->customPosition);
  // The loader lies under portal 600 but takes the position of portal 500, where the player is to
  // come out again.
  EXPECT_EQ(loader->position, (Vec3{7, 8, 0}));
  EXPECT_EQ(Cast<Int64>(GlobalVariable::GetVariable(kTrigger))->Value(), 31);
  EXPECT_FALSE(FormManager::GetForm("portal_link"));
  TakeErrors();
}

}  // namespace
}  // namespace project
