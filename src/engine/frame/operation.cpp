/*
 * Ends an operation once and runs its continuations in the order they were added.
 */
#include "engine/frame/operation.h"

namespace engine {

void Operation::Then(Action action) { m_Done ? action() : m_Continuations.push_back(std::move(action)); }

void Operation::Complete() {
  if (std::exchange(m_Done, true)) return;
  // A continuation may drop the last other reference.
  const Ref<Operation> held = this;
  for (const Action& action : std::exchange(m_Continuations, {})) Guarded(action);
}

void Operation::Fail(std::string error) {
  if (m_Done) return;
  // Set before Complete, so continuations already see the failure.
  m_Error = std::move(error);
  Complete();
}

}  // namespace engine
