// Conditions on what the sprite touches (interaction tags, the nearest sprite of a kind) and on the state of a task.
#include <optional>

#include "binding/decorator/assert_task_state.h"
#include "display/physics/collider.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/task/task_inputs.h"
#include "orvanta/task/task_manager.h"
#include "project/behaviour/shared_long.h"
#include "project/behaviour/sprite_task.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/player_control/player_control_manager.h"
#include "rules/table/sprites.schema.h"

namespace project::behaviour {
namespace {

/// Whether one of the colliders, walked from last to first, carries the interaction tag. Reads the colliders and
/// their components in place, so that a tick makes no list.
template <class Colliders>
bool CheckInteractionTag(const Colliders& colliders, int64_t interactionTagId) {
  // Walking backwards changes only which match is met first. The answer is the same in either
  // direction, because one match is enough.
  for (auto each = colliders.rbegin(); each != colliders.rend(); ++each) {
    const Ptr<Collider> collider = *each;
    // A null collider or one without an owner is passed over, since the owner is dereferenced on
    // the next step.
    if (!collider || !collider->Owner()) continue;
    const auto components = collider->Owner()->ComponentsView();
    for (auto component = components.rbegin(); component != components.rend(); ++component) {
      const Ptr<InteractionTag> tag = As<InteractionTag>(component->Get());
      // The walk goes on past a tag with another id, so an object with several tags matches if one
      // of them has the id.
      if (tag && tag->interactionTagId == interactionTagId) return true;
    }
  }
  return false;
}

/// Whether the sprite touches a collider with the interaction tag.
class AssertInteractionTag : public display::ConditionalTask {
  REFLECTED(AssertInteractionTag);

  int64_t interactionTagId = 0;
  ColliderType colliderType = ColliderType::Interaction;

  TaskStatus OnTick() override {
    // The sprite is looked up while the weak reference is empty and then reused. A tree without
    // the sprite variable keeps the task Running, while a variable that yields no living sprite
    // gives Failure below.
    if (!m_Sprite) {
      const Ptr<display::TreeObject> variable = FindObjectVariable(*this, kSpriteVariable);
      if (!variable) return TaskStatus::Running;
      m_Sprite = variable->GetAs<SpriteAlive>();
    }
    const Ptr<SpriteAlive> sprite = m_Sprite.Get();
    if (!sprite) return TaskStatus::Failure;
    const Ptr<Collider> trigger = sprite->Trigger(colliderType);
    // A sprite without a collider of the chosen type can touch nothing, so this is a plain Failure
    // and not a wait.
    if (!trigger) return TaskStatus::Failure;
    return SuccessIf(CheckInteractionTag(trigger->Contacts(), interactionTagId));
  }

  Weak<SpriteAlive> m_Sprite;
};
DESCRIBE(AssertInteractionTag, "Project.Behaviour")
    .Field(FIELD(interactionTagId), "交互标签")
    .Field(FIELD(colliderType), "碰撞器类型");

/// Whether any object of the engine tag touches a collider with the interaction tag. The tagged objects are found
/// once, at the first tick; those made later are not looked at.
class AssertInteractionTagForTag : public display::ConditionalTask {
  REFLECTED(AssertInteractionTagForTag);

  std::string tag;
  int64_t interactionTagId = 0;

  TaskStatus OnTick() override {
    // The optional tells "not searched yet" from "searched and found nothing". With a bare vector,
    // an empty result would start the scene search again on every tick.
    if (!m_TriggerAttach2Ds) {
      m_TriggerAttach2Ds.emplace();
      for (const Ptr<SceneObject>& object : engine::Scene::FindAllWithTag(tag)) {
        // Objects without a collider are left out before the next step, which would otherwise add
        // a trigger component to them.
        if (!object->FindComponent<Collider>()) continue;
        m_TriggerAttach2Ds->emplace_back(object->FindOrAddComponent<fight_scene::component::TriggerAttach2D>());
      }
    }
    for (auto each = m_TriggerAttach2Ds->rbegin(); each != m_TriggerAttach2Ds->rend(); ++each) {
      const Ptr<fight_scene::component::TriggerAttach2D> trigger = each->Get();
      // The references are weak, so an object destroyed since the first tick shows up here as null
      // and is skipped.
      if (!trigger || trigger->TriggerList().empty()) continue;
      if (CheckInteractionTag(trigger->TriggerList(), interactionTagId)) return TaskStatus::Success;
    }
    return TaskStatus::Failure;
  }

  std::optional<std::vector<Weak<fight_scene::component::TriggerAttach2D>>> m_TriggerAttach2Ds;
};
DESCRIBE(AssertInteractionTagForTag, "Project.Behaviour")
    .Field(FIELD(tag), TagFieldAttribute{})
    .Field(FIELD(interactionTagId), "交互标签");

/// When a target that the sprite still touches stays the target.
enum class WorkMode : int32_t { Any = 0, DontChangeTarget = 1, DontChangeTargetInDontMove = 2 };
DESCRIBE_ENUM(WorkMode, "Project.Behaviour.AssertSpriteTargetTypeNearest", Any, DontChangeTarget,
              DontChangeTargetInDontMove);
// The labels stand in the order of the enumerators: a new mode needs its label at the same place.
constexpr std::string_view kWorkModeLabels[] = {"任何情况", "不改变已有的目标", "仅在没有移动时不改变已有的目标"};

/// Picks the nearest touched sprite of a kind as the target; with a work mode, a still-touched target may stay.
class AssertSpriteTargetKindNearest : public AssertSpriteTarget {
  REFLECTED(AssertSpriteTargetKindNearest);

 public:
  WorkMode workMode = WorkMode::Any;
  bool allowInactive = false;

 protected:
  // Decides the kind both for touched candidates and for the target already held, so it must
  // depend on the sprite passed in and not on how it was found.
  virtual bool IsKind(const SpriteAlive& candidate) const = 0;

  TaskStatus OnTick() override {
    if (!m_SharedSprite.Variable(*this)) return TaskStatus::Running;
    const Ptr<SpriteFight> self = m_SharedSprite.Get<SpriteFight>(*this);
    const Ptr<Collider> trigger = self ? self->InteractionAttach2D() : nullptr;
    const std::vector<Ptr<Collider>> touching = trigger ? trigger->Contacts() : std::vector<Ptr<Collider>>{};
    // A missing sprite or trigger leaves the list empty as well and ends here. Past this line self
    // is therefore not null, which the position reads below rely on.
    if (touching.empty()) return Fail();
    Ptr<SpriteAlive> kept = workMode == WorkMode::Any ? nullptr : GetTarget();
    // A held target of another kind is dropped, so a target set by some other task does not block
    // the search.
    if (kept && !IsKind(*kept)) kept = nullptr;
    const Ptr<PlayerControlManager> manager = PlayerControlManager::Instance();
    const int32_t frame = manager ? manager->RealControlFrameCount() : 0;
    // The movement check needs a position recorded by an earlier pick. Before the first pick, or
    // after a failure cleared it, a held target counts as unmoved-from and may stay.
    if (workMode == WorkMode::DontChangeTargetInDontMove && kept && m_Position) {
      // The player has moved when the control frame count differs from the recorded one, other
      // sprites when they are over 0.01 from the recorded position. Picked at x = 2, a sprite at
      // 2.005 has not moved and one at 2.02 has.
      const bool moved = Is<SpritePlayer>(self.Get()) ? frame != m_RealControlFrameCount
                                                      : PlanarDistance(self->Position(), *m_Position) > 0.01f;
      if (moved) kept = nullptr;
    }
    if (kept) {
      // Success here leaves the recorded position and frame alone, so movement is measured from
      // the last pick and not from the last tick. Small steps add up: 2.000, 2.006, 2.012 counts
      // as moved at the third value.
      for (auto each = touching.rbegin(); each != touching.rend(); ++each)
        if (Same(SpriteBase::GetSprite<SpriteAlive>(*each), kept)) return TaskStatus::Success;
    }
    float best = std::numeric_limits<float>::max();
    for (const Ptr<Collider>& each : touching) {
      const Ptr<SpriteAlive> candidate = SpriteBase::GetSprite<SpriteAlive>(each);
      if (!candidate || !IsKind(*candidate)) continue;
      const float distance = PlanarDistance(candidate->Position(), self->Position());
      // The comparison is strict, so of two candidates at the same distance the earlier contact
      // wins. An inactive candidate is taken only with allowInactive, and does not lower best
      // otherwise.
      if (distance < best && (candidate->Active() || allowInactive)) {
        best = distance;
        kept = candidate;
      }
    }
    if (!kept || !IsKind(*kept)) return Fail();
    SetTarget(kept);
    // Position and frame are recorded together with the pick: they are what the movement check of
    // the next ticks compares against.
    m_Position = self->Position();
    m_RealControlFrameCount = frame;
    return TaskStatus::Success;
  }

  TaskStatus Fail() {
    SetTarget(nullptr);
    // Without a position the next tick skips the movement check. The frame count can keep its old
    // value, because it is read only when a position is set.
    m_Position.reset();
    return TaskStatus::Failure;
  }

  SharedSprite m_SharedSprite;
  std::optional<Vec3> m_Position;
  int32_t m_RealControlFrameCount = 0;
};
DESCRIBE(AssertSpriteTargetKindNearest, "Project.Behaviour")
    .Field(FIELD(workMode), "工作模式", Any(EnumeratorLabels{kWorkModeLabels}))
    .Field(FIELD(allowInactive), "允许选中死亡的精灵");

/// Of a sprite type.
class AssertSpriteTargetTypeNearest : public AssertSpriteTargetKindNearest {
  REFLECTED(AssertSpriteTargetTypeNearest);

 public:
  int64_t spriteType = 0;

 protected:
  bool IsKind(const SpriteAlive& candidate) const override {
    // A sprite id without a table row counts as type 0, so a spriteType left at 0 matches such
    // sprites too.
    const auto row = SpriteTable::Get(candidate.spriteId);
    return (row ? row->type : 0) == spriteType;
  }
};
DESCRIBE(AssertSpriteTargetTypeNearest, "Project.Behaviour").Field(FIELD(spriteType), "目标精灵类型");

/// A resource lying in the scene.
class AssertSpriteTargetTypeIsResourceNearest : public AssertSpriteTargetKindNearest {
  REFLECTED(AssertSpriteTargetTypeIsResourceNearest);

 protected:
  bool IsKind(const SpriteAlive& candidate) const override { return Is<SpriteResource>(&candidate); }
};
DESCRIBE(AssertSpriteTargetTypeIsResourceNearest, "Project.Behaviour");

/// The states of a task that a tree may ask for.
enum class TaskState : int32_t {
  // As the labels below put it, the plain Complete forms include a task whose resource input is
  // done, and the NoInput forms leave it out.
  Running = 0,
  Complete = 1,
  Failure = 2,
  Over = 3,
  RunningOrComplete = 4,
  CompleteOrOver = 5,
  CompleteInput = 6,
  CompleteNoInput = 7,
  RunningOrCompleteNoInput = 8,
  CompleteOrOverNoInput = 9,
  CompleteInputOrOver = 10,
  CompleteAndInputEnough = 11,
};
DESCRIBE_ENUM(TaskState, "Project.Behaviour.AssertTaskState", Running, Complete, Failure, Over, RunningOrComplete,
              CompleteOrOver, CompleteInput, CompleteNoInput, RunningOrCompleteNoInput, CompleteOrOverNoInput,
              CompleteInputOrOver, CompleteAndInputEnough);
// One label for each state, in the order of the enumerators. A state inserted in the middle needs
// its label inserted at the same place.
constexpr std::string_view kTaskStateLabels[] = {
    "进行中",
    "已达成（包含完成资源投入状态）",
    "失败",
    "已结束",
    "进行中或者已达成（包含完成资源投入状态）",
    "以达成或者已结束（包含完成资源投入状态）",
    "已达成并完成资源投入",
    "已达成（不包含完成资源投入状态）",
    "进行中或者已达成（不包含完成资源投入状态）",
    "以达成或者已结束（不包含完成资源投入状态）",
    "已达成并完成资源投入或者已结束",
    "已达成并投入所需要的资源足够（包含完成资源投入状态）",
};

/// Whether a game task is in the state; the queries may complete a task that is due.
class AssertTaskState : public display::ConditionalTask {
  REFLECTED(AssertTaskState);

  Ref<SharedLong> taskId;
  TaskState taskState = TaskState::Running;

  bool Query(orvanta::TaskManager& tasks, int64_t tid) const {
    // There is no default branch: each enumerator returns from its own case, and a new one without
    // a case would end in the throw below.
    switch (taskState) {
      case TaskState::Running:
        return tasks.IsRunning(tid);
      case TaskState::Complete:
        return tasks.IsComplete(tid);
      case TaskState::Failure:
        return tasks.IsFailure(tid);
      case TaskState::Over:
        return tasks.IsOver(tid);
      case TaskState::RunningOrComplete:
        return tasks.IsRunningOrComplete(tid);
      case TaskState::CompleteOrOver:
        return tasks.IsCompleteOrOver(tid);
      case TaskState::CompleteInput:
        return tasks.IsCompleteInput(tid);
      case TaskState::CompleteNoInput:
        return tasks.IsCompleteNoInput(tid);
      case TaskState::RunningOrCompleteNoInput:
        return tasks.IsRunningOrCompleteNoInput(tid);
      case TaskState::CompleteOrOverNoInput:
        return tasks.IsCompleteOrOverNoInput(tid);
      case TaskState::CompleteInputOrOver:
        return tasks.IsCompleteInputOrOver(tid);
      case TaskState::CompleteAndInputEnough: {
        // The inputs are looked at only for a complete task. Enough takes a list of ids, hence the
        // array of one.
        if (!tasks.IsComplete(tid)) return false;
        const Tid tids[] = {tid};
        return TaskInputs::Enough(tids);
      }
    }
    // Reached only by a number outside the enumerators, such as 12 from wrongly filled tree data.
    throw std::out_of_range(Format("taskState {0} is none of the task states", static_cast<int32_t>(taskState)));
  }

  TaskStatus OnTick() override {
    const Ptr<orvanta::TaskManager> tasks = orvanta::TaskManager::Instance();
    // Without a task manager the condition fails at once and does not wait for one.
    if (!tasks) return TaskStatus::Failure;
    // The id is read from the shared variable on each tick, so a change in the tree takes effect
    // at the next one. With no variable bound, task 0 is queried.
    return SuccessIf(Query(*tasks, taskId ? taskId->Get() : 0));
  }
};
DESCRIBE(AssertTaskState, "Project.Behaviour")
    .Field(FIELD(taskId), "指定任务")
    .Field(FIELD(taskState), "目标任务状态", Any(EnumeratorLabels{kTaskStateLabels}));

}  // namespace
}  // namespace project::behaviour
