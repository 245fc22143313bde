#pragma once

#include "engine/scene/scene_object.h"
#include "project/common.h"

namespace project {

/// Hides the main form and the joystick while any monitor wants the screen, through two global variables that they are
/// bound to. Main thread.
class MainFormVisibleManager : public Component {
  REFLECTED(MainFormVisibleManager);

 public:
  static Ptr<MainFormVisibleManager> Instance() { return s_Instance; }

  /// Any object can be one. Adding it twice is adding it once.
  void AddMonitor(Ptr<RefCounted> monitor);
  void RemoveMonitor(Ptr<RefCounted> monitor);
  /// Writes the variables, as soon as both exist.
  void ResetVisible();

  /// Of Booleans; 0 for none.
  int64_t variableIdForHideMainForm = 0;
  int64_t variableIdForHideJoystick = 0;

 private:
  void OnFirstFrame() override;
  void OnDestroyed() override;
  bool TryWriteVariables() const;

  static inline Weak<MainFormVisibleManager> s_Instance;

  OrderedSet<Weak<RefCounted>> m_VisibleMonitors;
  bool m_RetryQueued = false;
};

}  // namespace project
