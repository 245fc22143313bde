#pragma once

#include "display/events/pointer_event.h"
#include "engine/scene/scene_object.h"
#include "forms/common.h"

namespace forms {

/// The callbacks of one kind of event on one trigger, each with the user data that it was bound with.
template <class Data>
class TouchEvent {
 public:
  /// Takes the trigger's object, the event and the user data, or nothing. True lets the event pass on to what lies
  /// beneath.
  using Handler = Callback<bool(Ptr<SceneObject>, Data&, const Any&)>;

  /// False, changing nothing, if an equal callback is bound. Throws for an empty one.
  bool Bind(Handler callback, Any userData = {}) {
    if (!callback) ThrowAbsent("callback");
    if (std::ranges::count(m_Bindings, callback, &Binding::callback) != 0) return false;
    m_Bindings.push_back({std::move(callback), std::move(userData)});
    return true;
  }
  void Unbind(const Handler& callback) {
    std::erase_if(m_Bindings, [&](const Binding& binding) { return binding.callback == callback; });
  }
  void Clear() { m_Bindings.clear(); }
  bool Empty() const { return m_Bindings.empty(); }

  /// Calls those that are bound now, in order. The result is the last one's, and false without any.
  bool Raise(Ptr<SceneObject> object, Data& data) const {
    bool pass = false;
    for (const Binding& binding : std::vector(m_Bindings)) pass = binding.callback(object, data, binding.userData);
    return pass;
  }

 private:
  struct Binding {
    Handler callback;
    Any userData;
  };

  std::vector<Binding> m_Bindings;
};

}  // namespace forms
