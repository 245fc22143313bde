// The logic package knows nothing of the game's tables, protocol, storage or texts. It reaches them through
// interfaces that the game implements and registers here: the external actions.
#pragma once

#include "tarnwick/common.h"

namespace tarnwick {

/// The base of every host interface. Derive virtually, so that one object may serve several.
class IExternalAction {
 public:
  virtual ~IExternalAction() = default;
};

/// From now on `action` answers for every interface that it implements. It is kept until the process ends. Null is
/// ignored.
void RegisterExternalAction(std::shared_ptr<IExternalAction> action);
/// From now on no interface has a host, until one is registered; the hosts live on for whoever is still using them. For
/// a process that starts over with other hosts, as each test does.
void ForgetExternalActions();

/// The current host of one interface.
class ExternalActionSlot {
 public:
  using Cast = void* (*)(IExternalAction*);

  explicit ExternalActionSlot(Cast cast);
  void* Host() const { return m_Host.load(std::memory_order_acquire); }

 private:
  friend void RegisterExternalAction(std::shared_ptr<IExternalAction>);
  friend void ForgetExternalActions();
  void Offer(IExternalAction& action);

  Cast m_Cast;
  std::atomic<void*> m_Host = nullptr;
};

/// The object registered last for the interface, or null. For any thread; takes no lock.
template <class Interface>
Interface* GetExternalAction() {
  static ExternalActionSlot slot([](IExternalAction* action) -> void* { return dynamic_cast<Interface*>(action); });
  return static_cast<Interface*>(slot.Host());
}

}  // namespace tarnwick
