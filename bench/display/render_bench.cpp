#include <GLES3/gl3.h>

#include "display/common.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/gpu/graphics_device.h"
#include "display/render/loading/sprite_atlas.h"
#include "engine/frame/frame.h"
#include "support/display/drawing_test.h"
#include "support/figure.h"

namespace display {
namespace {

/// 2,000 sprites of 32 by 32 pixels, of 16 pictures in one atlas, all over a screen of 1280 by 720.
class SpriteCrowd : public DrawingTest {
 public:
  SpriteCrowd() : DrawingTest(1280, 720) {
    AddPixelCamera();
    std::vector<Ref<Sprite>> sprites;
    for (uint8_t shade = 0; shade < 16; ++shade) sprites.push_back(SolidSprite({shade, 200, 100, 200}, 32, 32));
    const SpriteAtlas atlas(sprites);
    for (int i = 0; i < 2000; ++i) {
      const Ptr<SpriteRenderer> renderer = SceneObject::Create("Sprite")->AddComponent<SpriteRenderer>();
      renderer->sprite = sprites[i % sprites.size()];
      renderer->sortingOrder = i * 7919 % 2000;
      m_Transforms.push_back(renderer->GetTransform());
    }
  }

  void MoveAndDraw() {
    const float drift = static_cast<float>(Frame::Count() % 10);
    for (int i = 0; const Weak<Transform>& transform : m_Transforms) {
      transform->SetLocalPosition({20 + i % 50 * 25 + drift, 20 + i / 50 * 17 + drift});
      ++i;
    }
    Frame::Step();
  }

 private:
  void TestBody() override {}

  std::vector<Weak<Transform>> m_Transforms;
};

FIGURE("render.draws", 4) {
  SpriteCrowd crowd;
  crowd.MoveAndDraw();
  return static_cast<double>(GraphicsDevice::Current()->DrawCallCount());
}

FIGURE("render.frame", 1.5) {
  SpriteCrowd crowd;
  // A frame leaves its target, program, texture and buffers bound, so the bare call draws the very same quads.
  crowd.MoveAndDraw();
  return Ratio([&] { crowd.MoveAndDraw(); },
               [] {
                 glDrawElements(GL_TRIANGLES, 2000 * 6, GL_UNSIGNED_INT, nullptr);
                 glFinish();
               });
}

}  // namespace
}  // namespace display
