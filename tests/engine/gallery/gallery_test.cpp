// Plays gallery.play against the gallery scene, really drawn. It leaves screenshots/gallery*.png in the build folder.

#include "base/system/files.h"
#include "engine/assets/scenes.h"
#include "engine/device/device.h"
#include "engine/frame/application.h"
#include "engine/input/input.h"
#include "engine/play/script_player.h"
#include "engine/ui/widgets/button.h"
#include "engine/ui/widgets/dropdown.h"
#include "engine/ui/widgets/input_field.h"
#include "engine/ui/widgets/slider.h"
#include "support/engine/drawing_test.h"

namespace engine {
namespace {

const Path kGalleryFolder = Path(ISLAND_SOURCE_DIR) / "tests/engine/gallery";

class GalleryTest : public DrawingTest {
 protected:
  // The working folder decides where relative paths such as the screenshots' lead, and the content
  // folder must be set before the scene can be loaded from it. The form is the last of the scene's
  // roots, so the order of roots in the scene matters here.
  GalleryTest() : DrawingTest(1280, 720) {
    std::filesystem::current_path(ISLAND_BINARY_DIR);
    Device::SetContentFolder(kGalleryFolder / "content");
    form = Scenes::Load("gallery")->Roots().back();
  }

  // Adds to the status text and does not replace it, so the label gathers a record of everything
  // reported, such as "Island 2; " for a choice in the dropdown.
  void Report(std::string_view what) const {
    const Ptr<UIText> status = form->FindChild("Text/Status")->FindComponent<UIText>();
    status->SetText(Format("{0}{1}; ", status->Text(), what));
  }

  // The handler takes its value as auto, so one template serves both a toggle's bool and a
  // dropdown's index.
  template <class Control>
  void ReportChangesOf(std::string name) const {
    const Ptr<Control> control = form->FindChild("Controls/" + name)->FindComponent<Control>();
    control->OnValueChanged.Add([=, this](auto value) { Report(Format("{0} {1}", name, value)); });
  }

  void ReportClicks() const {
    // This loop runs before the link is given a Button of its own; the other way round, a click on
    // the link would be reported twice.
    for (Ptr<Button> button : Scene::FindAll<Button>()) {
      button->OnClick.Add([=, this] { Report(button->Owner()->Name()); });
    }
    const Ptr<UIText> link = form->FindChild("Text/Link")->FindComponent<UIText>();
    link->Owner()->AddComponent<Button>()->OnClick.Add(
        [=, this] { Report("link " + link->LinkAt(*Input::MousePosition()).value_or("missed")); });
  }

  /// At fractions of a rectangle's sides.
  Rgba32 PixelOf(const Bitmap& screen, std::string_view path, Vec2 fraction) const {
    const Ptr<RectTransform> rect = RectTransform::Of(form->FindChild(path));
    // The fraction is measured from the rectangle's lowest corner: across a side from -50 to 50,
    // 0.1 falls at -40. Rounding down picks the pixel that the point lies in.
    const Vec2i pixel = FloorToVec2i(rect->LocalToScreen(rect->LocalRect().Min() + rect->Size() * fraction));
    return screen.Pixel(pixel.x, pixel.y);
  }

  Weak<SceneObject> form;
};

TEST_F(GalleryTest, EveryControlWorksAndEveryPictureIsDrawn) {
  // The handlers are attached before any frame is stepped, so nothing the script does goes
  // unreported.
  ReportClicks();
  ReportChangesOf<Toggle>("Music");
  ReportChangesOf<Dropdown>("Island");
  std::string name;
  form->FindInChildren<InputField>()->OnValueChanged.Add([&](const std::string& text) { name = text; });
  const ScriptPlayer player(PlayScript::Parse("gallery.play", ReadFile(kGalleryFolder / "gallery.play")));
  // Stepping goes on until the script quits the application. A script that fails or never quits is
  // caught by this line or the next.
  ASSERT_TRUE(StepUntil(Application::IsQuitting, 100));
  ASSERT_EQ(player.Failure(), std::nullopt);
  // This value and the name below are what gallery.play leaves behind, so they must change along
  // with the script.
  EXPECT_EQ(form->FindInChildren<Slider>()->Value(), 7);
  EXPECT_EQ(name, "小明 Ming");

  constexpr Rgba32 kPaper{255, 248, 231, 255}, kFruit{229, 72, 77, 255};
  // Each probe names a picture in the grid, a point in it as fractions of its sides, and the color
  // expected there. Wipe is probed twice, since its corner and its middle must differ.
  const struct {
    const char* swatch;
    Vec2 at;
    Rgba32 color;
  } probes[] = {{"Simple", {0.5f, 0.4f}, kFruit},
                {"Bar", {0.7f, 0.5f}, kPaper},
                {"Faded", {0.5f, 0.4f}, {245, 178, 169, 255}},
                {"Tinted", {0.1f, 0.9f}, {143, 211, 61, 255}},
                {"Plain", {0.05f, 0.05f}, {46, 158, 91, 255}},
                {"Grey", {0.5f, 0.4f}, {120, 120, 120, 255}},
                {"Outlined", {0.16f, 0.44f}, {47, 127, 181, 255}},
                {"Wipe", {0.05f, 0.05f}, {0, 0, 0, 255}},
                {"Wipe", {0.5f, 0.5f}, kPaper},
                {"Copy", {0.4f, 0.45f}, {255, 217, 59, 255}}};
  // Drawn after the script has ended, so the probes see the controls and pictures as it left them.
  const Bitmap screen = DrawFrame();
  for (const auto& [swatch, at, color] : probes) {
    EXPECT_THAT(PixelOf(screen, Format("Pictures/Grid/{0}/Picture", swatch), at), IsAbout(color)) << swatch;
  }

  // Across the slices of a panel, below its contents, nothing shows through.
  for (float x = 0.02f; x < 0.98f; x += 0.001f) ASSERT_THAT(PixelOf(screen, "Text", {x, 0.022f}), IsAbout(kPaper)) << x;

  // The tiles of sand meet between pixels; a seam would let the blue of the sea through.
  const Vec2i low = RoundToVec2i(Camera::Main()->WorldToScreen({-6.35f, -3.43f}).XY());
  // The loops below need low to be under high on both axes. Were the screen's y to run against the
  // world's, they would not run at all and would check nothing.
  const Vec2i high = RoundToVec2i(Camera::Main()->WorldToScreen({-5.14f, -2.85f}).XY());
  for (int y = low.y; y < high.y; ++y) {
    // Sand has at least as much red as blue, so a pixel with more blue than red is a seam.
    for (int x = low.x; x < high.x; ++x) ASSERT_GE(screen.Pixel(x, y).r, screen.Pixel(x, y).b) << x << ", " << y;
  }
}

}  // namespace
}  // namespace engine
