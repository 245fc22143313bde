/*
 * Gives drawing tests a scene to fill and a frame to measure. The fixture adds a camera before a
 * test's body runs, its helpers put sprites or plain squares before that camera, and the test then
 * reads pixels or counts draw calls. The colours are opaque, so a covered pixel can be compared
 * exactly. After the body the error log must be empty, or the test fails.
 */
#pragma once

#include "display/common.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/gpu/graphics_device.h"
#include "support/display/drawing_test.h"

namespace display {

constexpr Rgba32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
constexpr Rgba32 kBlack{0, 0, 0, 255}, kWhite = Rgba32::White();

class Drawing : public DrawingTest {
 protected:
  static Ptr<SpriteRenderer> AddSprite(Ref<Sprite> sprite, Vec3 position) {
    const Ptr<SpriteRenderer> renderer = SceneObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    renderer->sprite = std::move(sprite);
    renderer->GetTransform()->SetPosition(position);
    return renderer;
  }
  static Ptr<SpriteRenderer> AddSquare(Rgba32 color, Vec3 position = {50, 50}) {
    return AddSprite(SolidSprite(color, 20, 20), position);
  }
  static Ref<Material> MaterialOf(std::string_view shader) { return Make<Material>(Shader::Named(shader)); }

  /// 20 by 20: red, but for a green upper right quarter.
  static Ref<Sprite> MarkedSprite() {
    Bitmap pixels = Bitmap::Filled(20, 20, kRed);
    pixels.Paste(Bitmap::Filled(10, 10, kGreen), 10, 10);
    return Make<Sprite>(Make<Texture>(pixels), Sprite::Shape{.pixelsPerUnit = 1});
  }

  // The device's counter keeps running, so the frame's own calls are the difference across the
  // step.
  static int64_t DrawCallsOfFrame() {
    const int64_t before = GraphicsDevice::Current()->DrawCallCount();
    StepFrames();
    return GraphicsDevice::Current()->DrawCallCount() - before;
  }

  void TearDown() override { EXPECT_THAT(log.Errors(), testing::IsEmpty()); }

  Ptr<Camera> camera = AddPixelCamera();
};

}  // namespace display
