#include "binding/provider/storage/storage.h"
#include "display/render/components/camera.h"
#include "display/render/components/mesh_renderer.h"
#include "engine/frame/frame.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/illegal_area.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "support/binding/binding_test.h"
#include "support/figure.h"

namespace project {
namespace {

constexpr Vec2 kYardCell{1, 0.5f};

/// Build mode, over a camera in the current scene.
struct BuildMode : binding::BindingTest {
  BuildMode() {
    SetUp();
    BuildDisplayForIsometric::SetEditState(Boolean::New(true));
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    view->AddComponent<Camera>();
    SceneManager::SetCurrentScene(view->GetScene()->Handle());
  }
  ~BuildMode() override {
    BuildDisplayForIsometric::SetEditState(nullptr);
    TearDown();
  }
  void TestBody() override {}
};

template <class Footprint>
Ptr<Footprint> AddFootprint(const char* name, Vec3 at) {
  const Ptr<SceneObject> object = SceneObject::Create(name);
  object->GetTransform()->SetPosition(at);
  return object->AddComponent<Footprint>([](Footprint& footprint) {
    footprint.gridSize = kYardCell;
    footprint.size = {2, 2};
  });
}

/// `count` buildings of 2 by 2 cells in rows of 40, three free cells between neighbours, and a new one with its
/// overlay that a finger drags along the first row, half a cell a frame.
class Yard {
 public:
  explicit Yard(int count) {
    for (int i = 0; i < count; ++i) {
      const Vec2i cell{(i % 40) * 5, (i / 40) * 5};
      m_Placed.push_back(AddFootprint<BuildMultipleGridForIsometric>(
                             "Building", {(cell.x - cell.y) * kYardCell.x, (cell.x + cell.y) * kYardCell.y, 0})
                             ->Owner());
    }
    m_Dragged = AddFootprint<BuildMultipleGridForIsometric>("New", {})->Owner();
    m_Overlay = m_Dragged->AddComponent<BuildGridIllegalAreaForBuild>([](BuildGridIllegalAreaForBuild& overlay) {
      overlay.statusStorage = binding::AddBound<binding::DPStorage>("DPStorageForBool");
    });
    engine::Frame::Step();
    engine::Frame::Step();
  }
  ~Yard() {
    for (const Ptr<SceneObject>& object : m_Placed) DestroyNow(object);
    DestroyNow(m_Dragged);
    engine::Frame::Step();
  }

  /// A frame in which the building has moved on by half a cell; says whether it stands where it may not.
  bool DragFrame() {
    ++m_Step;
    const float along = static_cast<float>(m_Step % 120) * 0.5f;
    m_Dragged->GetTransform()->SetPosition({along * kYardCell.x, along * kYardCell.y, 0});
    engine::Frame::Step();
    return Cast<Boolean>(m_Overlay->statusStorage->Value())->Value();
  }

 private:
  std::vector<Ptr<SceneObject>> m_Placed;
  Ptr<SceneObject> m_Dragged;
  Ptr<BuildGridIllegalAreaForBuild> m_Overlay;
  int m_Step = 0;
};

/// One yard at a time, so that the other's buildings are not in the way.
double SecondsToDrag(int buildings) {
  Yard yard(buildings);
  int blocked = 0;
  for (int i = 0; i < 120; ++i) blocked += yard.DragFrame();
  if (blocked == 0 || blocked == 120) throw Error(Format("the building was blocked {0} times of 120", blocked));
  return bench::RunningSeconds([&] {
    for (int i = 0; i < 60; ++i) yard.DragFrame();
  });
}

// A frame of dragging a building with its overlay among 1,000 placed ones, over one among 100.
FIGURE("build.drag", 3) {
  BuildMode mode;
  return RatioOfTimes([] { return SecondsToDrag(1'000); }, [] { return SecondsToDrag(100); });
}

}  // namespace
}  // namespace project
