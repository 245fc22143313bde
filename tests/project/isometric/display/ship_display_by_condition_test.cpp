/*
 * Checks that a ship display hides docked modules until a task is over, while the main body stays
 * up. SetUp writes tables and templates, makes the marker's scene current and adds a sloop and a
 * hold as entities. A test brings the task to its starting state and then calls Display, which
 * builds the collider merge, the display and the condition under one root. The outcome is read in
 * two places: the shown objects in EntityMap, and the merge's IgnoreUnActive flag, which is on
 * while a module is hidden.
 */
#include "engine/scene/scene.h"
#include "project/common.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/collider_combine/polygon_collider_combine_2d.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using logic::DynamicPropertyCode;

/// A sloop with a hold docked to it, shown while the task Gate is open.
class ShipByCondition : public logic::FeatureTest {
 protected:
  void SetUp() override {
    // Sighted asks its counter for 0, so it is reached with nothing counted; the last test depends
    // on that. The two reference rows lead from a reference tid to a task tid, and the condition
    // is given the reference, not the task.
    StartFeature("F_SHIP_TID F_SHIP_STATE F_MAIN_SHIP_CONNECTOR_TID POSITION_IN_SCENE", R"(
table ShipInfoTable
  Sloop = 1  type=[ShipTypeCode.MAIN]
  Hold = 3
table ShipMainInfoTable
  Sloop  level=1 template="sloop"
table ShipModuleInfoTable
  Hold  template="hold"
table TaskTable
  Sighted = 31  type=TaskTypeCode.CONDITION counter=[Catches] counter_value=[0]
table TaskInfoTable  sub_task=[]
  Sighted
table TaskTidReferenceTable
  GateReference = 40  task_tid=Gate
  SightedReference = 41  task_tid=Sighted
entity Part = 7001
)");
    // The connectTid 5 has to match the F_MAIN_SHIP_CONNECTOR_TID of the hold below, or the hold
    // would not be docked to this port.
    content.Write("sloop.template", R"({"children": {"Port": {"position": [3, 1], "components": {
      "BuildConnectorForIsometric": {"connectTid": 5}}}}})");
    content.Write("hold.template", "{}");
    const Ptr<SceneObject> marker = SceneObject::Create("Marker");
    marker->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = 77; });
    SceneManager::SetCurrentScene(marker->GetScene()->Handle());
    sloop =
        AddEntity("Part", {{DynamicPropertyCode::F_SHIP_TID, Id("Sloop")}, {DynamicPropertyCode::F_SHIP_STATE, true}});
    hold = AddEntity("Part", {{DynamicPropertyCode::F_SHIP_TID, Id("Hold")},
                              {DynamicPropertyCode::F_SHIP_STATE, true},
                              {DynamicPropertyCode::F_MAIN_SHIP_CONNECTOR_TID, 5}});
  }
  void TearDown() override {
    // The current scene is static state that outlives the fixture, so it is put back to 0 before
    // the base tears down.
    SceneManager::SetCurrentScene(0);
    FeatureTest::TearDown();
  }

  /// The display with the condition beside it, once both have placed the ship.
  Ptr<ShipDisplayForIsometric> Display(Named reference) {
    const Ptr<SceneObject> root = SceneObject::Create("Ship");
    // A second call in the same test replaces `combine`, so the member stands for the merge of the
    // latest display.
    combine = SceneObject::Create("Colliders", root)->AddComponent<PolygonColliderCombine2D>();
    const auto display = root->AddComponent<ShipDisplayForIsometric>([](ShipDisplayForIsometric& made) {
      made.entityTid = 7001;
      made.shipDynamicPropertyId = DynamicPropertyCode::F_SHIP_TID;
      made.stateDynamicPropertyId = DynamicPropertyCode::F_SHIP_STATE;
    });
    // The condition's type is looked up by its registered name, and its field is set by name
    // inside the initializer.
    root->AddComponent(*TypeRegistry::Find("Project.Runtime.Scene.ShipDisplayByCondition"),
                       [&](Component& made) { binding::SetField(made, "guidReferenceTid", Any(Id(reference))); });
    Settle();
    Step();
    Settle();
    return display;
  }
  static bool ShownActive(Ptr<ShipDisplayForIsometric> display, Uid uid) {
    const Weak<SceneObject>* shown = display->EntityMap().Find(uid);
    // A hidden module keeps its entry in the map, so the entry, the live object and its active
    // state are checked one after the other.
    return shown && *shown && (*shown)->IsActive();
  }

  engine::TempContent content;
  Ref<Entity> sloop, hold;
  Ptr<PolygonColliderCombine2D> combine;
};

TEST_F(ShipByCondition, ModulesWaitForTheTaskWhileTheMainBodyShows) {
  ASSERT_TRUE(OnWorker([&] { return Tasks().Start(Id("Gate")); }));
  const auto display = Display("GateReference");
  // Shows that the hold was placed, so the false below means hidden and not absent.
  ASSERT_TRUE(display->EntityMap().Contains(hold->Uid()));
  EXPECT_TRUE(ShownActive(display, sloop->Uid()));
  EXPECT_FALSE(ShownActive(display, hold->Uid()));
  EXPECT_TRUE(combine->IgnoreUnActive()) << "the hidden module leaves the merged collider";

  Finish("Gate");
  Settle();
  EXPECT_TRUE(ShownActive(display, hold->Uid()));
  EXPECT_FALSE(combine->IgnoreUnActive());
}

TEST_F(ShipByCondition, ATaskOverAtTheStartHidesNothingAndAMissingReferenceHidesEveryModule) {
  Finish("Gate");
  Settle();
  const auto shown = Display("GateReference");
  EXPECT_TRUE(ShownActive(shown, hold->Uid()));
  EXPECT_FALSE(combine->IgnoreUnActive()) << "nothing was watched";

  // No reference row has the tid 999, so no task is found and the modules stay hidden for good.
  const auto hidden = Display(999);
  EXPECT_TRUE(ShownActive(hidden, sloop->Uid()));
  EXPECT_FALSE(ShownActive(hidden, hold->Uid())) << "task 0 is never over";
}

TEST_F(ShipByCondition, ATaskReachedByItsCountersShowsTheModulesOfTheOwnShip) {
  // A condition task is over once its counters are reached, though no task of it is ever held.
  const auto display = Display("SightedReference");
  EXPECT_TRUE(ShownActive(display, hold->Uid()));
}

}  // namespace
}  // namespace project
