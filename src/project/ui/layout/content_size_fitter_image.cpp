/*
 * Takes the rectangle's first size as the box, then works out on each update the scale at which
 * the texture fits, and resizes the rectangle when that scale has moved.
 */
#include "display/render/sprite.h"
#include "display/render/texture.h"
#include "display/ui/graphics/image.h"
#include "display/ui/rect_transform.h"
#include "project/common.h"

namespace project {

/// Fits an image's sprite into the box the image started with, never above the sprite's own pixel size.
class ContentSizeFitterImage : public Component {
  REFLECTED(ContentSizeFitterImage);

 protected:
  void OnFirstFrame() override {
    m_Image = FindComponent<Image>();
    const Ptr<RectTransform> rect = As<RectTransform>(GetTransform());
    m_Rect = rect;
    // Measured once, because the updates resize this same rectangle and a later reading would give
    // the fitted size instead of the box.
    if (rect) m_Size = rect->LocalRect().Size();
  }

  void OnUpdate() override {
    const Ptr<Image> image = m_Image;
    const Ptr<RectTransform> rect = m_Rect;
    if (!image || !rect || !image->GetSprite() || !image->GetSprite()->GetTexture()) return;
    const Vec2 texture = image->GetSprite()->GetTexture()->Size();
    if (texture.x <= 0 || texture.y <= 0) return;
    // A texture of 400 by 200 in a box of 100 by 100 gives min(0.25, 0.5, 1) = 0.25, so 100 by 50.
    const float scale = std::min({m_Size.x / texture.x, m_Size.y / texture.y, 1.0f});
    if (std::abs(scale - m_Scale) < 0.01f) return;
    m_Scale = scale;
    rect->SetSize(Axis::Vertical, scale * texture.y);
    rect->SetSize(Axis::Horizontal, scale * texture.x);
  }

 private:
  Weak<Image> m_Image;
  Weak<RectTransform> m_Rect;
  Vec2 m_Size;
  float m_Scale = 0;
};

DESCRIBE(ContentSizeFitterImage, "Project.Runtime.Function");

}  // namespace project
