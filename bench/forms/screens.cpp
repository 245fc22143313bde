#include <chrono>
#include <thread>

#include "engine/frame/frame.h"
#include "engine/frame/waiting.h"
#include "forms/common.h"
#include "forms/ui_extension/scroll_view.h"
#include "support/figure.h"
#include "support/forms/form_fixture.h"

namespace forms {
namespace {

class ScreenBench : public FormTest {
 public:
  ScreenBench() {
    StartForms();
    content.Write("list.template", R"({
      "components": {"RectTransform": {"sizeDelta": [400, 600]}, "ScrollView": {"m_Item": "Content/Item"},
                     "UI.ScrollRect": {"content": "Content", "horizontal": false}},
      "children": {"Content": {
        "components": {"RectTransform": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1]}},
        "children": {"Item": {"components": {"Image": {}}}}}}})");
  }

  Ptr<ScrollView> AddList(int entries) {
    const Ptr<ScrollView> view = AssetManager::InstantiateAsset("list", root)->FindComponent<ScrollView>();
    view->ReloadData(entries);
    Step();
    return view;
  }

  /// A frame at each of many places: from the top, the middle and the end, down by a few rows.
  static void ScrollAbout(ScrollView& view) {
    const float range = view.GetScrollRect()->content->Size().y - 600;
    for (const float start : {0.f, std::floor(range / 200) * 100, range - 500}) {
      for (float offset = 0; offset <= 500; offset += 25) {
        view.JumpToDestination({0, start + offset});
        Frame::Step();
      }
    }
  }

  /// Groves of ten objects.
  std::string WriteScene(int objects) {
    std::string trees, groves;
    for (int i = 1; i < 10; ++i) trees += Format(R"({0}"Tree#{1}": {{"position": [{1}, 0]}})", i > 1 ? "," : "", i);
    for (int i = 0; i < objects / 10; ++i) {
      groves += Format(R"({0}"Grove#{1}": {{"children": {{)", i > 0 ? "," : "", i) + trees + "}}";
    }
    const std::string name = Format("wood{0}.scene", objects);
    content.Write(name, R"({"objects": {)" + groves + "}}");
    return name;
  }

  /// Until what the reading kept is released as well, so that no part of one scene's release falls in the next
  /// load, of the other size, or meets its reading in the allocator. The processor time of every thread: a large file
  /// is parsed on a thread of its own while the main thread steps frames, and each frame pauses as a game's does
  /// before the next, so that the main thread neither spins meanwhile nor takes a processor from the parse.
  static double LoadAndUnload(const std::string& scene) {
    AssetManager& assets = *AssetManager::Instance();
    return bench::ProcessorSeconds([&] {
      for (assets.LoadScene(scene); assets.SceneIsLoading(scene);) PausedStep();
      for (assets.UnloadScene(scene); assets.SceneIsUnloading(scene) || StillWaiting();) PausedStep();
    });
  }

  static void PausedStep() {
    Frame::Step();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }

  static bool StillWaiting() {
    return std::ranges::any_of(Waiting::List(), [](const std::string& entry) { return !Waiting::IsRecurring(entry); });
  }

 private:
  void TestBody() override {}
};

}  // namespace

FIGURE("scroll.objects", 1) {
  ScreenBench screens;
  const auto objectsFor = [&](int entries) {
    const Ptr<ScrollView> view = screens.AddList(entries);
    ScreenBench::ScrollAbout(*view);
    return static_cast<double>(view->GetScrollRect()->content->Owner()->ChildCount());
  };
  return objectsFor(100'000) / objectsFor(100);
}

FIGURE("scroll.move", 2) {
  ScreenBench screens;
  const Ptr<ScrollView> many = screens.AddList(100'000), few = screens.AddList(1'000);
  return Ratio([&] { ScreenBench::ScrollAbout(*many); }, [&] { ScreenBench::ScrollAbout(*few); });
}

FIGURE("asset.scene", 13) {
  ScreenBench screens;
  const std::string large = screens.WriteScene(10'000), small = screens.WriteScene(1'000);
  return RatioOfTimes([&] { return ScreenBench::LoadAndUnload(large); },
                      [&] { return ScreenBench::LoadAndUnload(small); });
}

}  // namespace forms
