#pragma once

#include "display/ui/widgets/scroll_rect.h"
#include "project/common.h"
#include "project/ui/layout/rect_size_changer.h"

namespace project {

/// Keeps one item of the scroll view on its object aligned in the view, whatever changes size.
class ScrollRectTrackItem : public Component {
  REFLECTED(ScrollRectTrackItem);

 public:
  enum class Anchor : int32_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
  };

  /// Among the content's active rectangles, from 0; negative for none.
  void SetTrackIndex(int32_t index);

  Anchor alignment = Anchor::UpperLeft;

 private:
  void OnCreated() override;
  void OnEnabled() override { Track(); }

  bool HasView() const { return m_TargetScrollRect && m_TargetScrollRect->content && m_TargetScrollRect->viewport; }
  Ptr<RectSizeChanger> TrackOnResize(Ptr<RectTransform> rect);
  Ptr<RectTransform> Item() const;
  void Track();

  Weak<display::ScrollRect> m_TargetScrollRect;
  int32_t m_Index = -1;
  Weak<RectSizeChanger> m_TrackingItem;
};

}  // namespace project
