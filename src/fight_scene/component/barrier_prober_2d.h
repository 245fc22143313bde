#pragma once

#include <optional>

#include "display/physics/contact.h"
#include "engine/scene/component.h"
#include "fight_scene/common.h"

namespace display {
class PhysicsBody;
}  // namespace display

namespace fight_scene::component {

/// Needs a 2D collider, which it makes solid, and a body.
class BarrierProber2D : public Component {
  REFLECTED(BarrierProber2D);

 public:
  /// The barrier's normal this frame, or none without contact; `normalCollider` is the barrier.
  std::optional<Vec2> GetNormal(Ptr<Collider>& normalCollider);
  /// Forgets the barrier: none for the rest of this frame, and the next starts afresh.
  void ResetNormal();
  Ptr<display::PhysicsBody> Rigidbody2D() const { return m_Rigidbody2D.Get(); }
  Ptr<Collider> Collider2D() const { return m_Collider2D.Get(); }
  const std::vector<ContactPoint>& ContactPoint2DList() const { return m_ContactPoint2DList; }

 protected:
  void OnFirstFrame() override;

 private:
  std::vector<ContactPoint> m_ContactPoint2DList;
  std::vector<ContactPoint> m_LastContactPoint2DList;
  int32_t m_FrameCount = -1;
  std::optional<Vec2> m_Normal;
  Weak<Collider> m_NormalCollider2D;
  Weak<Collider> m_Collider2D;
  Weak<display::PhysicsBody> m_Rigidbody2D;
};

}  // namespace fight_scene::component
