// Providers that mirror the state of a game-wide service.
#pragma once

#include "project/data_provider/shell/shell.h"

namespace project {

/// Reads a service's state with kRead, and reads it again on each event that kEvents names (`kEvents(mirror)` calls
/// `mirror.RefreshOn(event)` or `mirror.RebuildOn(event)`). A rebuild makes a new value, and lets kRead decide again
/// whether there is one: it may return std::nullopt.
template <class T, auto kRead, auto kEvents>
class ServiceMirror : public DataProviderOf<T> {
  REFLECTED(ServiceMirror);

 public:
  template <class... Args>
  void RefreshOn(Event<Args...>& event) {
    this->Listen(event, [this] {
      if (const auto state = kRead()) this->Publish(*state);
    });
  }
  template <class... Args>
  void RebuildOn(Event<Args...>& event) {
    this->Listen(event, [this] { this->ReDoInitialize(); });
  }

 private:
  Ref<Object> Initialize() override {
    kEvents(*this);
    const auto state = kRead();
    if (!state) return nullptr;
    Ref<T> value = T::New();
    UpdateInPlace(*value, *state);
    return value;
  }
};

}  // namespace project
