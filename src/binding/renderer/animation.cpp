// Renderers that drive animators and timelines.
#include "binding/renderer/animation.h"

#include "binding/base/value_types.h"
#include "display/animation/animator.h"
#include "display/timeline/timeline_director.h"
#include "engine/scene/scene.h"
#include "forms/form/form_root.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/utility/routine_utility.h"

namespace binding {

DESCRIBE(DRAnimatorParameter, "Tarnwick.DataRenderer")
    .Field(FIELD(animator))
    .Field(FIELD(parameterName), AnimatorParamAttribute{"animator", "typeName"})
    .Field(FIELD(typeName), HideInspectorDrawerAttribute{});

// A named type narrows the source to that one type; without a name, all those listed in the base
// are accepted.
DRAnimatorParameter::Types DRAnimatorParameter::SourceType() const {
  return typeName.empty() ? RendererOf::SourceType() : Types{&ValueTypeNamed(typeName)};
}

void DRAnimatorParameter::Execute() {
  if (!animator) return;
  // A retry still under way carries the older value and would write it over the new one.
  m_DelayRoutine.Stop();
  const Any value = dataProvider.Value() ? dataProvider->GetValue() : Any();
  // Success also drops a wait for a scene load left by an earlier attempt, which would otherwise
  // run Execute again for nothing.
  if (Write(value)) return m_SceneWait.End();
  m_DelayRoutine = RoutineUtility::StartRoutine(this, Retry(value));
}

// False asks for another attempt. Each branch reads the parameter back, since a set alone does not
// show that the animator kept the value.
bool DRAnimatorParameter::Write(const Any& value) {
  if (!animator->IsRunning()) return false;
  // Numbers are compared as the animator stores them, or a large one would be written again for ever.
  if (const auto* integer = value.TryGet<int64_t>()) {
    // 3000000000 is clamped to 2147483647, and that is what must read back.
    const auto stored = static_cast<int32_t>(Clamp<int64_t>(*integer, INT32_MIN, INT32_MAX));
    animator->SetInt(parameterName, stored);
    return animator->GetInt(parameterName) == stored;
  }
  if (const auto* real = value.TryGet<double>()) {
    // 0.1 as a float differs from 0.1 as a double, so comparing with the unconverted value would
    // fail each time.
    const auto stored = static_cast<float>(*real);
    animator->SetFloat(parameterName, stored);
    return animator->GetFloat(parameterName) == stored;
  }
  if (const auto* flag = value.TryGet<bool>()) {
    animator->SetBool(parameterName, *flag);
    return animator->GetBool(parameterName) == *flag;
  }
  // No value, or one of another type, leaves nothing to write and counts as done, so no retry
  // starts.
  return true;
}

// The value is taken by copy because the routine outlives the call to Execute that started it.
Routine DRAnimatorParameter::Retry(Any value) {
  // A renderer within a form is exempt from the scene test and retries wherever it is.
  const bool inForm = static_cast<bool>(FindInParents<FormRoot>(Inactive::Include));
  do {
    // Waits before the first attempt, as Execute has just failed in this frame.
    co_await Wait::NextFrame();
    if (!inForm && !InCurrentScene()) {
      // Polling stops here. The value held by this routine is dropped, and Execute reads the
      // provider anew once the scene is current.
      m_SceneWait = AssetManager::SceneLoadCompleted.Subscribe(this, &Self::OnSceneLoadCompleted);
      co_return;
    }
  } while (animator && !(animator->IsInitialized() && Write(value)));
  m_SceneWait.End();
}

void DRAnimatorParameter::OnSceneLoadCompleted() {
  // The scene that finished loading may be another one; the subscription then stays for the next
  // load.
  if (InCurrentScene()) Execute();
}

bool DRAnimatorParameter::InCurrentScene() const {
  return GetScene() && GetScene()->Path() == AssetManager::CurrentScene();
}

namespace {

// The command is a template argument, so each instance is a type of its own that can be registered
// under its own name.
template <void (TimelineDirector::*command)()>
class DirectorCommand : public DataRenderer {
  REFLECTED(DirectorCommand);

  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(playableDirector)); }

  void Execute() override {
    if (playableDirector) (*playableDirector.*command)();
  }

  Weak<TimelineDirector> playableDirector;
};

}  // namespace

ON_LOAD(DirectorCommands) {
  DescribeAs<DirectorCommand<&TimelineDirector::Play>>("Tarnwick.DataRenderer.DRPlayableDirectorPlay");
  DescribeAs<DirectorCommand<&TimelineDirector::Pause>>("Tarnwick.DataRenderer.DRPlayableDirectorPause");
  DescribeAs<DirectorCommand<&TimelineDirector::Resume>>("Tarnwick.DataRenderer.DRPlayableDirectorResume");
  DescribeAs<DirectorCommand<&TimelineDirector::Stop>>("Tarnwick.DataRenderer.DRPlayableDirectorStop");
}

}  // namespace binding
