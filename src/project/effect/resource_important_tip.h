// A tip of the main screen that keeps out of the way of forms and of moments that want a clear screen.
#pragma once

#include "engine/scene/component.h"
#include "forms/form/form.h"
#include "project/base/held_back.h"
#include "project/common.h"

namespace project {

/// Shows its behaviours only while no ordinary form covers it and its prevent list is empty. Main thread.
class ResourceImportantTip : public Component, public HeldBack<ResourceImportantTip> {
  REFLECTED(ResourceImportantTip);

 public:
  std::vector<Weak<Component>> components;

  /// A destroyed tip counts as absent.
  static Ptr<ResourceImportantTip> Instance() { return s_Instance; }
  /// As the list's own, and the tip shows or hides at once. The list lives for the process.
  static void AddToPreventList(Ptr<RefCounted> object);
  static void RemoveFromPreventList(Ptr<RefCounted> object);

  /// Whether `form` hides a tip that is not in it.
  static bool Covers(const Form& form);
  void Refresh();

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  static inline Weak<ResourceImportantTip> s_Instance;
  std::vector<Subscription> m_FormEvents;
};

/// While enabled, no task notice shows.
class TaskNoticePrevent : public Component {
  REFLECTED(TaskNoticePrevent);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace project
