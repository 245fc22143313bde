#pragma once

#include <unordered_map>

#include "engine/scene/component.h"
#include "fight_scene/common.h"

namespace display {
class Animator;
}  // namespace display

namespace fight_scene::component {

/// Lets code listen to named events of an animator's clips: it copies each such event into one that calls
/// OnCustomEvent with "name" or "name|text", and dispatches by name.
class AnimatorEvent : public Component {
  REFLECTED(AnimatorEvent);

 public:
  using EventCallback = std::function<void(const std::string& value)>;

  /// Nothing is registered when no clip has the event. Returns a token for UnRegister.
  uint64_t Register(const std::string& eventName, EventCallback callback);
  void UnRegister(const std::string& eventName, uint64_t token);
  void UnRegister(const std::string& eventName);
  /// Prepares every clip of the controller that has the event; says whether any has it.
  bool FindEvent(const std::string& eventName);
  /// Called by the clips' copied events.
  void OnCustomEvent(std::string stringValue);

 protected:
  void OnDestroyed() override;

 private:
  struct Entry {
    uint64_t token;
    EventCallback callback;
  };

  Weak<display::Animator> m_Animator;
  std::optional<std::unordered_map<std::string, std::vector<Entry>>> m_EventCallbackMap;
  uint64_t m_NextToken = 1;
};

}  // namespace fight_scene::component
