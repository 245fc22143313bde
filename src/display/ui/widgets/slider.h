#pragma once

#include "display/common.h"
#include "display/ui/widgets/selectable.h"

namespace display {

/// A number in a range, shown by a fill and a handle. It sets the anchors of both, so each runs the length of its own
/// parent. A fill that is a filled image gets its fill amount set instead.
class Slider : public Selectable, public IInitializePotentialDrag, public IDrag {
  REFLECTED(Slider);

 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float Value() const { return m_Value; }
  /// The value is kept within the range, also when the range changes.
  void SetValue(float value);
  float MinValue() const { return m_MinValue; }
  void SetMinValue(float value);
  float MaxValue() const { return m_MaxValue; }
  void SetMaxValue(float value);
  /// 0 at the minimum, 1 at the maximum.
  float NormalizedValue() const { return InverseLerp(m_MinValue, m_MaxValue, m_Value); }
  /// For every change, by pointer or by code.
  Event<float> OnValueChanged;

  void OnPointerDown(PointerEvent& event) override;
  void OnInitializePotentialDrag(PointerEvent& event) override { event.useDragThreshold = false; }
  void OnDrag(PointerEvent& event) override;

  Weak<RectTransform> fillRect;
  Weak<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  bool wholeNumbers = false;

 protected:
  void OnEnabled() override;
  void OnFieldsChanged() override;

 private:
  float Allowed(float value) const;
  Axis GetAxis() const;
  bool IsReversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  /// The rectangle that the handle, or else the fill, runs along.
  Ptr<RectTransform> Track() const;
  void FollowPointer(Vec2 screenPoint);
  void ShowValue() override;

  float m_MinValue = 0;
  float m_MaxValue = 1;
  float m_Value = 0;
  /// From the handle to the pointer that holds it, in the track's space.
  Vec2 m_Grip;
};

}  // namespace display
