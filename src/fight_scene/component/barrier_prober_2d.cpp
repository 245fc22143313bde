// The normal of the barrier a moving body presses against, sampled at most once a frame. While the body stays pressed
// against the same contacts, the chosen normal turns through them one step a frame, so that a body in a corner slides.
#include "fight_scene/component/barrier_prober_2d.h"
#include "display/physics/collider.h"
#include "display/physics/physics_body.h"
#include "engine/frame/frame.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace fight_scene::component {

DESCRIBE(BarrierProber2D, "Fight.Component");

namespace {
// Compares with a small tolerance, the sum of both differences, because normals may vary slightly
// between samples.
bool SameNormal(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) < 1e-5f; }
}  // namespace

void BarrierProber2D::OnFirstFrame() {
  m_Rigidbody2D = Owner()->FindComponent<PhysicsBody>();
  m_Collider2D = Owner()->FindComponent<Collider>();
  if (Ptr<Collider> collider = m_Collider2D.Get()) {
    collider->SetTrigger(false);
    collider->SetUsedByEffector(false);
  }
}

std::optional<Vec2> BarrierProber2D::GetNormal(Ptr<Collider>& normalCollider) {
  normalCollider = nullptr;
  if (!Enabled()) return std::nullopt;
  const auto frame = static_cast<int32_t>(engine::Frame::Count());
  // Later calls in a frame repeat the first answer; sampling again would turn the normal a second
  // time.
  if (m_FrameCount == frame) {
    normalCollider = m_NormalCollider2D.Get();
    return m_Normal;
  }
  // Last frame's choice is saved before the reset, since the steps below start from it. With no
  // contacts the normal stays empty.
  const std::optional<Vec2> previous = m_Normal;
  const Weak<Collider> previousCollider = m_NormalCollider2D;
  m_Normal.reset();
  m_NormalCollider2D.Reset();
  m_LastContactPoint2DList = m_ContactPoint2DList;
  Ptr<Collider> own = m_Collider2D.Get();
  m_ContactPoint2DList = own ? own->ContactPoints() : std::vector<ContactPoint>{};
  const auto& contacts = m_ContactPoint2DList;
  const size_t n = contacts.size();
  auto take = [&](size_t i) {
    m_Normal = contacts[i].normal;
    m_NormalCollider2D = contacts[i].other;
  };
  if (n == 1 || (n >= 2 && !previous)) {
    take(0);
  } else if (n >= 2) {
    size_t found = n;
    for (size_t i = 0; i < n; ++i) {
      if (SameNormal(contacts[i].normal, *previous)) {
        found = i;
        break;
      }
    }
    // The body no longer touches the surface chosen before, so the choice starts over at the first
    // contact.
    if (found == n) {
      take(0);
    } else {
      // Unchanged means the same number of contacts with the same normals in the same order.
      bool unchanged = m_LastContactPoint2DList.size() == n;
      for (size_t i = 0; unchanged && i < n; ++i)
        unchanged = SameNormal(contacts[i].normal, m_LastContactPoint2DList[i].normal);
      if (unchanged) {
        // With three contacts the choice runs 0, 1, 2 and back to 0, one step per sampled frame.
        take((found + 1) % n);
      } else {
        // The contacts have changed but the old normal is still among them: it is held for this
        // frame and turns only once they settle.
        m_Normal = previous;
        m_NormalCollider2D = previousCollider;
      }
    }
  }
  m_FrameCount = frame;
  normalCollider = m_NormalCollider2D.Get();
  return m_Normal;
}

// m_FrameCount is left alone, so a frame already sampled keeps answering none. The next sample has
// no previous normal and takes the first contact.
void BarrierProber2D::ResetNormal() {
  m_Normal.reset();
  m_NormalCollider2D.Reset();
}

}  // namespace fight_scene::component
