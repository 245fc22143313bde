// Renderers that act on scene objects: mirrored buildings, groups of components, and form objects over world points.
#include "binding/renderer/renderer.h"
#include "binding/renderer/transform.h"
#include "display/render/components/camera.h"
#include "display/render/screen.h"
#include "engine/frame/routine.h"
#include "forms/form/form_manager.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

/// Mirrors the targets along x while their entity's OVERTURN_X is set. The targets turn together, so the first one that
/// already has the wanted scale ends the pass: it and those after it are left alone.
class DRBuildingXOverturn : public WithSourceType<DRTransform, Int64> {
  REFLECTED(DRBuildingXOverturn);

  Input<Int64> dataProvider;
  std::vector<Weak<Transform>> targetTransforms;

  std::optional<std::vector<Vec3>> m_LastScale;

  void OnFirstFrame() override {
    m_LastScale.emplace();
    for (const Weak<Transform>& target : targetTransforms) {
      m_LastScale->push_back(target ? target->LocalScale() : Vec3::One());
    }
    DRTransform::OnFirstFrame();
  }

  Ptr<Object> Overturn() const {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    const Ref<Entity> entity = logic ? logic->GetEntity(*dataProvider) : nullptr;
    return entity ? entity->DynamicPropertyMap()->GetItem(logic::DynamicPropertyCode::OVERTURN_X) : nullptr;
  }

  void Initialize() override {
    Watch(dataProvider);
    RegisterChangeEvent(Overturn());
  }
  void OnValueChange() override { Execute(); }

  void Execute() override {
    if (!m_LastScale) return;
    const Ptr<Boolean> overturn = As<Boolean>(Overturn());
    const bool mirrored = overturn && overturn->Value();
    for (size_t i = 0; i < targetTransforms.size() && i < m_LastScale->size(); ++i) {
      const Ptr<Transform> target = targetTransforms[i].Get();
      if (!target) continue;
      const Vec3 scale = target->LocalScale();
      const Vec3 wanted{mirrored ? -std::abs(scale.x) : std::abs(scale.x), scale.y, scale.z};
      if (wanted == (*m_LastScale)[i]) break;
      (*m_LastScale)[i] = wanted;
      target->SetLocalScale(wanted);
      TransformChanged(target);
    }
  }
};

DESCRIBE(DRBuildingXOverturn, "Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "实体唯一编号")
    .Field(FIELD(targetTransforms), "目标节点");

/// Switches several components on or off together.
class DRComponentEnableMultiple : public RendererOf<Boolean> {
  REFLECTED(DRComponentEnableMultiple);

  std::vector<Weak<Component>> targetComponent;
  bool hideOnDefault = true;

  void OnCreated() override {
    if (hideOnDefault) Apply(false);
    RendererOf::OnCreated();
  }
  void Execute() override { Apply(*dataProvider); }

  void Apply(bool enabled) {
    for (const Weak<Component>& target : targetComponent) {
      if (target && !Is<Transform>(target)) target->SetEnabled(enabled);
    }
  }
};

DESCRIBE(DRComponentEnableMultiple, "Tarnwick.DataRenderer")
    .Field(FIELD(targetComponent), "目标组件")
    .Field(FIELD(hideOnDefault), "默认隐藏");

/// Keeps a form object over the screen point of a world position, in form units and shifted by `offset`, every frame.
class DRTransformPositionForScreenPosition : public WithSourceType<DRTransform, Vector2, Vector3> {
  REFLECTED(DRTransformPositionForScreenPosition);

  static constexpr float kMovedBy = 0.005f;

  Input<> dataProvider;
  Weak<Transform> targetTransform;
  Vec2 offset;
  bool initializeOnEnable = false;

  /// What it last applied or found; forgotten when something else moves the target.
  std::optional<Vec3> m_LastPosition;
  RoutineHandle m_Follow;

  void OnFirstFrame() override {
    if (targetTransform) m_LastPosition = targetTransform->Position();
    DRTransform::OnFirstFrame();
  }
  void OnDisabled() override {
    DRTransform::OnDisabled();
    if (initializeOnEnable) m_LastPosition.reset();
  }

  void Initialize() override { Watch(dataProvider); }
  void OnValueChange() override { Execute(); }
  void Dispose() override { m_Follow.Stop(); }

  void Execute() override {
    if (!targetTransform || !Camera::Main()) return;
    const Ptr<Object> value = dataProvider.Value();
    Vec3 point;
    if (const Ptr<Vector2> flat = As<Vector2>(value)) {
      point = {flat->Value().x, flat->Value().y, 0};
    } else if (const Ptr<Vector3> solid = As<Vector3>(value)) {
      point = solid->Value();
    } else {
      return;
    }
    // Measured in the plane, as the transform renderers measure a drift.
    if (m_LastPosition && Distance(targetTransform->Position().XY(), m_LastPosition->XY()) >= kMovedBy) {
      m_LastPosition.reset();
    }
    m_Follow.Stop();
    m_Follow = StartRoutine(Follow(point));
  }

  Routine Follow(Vec3 point) {
    co_await Wait::NextFrame();
    while (const Ptr<Camera> camera = Camera::Main()) {
      const Vec3 screen = camera->WorldToScreen(point);
      const Vec2 size{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
      const Vec2 centred{(screen.x - 0.5f * size.x) / size.x, (screen.y - 0.5f * size.y) / size.y};
      const Vec2 placed{centred.x * FormManager::Resolution.x + offset.x,
                        centred.y * FormManager::Resolution.y + offset.y};
      const Vec3 position{placed.x, placed.y, 0};
      if (targetTransform && !(m_LastPosition && *m_LastPosition == position)) {
        targetTransform->SetPosition(position);
        TransformChanged(targetTransform.Get());
        m_LastPosition = position;
      }
      co_await Wait::NextFrame();
    }
  }
};

DESCRIBE(DRTransformPositionForScreenPosition, "Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "世界坐标")
    .Field(FIELD(targetTransform), "目标节点")
    .Field(FIELD(offset), "偏移")
    .Field(FIELD(initializeOnEnable), "启用时重新定位");

}  // namespace project
