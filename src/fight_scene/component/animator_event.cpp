/*
 * Routes named clip events to registered callbacks. Register has FindEvent add to each matching
 * clip a copy of the event aimed at OnCustomEvent; when a clip plays that copy, OnCustomEvent
 * finds the callbacks by name and runs them. The callback map and the animator are set up by the
 * first Register, so FindEvent reports false before that.
 */
#include "fight_scene/component/animator_event.h"

#include "display/animation/animation_clip.h"
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "engine/scene/scene_object.h"

namespace fight_scene::component {

DESCRIBE(AnimatorEvent, "Fight.Component").Method(METHOD(OnCustomEvent));

namespace {

// Must stay equal to the name of the method described above, as the copied events call it by this
// name.
constexpr std::string_view kReceiver = "OnCustomEvent";

/// The event-name part of a copied event's text, for all instances. Main thread.
const std::string& EventNameOf(const std::string& value) {
  static std::unordered_map<std::string, std::string> s_EventParseMap;
  auto found = s_EventParseMap.find(value);
  if (found != s_EventParseMap.end()) return found->second;
  const size_t bar = value.find('|');
  // "hit|3" is stored with "hit". The returned reference stays valid as the map grows, because
  // unordered_map doesn't move its elements.
  return s_EventParseMap.emplace(value, bar == std::string::npos ? "" : value.substr(0, bar)).first->second;
}

}  // namespace

uint64_t AnimatorEvent::Register(const std::string& eventName, EventCallback callback) {
  if (!m_EventCallbackMap) {
    m_EventCallbackMap.emplace();
    m_Animator = Owner()->FindComponent<display::Animator>();
  }
  // 0 means that nothing was registered; real tokens start at 1 and are not reused within this
  // component.
  if (!callback || !FindEvent(eventName)) return 0;
  const uint64_t token = m_NextToken++;
  (*m_EventCallbackMap)[eventName].push_back({token, std::move(callback)});
  return token;
}

void AnimatorEvent::UnRegister(const std::string& eventName, uint64_t token) {
  if (!m_EventCallbackMap) return;
  auto found = m_EventCallbackMap->find(eventName);
  if (found == m_EventCallbackMap->end()) return;
  auto& entries = found->second;
  auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& each) { return each.token == token; });
  if (entry != entries.end()) entries.erase(entry);
  // An emptied list is removed, so a name in the map has at least one callback.
  if (entries.empty()) m_EventCallbackMap->erase(found);
}

void AnimatorEvent::UnRegister(const std::string& eventName) {
  if (m_EventCallbackMap) m_EventCallbackMap->erase(eventName);
}

bool AnimatorEvent::FindEvent(const std::string& eventName) {
  Ptr<display::Animator> animator = m_Animator.Get();
  if (!animator || !animator->Controller()) return false;
  bool found = false, added = false;
  for (const Ref<display::AnimationClip>& clip : animator->Controller()->Clips()) {
    const std::vector<display::ClipEvent> events = clip->Events();
    // Finds a copy made earlier, by this component or another one using the same clip, so that the
    // event isn't added twice. The bar check keeps "hit" from matching "hitHard|2".
    const bool prepared = std::any_of(events.rbegin(), events.rend(), [&](const display::ClipEvent& event) {
      return event.name == kReceiver &&
             (event.text == eventName || (event.text.starts_with(eventName) && event.text.size() > eventName.size() &&
                                          event.text[eventName.size()] == '|'));
    });
    if (prepared) {
      found = true;
      continue;
    }
    // `events` is a local list, so adding to the clip doesn't disturb the loop. The source event
    // stays in the clip beside its copy.
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
      if (event->name != eventName) continue;
      display::ClipEvent copy = *event;
      copy.name = kReceiver;
      // Event "hit" with text "3" becomes "hit|3", and without text plain "hit".
      copy.text = event->text.empty() ? eventName : eventName + "|" + event->text;
      clip->AddEvent(std::move(copy));
      found = added = true;
    }
  }
  if (added) animator->Rebind();
  return found;
}

void AnimatorEvent::OnCustomEvent(std::string stringValue) {
  if (!m_EventCallbackMap) return;
  auto found = m_EventCallbackMap->find(stringValue);
  // The whole text is tried first, which covers events without text and names that contain a bar
  // themselves. Callbacks get the whole text either way, such as "hit|3".
  if (found == m_EventCallbackMap->end()) found = m_EventCallbackMap->find(EventNameOf(stringValue));
  if (found == m_EventCallbackMap->end()) return;
  const std::vector<Entry> entries = found->second;  // a callback may unregister
  for (const Entry& entry : entries) entry.callback(stringValue);
}

void AnimatorEvent::OnDestroyed() {
  m_EventCallbackMap.reset();
  m_Animator.Reset();
}

}  // namespace fight_scene::component
