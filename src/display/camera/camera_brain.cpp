#include "display/camera/camera_brain.h"

#include "display/render/components/camera.h"

namespace display {

DESCRIBE(CameraBrain, "Engine").Field(FIELD(defaultWorldUp));

Ptr<VirtualCameraBase> CameraBrain::ActiveVirtualCamera() const {
  Ptr<VirtualCameraBase> active;
  for (const Ptr<VirtualCameraBase>& camera : VirtualCameraBase::Running()) {
    if (!active || camera->priority >= active->priority) active = camera;
  }
  return active;
}

Ptr<Camera> CameraBrain::OutputCamera() const { return FindComponent<Camera>(); }

void CameraBrain::StepFrame() {
  const Ptr<VirtualCameraBase> active = ActiveVirtualCamera();
  if (!active) return;
  // A cut: the camera that takes over starts where it should be, without gliding there.
  if (!m_Live.Is(active.Get())) {
    m_Live = active;
    active->OnBecameLive();
  }
  active->UpdateCameraState(defaultWorldUp, Frame::Delta());
  m_State = active->State();
  const Ptr<Transform> transform = GetTransform();
  // The virtual camera may hang under the camera that it leads. Carried along by this move, it would stand elsewhere
  // than it says, and one that follows nothing would lead the camera on by the same step each frame.
  const Ptr<Transform> led = active->GetTransform();
  bool carried = false;
  for (Ptr<SceneObject> above = led->Owner()->Parent(); above && !carried; above = above->Parent()) {
    carried = Same(above, Owner());
  }
  const Vec3 ledPosition = led->Position(), ledAngles = led->Angles();
  transform->SetPosition(m_State.FinalPosition());
  transform->SetAngles(m_State.rotation);
  if (carried) {
    led->SetPosition(ledPosition);
    led->SetAngles(ledAngles);
  }
  if (const Ptr<Camera> camera = OutputCamera()) camera->orthographicSize = m_State.lens.orthographicSize;
}

}  // namespace display
