// What the scene shows: whether a renderer is on screen, the entities shown in a scene, and the landing boat's trip.
#include "binding/base/data_provider_of.h"
#include "display/render/components/camera.h"
#include "display/render/components/renderer.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene.h"
#include "project/player_control/landing_boat_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/scenes.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

/// Whether a renderer's bounds, scaled, touch the main camera's view, scaled; looked at every frame. Without a
/// renderer, a size or a camera it counts as in view.
class DPInViewForRenderer : public DataProviderOf<Boolean> {
  REFLECTED(DPInViewForRenderer);

 public:
  /// The test against the main camera's view, its half sizes scaled by the factors. False without a camera.
  static bool InView(const Bounds& bounds, float cameraX, float cameraY) {
    const Ptr<Camera> camera = Camera::Main();
    if (!camera) return false;
    // The camera is read once a frame for every instance.
    if (m_ViewPortFrameCount != Frame::Count()) {
      const Vec3 position = camera->GetTransform()->Position();
      const float halfHeight = camera->HalfHeight();
      m_ViewPort = {position.x, position.y, halfHeight * camera->Aspect(), halfHeight};
      m_ViewPortFrameCount = Frame::Count();
    }
    const auto& [x, y, halfWidth, halfHeight] = m_ViewPort;
    const Vec3 min = bounds.Min(), max = bounds.Max();
    return !(x + cameraX * halfWidth < min.x || x - cameraX * halfWidth > max.x || y + cameraY * halfHeight < min.y ||
             y - cameraY * halfHeight > max.y);
  }

 private:
  Weak<Renderer> renderer;
  Vec2 rangeRenderer{1, 1};
  Vec2 rangeCamera{1, 1};
  static inline std::array<float, 4> m_ViewPort{};
  static inline int64_t m_ViewPortFrameCount = -1;

  bool HasScene() const {
    const Ptr<Scene> scene = renderer ? renderer->GetScene() : nullptr;
    return scene && !scene->IsUnloading();
  }
  bool IsInView() const {
    Bounds bounds = renderer->WorldBounds();
    if (bounds.size.LengthSquared() < 9.9999994e-11f || !Camera::Main()) return true;
    bounds.size.x *= rangeRenderer.x;
    bounds.size.y *= rangeRenderer.y;
    return InView(bounds, rangeCamera.x, rangeCamera.y);
  }
  Ref<Object> Initialize() override { return Boolean::New(!HasScene() || IsInView()); }
  /// Written only on a change: every assignment, even of the same value, is announced to whoever records them.
  void OnUpdate() override {
    if (!HasScene()) return;
    const Ptr<Boolean> value = Result();
    if (!value) return;
    if (const bool inView = IsInView(); inView != value->Value()) value->SetValue(inView);
  }
};

DESCRIBE(DPInViewForRenderer, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/场景-渲染器是否在视野中")
    .Field(FIELD(renderer), "渲染器对象")
    .Field(FIELD(rangeRenderer), "渲染器大小计算比率")
    .Field(FIELD(rangeCamera), "相机可视范围比率");

/// The entities of a kind, or of every kind for 0, that are placed in a scene and shown there; as they are when it
/// initialises. None for a scene without a row.
class DPIsEntitiesShowInCurrentScene : public DataProviderOf<List<Entity>> {
  REFLECTED(DPIsEntitiesShowInCurrentScene);

  Input<Int64> sceneTidProvider;
  int64_t entityTid = 0;

  Ref<Object> Initialize() override {
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    const int64_t scene = sceneTidProvider.Or(0);
    if (!manager || !SceneTable::Get(scene)) return nullptr;
    std::vector<Ref<Entity>> shown;
    for (const auto& [uid, entity] : *manager->GetEntities()) {
      if (entityTid != 0 && entity->Tid() != entityTid) continue;
      const Ref<PropertyMap>& properties = entity->DynamicPropertyMap();
      const Ptr<Int64> placed = As<Int64>(properties->GetItem(logic::DynamicPropertyCode::SCENE_TID));
      const Ptr<Boolean> visible = As<Boolean>(properties->GetItem(logic::DynamicPropertyCode::SHOW_IN_SCENE));
      if (placed && placed->Value() == scene && visible && visible->Value()) shown.push_back(entity);
    }
    const Ref<List<Entity>> list = List<Entity>::New();
    list->AddItems(shown);
    return list;
  }
};

DESCRIBE(DPIsEntitiesShowInCurrentScene, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/Tarnwick-显示在当前场景的指定类型对象<uid>")
    .Relied(FIELD(sceneTidProvider), "场景编号")
    .Field(FIELD(entityTid), "目标对象编号");

/// A scene of the landing boat's trip; 0 without the landing boat.
class LandingBoatScene : public ComputedProvider<Int64> {
  REFLECTED(LandingBoatScene);

 protected:
  virtual int64_t Read(const LandingBoatManager& boat) const = 0;

 private:
  void Subscribe() override {
    if (const Ptr<LandingBoatManager> boat = LandingBoatManager::Instance()) {
      Listen(boat->LandingSceneChanged, &Self::OnLandingSceneChanged);
    }
  }
  void OnLandingSceneChanged() { Refresh(); }
  int64_t Compute() override {
    const Ptr<LandingBoatManager> boat = LandingBoatManager::Instance();
    return boat ? Read(*boat) : 0;
  }
};

DESCRIBE(LandingBoatScene, "Project.Tarnwick.DataProvider");

/// Where the landing boat goes.
class DPLandingBoatSceneId : public LandingBoatScene {
  REFLECTED(DPLandingBoatSceneId);

  int64_t Read(const LandingBoatManager& boat) const override { return boat.LandingSceneId(); }
};

DESCRIBE(DPLandingBoatSceneId, "Project.Tarnwick.DataProvider").Menu("数据提供器/登陆艇-登陆目标场景编号");

/// Where the landing boat set out from.
class DPLandingBoatStartSceneId : public LandingBoatScene {
  REFLECTED(DPLandingBoatStartSceneId);

  int64_t Read(const LandingBoatManager& boat) const override { return boat.LandingStartSceneId(); }
};

DESCRIBE(DPLandingBoatStartSceneId, "Project.Tarnwick.DataProvider").Menu("数据提供器/登陆艇-登陆起始场景编号");

}  // namespace project
