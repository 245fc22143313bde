/*
 * Mirrors whether a set of monitor objects is empty into global Boolean variables: false with no
 * monitor, true with one or more. Monitor components join the set when enabled and leave it when
 * disabled, and both changes end in ResetVisible. When a variable does not exist yet, the write is
 * tried again a frame later.
 */
#include "project/ui/main_form_visible_manager.h"

#include "binding/base/attributes.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "project/scene/scene_manager.h"

namespace project {

DESCRIBE(MainFormVisibleManager, "Project.Runtime.Form")
    .Field(FIELD(variableIdForHideMainForm), GlobalVariableIdAttribute{})
    .Field(FIELD(variableIdForHideJoystick), GlobalVariableIdAttribute{});

void MainFormVisibleManager::OnFirstFrame() {
  if (s_Instance) return Log::Error("已经存在");
  s_Instance = this;
  ResetVisible();
}

void MainFormVisibleManager::OnDestroyed() {
  if (!Same(s_Instance, this)) return;
  s_Instance.Reset();
  // Emptied before the write, so that the variables are left false when the manager goes.
  m_VisibleMonitors.Clear();
  TryWriteVariables();
}

void MainFormVisibleManager::AddMonitor(Ptr<RefCounted> monitor) {
  m_VisibleMonitors.Add(monitor);
  ResetVisible();
}

void MainFormVisibleManager::RemoveMonitor(Ptr<RefCounted> monitor) {
  m_VisibleMonitors.Remove(monitor);
  ResetVisible();
}

void MainFormVisibleManager::ResetVisible() {
  // The flag keeps a single retry pending: three changes in one frame while a variable is missing
  // queue one delayed call, not three.
  if (TryWriteVariables() || std::exchange(m_RetryQueued, true)) return;
  const auto retry = [this] {
    m_RetryQueued = false;
    ResetVisible();
  };
  RoutineUtility::DelayOneFrame(this, retry, "MainFormVisibleManager.ResetVisible");
}

bool MainFormVisibleManager::TryWriteVariables() const {
  std::vector<int64_t> ids{variableIdForHideMainForm, variableIdForHideJoystick};
  // An id of 0 is dropped, not waited for. With both at 0 the list is empty, all_of holds and the
  // call succeeds without writing.
  std::erase(ids, 0);
  // Checked for both before the first write, so a missing variable leaves the other one untouched
  // too.
  if (!std::ranges::all_of(ids, [](int64_t id) { return static_cast<bool>(GlobalVariable::GetVariable(id)); }))
    return false;
  for (int64_t id : ids) Cast<Boolean>(GlobalVariable::GetVariable(id))->SetValue(!m_VisibleMonitors.Empty());
  return true;
}

/// Wants the screen while it is enabled.
class MainFormVisibleMonitor : public Component {
  REFLECTED(MainFormVisibleMonitor);

  void OnEnabled() override {
    // A background scene's screens do not count.
    if (const Ptr<SceneManager> scenes = SceneManager::Instance(); scenes && !scenes->IsGuide()) {
      const int32_t own = GetScene() ? GetScene()->Handle() : 0;
      if (own != SceneManager::OwnScene() && own != SceneManager::CurrentScene()) return;
    }
    if (const auto manager = MainFormVisibleManager::Instance()) manager->AddMonitor(this);
  }
  void OnDisabled() override {
    if (const auto manager = MainFormVisibleManager::Instance()) manager->RemoveMonitor(this);
  }
};

DESCRIBE(MainFormVisibleMonitor, "Project.Runtime.Form");

}  // namespace project
