/*
 * Disables resting animators around freshly laid out rectangles and keeps them in a list until
 * Release enables them again. While the list has entries, further passes do nothing, so Release
 * has to run before more can be held.
 */
#include "project/initialize/layout_guard.h"

#include <ranges>

#include "forms/ui_extension/scroll_view.h"

namespace project {
namespace {

/// The list's copies of its template would come out with their animators disabled.
bool IsInItemTemplate(const Animator& animator) {
  const Ptr<ScrollView> view = animator.FindInParents<ScrollView>();
  if (!view || !view->Item()) return false;
  // Climbs from the animator to the view's own object; meeting the item on the way means that the
  // animator belongs to the template.
  for (Ptr<SceneObject> object = animator.Owner(); object && !Same(object, view->Owner()); object = object->Parent()) {
    if (Same(object, view->Item())) return true;
  }
  return false;
}

bool IsResting(const Animator& animator) {
  return animator.IsRunning() && animator.IsInitialized() && animator.CurrentState().Is("Normal");
}

}  // namespace

void LayoutGuard::PerformUpdate(std::span<const Weak<RectTransform>> rebuilt) {
  // The flag is consumed only once the list is empty. So pass 1 holds animators, Release frees
  // them, pass 2 is skipped, and pass 3 may hold again.
  if (!m_ActiveAnimators.empty() || std::exchange(m_SkipsNextPass, false)) return;
  Guarded([&] {
    for (const Weak<RectTransform>& rectangle : rebuilt | std::views::reverse) {
      if (rectangle) HoldAnimatorsAround(*rectangle);
    }
  });
  m_SkipsNextPass = !m_ActiveAnimators.empty();
}

void LayoutGuard::HoldAnimatorsAround(const RectTransform& rectangle) {
  std::vector<Ptr<Animator>> animators = rectangle.FindAllInChildren<Animator>();
  // Adds the nearest animator above the rectangle; it may be null, which the loop skips.
  if (const Ptr<SceneObject> parent = rectangle.Owner()->Parent())
    animators.push_back(parent->FindInParents<Animator>());
  for (const Ptr<Animator> animator : animators) {
    if (!animator || !IsResting(*animator) || IsInItemTemplate(*animator)) continue;
    m_ActiveAnimators.emplace_back(animator);
    animator->SetEnabled(false);
  }
}

void LayoutGuard::Release() {
  // The list is emptied before any animator is enabled; those destroyed meanwhile are passed over.
  for (const Weak<Animator>& animator : std::exchange(m_ActiveAnimators, {})) {
    if (animator) animator->SetEnabled(true);
  }
}

}  // namespace project
