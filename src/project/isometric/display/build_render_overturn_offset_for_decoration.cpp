#include "binding/provider/storage/storage.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/isometric/display/placement_markers.h"

namespace project {

/// Shifts a decoration's render each time the decoration is mirrored, by the shift of the building-render flip beside
/// its storage, and back at the next mirroring.
class BuildRenderOverturnOffsetForDecorationBuildRenderOverturnOffset : public Component {
  REFLECTED(BuildRenderOverturnOffsetForDecorationBuildRenderOverturnOffset);

 protected:
  void OnCreated() override {
    if (const Ptr<binding::DPStorageForInt64> storage = FindInParents<binding::DPStorageForInt64>()) {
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
  void Step() { TurnOverOnMirror(*this, m_Scale, m_BuildGrid, m_Offset); }

  Vec3 m_Scale;
  Weak<Component> m_BuildGrid;
  Vec2 m_Offset;
};

DESCRIBE(BuildRenderOverturnOffsetForDecorationBuildRenderOverturnOffset, "Project.Runtime.Scene");

}  // namespace project
