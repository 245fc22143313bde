#pragma once

#include "engine/common.h"

namespace engine {

/// Base of an outside service's interface. `Interface::Get()` is the implementation in use: the one last installed,
/// else the local one that `Interface::MakeLocal()` gives, which contacts nobody.
template <class Interface>
class Service {
 public:
  virtual ~Service() = default;

  /// Any thread.
  static std::shared_ptr<Interface> Get() {
    std::lock_guard lock(s_Mutex);
    if (!s_Current) s_Current = Interface::MakeLocal();
    return s_Current;
  }

  /// Puts a new `Implementation` in use and returns it.
  template <class Implementation, class... Args>
  static std::shared_ptr<Implementation> Install(Args&&... args) {
    auto implementation = std::make_shared<Implementation>(std::forward<Args>(args)...);
    std::lock_guard lock(s_Mutex);
    s_Current = implementation;
    return implementation;
  }

 private:
  static inline std::mutex s_Mutex;
  static inline std::shared_ptr<Interface> s_Current;
};

}  // namespace engine
