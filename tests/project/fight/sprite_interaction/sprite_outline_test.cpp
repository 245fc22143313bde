/*
 * Checks how a sprite is outlined: by exchanging its material for the paired outline material, by
 * a flickering copy of that material, through a skeleton's overrides, or through a batch when
 * several renderers draw it. AddSprite builds the sprite and steps once; tests then set the
 * interaction target or call SetOutline and read back the shared material. A batch needs one more
 * step after it is enabled before its texture, order and quad can be read. Its expected sizes
 * follow from 10 pixels a unit unless a test says otherwise.
 */
#include "project/fight/sprite_interaction/sprite_outline.h"
#include "project/common.h"

#include "display/render/bitmap.h"
#include "display/render/components/camera.h"
#include "display/skeleton/world_skeleton.h"
#include "engine/assets/assets.h"
#include "project/bound/sprites/dp_sprite_interaction_instance_id.h"
#include "project/fight/sprite/fight_updater.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/display/sample_skeleton.h"
#include "support/engine/temp_content.h"
#include "support/project/scene_manager_stand_in.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class Outlines : public binding::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    StandInSceneManager();
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    view->AddComponent<Camera>();
    SpriteInInteraction::Set(0);
    normal = Make<Material>(Shader::Named("sprite"));
    outline = Make<Material>(Shader::Named("outline"));
    // Setting the two sizes, even to 0, gives the material these properties. Outlining then fills
    // them from the 64 x 32 main texture, whereas a material without them is left as it is.
    outline->SetFloat(SpriteOutline::OutlineReferenceTexWidth(), 0);
    outline->SetFloat(SpriteOutline::OutlineReferenceTexHeight(), 0);
    outline->SetMainTexture(Make<RenderTexture>(64, 32));
  }
  void TearDown() override {
    SpriteInInteraction::Set(0);
    BindingTest::TearDown();
  }

  // At 10 pixels a unit, a 20 x 20 texture makes a sprite of 2 x 2 units.
  static Ref<Sprite> SpriteOf(int width, int height) {
    return Make<Sprite>(Make<RenderTexture>(width, height), Sprite::Shape{.pixelsPerUnit = 10});
  }

  /// A sprite drawn by one renderer with the normal material; with `parts`, drawn by that many child renderers and
  /// given a batch.
  Ptr<SpriteOutline> AddSprite(int32_t uid, int parts = 0) {
    // Dormant until everything is attached, so that the components wake with their renderers, uid
    // and materials already set.
    const Ref<SceneObject> object = SceneObject::CreateDormant("Npc");
    const Ptr<SpriteRenderer> body = object->AddComponent<SpriteRenderer>();
    body->sprite = SpriteOf(20, 20);
    body->SetSharedMaterial(normal);
    std::vector<Ptr<SpriteRenderer>> drawn{body};
    for (int i = 0; i < parts; ++i) {
      const Ptr<SceneObject> part = SceneObject::Create(Format("Part{0}", i), object);
      // Part i sits at x = i + 1 with order 5 * (i + 1): Part0 at 1 with order 5, Part1 at 2 with
      // order 10. The batch tests compute their frames and orders from these numbers.
      part->GetTransform()->SetLocalPosition({static_cast<float>(i + 1), 0, 0});
      const Ptr<SpriteRenderer> limb = part->AddComponent<SpriteRenderer>();
      limb->sprite = SpriteOf(10, 10);
      limb->sortingOrder = 5 * (i + 1);
      drawn.push_back(limb);
    }
    object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"), [&](Component& made) {
      auto& sprite = static_cast<SpriteAlive&>(made);
      sprite.uidInScene = uid;
      sprite.renderer = body;
    });
    if (parts > 0) {
      std::vector<Ptr<Renderer>> list(drawn.begin(), drawn.end());
      // The list holds the body as well as the parts; these are the renderers the batch draws
      // together.
      object->FindComponent<SpriteAlive>()->SetRenderers(list);
      object->AddComponent<SpriteBatchForSpriteRenderer>([&](SpriteBatchForSpriteRenderer& made) {
        made.rendererMaterial = Make<Material>(Shader::Named("outline"));
        // A red that the batch test looks for on the quad's material, to show that the colour
        // carries over.
        made.rendererMaterial->SetColor(SpriteOutline::OutlineColor(), Rgba{1, 0, 0, 1});
        made.copyMaterial = Make<Material>(Shader::Named("copy"));
      });
    }
    // The pair says which material to replace and with what; outlining looks for the normal one on
    // the renderer and puts the outline in its place.
    const auto component = object->AddComponent<SpriteOutline>(
        [&](SpriteOutline& made) { made.materials = {SpriteOutline::Materials{normal, outline}}; });
    object->MoveToScene(Scene::Active());
    Step(1);
    return component;
  }
  // The material on the body's renderer. It is the shared one, so comparing with Same tells the
  // fixture's own material from a copy.
  static Ref<Material> Drawn(const Ptr<SpriteOutline>& sprite) {
    return sprite->FindComponent<SpriteRenderer>()->SharedMaterial();
  }

  Ref<Material> normal, outline;
};

TEST_F(Outlines, TheInteractionTargetIsOutlinedAndLetGoWhenTheTargetMoves) {
  const Ptr<SpriteOutline> first = AddSprite(4);
  const Ptr<SpriteOutline> second = AddSprite(5);
  SpriteInInteraction::Set(4);
  EXPECT_TRUE(Same(Drawn(first), outline));
  EXPECT_TRUE(Same(Drawn(second), normal));
  EXPECT_EQ(outline->GetFloat(SpriteOutline::OutlineReferenceTexWidth()), 64) << "its main texture's size";
  EXPECT_EQ(outline->GetFloat(SpriteOutline::OutlineReferenceTexHeight()), 32);
  SpriteInInteraction::Set(5);
  EXPECT_TRUE(Same(Drawn(first), normal));
  EXPECT_TRUE(Same(Drawn(second), outline));
  // Switched off by hand while uid 5 is still the target: the call has the last word until the
  // target changes.
  SpriteOutlineExtension::SetOutline(second->FindComponent<SpriteAlive>(), false);
  EXPECT_TRUE(Same(Drawn(second), normal));
  SpriteOutlineExtension::SetOutline(nullptr, true);  // nothing
}

// The current scene is the scene manager's record, which holds with or without the manager.
TEST_F(Outlines, ATargetOutsideTheCurrentSceneIsNotOutlined) {
  const Ptr<SpriteOutline> sprite = AddSprite(4);
  // With the manager gone and the record at 0, uid 4 is matched by a sprite whose scene is not the
  // current one.
  DestroyNow(SceneManager::Instance()->Owner());
  SceneManager::SetCurrentScene(0);
  SpriteInInteraction::Set(4);
  EXPECT_TRUE(Same(Drawn(sprite), normal));
  SceneManager::SetCurrentScene(sprite->GetScene()->Handle());
  // Passing through 0 makes the second 4 a new target instead of the one already set.
  SpriteInInteraction::Set(0);
  SpriteInInteraction::Set(4);
  EXPECT_TRUE(Same(Drawn(sprite), outline));
}

TEST_F(Outlines, AnOutlineWithoutReferenceSizesIsUsedUnchanged) {
  const Ref<Material> plain = Make<Material>(Shader::Named("grey"));
  const Ptr<SpriteOutline> sprite = AddSprite(4);
  // Replaces the fixture's pair, so the outline for the normal material is now one that lacks the
  // size properties. It must be used itself, not as a copy, and must not gain them.
  sprite->materials = {SpriteOutline::Materials{normal, plain}};
  sprite->SetOutline(true);
  EXPECT_TRUE(Same(Drawn(sprite), plain));
  EXPECT_FALSE(plain->Has(SpriteOutline::OutlineReferenceTexWidth()));
}

TEST_F(Outlines, TheSteadyOutlineWinsOverTheFlickerWhichResumesAfterIt) {
  const Ptr<SpriteOutline> sprite = AddSprite(4);
  const Rgba from{1, 0, 0, 1}, to{0, 0, 1, 1};
  // The last argument is in milliseconds: 200 here is the 0.2 seconds that the tween's duration
  // shows further down.
  sprite->SetOutlineFlicker(true, from, to, 200);
  EXPECT_EQ(Drawn(sprite)->GetShader().name, "outline") << "a copy of its own, that the swing colours";
  ASSERT_TRUE(sprite->Tweener());
  // Half a second is more than two legs of 0.2, so a tween that ended after one would be gone by
  // now.
  StepSeconds(0.5);
  ASSERT_TRUE(sprite->Tweener()) << "the swing goes on past one leg";
  const Ref<Material> own = sprite->FindComponent<SpriteRenderer>()->SharedMaterial();
  const Rgba swinging = own->GetColor(SpriteOutline::OutlineColor());
  // Between red and blue the two channels do not both reach 0, so the sum is positive wherever the
  // swing happens to be.
  EXPECT_GT(swinging.r + swinging.b, 0.f);

  sprite->SetOutline(true);
  EXPECT_FALSE(sprite->Tweener());
  EXPECT_TRUE(Same(Drawn(sprite), outline));
  // A flicker is already requested, though the steady outline hides it, so this one is ignored.
  // The restarted tween proves it: it lasts 0.2 seconds, not the 0.1 asked for here.
  sprite->SetOutlineFlicker(true, to, to, 100);  // already requested: nothing
  sprite->SetOutline(false);
  EXPECT_TRUE(sprite->OutlineFlicker());
  ASSERT_TRUE(sprite->Tweener()) << "the flicker restarts";
  EXPECT_FLOAT_EQ(sprite->Tweener()->Duration(), 0.2f);

  // Deactivating the sprite cancels the flicker request itself, not only its tween, so a steady
  // outline that comes and goes has nothing to resume.
  sprite->FindComponent<SpriteAlive>()->SetActive(false);
  EXPECT_FALSE(sprite->OutlineFlicker());
  EXPECT_FALSE(sprite->Tweener());
  sprite->SetOutline(true);
  sprite->SetOutline(false);
  EXPECT_FALSE(sprite->Tweener()) << "a cleared flicker does not come back";
  EXPECT_EQ(Drawn(sprite)->GetShader().name, "sprite");
}

TEST_F(Outlines, ASkeletonsOutlineSwitchedOnAndOffInOneFrameIsGone) {
  engine::TempContent content;
  WriteSampleSkeleton(content);
  const Ref<SceneObject> object = SceneObject::CreateDormant("Figure");
  const Ptr<SkeletonRenderer> drawn = object->AddComponent<SkeletonRenderer>();
  const Ptr<WorldSkeleton> skeleton = object->AddComponent<WorldSkeleton>(
      [](WorldSkeleton& made) { made.SetData(Assets::Require<SkeletonData>("figure")); });
  object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"), [&](Component& made) {
    auto& sprite = static_cast<SpriteAlive&>(made);
    sprite.uidInScene = 4;
    sprite.renderer = drawn;
  });
  const Ptr<SpriteOutline> sprite = object->AddComponent<SpriteOutline>();
  object->MoveToScene(Scene::Active());
  // The skeleton's materials appear on the renderer only once it has been stepped, so the pair
  // cannot be made earlier.
  Step(1);
  ASSERT_FALSE(drawn->SharedMaterials().empty());
  sprite->materials = {SpriteOutline::Materials{drawn->SharedMaterials().front(), outline}};

  sprite->SetOutline(true);
  // A skeleton is outlined through its overrides, which take effect with its next mesh. Switching
  // off has to remove the override as well, or that mesh would bring the outline back.
  EXPECT_FALSE(skeleton->materialOverrides.Empty());
  sprite->SetOutline(false);  // before its next mesh
  EXPECT_TRUE(skeleton->materialOverrides.Empty());
  Step(1);
  for (const Ref<Material>& each : drawn->SharedMaterials()) EXPECT_FALSE(Same(each, outline));
}

TEST_F(Outlines, ASpriteOfSeveralRenderersIsOutlinedThroughItsBatch) {
  const Ptr<SpriteOutline> sprite = AddSprite(4, 2);
  const Ptr<SpriteBatchForSpriteRenderer> batch = sprite->FindComponent<SpriteBatchForSpriteRenderer>();
  EXPECT_FALSE(batch->Enabled());
  // With several renderers the outline enables the batch, which draws them into one texture and
  // outlines that on a quad.
  sprite->SetOutline(true);
  EXPECT_TRUE(batch->Enabled());
  EXPECT_TRUE(Same(Drawn(sprite), normal)) << "its own materials stay";
  Step(1);
  ASSERT_TRUE(batch->RenderTexture());
  // The body is 2 x 2 and the parts 1 x 1 at x = 1 and 2, each grown to its diagonal; about the parent at 0 the
  // frame spans 2 * 2.5 wide, which at 10 pixels a unit and 16 of margin takes 128 pixels.
  EXPECT_EQ(batch->RenderTexture()->Width(), 128);
  EXPECT_EQ(batch->QuadMaterial()->MainTexture(), batch->RenderTexture().Get()) << "the quad shows what was drawn";
  // Ten above the highest order among the drawn renderers: Part1 has 10, which gives 20.
  EXPECT_EQ(batch->MeshRenderer()->sortingOrder, 20);
  EXPECT_EQ(batch->QuadMaterial()->GetColor(SpriteOutline::OutlineColor()), (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(batch->MeshRenderer()->mesh->Read().vertices.size(), 4u);
  // The quad covers the whole texture, not just the frame: 128 pixels at 10 a unit are 12.8 units.
  EXPECT_FLOAT_EQ(batch->MeshRenderer()->LocalBounds().size.x, 12.8f);

  // Mirrored through its parent, it is drawn unmirrored and the quad mirrors back; the parent's scale stays.
  const Ptr<Transform> root = sprite->GetTransform();
  root->SetLocalScale({-1, 1, 1});
  Step(1);
  EXPECT_EQ(root->LocalScale(), (Vec3{-1, 1, 1}));
  EXPECT_EQ(batch->BatchObject()->GetTransform()->LocalScale(), (Vec3{-1, 1, 1}));

  // A renderer left out neither widens the frame nor counts for the order.
  batch->renderers = {sprite->Owner()->FindChild("Part1")->FindComponent<SpriteRenderer>()};
  Step(1);
  EXPECT_EQ(batch->MeshRenderer()->sortingOrder, 15);
  // The body reaches 1.41 from the parent and Part0 reaches 1 + 0.71 = 1.71, so the frame is 3.42
  // wide: 34 pixels and the margin of 16 make about 50, which fits in 64.
  EXPECT_EQ(batch->RenderTexture()->Width(), 64);
  EXPECT_EQ(batch->QuadMaterial()->MainTexture(), batch->RenderTexture().Get()) << "and the texture of the new size";
  // Without the body the two parts are siblings: the frame is still about their common parent, 2.7 each way of it,
  // not about the first part, whose frame would be 1.7 each way of it and take 64 pixels.
  batch->renderers = {sprite->FindComponent<SpriteRenderer>()};
  Step(1);
  EXPECT_EQ(batch->RenderTexture()->Width(), 128);
  EXPECT_EQ(batch->BatchObject()->GetTransform()->Position(), root->Position());

  sprite->SetOutline(false);
  EXPECT_FALSE(batch->Enabled());
  EXPECT_FALSE(batch->RenderTexture()) << "released when disabled";
  EXPECT_FALSE(batch->BatchObject()->IsActive());
}

TEST_F(Outlines, ABatchTakesTheSmallestPowerOfTwoThatHoldsItsFrameUpToTheLargestTexture) {
  const Ptr<SpriteOutline> sprite = AddSprite(4, 1);
  const Ptr<SpriteBatchForSpriteRenderer> batch = sprite->FindComponent<SpriteBatchForSpriteRenderer>();
  // Leaves Part0 out, so the body alone decides the size of the frame.
  batch->renderers = {sprite->Owner()->FindChild("Part0")->FindComponent<SpriteRenderer>()};
  // 9 x 12 units at 16 pixels a unit: its diagonal of 15 and the margin of 16 pixels take 256 exactly.
  sprite->FindComponent<SpriteRenderer>()->sprite =
      Make<Sprite>(Make<RenderTexture>(144, 192), Sprite::Shape{.pixelsPerUnit = 16});
  sprite->SetOutline(true);
  Step(1);
  ASSERT_TRUE(batch->RenderTexture());
  // 15 * 16 = 240, and the margin brings it to 256. A frame that fits exactly must not be doubled
  // to 512.
  EXPECT_EQ(batch->RenderTexture()->Width(), 256);
  EXPECT_EQ(batch->RenderTexture()->Height(), 256);

  // Past any side a texture may have, it takes the largest, rather than doubling past what a side can count.
  sprite->GetTransform()->SetLocalScale({1e8f, 1e8f, 1});
  Step(1);
  EXPECT_EQ(batch->RenderTexture()->Width(), Bitmap::kMaxSide);
}

TEST_F(Outlines, ABatchWithNothingToDrawOnlyResetsItsOrder) {
  const Ptr<SpriteOutline> sprite = AddSprite(4, 1);
  const Ptr<SpriteBatchForSpriteRenderer> batch = sprite->FindComponent<SpriteBatchForSpriteRenderer>();
  sprite->SetOutline(true);
  Step(1);
  const Vec3 placed = batch->BatchObject()->GetTransform()->Position();
  // The batch stays enabled but has no enabled renderer left to draw.
  for (const Ptr<Renderer> each : sprite->FindComponent<SpriteAlive>()->Renderers()) each->SetEnabled(false);
  sprite->GetTransform()->SetPosition({5, 5, 0});
  Step(1);
  // With no order to build on, the quad gets this value as it is, without the ten added.
  EXPECT_EQ(batch->MeshRenderer()->sortingOrder, -32768);
  // The sprite has moved to (5, 5), yet the batch object keeps its earlier place, and the quad
  // keeps its four vertices: an empty frame changes nothing but the order.
  EXPECT_EQ(batch->BatchObject()->GetTransform()->Position(), placed);
  EXPECT_EQ(batch->MeshRenderer()->mesh->Read().vertices.size(), 4u);
}

TEST_F(Outlines, ABatchWhoseQuadHasNoMaterialDrawsNothing) {
  const Ptr<SpriteOutline> sprite = AddSprite(4, 2);
  const Ptr<SpriteBatchForSpriteRenderer> batch = sprite->FindComponent<SpriteBatchForSpriteRenderer>();
  // Emptied while the batch is still disabled, so that enabling it meets a quad without a
  // material. The batch must then skip its texture too.
  batch->MeshRenderer()->SetSharedMaterials({});
  sprite->SetOutline(true);
  Step(1);
  EXPECT_FALSE(batch->QuadMaterial());
  EXPECT_FALSE(batch->RenderTexture());
  EXPECT_FALSE(batch->MeshRenderer()->SharedMaterial()) << "no default material is made up for it";
}

}  // namespace
}  // namespace project
