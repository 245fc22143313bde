/*
 * Checks that a login brings up exactly one SceneManager from a template and ends in the ship
 * scene. The fixture writes that template, and the tests boot without a manager, call
 * DRSceneManagerLoad::Load and step until one appears.
 */
#include "project/initialize/scene_manager_load.h"
#include "project/common.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

class WorldLoad : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    content.Write("scenes.template", Format(R"({{"components": {{"SceneManager": {{"offset": [100, 0, 0],
        "delay": {0}, "guidReferenceTid": 1, "shipReferenceTid": 1}}}}}})",
                                            kDelay));
  }
};

TEST_F(WorldLoad, TheLoginLeadsToTheShipThroughOneManagerThatOutlivesTheLoginScreen) {
  BootWithoutManager();
  const Ptr<Scene> boot = Scene::Active();
  const Ptr<SceneObject> login = SceneObject::Create("Login");
  // The load is given the scene and not the login object, so it has to finish even though that
  // object is destroyed at once.
  DRSceneManagerLoad::Load("scenes", login->GetScene());
  DestroyNow(login);  // the login screen closes in the same frame
  // Asked for again while the first load may still be pending; this must not produce a second
  // manager.
  DRSceneManagerLoad::Load("scenes", boot);
  StepUntil([] { return static_cast<bool>(Manager()); });
  Settle(SceneCode::SHIP);
  EXPECT_TRUE(Same(Manager()->GetScene(), boot));
  EXPECT_TRUE(Shown("ship.scene"));

  DRSceneManagerLoad::Load("scenes", boot);  // a second login
  Step(5);
  EXPECT_EQ(Scene::FindAll<SceneManager>().size(), 1u);
  for (const std::string& error : TakeLog()) ADD_FAILURE() << error;
}

// A failed load must not leave the loader marked as busy or done, or the later login would be
// ignored.
TEST_F(WorldLoad, AMissingTemplateIsNamedAndALaterLoginTriesAgain) {
  BootWithoutManager();
  DRSceneManagerLoad::Load("nowhere", Scene::Active());
  Step(3);
  EXPECT_FALSE(Manager());
  EXPECT_THAT(TakeLog(), testing::Contains(testing::HasSubstr("nowhere")));
  DRSceneManagerLoad::Load("scenes", Scene::Active());
  StepUntil([] { return static_cast<bool>(Manager()); });
  Settle(SceneCode::SHIP);
  EXPECT_TRUE(Shown("ship.scene"));
}

}  // namespace
}  // namespace project
