#include "binding/provider/storage/storage.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/isometric/build/placement_markers.h"

namespace project {

/// Shifts a decoration's render each time the decoration is mirrored, by the shift of the building-render flip beside
/// its storage, and back at the next mirroring.
class BuildRenderOverturnOffsetForDecorationBuildRenderOverturnOffset : public Component {
  REFLECTED(BuildRenderOverturnOffsetForDecorationBuildRenderOverturnOffset);

 protected:
  void OnCreated() override {
    if (const Ptr<tarnwick::DPStorageForInt64> storage = FindInParents<tarnwick::DPStorageForInt64>()) {
      const Ptr<SceneObject> parent = storage->Owner()->Parent();
      if (const Ptr<BuildRenderOverturnOffset> flip =
              parent ? parent->FindInChildren<BuildRenderOverturnOffset>() : nullptr) {
        m_BuildGrid = flip->buildGrid;
        m_Offset = flip->offset;
      }
    }
    m_Scale = GetTransform()->LocalScale();
    Step();
  }
  void OnFirstFrame() override { Step(); }
  void OnUpdate() override { Step(); }

 private:
  /// The engine's vector tolerance: a smaller change of scale is no mirroring.
  static constexpr float kUnscaled = 9.9999994e-11f;

  void Step() {
    const Vec3 scale = GetTransform()->LocalScale();
    if ((scale - m_Scale).LengthSquared() < kUnscaled || !m_BuildGrid) return;
    m_Scale = scale;
    GetTransform()->SetLocalPosition(GetTransform()->LocalPosition() + Vec3{m_Offset.x, m_Offset.y, 0});
    m_Offset = -m_Offset;
    if (const Ptr<SpriteBase> sprite = Owner()->FindComponent<SpriteBase>()) sprite->ResetPosition();
  }

  Vec3 m_Scale;
  Weak<Component> m_BuildGrid;
  Vec2 m_Offset;
};

DESCRIBE(BuildRenderOverturnOffsetForDecorationBuildRenderOverturnOffset, "Project.Runtime.Scene");

}  // namespace project
