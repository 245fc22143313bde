#pragma once

#include "display/common.h"
#include "display/events/pointer_tracker.h"
#include "display/events/raycaster.h"
#include "display/events/receivers.h"

namespace display {

struct Touch;

/// Turns each frame's touches, mouse and arrow keys into events for scene objects. Without a running one, nothing can
/// be clicked.
class EventSystem : public Component {
  REFLECTED(EventSystem);

 public:
  /// The running one that was enabled first, unless another was made current; or none.
  static Ptr<EventSystem> Current();
  /// No effect unless it is running.
  void MakeCurrent();

  /// Front to back.
  std::vector<RaycastHit> RaycastAll(Vec2 screenPoint) const { return Raycaster::CastAll(screenPoint); }
  /// Whether a graphic is in front under that finger, or under PointerEvent::kMouse.
  bool IsPointerOverUI(int pointerId) const;

  /// The object that gets the keyboard. A press on anything else ends the selection.
  Ptr<SceneObject> Selected() const { return m_Selected; }
  void SetSelected(Ptr<SceneObject> object);

  /// The frame loop calls it. It also cancels the presses of a system that has ceased to be current.
  static void ProcessFrame();

  /// The pixels that a pointer must travel before a drag begins.
  int32_t dragThreshold = 10;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void ProcessPointers();
  void ProcessTouch(const Touch& touch);
  /// To what is under the mouse, after it has moved there.
  void ProcessWheel();
  void ProcessKeys();
  void CancelPointers();
  PointerTracker& TrackerOf(int pointerId);

  std::map<int, PointerTracker> m_Pointers;
  Weak<SceneObject> m_Selected;
};

}  // namespace display
