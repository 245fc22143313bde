#pragma once

#include "display/common.h"
#include "display/ui/axis.h"
#include "engine/scene/component.h"

namespace display {

class RectTransform;

/// What something asks for along one axis. In an element's answer, a negative number means no opinion.
struct LayoutSizes {
  float min = -1;
  float preferred = -1;
  /// Its share of the room that is left when all have their preferred sizes.
  float flexible = -1;

  friend constexpr bool operator==(const LayoutSizes&, const LayoutSizes&) = default;
};

/// A component with an opinion on the size of its rectangle. Answers are kept, so it must call Layout::MarkDirty when
/// they change, and when it is enabled or disabled.
struct ILayoutElement {
  virtual ~ILayoutElement() = default;
  /// Widths are settled before heights are asked for, so a height may depend on the rectangle's width.
  virtual LayoutSizes MeasureLayout(Axis axis) = 0;
  /// For each of the three sizes, the highest priority with an opinion counts; among equals, the greatest size.
  virtual int LayoutPriority() const { return 0; }
};

/// What Layout remembers of one rectangle on one axis.
struct LayoutNote {
  std::optional<LayoutSizes> measured;
  /// What the parent's group last reckoned with, and the size that it then gave.
  LayoutSizes demand;
  float given = 0;
  bool awaitsMeasuring = false;
  bool awaitsArranging = false;
};

/// Runs the groups and fitters that a change concerns, and no others. A change travels upwards only as long as it
/// alters what a rectangle asks of its parent, and downwards only into rectangles that it resizes.
class Layout {
 public:
  /// What the rectangle's enabled elements ask for. No size is negative, and `preferred` is at least `min`.
  static LayoutSizes Measure(RectTransform& rect, Axis axis);

  /// What the rectangle asks for, or how it arranges its children, may have changed. It is laid out before drawing.
  static void MarkDirty(Ptr<RectTransform> rect);

  /// Does all the layout that is due, and returns the rectangles whose group or fitter ran. If layouts keep undoing
  /// each other, it gives up and leaves the rest for the next call.
  static std::vector<Weak<RectTransform>> Settle();
};

}  // namespace display
