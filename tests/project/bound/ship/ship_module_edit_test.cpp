/*
 * Checks how the loader of edit templates keeps one object for a picked-up module. The shared
 * pick-up map says whether the module is wanted, the display in the player's scene says where it
 * stands, and the entity's properties give its tid and its use flag. One loader goes through
 * loading, keeping and forgetting, so the phases depend on their order, and a step follows each Do
 * before its map is read.
 */
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "project/bound/ship/ship_module_template_load.h"
#include "project/common.h"
#include "project/isometric/display/ship_display.h"
#include "rules/table/ships.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/scene_world.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

/// Shows given objects for given uids, as the display does once it has placed them.
class ShownModules : public ShipDisplayForIsometric {
  REFLECTED(ShownModules);

 public:
  void Show(Uid uid, Ptr<SceneObject> ship) { m_EntityMap.Add(uid, ship); }
};
DESCRIBE(ShownModules, "Test");

using ShipModuleEdit = SceneWorldTest;

TEST_F(ShipModuleEdit, APickedUpModuleIsPlacedByThePlayersSceneAndForgottenOncePutDown) {
  constexpr Uid kModule = 30;
  constexpr int64_t kShipTid = 900, kInUse = 901;
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<Component> hero = PlayerOf("ship.scene");
  ASSERT_TRUE(hero);
  // The entity's tid property of 2 leads to this row, whose template name must match the file
  // written next.
  InstallTable<ShipModuleInfoTable>(R"({"2": {"tid": 2, "template_for_edit": "crate_edit"}})");
  content.Write("crate_edit.template", R"({"components": {}})");
  const auto shown = [](Ptr<SceneObject> parent, Vec3 at) {
    const auto display = SceneObject::Create("Ship display", parent)->AddComponent<ShownModules>();
    const Ptr<SceneObject> module = SceneObject::Create("Module", parent);
    module->GetTransform()->SetPosition(at);
    display->Show(kModule, module);
  };
  // Listed first, a display of another scene shows the same module elsewhere.
  const Ref<SceneObject> away = SceneObject::CreateDormant("Away");
  // A loader that took the first display it found would put the module at (-50, -50, 0) and fail
  // the position check.
  away->MoveToScene(Scene::Create("away"));
  shown(away, {-50, -50, 0});
  shown(hero->GetScene()->Roots()[0], {7, 8, 0});
  ShipDisplayForIsometric::PickUpStateMap()->SetItem(kModule, Boolean::New(true));

  const Ref<Entity> module = Entity::New(kModule, 2, 1, 0);
  // The loader learns both property ids through its fields below, so the entity and the fields
  // must use the same constants.
  module->DynamicPropertyMap()->SetItem(kShipTid, Int64::New(2));
  module->DynamicPropertyMap()->SetItem(kInUse, Boolean::New(true));
  const auto loader = binding::AddBound<DRShipModuleTemplateEditLoad>("DRShipModuleTemplateEditLoad",
                                                                      {{"dataProvider", binding::Given(module)},
                                                                       {"shipTidDynamicPropertyId", kShipTid},
                                                                       {"inUseDynamicPropertyId", kInUse}});
  loader->Do();
  Step(1);
  ASSERT_TRUE(loader->SceneObjectMap().Contains(kModule));
  const Ptr<SceneObject> made = loader->SceneObjectMap().At(kModule);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetTransform()->Position(), (Vec3{7, 8, 0}));

  loader->Do();
  Step(1);
  EXPECT_TRUE(Same(loader->SceneObjectMap().At(kModule), made)) << "still wanted: the same one";
  // Only this flag changes; the entity still says that it is in use, so the pick-up state alone
  // makes the loader forget it.
  ShipDisplayForIsometric::PickUpStateMap()->SetItem(kModule, Boolean::New(false));
  loader->Do();
  Step(1);
  EXPECT_FALSE(loader->SceneObjectMap().Contains(kModule)) << "put down: forgotten";
}

}  // namespace
}  // namespace project
