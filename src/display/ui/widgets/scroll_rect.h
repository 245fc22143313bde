#pragma once

#include "display/common.h"
#include "display/events/receivers.h"
#include "display/ui/rect_transform.h"

namespace display {

/// What happens when the content is pulled past its end.
enum class ScrollMovement {
  Unrestricted,
  /// It gives way, and springs back.
  Elastic,
  Clamped,
};

/// Lets a pointer drag a large content rectangle behind a viewport, and lets it glide on; the mouse wheel moves it
/// too. It moves the content's anchored position, which code may set as well. Subclasses call the hooks they override.
class ScrollRect : public UIComponent,
                   public IInitializePotentialDrag,
                   public IBeginDrag,
                   public IDrag,
                   public IEndDrag,
                   public IScroll {
  REFLECTED(ScrollRect);

 public:
  /// `viewport`, or else its own rectangle.
  Ptr<RectTransform> ViewRect() const { return viewport ? Ptr<RectTransform>(viewport) : GetRectTransform(); }
  bool Scrolls(Axis axis) const { return axis == Axis::Horizontal ? horizontal : vertical; }

  /// (0, 0) with the content's lower left in view, (1, 1) with its upper right.
  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 position);
  void SetNormalizedPosition(Axis axis, float position);
  /// With the normalised position, in the late pass of each frame in which the content or the view moved or changed
  /// size.
  Event<Vec2> OnValueChanged;

  /// In units a second.
  Vec2 Velocity() const { return m_Velocity; }
  void SetVelocity(Vec2 velocity) { m_Velocity = FiniteOrZero(velocity); }
  void StopMovement() { m_Velocity = {}; }

  void OnInitializePotentialDrag(PointerEvent& event) override { StopMovement(); }
  void OnBeginDrag(PointerEvent& event) override;
  void OnDrag(PointerEvent& event) override;
  void OnEndDrag(PointerEvent& event) override;
  /// Away from the user shows what is above, or to the left in a view that scrolls only across; never past the ends.
  void OnScroll(PointerEvent& event) override;

  Weak<RectTransform> content;
  Weak<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  ScrollMovement movement = ScrollMovement::Elastic;
  /// About the seconds that springing back takes.
  float elasticity = 0.1f;
  bool inertia = true;
  /// What is left of the velocity after a second of gliding.
  float decelerationRate = 0.135f;
  /// In units, for a notch of the wheel.
  float scrollSensitivity = 40;

 protected:
  void OnDisabled() override;
  void OnLateUpdate() override;

 private:
  /// What OnValueChanged was last raised for.
  struct Sight {
    Rect view;
    Rect content;

    friend bool operator==(const Sight&, const Sight&) = default;
  };

  /// In the view's space, and grown to the view's size about the content's pivot.
  Rect ContentBox() const;
  /// How far the content would have to move back to cover the view, were it shifted by `shift`.
  Vec2 Overshoot(Vec2 shift = {}) const;
  void MoveContent(Vec2 position);
  void TrackVelocity(float seconds);
  void Glide(float seconds);
  void ReportChange();

  Vec2 m_Velocity;
  /// The pointer that drags.
  std::optional<int> m_Pointer;
  Vec2 m_PointerStart;
  Vec2 m_ContentStart;
  Vec2 m_LastPosition;
  std::optional<Sight> m_Reported;
};

}  // namespace display
