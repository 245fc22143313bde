#pragma once

#include "display/animation/stepped.h"
#include "display/camera/virtual_camera.h"
#include "display/common.h"

namespace display {

class Camera;

/// Beside a camera: once a frame, after the late updates, puts it where its active virtual camera says, with that
/// lens. Disabled, it leaves the camera alone.
class CameraBrain : public Component, private Stepped {
  REFLECTED(CameraBrain);

 public:
  Vec3 defaultWorldUp{0, 1, 0};

  /// The running virtual camera of highest priority, the one enabled last among equals; none when none runs.
  Ptr<VirtualCameraBase> ActiveVirtualCamera() const;
  /// As of the last update: where the camera was put.
  const CameraState& CurrentCameraState() const { return m_State; }
  Ptr<Camera> OutputCamera() const;

 protected:
  void OnEnabled() override { JoinPhase(Phase::Cameras, *this); }

 private:
  bool StaysInPhase() override { return IsRunning(); }
  void StepFrame() override;

  CameraState m_State;
  Weak<VirtualCameraBase> m_Live;
};

}  // namespace display
