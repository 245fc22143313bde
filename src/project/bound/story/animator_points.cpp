// Animation parameters that the story sets, and the component that carries them to a state machine.
#include "engine/scene/scene_object.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/story/story_animator.h"
#include "project/bound/story/story_manager.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/table/tasks.schema.h"

namespace project {

// Story points set animator parameters through components that register with them. On its first
// frame a StoryAnimatorParameter walks the loaded sequences that belong to its task and joins the
// points with the same animatorAsset; when destroyed it leaves the points listed under its own
// task id. A running point hands its parameter to the components not yet marked for this run, and
// each of them writes it to its Animator once that is ready. A state assert holds the story until
// one component reports the wanted state, replaying earlier parameter points meanwhile. Waiting
// means queuing the same call for the next frame.
DESCRIBE(StoryPointAnimatorParameter, "Project.Story.Point").Field(FIELD(animatorAsset)).Field(FIELD(parameterName));
DESCRIBE(StoryPointAnimatorParameterForBool, "Project.Story.Point").Field(FIELD(parameterValue));
DESCRIBE(StoryPointAnimatorStateAssert, "Project.Story.Point")
    .Field(FIELD(animatorAsset))
    .Field(FIELD(layerIndex))
    .Field(FIELD(stateName));
// animatorAsset is the key that pairs a component with points, while animator is the instance that
// SetParameter and IsState act on.
DESCRIBE(StoryAnimatorParameter, "Project.Story.Component")
    .Field(FIELD(taskId))
    .Field(FIELD(animator))
    .Field(FIELD(animatorAsset));

// TryAdd refuses a component that is already registered. A newcomer that arrives after Do() would
// have missed the run, so a pass is queued for the next frame and finds it by its false mark.
void StoryPointAnimatorParameter::SetComponent(Ptr<Component> component) {
  if (!m_AnimatorParameter.TryAdd(component, false) || !m_DoState) return;
  RoutineUtility::DelayOneFrame(this, [this] { Execute(false); }, "StoryPointAnimatorParameter.SetComponent");
}

void StoryPointAnimatorParameter::DelComponent(Ptr<Component> component) { m_AnimatorParameter.Remove(component); }

// Clearing the marks first lets a repeated run reach the registered components again. The point
// ends in this same call even if no component was there; the passes queued by Execute go on after
// Over().
void StoryPointAnimatorParameter::Do() {
  for (auto& [component, applied] : m_AnimatorParameter) applied = false;
  m_DoState = true;
  SetIsRunning(true);
  Execute(false);
  Over();
}

void StoryPointAnimatorParameter::Execute(bool force) { Apply(force, false); }
void StoryPointAnimatorParameterForBool::Execute(bool force) { Apply(force, true); }

// A mark is true once the value was handed over in this run. With marks {A: true, B: false}, force
// false picks B alone and force true picks both.
void StoryPointAnimatorParameter::Apply(bool force, bool forBool) {
  // Weak copies are taken first, so SetParameter is not called while the map is being iterated.
  std::vector<Weak<Component>> collected;
  for (const auto& [component, applied] : m_AnimatorParameter) {
    if (applied && !force) continue;
    collected.push_back(component);
  }
  for (const Weak<Component>& component : collected) {
    if (auto* target = dynamic_cast<IStoryAnimatorParameter*>(component.Get())) {
      target->SetParameter(parameterName, Value(), IsDoOver());
    }
  }
  if (collected.empty()) {
    // Components may still come, or be marked for another run: the pass is repeated each frame until it reaches one.
    if (forBool) {
      RoutineUtility::DelayOneFrame(
          this, [this, force] { Execute(force); }, "StoryPointAnimatorParameterForBool.Execute");
    } else {
      RoutineUtility::DelayOneFrame(this, [this, force] { Execute(force); }, "StoryPointAnimatorParameter.Execute");
    }
    return;
  }
  for (const Weak<Component>& component : collected) {
    // A component removed during the calls is no longer found and is passed over. The mark means
    // handed over, not in effect: SetParameter may still be waiting for its animator.
    if (bool* applied = m_AnimatorParameter.Find(component)) *applied = true;
  }
}

void StoryPointAnimatorStateAssert::SetComponent(Ptr<Component> component) {
  if (std::ranges::none_of(m_AnimatorParameterList, [&](const auto& one) { return one.Is(component.Get()); })) {
    m_AnimatorParameterList.push_back(component);
  }
}

void StoryPointAnimatorStateAssert::DelComponent(Ptr<Component> component) {
  std::erase_if(m_AnimatorParameterList, [&](const auto& one) { return one.Is(component.Get()); });
}

// Do() is its own retry and reaches Over() only when a component is in the state. One component is
// enough, whatever the others show.
void StoryPointAnimatorStateAssert::Do() {
  SetIsRunning(true);
  const auto again = [this] {
    RoutineUtility::DelayOneFrame(this, [this] { Do(); }, "StoryPointAnimatorStateAssert.Do");
  };
  if (m_AnimatorParameterList.empty()) {
    again();
    return;
  }
  for (const Weak<Component>& component : m_AnimatorParameterList) {
    auto* target = dynamic_cast<IStoryAnimatorParameter*>(component.Get());
    if (target && target->IsState(layerIndex, stateName)) {
      Over();
      return;
    }
  }
  // GetFront walks backwards, so the list is filled nearest first and replayed in reverse. For P1,
  // P2 and then this assert it holds [P2, P1] and runs P1 before P2, so a parameter set by both
  // ends with the value of P2. The replay forces the pass because the marks may already be set.
  std::vector<Ptr<StoryPointAnimatorParameter>> earlier;
  for (Ptr<StoryPoint> front = StoryManager::GetFront(this); front; front = StoryManager::GetFront(front)) {
    if (const auto parameter = As<StoryPointAnimatorParameter>(front)) earlier.push_back(parameter);
  }
  for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) (*it)->Execute(true);
  again();
}

namespace {

/// Whether the map entry of `entryTask` serves the component's task. A task without a storage-point owner or a master
/// counts it as task 0.
bool Serves(Tid entryTask, Tid taskId) {
  if (entryTask == taskId) return true;
  const TaskMainStoragePointTable* storage = TaskMainStoragePointTable::Get(taskId).Get();
  // Only the first owner and the first master count. A task 12 with no owner and master 10 is
  // served by entries 12, 10 and 0.
  const Tid owner = storage && !storage->storage_point_owner.empty() ? storage->storage_point_owner[0] : 0;
  const TaskInfoTable* info = TaskInfoTable::Get(taskId).Get();
  const Tid master = info && !info->master_task.empty() ? info->master_task[0] : 0;
  return entryTask == owner || entryTask == master;
}

}  // namespace

void StoryAnimatorParameter::OnFirstFrame() {
  if (!StoryManager::LoadOver()) return;
  // True only if EntityUidSet has entries and the component sits somewhere under an
  // OtherPlayerDisplayManager, inactive parents included.
  const bool displayed = !OtherPlayerDisplayManager::EntityUidSet.Empty() &&
                         Owner()->FindInParents<OtherPlayerDisplayManager>(Inactive::Include);
  for (const auto& [entryTask, sequences] : StoryManager::GetStoryPoints()) {
    if (!Serves(entryTask, taskId)) continue;
    for (const StoryManager::Sequence& sequence : sequences) {
      // The head tells which task the sequence is for and sequence[1] is read for the task state,
      // so both must exist.
      if (sequence.size() < 2) continue;
      const Ptr<StoryPoint> head = sequence[0];
      const auto child = As<StoryPointTaskChild>(head);
      const auto storage = As<StoryPointTaskStoragePoint>(head);
      // An entry reached through an owner or master can hold sequences of other tasks, so the head
      // must name this task itself or through its child or storage-point taskId.
      if (head->TaskId() != taskId && !(child && child->taskId == taskId) && !(storage && storage->taskId == taskId)) {
        continue;
      }
      bool other = false;
      if (displayed) {
        if (const auto state = As<StoryPointTaskState>(sequence[1])) {
          const int64_t shown = OtherPlayerDisplayManager::GetTaskState(this, taskId, 0);
          other = (state->taskState == StoryPointTaskState::TaskState::Start &&
                   shown == static_cast<int64_t>(TaskState::Start)) ||
                  (state->taskState == StoryPointTaskState::TaskState::Over &&
                   shown == static_cast<int64_t>(TaskState::Over));
        }
      }
      for (const Ref<StoryPoint>& point : sequence) {
        // StoryPointAnimatorParameterForBool derives from StoryPointAnimatorParameter, so it is
        // tested first; in the other order the trigger branch would take it and pass false as its
        // value.
        if (const auto boolean = As<StoryPointAnimatorParameterForBool>(point)) {
          if (boolean->animatorAsset != animatorAsset) continue;
          boolean->SetComponent(this);
          // Here the parameter is set at once, without waiting for the point to run and without a
          // rebind.
          if (other) SetParameter(boolean->parameterName, boolean->parameterValue, false);
        } else if (const auto trigger = As<StoryPointAnimatorParameter>(point)) {
          if (trigger->animatorAsset != animatorAsset) continue;
          trigger->SetComponent(this);
          if (other) SetParameter(trigger->parameterName, false, false);
        } else if (const auto assert = As<StoryPointAnimatorStateAssert>(point)) {
          if (assert->animatorAsset == animatorAsset) assert->SetComponent(this);
        }
      }
    }
  }
}

void StoryAnimatorParameter::OnDestroyed() {
  if (!StoryManager::LoadOver()) return;
  const auto* sequences = StoryManager::GetStoryPoints().Find(taskId);
  if (!sequences) return;
  for (const StoryManager::Sequence& sequence : *sequences) {
    for (const Ref<StoryPoint>& point : sequence) {
      // This cast also matches the bool points, so one branch removes the component from both
      // kinds.
      if (const auto parameter = As<StoryPointAnimatorParameter>(point)) {
        if (parameter->animatorAsset == animatorAsset) parameter->DelComponent(this);
      } else if (const auto assert = As<StoryPointAnimatorStateAssert>(point)) {
        if (assert->animatorAsset == animatorAsset) assert->DelComponent(this);
      }
    }
  }
}

void StoryAnimatorParameter::SetParameter(const std::string& parameterName, bool parameterValue, bool rebind) {
  const Ptr<Animator> machine = animator;
  if (!machine) return;
  // The animator must be initialized, enabled and on an active object; until then the same call is
  // repeated each frame with its arguments captured by value.
  if (!machine->IsInitialized() || !machine->Enabled() || !machine->Owner()->IsActive()) {
    RoutineUtility::DelayOneFrame(
        this, [this, parameterName, parameterValue, rebind] { SetParameter(parameterName, parameterValue, rebind); },
        "StoryAnimatorParameter.SetParameter");
    return;
  }
  if (rebind) machine->Rebind();
  // A bool retry still pending from an earlier call would write its older value over this one.
  m_DelayRoutine.Stop();
  const AnimatorParameter* found = nullptr;
  for (const AnimatorParameter& parameter : machine->Parameters()) {
    if (parameter.name == parameterName) {
      found = &parameter;
      break;
    }
  }
  if (!found) return;
  // A trigger has no value to read back, so it is fired once and parameterValue is not used.
  if (found->type == AnimatorParameter::Type::Trigger) {
    machine->SetTrigger(parameterName);
    return;
  }
  if (found->type == AnimatorParameter::Type::Bool) {
    machine->SetBool(parameterName, parameterValue);
    // The write is read back, and a value that did not hold is written again from the next frame
    // on.
    if (machine->GetBool(parameterName) == parameterValue) return;
  }
  const Weak<Animator> weak = machine;
  // The function captures the pointer that owns it, so it stays alive from one frame to the next
  // while it requeues itself.
  auto step = std::make_shared<std::function<void()>>();
  *step = [this, step, weak, parameterName, parameterValue, rebind] {
    const Ptr<Animator> now = weak;
    if (!now) return;
    if (now->IsInitialized() && now->Enabled() && now->Owner()->IsActive()) {
      if (rebind) now->Rebind();
      now->SetBool(parameterName, parameterValue);
      if (now->GetBool(parameterName) == parameterValue) {
        // Moving the function out of its holder breaks that self-ownership, and the local keeps
        // the captures alive until the return.
        const auto keep = std::move(*step);
        return;
      }
    }
    m_DelayRoutine = RoutineUtility::StartRoutine(this, Wait::NextFrame(), [step] { (*step)(); });
  };
  m_DelayRoutine = RoutineUtility::StartRoutine(this, Wait::NextFrame(), [step] { (*step)(); });
}

// Without an animator the answer is false, so a waiting assert keeps trying.
bool StoryAnimatorParameter::IsState(int32_t layerIndex, const std::string& stateName) {
  const Ptr<Animator> machine = animator;
  return machine && machine->CurrentState(layerIndex).Is(stateName);
}

}  // namespace project
