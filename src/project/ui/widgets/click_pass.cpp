#include "display/events/receivers.h"
#include "display/ui/graphic.h"
#include "project/common.h"

namespace project {

/// Hands the presses, releases and clicks on its rectangle to another object.
class ClickPass : public Graphic, public IPointerDown, public IPointerUp, public IPointerClick {
  REFLECTED(ClickPass);

  Weak<SceneObject> target;
  /// Ends a chain of targets that leads back here.
  bool m_Passing = false;

  void OnPointerDown(PointerEvent& event) override { Pass(EventKind::PointerDown, event); }
  void OnPointerUp(PointerEvent& event) override { Pass(EventKind::PointerUp, event); }
  void OnPointerClick(PointerEvent& event) override { Pass(EventKind::PointerClick, event); }

  void Pass(EventKind kind, PointerEvent& event) {
    if (!target || std::exchange(m_Passing, true)) return;
    Deliver(target, kind, event);
    m_Passing = false;
  }
};

DESCRIBE(ClickPass, "Project").Field(FIELD(target));

}  // namespace project
