// A picture that slides sideways.
#pragma once

#include "display/ui/graphics/raw_image.h"
#include "engine/frame/frame.h"
#include "project/common.h"

namespace project {

/// Slides a raw image's picture sideways once told to, at `scrollSpeed` units a second.
class RawImageScroller : public Component {
  REFLECTED(RawImageScroller);

 public:
  Weak<RawImage> rawImage;
  /// At rest.
  Rect originalUV;
  float scrollSpeed = 0;

  void Scroll() { m_StartTime = static_cast<float>(Frame::Time()); }
  void ResetState() {
    if (rawImage && !(rawImage->UvRect() == originalUV)) rawImage->SetUvRect(originalUV);
    m_StartTime = -1;
  }

 private:
  void OnUpdate() override {
    if (m_StartTime < 0 || !rawImage) return;
    const float width = RectTransform::Of(rawImage)->Size().x;
    Rect uv = rawImage->UvRect();
    uv.x = width == 0 ? 0 : (static_cast<float>(Frame::Time()) - m_StartTime) * scrollSpeed / width * originalUV.width;
    rawImage->SetUvRect(uv);
  }
  void OnDisabled() override { ResetState(); }

  /// In seconds of game time; below 0 while it stands still.
  float m_StartTime = -1;
};

}  // namespace project
