#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Marks the 2D collider beside it with an interaction tag id, and keeps every enabled tag in `All`.
class InteractionTag : public Component {
  REFLECTED(InteractionTag);

 public:
  /// The tag id, one of the game's tag definitions.
  int64_t interactionTagId = 0;

  int64_t Tag() const { return interactionTagId; }
  void SetTag(int64_t tag) { interactionTagId = tag; }
  /// Every enabled tag whose object has a 2D collider, in order of enabling. Main thread.
  static const std::vector<Weak<InteractionTag>>& All();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

/// Turns walkable ground, authored as filled polygon colliders, into a border that bodies inside cannot cross.
class GroundForOverlook : public Component {
  REFLECTED(GroundForOverlook);

 public:
  /// A closed band of `width` along one closed outline (no repeated last point): the outline, its first point again,
  /// an offset copy, and that copy's first point again.
  static std::vector<Vec2> PolygonBorder(const std::vector<Vec2>& polygon, float width);

  Ptr<SceneObject> Ground() const { return m_Ground.Get(); }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Weak<SceneObject> m_Ground;
};

}  // namespace project
