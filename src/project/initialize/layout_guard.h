#pragma once

#include "display/animation/animator.h"
#include "display/ui/rect_transform.h"
#include "project/common.h"

namespace project {

/// Keeps animators from fighting the layout: those that rest in their state "Normal" around a rectangle that has just
/// been laid out are held still until the next update. The pass after one that held any is skipped. Main thread.
class LayoutGuard {
 public:
  /// After each frame's layout, with the rectangles that it has rebuilt.
  void PerformUpdate(std::span<const Weak<RectTransform>> rebuilt);
  /// Lets the held animators go on.
  void Release();

 private:
  void HoldAnimatorsAround(const RectTransform& rectangle);

  std::vector<Weak<Animator>> m_ActiveAnimators;
  bool m_SkipsNextPass = false;
};

}  // namespace project
