#pragma once

#include "base/math/curve.h"
#include "display/camera/virtual_camera.h"
#include "engine/frame/routine.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// A wish to point the camera somewhere for a while. Implementations are components: one whose object is destroyed
/// counts as gone.
struct ICameraTransform {
  virtual ~ICameraTransform() = default;
  virtual Ptr<Transform> follow() const = 0;
  virtual void setFollow(Ptr<Transform> target) = 0;
  /// Added to the follow offset that the camera has of its own.
  virtual Vec3 followOffset() const = 0;
  virtual void setFollowOffset(Vec3 offset) = 0;
  virtual float maxOrthographicSize() const = 0;
  virtual void setMaxOrthographicSize(float size) = 0;
  /// Jump to the target instead of travelling there.
  virtual bool forceFollow() const = 0;
  virtual void setForceFollow(bool force) = 0;
  virtual bool ignoreSceneChange() const = 0;
  virtual void Apply() = 0;
  virtual void Cancel() = 0;
};

/// Arbitrates between the camera transforms: the newest one that still exists wins, and with none the camera goes
/// back to what it followed at first, at the standard zoom. The requests outlast a scene change. Main thread.
class CameraTransformManager : public Component {
  REFLECTED(CameraTransformManager);

 public:
  static Ptr<CameraTransformManager> Instance() { return s_Instance; }
  /// The brain's active virtual camera, if it is a plain one.
  static Ptr<VirtualCamera> TryGetCamera();
  /// The size that the game shows by default.
  static float StandardSize();

  /// Dropped until the camera has been found.
  void Add(ICameraTransform& transform);
  void Remove(ICameraTransform& transform);
  /// Applies the top again, as after its follow target changed.
  void ResetCamaraTransform();
  bool Initialized() const { return m_Initialized; }

  float originOrthographicSize = 5.4f;
  /// Seconds.
  float smoothTime = 0.5f;
  Curve animationCurve = Curve::Linear(0, 0, 0.5f, 1);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  using Entry = std::pair<Weak<Component>, ICameraTransform*>;

  void OnSceneChange();
  void Recycle();
  void ApplyDefaults();
  bool IsOnStack(const ICameraTransform& transform) const;
  void StartFocus(float from, float to);
  static Routine Initialize(Ref<CameraTransformManager> manager);
  static Routine FocusCameraRoutine(Ref<CameraTransformManager> manager, float from, float to);

  static inline Weak<CameraTransformManager> s_Instance;

  Weak<VirtualCamera> m_Camera;
  /// Oldest first. Kept across scene changes.
  std::vector<Entry> m_ICameraTransformStack;
  std::vector<const ICameraTransform*> m_ICameraTransformWaitRemoveList;
  Weak<Transform> m_OriginalFollow;
  bool m_Initialized = false;
  Vec3 m_Offset;
  RoutineHandle m_Routine;
  float m_OrthographicSize = 0;
  Subscription m_SceneChange;
  bool m_Registered = false;
};

}  // namespace project
