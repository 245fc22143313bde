/*
 * Connects hosts with the interfaces they implement, whichever comes first. A new host is offered
 * to the slots that exist, and a new slot is offered the hosts that are registered. One mutex
 * guards both lists, while readers just load a slot's atomic pointer.
 */
#include "tarnwick/external_action/external_action.h"

namespace tarnwick {
namespace {

struct ExternalActionRegistry {
  std::mutex mutex;
  std::vector<std::shared_ptr<IExternalAction>> actions;
  std::vector<ExternalActionSlot*> slots;
  /// Forgotten, but perhaps still in use on another thread.
  std::vector<std::shared_ptr<IExternalAction>> retired;
};

/// Never destroyed: the slots go on pointing at its hosts.
ExternalActionRegistry& ExternalActions() {
  static auto* registry = new ExternalActionRegistry;
  return *registry;
}

}  // namespace

void RegisterExternalAction(std::shared_ptr<IExternalAction> action) {
  if (!action) return;
  ExternalActionRegistry& registry = ExternalActions();
  std::lock_guard lock(registry.mutex);
  // Offered before the move below, which leaves `action` empty.
  for (ExternalActionSlot* slot : registry.slots) slot->Offer(*action);
  registry.actions.push_back(std::move(action));
}

void ForgetExternalActions() {
  ExternalActionRegistry& registry = ExternalActions();
  std::lock_guard lock(registry.mutex);
  for (ExternalActionSlot* slot : registry.slots) slot->m_Host.store(nullptr, std::memory_order_release);
  // The slots hand out raw pointers, so ownership moves to `retired` and a reader that still holds
  // one can go on.
  std::ranges::move(registry.actions, std::back_inserter(registry.retired));
  registry.actions.clear();
}

ExternalActionSlot::ExternalActionSlot(Cast cast) : m_Cast(cast) {
  ExternalActionRegistry& registry = ExternalActions();
  std::lock_guard lock(registry.mutex);
  // Oldest first, so the last matching host wins. Joining `slots` under the same lock means that
  // no registration falls in between.
  for (const auto& action : registry.actions) Offer(*action);
  registry.slots.push_back(this);
}

void ExternalActionSlot::Offer(IExternalAction& action) {
  // A host without this interface casts to null and leaves the earlier one in place.
  if (void* host = m_Cast(&action)) m_Host.store(host, std::memory_order_release);
}

}  // namespace tarnwick
