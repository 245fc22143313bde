// Snaps an object onto the cell lattice of its scene's build area.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Puts its object, or the point `offsetTransform` marks on it, on the nearest vertex of the build area of its tag, and
/// aligns the alignments below it along with it. Until its scene's area exists it tries again at the end of each frame.
/// Main thread.
class BuildGridAlignmentForIsometric : public Component {
  REFLECTED(BuildGridAlignmentForIsometric);

 public:
  /// Aligns once; `force` aligns again.
  void Alignment(bool force);
  bool Initialized() const { return m_Initialized; }

  /// Names the build area.
  int64_t interactionTagId = 0;
  /// A child whose local position is the point that goes on the vertex.
  Weak<SceneObject> offsetTransform;

 protected:
  void OnCreated() override;
  void OnFirstFrame() override { Alignment(false); }

 private:
  bool m_Initialized = false;
};

}  // namespace project
