// Binding to a target that does not exist yet: a sprite, its trigger, an ability, a tagged object.
#pragma once

#include "binding/common.h"
#include "engine/frame/routine.h"
#include "engine/scene/component.h"

namespace binding {

/// One routine on a component that looks for a target once a frame, from the next frame on, until `Found` says it is
/// there, and then runs `Bind`. It is waiting exactly while that routine runs: on an inactive or disabled component
/// nothing starts, and the routine ends when its component is disabled, deactivated or destroyed, so that a later
/// Start tries again.
/// Main thread; the routine ends with the component, which must outlive this.
class DelayedBinding {
 public:
  DelayedBinding() = default;
  DelayedBinding(const DelayedBinding&) = delete;
  DelayedBinding& operator=(const DelayedBinding&) = delete;
  ~DelayedBinding() { Stop(); }

  /// Starts the wait unless one runs. Says whether one runs now. `found` ends it when it returns true; `bind` then runs
  /// with the wait over, so that it may initialise its provider, which may start another.
  bool Start(Component& owner, std::function<bool()> found, std::function<void()> bind, std::string tag);
  bool Waiting() const { return m_Waiting && m_Routine.IsRunning() && m_Owner && m_Owner->IsRunning(); }
  explicit operator bool() const { return Waiting(); }
  void Stop();

 private:
  static Routine Wait(DelayedBinding* self, std::function<bool()> found, std::function<void()> bind, std::string tag);

  Weak<Component> m_Owner;
  RoutineHandle m_Routine;
  bool m_Waiting = false;
};

}  // namespace binding
