/*
 * Tells whether a scroll view has room left in one direction, as a Boolean that is computed once
 * at the start and published again on each scroll event. The four directions are one template,
 * instantiated by axis and sense.
 */
#include "binding/base/data_provider_of.h"
#include "display/ui/widgets/scroll_rect.h"

namespace binding {

/// Whether a scroll view can go further along an axis: towards position 1 (up, right) if `rising`, else towards 0.
template <Axis axis, bool rising>
class DPScrollViewCanScroll : public DataProviderOf<Boolean> {
  REFLECTED(DPScrollViewCanScroll);
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(scrollRect)); }

  Weak<ScrollRect> scrollRect;

  Ref<Object> Initialize() override {
    if (!scrollRect) return nullptr;
    Listen(scrollRect->OnValueChanged, &Self::OnScroll);
    // The event reports only later scrolling, so the first value is read from the current
    // position.
    return Boolean::New(CanScroll(scrollRect->NormalizedPosition()));
  }
  void OnScroll(Vec2 position) { Publish(CanScroll(position)); }

  bool CanScroll(Vec2 position) const {
    constexpr bool kHorizontal = axis == Axis::Horizontal;
    const float along = kHorizontal ? position.x : position.y;
    // A disabled axis gives false at any position. With y at 1 up is false and down true; at 0.25
    // both are true.
    return (kHorizontal ? scrollRect->horizontal : scrollRect->vertical) && (rising ? along < 1 : along > 0);
  }
};

ON_LOAD(CanScroll) {
  DescribeAs<DPScrollViewCanScroll<Axis::Vertical, false>>("Tarnwick.DataProvider.DPScrollViewCanScrollToDown");
  DescribeAs<DPScrollViewCanScroll<Axis::Vertical, true>>("Tarnwick.DataProvider.DPScrollViewCanScrollToUp");
  DescribeAs<DPScrollViewCanScroll<Axis::Horizontal, false>>("Tarnwick.DataProvider.DPScrollViewCanScrollToLeft");
  DescribeAs<DPScrollViewCanScroll<Axis::Horizontal, true>>("Tarnwick.DataProvider.DPScrollViewCanScrollToRight");
}

}  // namespace binding
