#include "display/camera/camera_brain.h"
#include "display/camera/confiner.h"
#include "display/common.h"
#include "display/physics/colliders.h"
#include "display/render/components/sprite_renderer.h"
#include "support/display/drawing_test.h"

namespace display {
namespace {

constexpr Rgba32 kSea{20, 40, 160, 255};
constexpr Rgba32 kIsland{40, 160, 60, 255};
constexpr Rgba32 kWalker{220, 30, 30, 255};

class ConfinedViewTest : public DrawingTest {
 protected:
  ConfinedViewTest() : DrawingTest(200, 100) {
    camera = AddPixelCamera(Rgba::FromBytes(kSea.r, kSea.g, kSea.b));
    camera->Owner()->AddComponent<CameraBrain>();

    const Ptr<SceneObject> island = SceneObject::Create("Island");
    island->AddComponent<SpriteRenderer>()->sprite = SolidSprite(kIsland, 400, 200);
    island->AddComponent<BoxCollider>()->SetSize({400, 200});

    walker = SceneObject::Create("Walker");
    walker->AddComponent<SpriteRenderer>()->sprite = SolidSprite(kWalker, 10, 10);
    walker->GetTransform()->SetPosition({195, 0, 0});

    const Ptr<VirtualCamera> follow = SceneObject::Create("Follow")->AddComponent<VirtualCamera>();
    follow->lens.orthographicSize = 50;
    follow->follow = walker->GetTransform();
    follow->Owner()->AddComponent<Transposer>()->damping = {};
    confiner = follow->Owner()->AddComponent<Confiner2D>();
    confiner->boundingShape = island->FindComponent<BoxCollider>();
  }

  static int CountOf(const Bitmap& screen, Rgba32 color) {
    int count = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) count += screen.Pixel(x, y) == color;
    }
    return count;
  }

  Ptr<Camera> camera;
  Ptr<SceneObject> walker;
  Ptr<Confiner2D> confiner;
};

TEST_F(ConfinedViewTest, AWalkerAtTheShoreIsSeenWithoutTheSeaBeyondIt) {
  const Bitmap confined = DrawFrame();
  SaveScreenshot("confined_view");
  EXPECT_EQ(camera->GetTransform()->Position().x, 100);
  EXPECT_EQ(CountOf(confined, kSea), 0);
  EXPECT_THAT(confined.Pixel(195, 50), IsAbout(kWalker));
  EXPECT_THAT(confined.Pixel(100, 50), IsAbout(kIsland));

  // Unconfined, the view is centred on the walker, and half of it is sea.
  confiner->SetEnabled(false);
  const Bitmap free = DrawFrame();
  EXPECT_THAT(free.Pixel(100, 50), IsAbout(kWalker));
  EXPECT_THAT(free.Pixel(150, 50), IsAbout(kSea));
  EXPECT_GT(CountOf(free, kSea), 9'000);
}

TEST_F(ConfinedViewTest, OnAScreenNarrowerThanItsShapeTheCameraSeesAsFarAcrossAndFartherUp) {
  // Shaped for a screen twice as wide as this one, the view takes in the whole island, both shores and the walker
  // at one of them, at half the scale; the confiner centres it, as the island is no wider than the view.
  camera->narrowestAspect = 4;
  EXPECT_EQ(camera->HalfHeight(), 100);
  const Bitmap whole = DrawFrame();
  EXPECT_EQ(camera->GetTransform()->Position().x, 0);
  EXPECT_THAT(whole.Pixel(1, 50), IsAbout(kIsland));
  EXPECT_THAT(whole.Pixel(197, 50), IsAbout(kWalker));
  EXPECT_EQ(CountOf(whole, kSea), 0);
  EXPECT_EQ(camera->WorldToScreen({195, 0, 0}).x, 197.5f);

  // On a screen at least as wide as its shape, it keeps its height.
  camera->narrowestAspect = 2;
  EXPECT_EQ(camera->HalfHeight(), 50);
}

}  // namespace
}  // namespace display
