/*
 * Runs one routine that looks for a target each frame and binds once it is found, unless its owner
 * stops first.
 */
#include "binding/base/delayed_binding.h"

#include "orvanta/utility/routine_utility.h"

namespace binding {

bool DelayedBinding::Start(Component& owner, std::function<bool()> found, std::function<void()> bind, std::string tag) {
  if (Waiting()) return true;
  m_Routine.Stop();
  m_Owner = &owner;
  m_Waiting = true;
  m_Routine = RoutineUtility::StartRoutine(&owner, Wait(this, std::move(found), std::move(bind), std::move(tag)));
  // A routine that could not start must not leave the flag set.
  if (!m_Routine.IsRunning()) m_Waiting = false;
  return m_Waiting;
}

void DelayedBinding::Stop() {
  m_Waiting = false;
  m_Routine.Stop();
}

Routine DelayedBinding::Wait(DelayedBinding* self, std::function<bool()> found, std::function<void()> bind,
                             std::string tag) {
  // The caller has just looked, so the first look is in the next frame.
  bool looked = false;
  const auto stopped = [self] { return !self->m_Owner || !self->m_Owner->IsRunning(); };
  co_await Wait::Until(std::move(tag), [&] { return stopped() || (std::exchange(looked, true) && found()); });
  // Cleared before bind, so that a Start made inside it is not turned away as already waiting.
  self->m_Waiting = false;
  if (!stopped()) bind();
}

}  // namespace binding
