// A world map's grid over a canvas, with islands laid out by a free scroll view.
#pragma once

#include "binding/provider/general/reference.h"
#include "engine/assets/template.h"
#include "forms/ui_extension/scroll_view_for_free.h"
#include "project/common.h"
#include "project/map/map_grid.h"
#include "support/binding/binding_test.h"
#include "support/display/ui_test.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/memory_tasks.h"
#include "support/rules/tables.h"

namespace project {

constexpr display::Rgba32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255};

/// Quarters: red lower left, green lower right, blue upper left, yellow upper right.
inline Ref<Texture> Atlas() {
  display::Bitmap pixels(4, 4);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 4; ++y) pixels.SetPixel(x, y, y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kYellow));
  }
  return Make<Texture>(std::move(pixels));
}

/// A test of the tasks, with a canvas for the map.
class TaskTestOnCanvas : public orvanta::TaskTest {
 protected:
  const Weak<Canvas> canvas = display::AddCanvas();
};

template <class Base>
class MapGridFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    InstallGameContent("table IslandTable\ntable IslandAreaTable\n");
  }

  /// The manager, over a scroll view of the islands if given: it listens to the view it has at its first frame.
  Ptr<MapGridManager> AddManager(Vec2 contentSize, Ptr<forms::ScrollViewForFree> view = nullptr) {
    const Ptr<RectTransform> grid = display::AddRect(this->canvas, "Grid", {}, contentSize);
    const Ptr<MapGridManager> manager = SceneObject::Create("Map")->AddComponent<MapGridManager>();
    manager->cellSize = {20, 20};
    manager->textureCellSize = {20, 20};
    manager->textureCount = 4;
    manager->content = grid;
    manager->textureAtlas = Atlas();
    manager->scrollViewBase = view;
    engine::StepFrames();
    return manager;
  }
  /// A free scroll view over the grid whose items stand where given and name the given islands.
  Ptr<forms::ScrollViewForFree> AddIslands(std::vector<std::pair<Tid, Vec2>> islands) {
    this->files.Write("islands.template",
                      Format(R"({{"components": {{"RectTransform": {{"sizeDelta": [100, 60]}},
        "UI.ScrollRect": {{"content": "Content"}}, "{0}": {{"m_Item": "Content/Item"}}}},
      "children": {{"Content": {{"components": {{"RectTransform": {{"sizeDelta": [100, 60]}}}},
        "children": {{"Item": {{"components": {{"RectTransform": {{}}, "{1}": {{}}}}}}}}}}}}}})",
                             TypeOf<forms::ScrollViewForFree>().FullName(), TypeOf<MapItemHelper>().FullName()));
    const Ptr<forms::ScrollViewForFree> view = engine::Assets::Require<engine::Template>("islands")
                                                   ->Instantiate(this->canvas->Owner())
                                                   ->template FindComponent<forms::ScrollViewForFree>();
    view->ItemUpdate.Add([islands](Ptr<forms::ScrollViewBase>, Ptr<SceneObject> item, int32_t number) {
      const auto& [tid, at] = islands.at(static_cast<size_t>(number - 1));
      const Ptr<binding::DPReference> reference = item->FindOrAddComponent<binding::DPReference>();
      reference->SetDataProvider(binding::Given(Int64::New(tid)));
      item->FindComponent<MapItemHelper>()->islandTid = reference;
      item->GetTransform()->SetLocalPosition({at.x, at.y, 0});
    });
    engine::StepFrames();
    view->ReloadData(static_cast<int32_t>(islands.size()));
    return view;
  }

  engine::TempContent files;
};
using MapGridTest = MapGridFixture<display::UITest>;
using MapGridLocks = MapGridFixture<TaskTestOnCanvas>;

}  // namespace project
