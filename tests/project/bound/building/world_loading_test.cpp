/*
 * Checks which colliders WorldLoading::PrepareSprites turns off, by building one small object tree
 * for each of two sprite kinds and handing over its root. Layer names are shared outside the test,
 * so the fixture names the building layer before a test and puts the old name back afterwards.
 */
#include "project/bound/building/world_loading.h"
#include "display/physics/colliders.h"
#include "engine/scene/scene_object.h"
#include "project/common.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"

namespace project {
namespace {

class WorldLoadings : public orvanta::RuntimeTest {
 protected:
  static constexpr int kBuildingLayer = 17;
  void SetUp() override {
    RuntimeTest::SetUp();
    InstallFightRows();
    m_Name = Layers::Name(kBuildingLayer);
    Layers::SetName(kBuildingLayer, "Building");
  }
  void TearDown() override {
    Layers::SetName(kBuildingLayer, m_Name);
    RuntimeTest::TearDown();
  }

 private:
  std::string m_Name;
};

// A creature walks through the buildings it is made with: their colliders stop, and only on the building layer. Any
// other sprite keeps them.
TEST_F(WorldLoadings, ACreatureMadeWithBuildingsStopsOnlyTheirColliders) {
  for (const char* kind : {"Project.Fight.Sprite.SpriteCreature", "Project.Fight.Sprite.SpriteAlive"}) {
    // The expected outcome comes from the kind's name: "SpriteCreature" ends with "Creature", so
    // its wall must be off, while "SpriteAlive" does not, so its wall must stay on.
    const bool creature = std::string_view(kind).ends_with("Creature");
    const Ptr<SceneObject> made = SceneObject::Create("Made");
    const Ptr<SceneObject> sprite = SceneObject::Create("Sprite", made);
    sprite->AddComponent(*TypeRegistry::Find(kind));
    const Ptr<SceneObject> wall = SceneObject::Create("Wall", made);
    wall->SetLayer(kBuildingLayer);
    const Ptr<BoxCollider> walled = wall->AddComponent<BoxCollider>();
    // The ground is left on its default layer, a sibling of the wall that differs from it in
    // nothing else that matters here.
    const Ptr<BoxCollider> ground = SceneObject::Create("Ground", made)->AddComponent<BoxCollider>();

    WorldLoading::PrepareSprites(made);
    EXPECT_EQ(walled->Enabled(), !creature) << kind;
    EXPECT_TRUE(ground->Enabled()) << kind;
  }
}

}  // namespace
}  // namespace project
