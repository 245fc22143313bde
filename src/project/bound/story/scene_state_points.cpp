// Scene states that the story switches, and the components that follow them.
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "engine/scene/scene_object.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_scene_state.h"
#include "project/fight/sprite/sprite_base.h"
#include "toolkit/utility/engine_life_state_utility.h"

namespace project {

DESCRIBE(StoryPointSceneState, "Project.Story.Point").Field(FIELD(name)).Field(FIELD(state));
DESCRIBE_ENUM(StorySceneState::DefaultState, "Project.Story.Component.StorySceneState", None, True, False);
DESCRIBE(StorySceneState, "Project.Story.Component")
    .Field(FIELD(sceneState))
    .Field(FIELD(priority))
    .Field(FIELD(defaultState))
    .Field(FIELD(status));
DESCRIBE(StorySceneStateForComponentEnable, "Project.Story.Component").Field(FIELD(targetComponent));
DESCRIBE(StorySceneStateForObjectActive, "Project.Story.Component").Field(FIELD(targetObject));
DESCRIBE(StorySceneStateForSpriteInteractionState, "Project.Story.Component").Field(FIELD(spriteBase));

// With task 12 and name "door" the key is "12.door". ForEachPoint compares it whole with a
// component's sceneState, so a change of format here must be made there too.
std::string StoryPointSceneState::Key() const { return Format("{0}.{1}", TaskId(), name); }

void StoryPointSceneState::SetComponent(Ptr<Component> sceneState) {
  // A component that registers twice is kept once, so Do switches it once.
  if (!sceneState || priorityMap.Contains(sceneState)) return;
  m_SceneState.push_back(sceneState);
  int32_t priority = 0;
  if (const auto own = As<StorySceneState>(sceneState)) {
    priority = own->priority;
  } else {
    // A component that is not a StorySceneState has no priority field, so its place on its owner
    // stands in: the count of IStorySceneState components before it. The third such component gets
    // 2.
    for (const Ref<Component>& component : sceneState->Owner()->ComponentsView()) {
      if (Same(component, sceneState)) break;
      if (dynamic_cast<IStorySceneState*>(component.Get())) ++priority;
    }
  }
  // The map is also the test for membership in SetComponent and DoState, so it and m_SceneState
  // must gain and lose entries together.
  priorityMap.Set(sceneState, {sceneState->Owner(), priority});
}

void StoryPointSceneState::DelComponent(Ptr<Component> sceneState) {
  std::erase_if(m_SceneState, [&](const Weak<Component>& one) { return one.Is(sceneState.Get()); });
  priorityMap.Remove(sceneState);
}

void StoryPointSceneState::DoState(Ptr<Component> sceneState) {
  if (!priorityMap.Contains(sceneState)) return;
  if (auto* target = dynamic_cast<IStorySceneState*>(sceneState.Get())) target->SetState(state);
}

void StoryPointSceneState::Do() {
  SetIsRunning(true);
  // While m_WaitState is set no component is switched here, but the point still ends through Over.
  if (!m_WaitState) {
    // The loop runs over a copy, because SetState can run code that adds or removes components,
    // which would invalidate iterators into m_SceneState.
    const auto components = m_SceneState;
    for (const Weak<Component>& component : components) {
      if (auto* target = dynamic_cast<IStorySceneState*>(component.Get())) target->SetState(state);
    }
  }
  Over();
}

void StorySceneState::SetState(bool state) {
  if (!HasTarget()) return;
  // With status false the component follows the story inverted: state true gives false, and state
  // false gives true.
  bool value = status ? state : !state;
  // Only the call from OnFirstFrame lets defaultState override the value. None keeps the computed
  // one: state false with status false still applies true.
  if (m_IsStart) {
    switch (defaultState) {
      case DefaultState::None:
        break;
      case DefaultState::True:
        value = true;
        break;
      case DefaultState::False:
        value = false;
        break;
      default:
        throw std::out_of_range(Format("StorySceneState: defaultState {0}", static_cast<int32_t>(defaultState)));
    }
  }
  Apply(value);
}

void StorySceneState::ForEachPoint(const std::function<void(StoryPointSceneState&)>& action) {
  // Until the load is over the loading thread may still be filling the map, so it is not read and
  // no point is visited.
  if (!StoryManager::LoadOver()) return;
  for (const auto& [task, sequences] : StoryManager::GetStoryPoints()) {
    // The dot belongs to the prefix: for "12.door", task 1 gives "1." and does not match, while
    // task 12 gives "12." and does.
    if (!sceneState.starts_with(Format("{0}.", task))) continue;
    for (const StoryManager::Sequence& sequence : sequences) {
      for (const Ref<StoryPoint>& point : sequence) {
        if (const auto scene = As<StoryPointSceneState>(point); scene && scene->Key() == sceneState) action(*scene);
      }
    }
    // No other task can share the prefix, so the search ends here even when no point had the key.
    return;
  }
}

void StorySceneState::OnFirstFrame() {
  m_IsStart = true;
  try {
    SetState(false);
  } catch (...) {
    // The mark is cleared on a throw too; otherwise defaultState would go on replacing the values
    // that the story sets later.
    m_IsStart = false;
    throw;
  }
  m_IsStart = false;
  // Registration follows the default, so a point reaches this component only once its starting
  // value has been applied.
  ForEachPoint([this](StoryPointSceneState& point) { point.SetComponent(this); });
}

void StorySceneState::OnDestroyed() {
  ForEachPoint([this](StoryPointSceneState& point) { point.DelComponent(this); });
}

void StorySceneStateForComponentEnable::Apply(bool value) { targetComponent->SetEnabled(value); }

void StorySceneStateForObjectActive::Apply(bool value) {
  const Ptr<SceneObject> object = targetObject;
  // The flag is written before the object is switched, so code that runs during the switch already
  // reads the new value.
  if (const auto life = object->FindComponent<EngineLifeStateUtility>()) life->active = value;
  object->SetActive(value);
}

// SetState asks this before it calls Apply, which is why Apply uses spriteBase without a check.
bool StorySceneStateForSpriteInteractionState::HasTarget() const { return static_cast<bool>(spriteBase); }
void StorySceneStateForSpriteInteractionState::Apply(bool value) { spriteBase->SetInteractionState(value); }

/// A flag that the story switches: it registers with the scene-state points named by `sceneState`, "<story>.<point>".
class DPStorySceneState : public DataProviderOf<Boolean, DPStorage>, public IStorySceneState {
  REFLECTED(DPStorySceneState);

  std::string sceneState;

  Ref<Object> Initialize() override {
    if (!StoryManager::LoadOver()) return Boolean::New(false);  // the map is not there yet
    for (const auto& [story, sequences] : StoryManager::GetStoryPoints()) {
      const std::string key = Format("{0}.", story);
      if (!sceneState.starts_with(key)) continue;
      for (const StoryManager::Sequence& sequence : sequences) {
        for (const Ref<StoryPoint>& point : sequence) {
          const auto scene = As<StoryPointSceneState>(point);
          // This class is not a StorySceneState, so SetComponent takes its priority from its place
          // among the owner's components.
          if (scene && Format("{0}.{1}", story, scene->name) == sceneState) scene->SetComponent(this);
        }
      }
      break;
    }
    // The flag starts false whether or not a point was found; it changes when a point calls
    // SetState.
    return Boolean::New(false);
  }

 public:
  void SetState(bool state) override { SetValue(state); }
};

DESCRIBE(DPStorySceneState, "Project.Tarnwick.DataProvider").Field(FIELD(sceneState));

}  // namespace project
