// Plays gallery.play against the gallery scene and its world page, really drawn. It leaves screenshots/gallery*.png
// and screenshots/world*.png in the build folder.

#include "base/system/files.h"
#include "display/behaviour/behaviour_tree.h"
#include "display/behaviour/task.h"
#include "display/behaviour/tree_variable.h"
#include "display/common.h"
#include "display/input/input.h"
#include "display/navigation/navigation_agent.h"
#include "display/navigation/navigation_surface.h"
#include "display/physics/composite_collider.h"
#include "display/play/script_player.h"
#include "display/tilemap/tilemap.h"
#include "display/tween/tween.h"
#include "display/ui/widgets/button.h"
#include "display/ui/widgets/dropdown.h"
#include "display/ui/widgets/input_field.h"
#include "display/ui/widgets/slider.h"
#include "engine/assets/scenes.h"
#include "engine/device/device.h"
#include "engine/frame/application.h"
#include "support/display/drawing_test.h"

namespace display {
namespace {

const Path kGalleryFolder = Path(ISLAND_SOURCE_DIR) / "tests/display/gallery";

/// The object at `path` in the scene, whose first name is that of a root.
Ptr<SceneObject> FindIn(Ptr<Scene> scene, std::string_view path) {
  const size_t slash = path.find('/');
  for (Ptr<SceneObject> root : scene->Roots()) {
    if (root->Name() != path.substr(0, slash)) continue;
    return slash == std::string_view::npos ? root : root->FindChild(path.substr(slash + 1));
  }
  return nullptr;
}

/// The corners of the last path that a walker planned.
std::vector<Vec3> s_Planned;

/// Builds the ground if no surface has it yet, plans a path to `target` and walks it at `speed` units a second.
/// It fails when there is no way there.
class WalkTo : public ActionTask {
  REFLECTED(WalkTo);

 public:
  Ref<TreeVec3> target = Make<TreeVec3>();
  Ref<TreeFloat> speed = Make<TreeFloat>(1.f);

 private:
  void OnStart() override {
    m_Corners.clear();
    m_Last = Tree()->Time();
    for (Ptr<NavigationSurface> surface : NavigationSurface::ActiveSurfaces()) {
      if (surface->HasData()) return;
    }
    for (Ptr<NavigationSurface> surface : NavigationSurface::ActiveSurfaces()) surface->BuildAsync();
  }

  TaskStatus OnTick() override {
    const double now = std::exchange(m_Last, Tree()->Time());
    const Ptr<Transform> walker = Owner()->GetTransform();
    if (m_Corners.empty()) {
      const auto surfaces = NavigationSurface::ActiveSurfaces();
      if (std::ranges::any_of(surfaces, [](Ptr<NavigationSurface> surface) { return surface->IsBuilding(); })) {
        return TaskStatus::Running;
      }
      const Ptr<NavigationAgent> agent = Owner()->FindComponent<NavigationAgent>();
      NavigationPath path;
      if (!agent->Warp(walker->Position()) || !agent->CalculatePath(target->Get(), path)) return TaskStatus::Failure;
      m_Corners = s_Planned = path.Corners();
      m_Next = 1;
    }
    float step = speed->Get() * static_cast<float>(Tree()->Time() - now);
    Vec3 at = walker->Position();
    while (m_Next < m_Corners.size()) {
      const Vec3 corner{m_Corners[m_Next].x, m_Corners[m_Next].y, at.z};
      const float left = Distance(at, corner);
      if (left > step) {
        at += (corner - at) * (step / left);
        break;
      }
      at = corner;
      step -= left;
      ++m_Next;
    }
    walker->SetPosition(at);
    return m_Next < m_Corners.size() ? TaskStatus::Running : TaskStatus::Success;
  }

  std::vector<Vec3> m_Corners;
  size_t m_Next = 0;
  double m_Last = 0;
};
DESCRIBE(WalkTo, "Test")
    .With(TaskDescription{"Plans a path round obstacles and walks it."})
    .Field(FIELD(target))
    .Field(FIELD(speed));

/// Writes `text` into the text at `path` in the tree's scene.
class ShowText : public ActionTask {
  REFLECTED(ShowText);

 public:
  std::string path;
  Ref<TreeString> text = Make<TreeString>();

 private:
  TaskStatus OnTick() override {
    const Ptr<SceneObject> shown = FindIn(Owner()->GetScene(), path);
    if (!shown) return TaskStatus::Failure;
    shown->FindComponent<UIText>()->SetText(text->Get());
    return TaskStatus::Success;
  }
};
DESCRIBE(ShowText, "Test").Field(FIELD(path)).Field(FIELD(text));

class GalleryTest : public DrawingTest {
 protected:
  GalleryTest() : DrawingTest(1280, 720) {
    std::filesystem::current_path(ISLAND_BINARY_DIR);
    Device::SetContentFolder(kGalleryFolder / "content");
    form = Scenes::Load("gallery")->Roots().back();
  }
  ~GalleryTest() override { Tweens::Clear(); }

  /// The World button hides the gallery and opens the world page, whose Back button closes it again. What the page
  /// shows as it closes is kept for the checks.
  void OpenWorldOnClick() {
    const std::vector<Ptr<SceneObject>> gallery = form->GetScene()->Roots();
    form->FindChild("Pictures/World")->FindComponent<Button>()->OnClick.Add([=, this] {
      for (Ptr<SceneObject> root : gallery) root->SetActive(false);
      const Ptr<Scene> world = Scenes::Load("world");
      const Ptr<Transform> sign = FindIn(world, "Island/Sign")->GetTransform();
      // Up by a quarter and back, again and again.
      const Curve pulse{{{0, 0}, {0.5f, 1}, {1, 0}}};
      const Ref<Tween> tween = Tweens::ScaleLocal(sign, {1.25f, 1.25f, 1}, 1.2f);
      tween->SetEase(pulse).OnComplete([tween = Weak<Tween>(tween)] { tween->Restart(); });
      FindIn(world, "Page/Bar/Back")->FindComponent<Button>()->OnClick.Add([=, this] {
        walkerAt = FindIn(world, "Island/Walker")->GetTransform()->Position();
        cameraAt = Camera::Main()->GetTransform()->Position();
        signScale = sign->LocalScale();
        const Ptr<SceneObject> land = FindIn(world, "Island/Land");
        mergedOutlines = land->FindComponent<CompositeCollider>()->GetPaths().size();
        const Ptr<Tilemap> tilemap = land->FindComponent<Tilemap>();
        for (int32_t x = 0; x < 16; ++x) {
          for (int32_t y = 0; y < 16; ++y) {
            const bool shore = x == 0 || y == 0 || x == 15 || y == 15;
            (shore ? shoreSprites : inlandSprites).insert(tilemap->GetSprite({x, y, 0})->Name());
          }
        }
        Scenes::UnloadAsync(world);
        for (Ptr<SceneObject> root : gallery) root->SetActive(true);
      });
    });
  }

  void Report(std::string_view what) const {
    const Ptr<UIText> status = form->FindChild("Text/Status")->FindComponent<UIText>();
    status->SetText(Format("{0}{1}; ", status->Text(), what));
  }

  template <class Control>
  void ReportChangesOf(std::string name) const {
    const Ptr<Control> control = form->FindChild("Controls/" + name)->FindComponent<Control>();
    control->OnValueChanged.Add([=, this](auto value) { Report(Format("{0} {1}", name, value)); });
  }

  void ReportClicks() const {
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
    const Vec2i pixel = FloorToVec2i(rect->LocalToScreen(rect->LocalRect().Min() + rect->Size() * fraction));
    return screen.Pixel(pixel.x, pixel.y);
  }

  Weak<SceneObject> form;
  Vec3 walkerAt, cameraAt, signScale;
  size_t mergedOutlines = 0;
  std::set<std::string> shoreSprites, inlandSprites;
};

TEST_F(GalleryTest, EveryControlWorksAndEveryPictureIsDrawn) {
  ReportClicks();
  OpenWorldOnClick();
  ReportChangesOf<Toggle>("Music");
  ReportChangesOf<Dropdown>("Island");
  std::string name;
  form->FindInChildren<InputField>()->OnValueChanged.Add([&](const std::string& text) { name = text; });
  const ScriptPlayer player(PlayScript::Parse("gallery.play", ReadFile(kGalleryFolder / "gallery.play")));
  ASSERT_TRUE(StepUntil(Application::IsQuitting, 100));
  ASSERT_EQ(player.Failure(), std::nullopt);
  EXPECT_EQ(form->FindInChildren<Slider>()->Value(), 7);
  EXPECT_EQ(name, "小明 Ming");

  // The island is one outline; sand lines its shore and the noise picks every kind of grass inland.
  EXPECT_EQ(mergedOutlines, 1u);
  EXPECT_THAT(shoreSprites, testing::ElementsAre("shore"));
  EXPECT_THAT(inlandSprites, testing::ElementsAre("flowers", "grass", "meadow"));
  // The walker planned round the rock and reached the far side; the camera followed it until the view met the shore.
  ASSERT_GT(s_Planned.size(), 2u);
  EXPECT_TRUE(std::ranges::any_of(s_Planned, [](Vec3 corner) { return std::abs(corner.y) > 0.3f; }));
  EXPECT_LT(Distance(walkerAt.XY(), Vec2{4, 0}), 0.05f);
  // The view, 16:9 and 3 high, fits the island's diamond (8 by 4 from the middle) with its centre 2.33 right at most.
  EXPECT_NEAR(cameraAt.x, 8 * (1 - 1.5f / 4) - 1.5f * 16 / 9, 0.1f);
  EXPECT_LT(cameraAt.x, walkerAt.x - 1);
  EXPECT_NE(signScale.x, 1);
  EXPECT_FALSE(Scenes::Find("world")) << "the page was closed";

  constexpr Rgba32 kPaper{255, 248, 231, 255}, kFruit{229, 72, 77, 255};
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
  const Bitmap screen = DrawFrame();
  for (const auto& [swatch, at, color] : probes) {
    EXPECT_THAT(PixelOf(screen, Format("Pictures/Grid/{0}/Picture", swatch), at), IsAbout(color)) << swatch;
  }

  // Across the slices of a panel, below its contents, nothing shows through.
  for (float x = 0.02f; x < 0.98f; x += 0.001f) ASSERT_THAT(PixelOf(screen, "Text", {x, 0.022f}), IsAbout(kPaper)) << x;

  // The tiles of sand meet between pixels; a seam would let the blue of the sea through.
  const Vec2i low = RoundToVec2i(Camera::Main()->WorldToScreen({-6.35f, -3.43f}).XY());
  const Vec2i high = RoundToVec2i(Camera::Main()->WorldToScreen({-5.14f, -2.85f}).XY());
  for (int y = low.y; y < high.y; ++y) {
    for (int x = low.x; x < high.x; ++x) ASSERT_GE(screen.Pixel(x, y).r, screen.Pixel(x, y).b) << x << ", " << y;
  }
}

}  // namespace
}  // namespace display
