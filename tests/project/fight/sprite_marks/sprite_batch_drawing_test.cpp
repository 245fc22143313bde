/*
 * Draws a two-part figure through SpriteBatchForSpriteRenderer and checks single pixels of the
 * finished frame. The figure is assembled while dormant, moved into the active scene, stepped
 * until the batch has a render texture, and then drawn through a pixel camera. The fill colours
 * show that both parts reached the batch, and the yellow pixels just past their edges show that
 * the outline follows the combined shape.
 */
#include "display/render/components/sprite_renderer.h"
#include "project/common.h"
#include "project/fight/sprite_interaction/sprite_outline.h"
#include "support/display/drawing_test.h"

namespace project {
namespace {

class BatchDrawing : public DrawingTest {
 protected:
  BatchDrawing() : DrawingTest(120, 100) {}
};

// A red body with a green arm, drawn whole into the batch and outlined in yellow around both.
TEST_F(BatchDrawing, TheQuadOutlinesTheWholeFigure) {
  AddPixelCamera(Rgba{0.1f, 0.1f, 0.3f, 1});
  // The figure stays dormant until MoveToScene, so the sprite base, its renderer list and both
  // batch materials are in place before it enters the scene.
  const Ref<SceneObject> figure = SceneObject::CreateDormant("Figure");
  figure->GetTransform()->SetPosition({50, 50, 0});
  const Ptr<SpriteRenderer> body = figure->AddComponent<SpriteRenderer>();
  body->sprite = SolidSprite(Rgba32{220, 40, 40, 255}, 20, 20);
  const Ptr<SceneObject> arm = SceneObject::Create("Arm", figure);
  // The body is 20 wide around x = 50 and ends at 60; the arm is 10 wide around 65 and spans 60 to
  // 70. They touch without a gap, so the samples at y = 61 and x = 71 lie just outside the figure.
  arm->GetTransform()->SetLocalPosition({15, 0, 0});
  const Ptr<SpriteRenderer> armRenderer = arm->AddComponent<SpriteRenderer>();
  armRenderer->sprite = SolidSprite(Rgba32{40, 200, 40, 255}, 10, 10);
  armRenderer->sortingOrder = 1;
  figure->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteBase"), [&](Component& made) {
    auto& sprite = static_cast<SpriteBase&>(made);
    sprite.renderer = body;
    sprite.allowCheckInView = false;  // shown without a view check
  });
  figure->FindComponent<SpriteBase>()->SetRenderers({body, armRenderer});
  const auto batch = figure->AddComponent<SpriteBatchForSpriteRenderer>([](SpriteBatchForSpriteRenderer& made) {
    made.rendererMaterial = Make<Material>(Shader::Named("outline"));
    made.rendererMaterial->SetColor(SpriteOutline::OutlineColor(), Rgba{1, 1, 0, 1});
    made.rendererMaterial->SetFloat(SpriteOutline::OutlineReferenceTexWidth(), 64);
    made.rendererMaterial->SetFloat(SpriteOutline::OutlineReferenceTexHeight(), 64);
    made.copyMaterial = Make<Material>(Shader::Named("copy"));
  });
  figure->MoveToScene(Scene::Active());
  StepFrames(2);
  ASSERT_TRUE(batch->RenderTexture());
  EXPECT_EQ(batch->RenderTexture()->Width(), 64);
  const Bitmap screen = DrawFrame();
  SaveScreenshot("sprite_batch_outline");
  EXPECT_THAT(screen.Pixel(50, 50), IsAbout(Rgba32{220, 40, 40, 255}, 8)) << "the body, inside";
  EXPECT_THAT(screen.Pixel(65, 50), IsAbout(Rgba32{40, 200, 40, 255}, 8)) << "the arm";
  EXPECT_THAT(screen.Pixel(50, 61), IsAbout(Rgba32{255, 255, 0, 255}, 40)) << "the outline above the body";
  EXPECT_THAT(screen.Pixel(71, 50), IsAbout(Rgba32{255, 255, 0, 255}, 40)) << "and beyond the arm";
  EXPECT_THAT(screen.Pixel(50, 80), IsAbout(Rgba32{26, 26, 77, 255}, 8)) << "the background, away from both";
}

}  // namespace
}  // namespace project
