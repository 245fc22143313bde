#include "project/effect/resource_important_tip.h"

#include "base/system/fresh_start.h"
#include "display/ui/canvas.h"
#include "forms/form/form_manager.h"
#include "project/base/holds.h"
#include "project/base/single_instance.h"

namespace project {

void ResourceImportantTip::AddToPreventList(Ptr<RefCounted> object) {
  if (PreventList().Contains(object)) return;
  HeldBack::AddToPreventList(object);
  if (const Ptr<ResourceImportantTip> tip = s_Instance) tip->Refresh();
}

void ResourceImportantTip::RemoveFromPreventList(Ptr<RefCounted> object) {
  HeldBack::RemoveFromPreventList(object);
  if (const Ptr<ResourceImportantTip> tip = s_Instance) tip->Refresh();
}

void ResourceImportantTip::OnCreated() {
  if (AlreadyHeld(s_Instance, "任务提示弹窗[{0}]只允许存在一个！")) return;
  s_Instance = this;
}

void ResourceImportantTip::OnEnabled() {
  m_FormEvents.push_back(FormManager::FormClose.Subscribe(this, &Self::Refresh));
  m_FormEvents.push_back(FormManager::FormVisibleChanged.Subscribe(this, &Self::Refresh));
  Refresh();
}

void ResourceImportantTip::OnDisabled() {
  m_FormEvents.clear();
  for (const Weak<Component>& each : components) {
    if (each) each->SetEnabled(true);
  }
}

bool ResourceImportantTip::Covers(const Form& form) {
  const int32_t layer = form.Layer(), base = FormManager::DefaultLayer;
  if (layer / 1000 != base / 1000 && !form.CloseOnSceneChange()) return false;
  if (layer < base) return false;
  const Ptr<Canvas> canvas = form.Owner()->FindComponent<Canvas>();
  return canvas && canvas->Enabled();
}

void ResourceImportantTip::Refresh() {
  const Ptr<Form> own = Owner()->FindInParents<Form>(Inactive::Include);
  bool covered = false;
  for (const Ptr<Form>& form : FormManager::AllForms()) {
    if (!form || Same(form, own)) continue;
    if (Covers(*form)) {
      covered = true;
      break;
    }
  }
  // A member that is gone holds nothing back, or a hold that nobody can take back would hide the tip for good.
  const bool show = !covered && !Prevented();
  for (const Weak<Component>& each : components) {
    if (each) each->SetEnabled(show);
  }
}

DESCRIBE(ResourceImportantTip, "Project.Effect").Field(FIELD(components));

// What the last login left of the list: the members that are gone go; one that is alive, such as a screen that
// outlives the login screen, still holds.
ON_FRESH_START(ResourceImportantTipPrevent) { ResourceImportantTip::ForgetGoneHolders(); }

void TaskNoticePrevent::OnEnabled() { Holds::Add(Holds::Waiting::TaskNotice, this); }
void TaskNoticePrevent::OnDisabled() { Holds::Remove(Holds::Waiting::TaskNotice, this); }

DESCRIBE(TaskNoticePrevent, "Project.Effect");

}  // namespace project
