/*
 * Keeps the list of enabled virtual cameras and works out where each wants the real camera. An
 * update takes the lens, then the damped body position, then the rotation, and last the confiner's
 * correction, which needs the lens and raw position already in the state. The previous position
 * carries the damping from one update to the next.
 */
#include "display/camera/virtual_camera.h"

#include "display/camera/confiner.h"
#include "display/render/components/camera.h"

namespace display {
namespace {

std::vector<Weak<VirtualCameraBase>> s_Running;

/// The share of `gap` to close in `deltaTime`, so that all but a hundredth of it is closed in `time`.
float Damped(float gap, float time, float deltaTime) {
  // A time of zero means no damping, and must not reach the division below.
  if (time <= 0 || deltaTime <= 0) return gap;
  constexpr float kLogOfHundred = 4.60517f;
  // With a gap of 10, a time of 1 and steps of 0.5, the first step closes 9 and the second 0.9,
  // leaving 0.1. The exponential makes the result independent of how the time is split into
  // frames.
  return gap * (1 - std::exp(-kLogOfHundred * deltaTime / time));
}

}  // namespace

DESCRIBE(Lens, "Engine").Field(FIELD(orthographicSize));
DESCRIBE(VirtualCameraBase, "Engine").Field(FIELD(priority));
DESCRIBE(Transposer, "Engine").Field(FIELD(followOffset)).Field(FIELD(damping));
DESCRIBE(VirtualCamera, "Engine").Field(FIELD(follow)).Field(FIELD(lookAt)).Field(FIELD(lens));

std::vector<Ptr<VirtualCameraBase>> VirtualCameraBase::Running() {
  std::vector<Ptr<VirtualCameraBase>> running;
  for (const Weak<VirtualCameraBase>& camera : s_Running) {
    if (camera) running.push_back(camera);
  }
  return running;
}

void VirtualCameraBase::OnEnabled() {
  // Erasing first keeps one entry per camera and moves a re-enabled one to the end, where it wins
  // among equal priorities.
  std::erase_if(s_Running, [&](const Weak<VirtualCameraBase>& camera) { return !camera || camera.Is(this); });
  s_Running.emplace_back(this);
}

void VirtualCameraBase::OnDisabled() {
  std::erase_if(s_Running, [&](const Weak<VirtualCameraBase>& camera) { return !camera || camera.Is(this); });
}

void VirtualCamera::UpdateCameraState(Vec3 worldUp, float deltaTime) {
  const Ptr<Transform> transform = GetTransform();
  m_State.lens = lens;
  m_State.referenceUp = worldUp;
  const Vec3 position = BodyPosition(deltaTime);
  // The transform gets the uncorrected position, so the confiner's push never feeds back into the
  // next update.
  if (position != transform->Position()) transform->SetPosition(position);
  m_State.rawPosition = position;
  m_State.rotation = transform->Angles();
  ApplyExtensions();
}

Vec3 VirtualCamera::BodyPosition(float deltaTime) {
  const Ptr<Transform> target = follow;
  const Ptr<Transposer> body = GetTransposer();
  if (!target || !body || !body->Enabled()) {
    // Forgetting the previous position makes the next follow start on its target, without a glide.
    m_HasPrevious = false;
    return GetTransform()->Position();
  }
  const Vec3 wanted = target->Position() + body->followOffset;
  const Vec3 from = m_HasPrevious ? m_Previous : wanted;
  const Vec3 gap = wanted - from;
  const Vec3 position =
      from + Vec3{Damped(gap.x, body->damping.x, deltaTime), Damped(gap.y, body->damping.y, deltaTime),
                  Damped(gap.z, body->damping.z, deltaTime)};
  // Damping continues from this value, not from the transform, which a moving parent may have
  // shifted meanwhile.
  m_Previous = position;
  m_HasPrevious = true;
  return position;
}

void VirtualCamera::ApplyExtensions() {
  // Cleared before the early return, so a disabled confiner leaves no stale correction.
  m_State.positionCorrection = {};
  const Ptr<Confiner2D> confiner = FindComponent<Confiner2D>();
  if (!confiner || !confiner->Enabled()) return;
  const Ptr<Camera> output = Camera::Main();
  const float aspect = output ? output->Aspect() : 1;
  const float halfHeight =
      output ? output->HalfHeightFor(m_State.lens.orthographicSize) : m_State.lens.orthographicSize;
  const Vec2 halfView{halfHeight * aspect, halfHeight};
  // Stored as a difference: a raw x of 12 confined to 9 gives -3.
  m_State.positionCorrection = confiner->Confine(m_State.rawPosition, halfView) - m_State.rawPosition;
}

void VirtualCamera::ForceCameraPosition(Vec3 position, Vec3 rotation) {
  const Ptr<Transform> transform = GetTransform();
  transform->SetPosition(position);
  transform->SetAngles(rotation);
  m_Previous = position;
  // With a target, the next update glides from the forced position instead of jumping to the
  // target.
  m_HasPrevious = static_cast<bool>(follow);
  m_State.rawPosition = position;
  m_State.rotation = rotation;
  ApplyExtensions();
}

}  // namespace display
