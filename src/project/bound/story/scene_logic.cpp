// Scene-logic steps of the story that a body closes by entering a trigger.
#include "display/physics/collider.h"
#include "display/physics/contact.h"
#include "engine/scene/scene_object.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/utility/base_utility.h"
#include "project/fight/sprite/interaction_tag.h"
#include "rules/table/counters.schema.h"

namespace project {
namespace {

/// Raises the scene-logic counter once, when a matching body is inside the trigger. Main thread.
class StorySceneLogicTrigger : public Component, public ContactListener {
  REFLECTED(StorySceneLogicTrigger);

 public:
  int64_t sceneLogic = 0;

 protected:
  // Decides which bodies count. Both overrides answer false for a null body, so callers pass a
  // collider's owner without checking it.
  virtual bool Matches(Ptr<SceneObject> body) const = 0;

  // Covers a body that already touches the collider on the first frame. The scan stops at the
  // first match, because another match would raise the same counter.
  void OnFirstFrame() override {
    const Ptr<Collider> own = Owner()->FindComponent<Collider>();
    if (!own) return;
    for (const Ptr<Collider>& other : own->Contacts()) {
      if (!Matches(other->Owner())) continue;
      if (Value(false) <= 0) Complete();
      return;
    }
  }
  void OnTriggerEntered(const Contact& contact) override {
    const Ptr<Collider> other = contact.other;
    // The order of the tests matters: the counter is read, and its absence logged, only for a body
    // that matches.
    if (other && Matches(other->Owner()) && Value(true) <= 0) Complete();
  }

 private:
  // A missing manager or counter reads as 0, which both callers take as not yet complete, so
  // Complete still runs. Only the trigger path passes true and logs the absence; the first-frame
  // check stays quiet.
  int64_t Value(bool logMissing) const {
    const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
    const Ref<Int64> counter = counters ? counters->GetCounter(CounterIndexTable::Get(
                                              CounterTypeCode::COMPLETE_SCENE_LOGIC, std::array{sceneLogic}))
                                        : nullptr;
    if (!counter && logMissing)
      Log::Error("场景逻辑编号[{0}]计数器不存在 {1}", sceneLogic, BaseUtility::GetPath(Owner()));
    return counter ? counter->Value() : 0;
  }
  void Complete() {
    const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
    if (!counters) return;
    // The callback gets its own copy of the id and does not capture the component, so it can run
    // after the component is gone.
    const int64_t logic = sceneLogic;
    counters->SetMax(CounterTypeCode::COMPLETE_SCENE_LOGIC, 1,
                     [logic](bool success) {
                       if (!success) Log::Error("完成场景逻辑失败: {0}!", logic);
                     },
                     {sceneLogic});
  }
};

class StorySceneLogicForTriggerEnter2DByInteractionTag : public StorySceneLogicTrigger {
  REFLECTED(StorySceneLogicForTriggerEnter2DByInteractionTag);

 public:
  int64_t interactionTagId = 0;

 protected:
  bool Matches(Ptr<SceneObject> body) const override {
    // A body may carry several InteractionTag components; one with the wanted id is enough, and a
    // body without any does not match.
    return body && std::ranges::any_of(body->FindComponents<InteractionTag>(), [&](const Ptr<InteractionTag>& tag) {
             return tag->interactionTagId == interactionTagId;
           });
  }
};

class StorySceneLogicForTriggerEnter2DByTag : public StorySceneLogicTrigger {
  REFLECTED(StorySceneLogicForTriggerEnter2DByTag);

 public:
  std::string tag;

 protected:
  bool Matches(Ptr<SceneObject> body) const override { return body && body->Tag() == tag; }
};

}  // namespace

DESCRIBE(StorySceneLogicTrigger, "Project.Story.Component").Field(FIELD(sceneLogic));
DESCRIBE(StorySceneLogicForTriggerEnter2DByInteractionTag, "Project.Story.Component").Field(FIELD(interactionTagId));
DESCRIBE(StorySceneLogicForTriggerEnter2DByTag, "Project.Story.Component").Field(FIELD(tag));

}  // namespace project
