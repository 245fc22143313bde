/*
 * Two timed scenarios drive the component registered as Project.Scene.SodaAutoGenerate with
 * hand-built scene objects. A stone figure, a soda figure and a spring object are created first,
 * then the component is added to the spring by name with its fields bound to them. From there the
 * tests only step time and read back animation names, active flags and the spring's children. The
 * first scenario follows one burst from start to landing and then toggles visibility; the second
 * checks that a limit of one soda stops further bursts.
 */
#include "display/skeleton/world_skeleton.h"
#include "engine/assets/assets.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/scene/scene_tid.h"
#include "support/binding/binding_test.h"
#include "support/display/sample_skeleton.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/fight_attribute_types.h"
#include "support/rules/tables.h"

namespace project {

class SodaStone : public SpriteBase {
  REFLECTED(SodaStone);
};
DESCRIBE(SodaStone, "Tests.Scene");

namespace {

class SodaSpring : public RuntimeTest {
 protected:
  // The skeleton files and the fight tables are put in place before Start, so the runtime comes up
  // with them. Figure later loads its "figure" asset from the same content.
  void SetUp() override {
    WriteSampleSkeleton(content);
    InstallGameContent(R"(
table FightAttributeTypeTable  base_value=1 calc=1
  3001009
table FightConstantTable  value=1
  2
)");
    CompleteFightAttributeTypes();
    Start();
  }

  // Puts the skeleton on a new child of the given parent, so a test can tell whether the child or
  // the parent was hidden or moved. A null parent is not used here.
  Ptr<WorldSkeleton> Figure(const std::string& name, Ptr<SceneObject> parent) {
    const Ptr<WorldSkeleton> figure = SceneObject::Create(name, parent)->AddComponent<WorldSkeleton>();
    figure->SetData(Assets::Require<SkeletonData>("figure"));
    return figure;
  }

  engine::TempContent content;
};

TEST_F(SodaSpring, TheStoneBurstsEveryGapWhileItsSpriteIsInViewAndTheSodaFliesNearby) {
  SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& marker) { marker.SetEnabled(false); });
  const Ptr<SceneObject> stoneObject = SceneObject::Create("Stone");
  const Ptr<SodaStone> sprite = stoneObject->AddComponent<SodaStone>();
  const Ptr<WorldSkeleton> stone = Figure("Burst", stoneObject);
  const Ptr<SceneObject> flight = SceneObject::Create("Flight");
  const Ptr<WorldSkeleton> soda = Figure("Soda", flight);
  const Ptr<SceneObject> spring = SceneObject::Create("Spring");
  spring->GetTransform()->SetPosition({5, 5, 0});
  // Fields are matched by their string names and take weak references, so the objects they point
  // to are built beforehand and are held by the test's own pointers while it runs.
  binding::AddComponentByName("Project.Scene.SodaAutoGenerate",
                              {{"sprite", Any(Weak<Component>(sprite))},
                               {"stoneAnimation", Any(Weak<Component>(stone))},
                               {"stoneAnimationName", Any(std::string("bow"))},
                               {"stoneIdleAnimationName", Any(std::string("wave"))},
                               {"sodaAnimation", Any(Weak<Component>(soda))},
                               {"sodaAnimationName", Any(std::string("bow"))},
                               {"gapTime", Any(uint32_t{1000})}},
                              spring);
  StepSeconds(0.1);
  EXPECT_FALSE(soda->Owner()->IsActive()) << "hidden until a soda flies";
  EXPECT_EQ(stone->AnimationName(), "bow") << "the first run is at the next tick";
  StepSeconds(0.6);
  EXPECT_EQ(stone->AnimationName(), "wave") << "idle again after the burst";
  EXPECT_TRUE(soda->Owner()->IsActive());
  // The moved object is the figure's parent, not the figure. With the spring at 5, 5, a flight
  // left at the origin would give an offset of -5 on each axis and fail the bounds below.
  const Vec3 landing = flight->GetTransform()->Position() - Vec3{5, 5, 0};
  for (const float offset : {landing.x, landing.y}) {
    EXPECT_GE(std::abs(offset), 0.1f);
    EXPECT_LT(std::abs(offset), 0.5f);
  }

  StepSeconds(0.5);
  EXPECT_FALSE(soda->Owner()->IsActive());
  ASSERT_EQ(spring->Children().size(), 1u) << "the soda lies under the spring";
  // The search includes inactive objects, so the check holds whether or not the landed soda's
  // sprite object is active yet.
  EXPECT_TRUE(spring->Children()[0]->FindInChildren<SpriteResource>(Inactive::Include));

  // Raising the event by hand stands for the sprite leaving view. Clearing the animation name
  // afterwards makes any later burst visible, since it would set "bow" or "wave" again.
  sprite->OnVisibleChange.Raise(sprite, false);
  stone->Play("", false);
  StepSeconds(3);
  EXPECT_EQ(stone->AnimationName(), "") << "no burst out of view";
  sprite->OnVisibleChange.Raise(sprite, true);
  StepSeconds(0.1);
  EXPECT_EQ(stone->AnimationName(), "bow") << "back in view, the timer starts again";
}

// The stored sodas and those lying under the spring together fill it: once they reach maxCount the stone stays still.
TEST_F(SodaSpring, AFullSpringThrowsOutNoMore) {
  SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& marker) { marker.SetEnabled(false); });
  const Ptr<SceneObject> stoneObject = SceneObject::Create("Stone");
  const Ptr<SodaStone> sprite = stoneObject->AddComponent<SodaStone>();
  const Ptr<WorldSkeleton> stone = Figure("Burst", stoneObject);
  const Ptr<WorldSkeleton> soda = Figure("Soda", SceneObject::Create("Flight"));
  const Ptr<SceneObject> spring = SceneObject::Create("Spring");
  binding::AddComponentByName("Project.Scene.SodaAutoGenerate",
                              {{"sprite", Any(Weak<Component>(sprite))},
                               {"stoneAnimation", Any(Weak<Component>(stone))},
                               {"stoneAnimationName", Any(std::string("bow"))},
                               {"stoneIdleAnimationName", Any(std::string("wave"))},
                               {"sodaAnimation", Any(Weak<Component>(soda))},
                               {"sodaAnimationName", Any(std::string("bow"))},
                               {"gapTime", Any(uint32_t{1000})},
                               {"maxCount", Any(int32_t{1})}},
                              spring);
  // Long enough for one burst, its flight and its landing, which fills a spring whose maxCount is
  // 1.
  StepSeconds(1.2);
  ASSERT_EQ(spring->Children().size(), 1u);
  stone->Play("", false);
  // The child count alone could miss a burst still in flight, so the cleared animation name is
  // checked as well.
  StepSeconds(2.5);
  EXPECT_EQ(stone->AnimationName(), "") << "no burst once full";
  EXPECT_EQ(spring->Children().size(), 1u);
}

}  // namespace
}  // namespace project
