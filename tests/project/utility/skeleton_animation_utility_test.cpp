/*
 * Checks how SkeletonAnimationUtility changes the animation, skin and slot sprites of a sample
 * figure. The fixture writes the figure's content first, and AddFigure then loads it by name. The
 * tests cover figures that already have a skeleton, ones that get it later and ones without any.
 */
#include "project/utility/skeleton_animation_utility.h"
#include "project/common.h"

#include "support/display/drawing_test.h"
#include "support/display/sample_skeleton.h"

namespace project {
namespace {

class SkeletonAnimationUtilityTest : public EngineTest {
 protected:
  // Positions within the sample skeleton; they have to follow the order in which the sample lists
  // its bones and slots.
  static constexpr int kArmBone = 1, kHatSlot = 3;

  SkeletonAnimationUtilityTest() { WriteSampleSkeleton(content); }

  // Serves world and UI skeletons alike, and starts the figure in the skin "default", which a test
  // later expects to be still worn.
  template <class T>
  static Ptr<T> AddFigure() {
    const Ptr<T> figure = SceneObject::Create("Figure")->AddComponent<T>();
    figure->SetInitialSkin("default");
    figure->SetData(Assets::Require<SkeletonData>("figure"));
    return figure;
  }

  TempContent content;
};

TEST_F(SkeletonAnimationUtilityTest, SetAnimationShowsTheFractionAtOnce) {
  for (const Ptr<SkeletonPlayer> figure :
       std::vector<Ptr<SkeletonPlayer>>{AddFigure<WorldSkeleton>(), AddFigure<UISkeleton>()}) {
    SkeletonAnimationUtility::SetAnimation(figure, "party", "wave", false, 0.5f);
    // This second call must leave the pose, the loop flag and the initial skin from the first as
    // they were.
    SkeletonAnimationUtility::SetAnimation(figure, "axe", "", true, 0);
    EXPECT_EQ(figure->GetSkeleton()->LocalPose(kArmBone).angle, 45);
    EXPECT_FALSE(figure->Loop());
    EXPECT_EQ(figure->InitialSkin(), "party");
    // The skeleton was built before the call, so the new skin is recorded as the initial one but
    // not put on.
    EXPECT_EQ(figure->GetSkeleton()->Skin()->Name(), "default");
  }
}

TEST_F(SkeletonAnimationUtilityTest, SetAnimationWaitsForTheSkeleton) {
  // A dormant object has no skeleton yet, so the call can only leave its wishes with the
  // component. Moving it to the scene builds the skeleton, which then starts in the requested skin
  // and animation.
  const Ref<SceneObject> object = SceneObject::CreateDormant("Portrait");
  const Ptr<UISkeleton> portrait = object->AddComponent<UISkeleton>();
  portrait->SetData(Assets::Require<SkeletonData>("figure"));
  SkeletonAnimationUtility::SetAnimation(portrait, "party", "bow", true, 0);
  object->MoveToScene(Scene::Active());
  ASSERT_TRUE(portrait->CurrentAnimation());
  EXPECT_EQ(portrait->CurrentAnimation()->name, "bow");
  EXPECT_EQ(portrait->GetSkeleton()->Skin()->Name(), "party");
}

TEST_F(SkeletonAnimationUtilityTest, SetSpriteReplacesAndRestoresOnOneSkeleton) {
  // Both figures come from the same data, so a sprite written to the shared data would show on the
  // twin as well.
  const Ptr<WorldSkeleton> figure = AddFigure<WorldSkeleton>(), twin = AddFigure<WorldSkeleton>();
  const auto hatOf = [](Ptr<WorldSkeleton> each) { return each->GetSkeleton()->AttachmentOf(kHatSlot)->sprite; };
  const Ref<Sprite> cap = hatOf(figure), crown = SolidSprite({255, 255, 0, 255}, 2, 2);
  const Bounds bounds = figure->GetRenderer()->LocalBounds();

  SkeletonAnimationUtility::SetSprite(figure, "hat", crown, Material::Default());
  EXPECT_TRUE(Same(hatOf(figure), crown));
  EXPECT_TRUE(Same(hatOf(twin), cap));
  // The new sprite is 2 by 2, yet the figure must keep its size.
  EXPECT_EQ(figure->GetRenderer()->LocalBounds(), bounds);
  EXPECT_TRUE(Same(figure->GetRenderer()->SharedMaterials().at(1)->MainTexture(), crown->GetTexture()));

  // No sprite means the original one again.
  SkeletonAnimationUtility::SetSprite(figure, "hat", nullptr, Material::Default());
  EXPECT_TRUE(Same(hatOf(figure), cap));

  // None of the three can take the sprite: "unknown" passes silently, while the other two log an
  // error.
  for (const char* slot : {"unknown", "spare", "tool"})
    SkeletonAnimationUtility::SetSprite(figure, slot, crown, Material::Default());
  EXPECT_THAT(log.Errors(), testing::ElementsAre("插槽不存在: spare", "插槽不存在: tool, tool"));
}

TEST_F(SkeletonAnimationUtilityTest, SetSpriteLeavesAFigureWithoutASkeletonAlone) {
  const Ptr<WorldSkeleton> bare = SceneObject::Create("Bare")->AddComponent<WorldSkeleton>();
  // Covers a null pointer and a component without data; neither may log an error or gain a
  // skeleton.
  for (const Ptr<WorldSkeleton> each : {Ptr<WorldSkeleton>(), bare}) {
    SkeletonAnimationUtility::SetSprite(each, "hat", SolidSprite({255, 255, 0, 255}, 2, 2), Material::Default());
  }
  EXPECT_FALSE(bare->GetSkeleton());
  EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

}  // namespace
}  // namespace project
