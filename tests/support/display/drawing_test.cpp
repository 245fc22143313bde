/*
 * Gives drawing tests a headless window, a camera at pixel scale, sprites of one colour and a
 * tolerant colour matcher. DrawFrame steps before it takes the screenshot, so changes made just
 * before the call can show in it.
 */
#include "support/display/drawing_test.h"
#include "display/common.h"

#include "display/render/frame_renderer.h"
#include "display/render/screen.h"

namespace display {

// GoogleTest finds this by its name and argument type, so a failed match prints a hex colour.
void PrintTo(Rgba32 color, std::ostream* out) { *out << '#' << color.ToRgba().ToHex(); }

namespace {

MATCHER_P2(IsAboutColor, color, tolerance, "is about " + testing::PrintToString(color)) {
  // The largest difference of the four channels decides, and the limit is included: with a
  // tolerance of 2, a channel of 100 accepts 98 to 102.
  return std::max({std::abs(arg.r - color.r), std::abs(arg.g - color.g), std::abs(arg.b - color.b),
                   std::abs(arg.a - color.a)}) <= tolerance;
}

}  // namespace

testing::Matcher<Rgba32> IsAbout(Rgba32 color, int tolerance) { return IsAboutColor(color, tolerance); }

// At one pixel per unit a 30 by 20 sprite measures 30 by 20 units, which AddPixelCamera shows as
// 30 by 20 pixels.
Ref<Sprite> SolidSprite(Rgba32 color, int width, int height, float pixelsPerUnit) {
  return Make<Sprite>(Make<Texture>(Bitmap::Filled(width, height, color)),
                      Sprite::Shape{.pixelsPerUnit = pixelsPerUnit});
}

DrawingTest::DrawingTest(int width, int height) : m_Window({.width = width, .height = height, .headless = true}) {}

Ptr<Camera> DrawingTest::AddPixelCamera(Rgba background) {
  const Ptr<SceneObject> object = SceneObject::Create("Camera");
  object->SetTag(std::string(Camera::kMainTag));
  // The orthographic size is half the visible height. On a 200 by 100 screen the camera stands at
  // (100, 50) with size 50, so it sees y from 0 to 100. The screen's size is read once, here.
  object->GetTransform()->SetPosition(ToVec3(Screen::Size() / 2, -10));
  const Ptr<Camera> camera = object->AddComponent<Camera>();
  camera->orthographicSize = Screen::Size().y / 2;
  camera->backgroundColor = background;
  return camera;
}

Bitmap DrawingTest::DrawFrame() {
  StepFrames();
  return FrameRenderer::Screenshot();
}

void DrawingTest::SaveScreenshot(std::string_view name) {
  DrawFrame().SavePng(Format("{0}/screenshots/{1}.png", ISLAND_BINARY_DIR, name));
}

}  // namespace display
