#pragma once

#include "display/camera/camera_state.h"
#include "display/common.h"
#include "engine/scene/scene_object.h"

namespace display {

/// A place that the main camera can be driven to. The camera brain takes its state from the running one of highest
/// priority. Keep virtual cameras out of the real camera's own subtree, which the brain moves.
class VirtualCameraBase : public Component {
  REFLECTED(VirtualCameraBase);

 public:
  /// The higher wins; among equals, the one enabled last.
  int priority = 10;

  /// The running ones, in the order in which they were enabled.
  static std::vector<Ptr<VirtualCameraBase>> Running();

  const CameraState& State() const { return m_State; }
  virtual Ptr<Transform> Follow() const = 0;
  virtual Ptr<Transform> LookAt() const = 0;
  virtual void SetFollow(Ptr<Transform> target) = 0;
  virtual void SetLookAt(Ptr<Transform> target) = 0;

  /// Works out its state now, for `worldUp`, `deltaTime` seconds after its last update. A time of 0 or less moves it
  /// without damping.
  virtual void UpdateCameraState(Vec3 worldUp, float deltaTime) = 0;
  /// Puts it at once at that position and rotation; damping goes on from there.
  virtual void ForceCameraPosition(Vec3 position, Vec3 rotation) = 0;
  /// The next update will not damp: it has just become the one that the brain follows.
  virtual void OnBecameLive() {}

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

  CameraState m_State;
};

/// The follow behaviour of a virtual camera: it keeps at `followOffset` from the follow target, catching up over about
/// `damping` seconds on each axis (0: at once).
class Transposer : public Component {
  REFLECTED(Transposer);

 public:
  Vec3 followOffset{0, 0, -10};
  Vec3 damping = Vec3::One();
};

/// The plain virtual camera. With a follow target and a Transposer beside it, it follows; otherwise it stays where its
/// transform is. It does not aim: the look-at target is kept for those who set it, and the rotation is the transform's.
/// Its transform follows the raw position; extensions such as Confiner2D only correct its state.
class VirtualCamera : public VirtualCameraBase {
  REFLECTED(VirtualCamera);

 public:
  Weak<Transform> follow;
  Weak<Transform> lookAt;
  Lens lens;

  Ptr<Transform> Follow() const override { return follow; }
  Ptr<Transform> LookAt() const override { return lookAt; }
  void SetFollow(Ptr<Transform> target) override { follow = target; }
  void SetLookAt(Ptr<Transform> target) override { lookAt = target; }
  Ptr<Transposer> GetTransposer() const { return FindComponent<Transposer>(); }

  void UpdateCameraState(Vec3 worldUp, float deltaTime) override;
  void ForceCameraPosition(Vec3 position, Vec3 rotation) override;
  void OnBecameLive() override { m_HasPrevious = false; }

 private:
  Vec3 BodyPosition(float deltaTime);
  void ApplyExtensions();

  /// Where the body put it last, for damping.
  Vec3 m_Previous;
  bool m_HasPrevious = false;
};

}  // namespace display
