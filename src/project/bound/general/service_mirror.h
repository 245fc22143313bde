// Providers that mirror the state of a game-wide service.
#pragma once

#include "project/bound/general/provider_space.h"

namespace project {

/// Reads a service's state with kRead, and reads it again on each event that kEvents names (`kEvents(mirror)` calls
/// `mirror.RefreshOn(event)`).
template <class T, auto kRead, auto kEvents>
class ServiceMirror : public DataProviderOf<T> {
  REFLECTED(ServiceMirror);

 public:
  template <class... Args>
  void RefreshOn(Event<Args...>& event) {
    this->Listen(event, [this] { this->Publish(kRead()); });
  }

 private:
  Ref<Object> Initialize() override {
    kEvents(*this);
    Ref<T> value = T::New();
    UpdateInPlace(*value, kRead());
    return value;
  }
};

}  // namespace project
