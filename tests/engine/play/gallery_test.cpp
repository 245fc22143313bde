/*
 * Plays a script against the gallery scene, with handlers that write each control's change into a
 * status label, then searches a screenshot that the script took for seams between tiles. The scene
 * must be loaded before the handlers are attached, and they must be in place before frames are
 * stepped. The picture can be read only after the script has quit the application.
 */
#include "base/system/files.h"
#include "engine/assets/scenes.h"
#include "engine/frame/application.h"
#include "engine/play/script_player.h"
#include "engine/text/ui_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets/button.h"
#include "engine/ui/widgets/dropdown.h"
#include "engine/ui/widgets/input_field.h"
#include "engine/ui/widgets/slider.h"
#include "engine/ui/widgets/toggle.h"
#include "support/engine/drawing_test.h"
#include "support/engine/temp_content.h"

namespace engine {
namespace {

class Gallery : public DrawingTest {
 protected:
  Gallery() : DrawingTest(1280, 720) {}

  static void ReportControlsInStatus() {
    // The handlers outlive this function, so they capture the label by value, as a weak handle.
    // Each message replaces the one before, and the label shows only the latest change.
    const Weak<UIText> status = Scene::Find<Canvas>()->Owner()->FindChild("Controls/Status")->FindInChildren<UIText>();
    for (const Ptr<Button> button : Scene::FindAll<Button>()) {
      button->OnClick.Add([=, name = button->Owner()->Name()] { status->SetText(name + " clicked"); });
    }
    Scene::Find<Toggle>()->OnValueChanged.Add([=](bool on) { status->SetText(Format("Music {0}", on)); });
    Scene::Find<Dropdown>()->OnValueChanged.Add([=](int32_t index) { status->SetText(Format("Crop {0}", index)); });
    Scene::Find<InputField>()->OnValueChanged.Add(
        [=](const std::string& name) { status->SetText("Hello, " + name + "!"); });
    Scene::Find<Slider>()->OnValueChanged.Add([=](float value) { status->SetText(Format("Volume {0}", value)); });
  }
};

// Leaves its pictures in `screenshots` in the build folder, to be looked at after a change to drawing.
TEST_F(Gallery, EveryControlAnswersAScript) {
  const Path source = ISLAND_SOURCE_DIR "/tests/engine/play/gallery";
  const TempContent content;
  // The files are copied into the temporary content before the scene is loaded by name.
  for (const std::string& name : ListFiles(source)) content.Write(name, ReadFile(source / name));
  std::filesystem::current_path(ISLAND_BINARY_DIR);
  // Removes a picture left by an earlier run, so that the one decoded below can only come from
  // this run. It is no error if there is none.
  std::filesystem::remove("screenshots/gallery_large.png");

  const ScriptPlayer player(PlayScript::Parse("gallery.play", ReadFile(source / "gallery.play")));
  Scenes::Load("gallery.scene");
  ReportControlsInStatus();
  ASSERT_TRUE(StepUntil(Application::IsQuitting, /*realSecondsAllowed=*/100));
  ASSERT_EQ(player.Failure(), std::nullopt);

  // The tiles of sand meet between pixels; a seam would let the blue of the sea through.
  const Bitmap picture = Bitmap::Decode(ReadFile("screenshots/gallery_large.png"));
  // The camera is asked after the script has ended, so the picture must have been taken at the
  // size and view the script left behind.
  const Ptr<Camera> camera = Camera::Main();
  const Vec2i low = RoundToVec2i(camera->WorldToScreen({4.7f, -4.6f}).XY());
  const Vec2i high = RoundToVec2i(camera->WorldToScreen({8.5f, -3.4f}).XY());
  // The top and right edges are left out. Sand has at least as much red as blue, so any pixel with
  // more blue fails.
  for (int y = low.y; y < high.y; ++y) {
    for (int x = low.x; x < high.x; ++x) ASSERT_GE(picture.Pixel(x, y).r, picture.Pixel(x, y).b) << x << ", " << y;
  }
}

}  // namespace
}  // namespace engine
