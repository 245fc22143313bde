#include "project/ui/layout/image_fitters.h"

#include "display/ui/axis.h"
#include "display/ui/rect_transform.h"

namespace project {
namespace {

/// Follows the sprite setter on its object (the image renderer) from its creation to its destruction.
class ImageFitter : public Component {
  REFLECTED(ImageFitter);

 protected:
  virtual void Fit(Image& image) = 0;

  void OnCreated() override {
    if (const Ptr<IImageSpriteSetter> setter = Owner()->FindComponent<IImageSpriteSetter>()) {
      m_SpriteSet = setter->OnSpriteSet.Subscribe(this, [this](Ptr<Image> image) {
        if (image) Fit(*image);
      });
    }
  }
  void OnDestroyed() override { m_SpriteSet = {}; }

 private:
  Subscription m_SpriteSet;
};

}  // namespace

/// Sizes the image's rectangle to its sprite's proportions, along one side.
class ImageAspectRatioFitter : public ImageFitter {
  REFLECTED(ImageAspectRatioFitter);

 public:
  enum class Type : int32_t { KeepHeight = 0, KeepWidth = 1 };
  Type type = Type::KeepHeight;

 private:
  void Fit(Image& image) override {
    const Ref<Sprite> sprite = image.GetSprite();
    if (!sprite || sprite->TextureRect().height == 0) return;
    const float aspect = sprite->TextureRect().width / sprite->TextureRect().height;
    RectTransform& rect = *image.GetRectTransform();
    if (type == Type::KeepHeight) rect.SetSize(Axis::Horizontal, aspect * rect.Size().y);
    if (type == Type::KeepWidth && aspect != 0) rect.SetSize(Axis::Vertical, rect.Size().x / aspect);
  }
};

/// Keeps a simple image's sprite in proportion.
class ImagePreserveAspect : public ImageFitter {
  REFLECTED(ImagePreserveAspect);

  void Fit(Image& image) override {
    if (image.Type() == ImageType::Simple) image.SetPreserveAspect(true);
  }
};

/// Gives the image's rectangle its sprite's own width and height.
class ImageUserSpriteSize : public ImageFitter {
  REFLECTED(ImageUserSpriteSize);

  void Fit(Image& image) override {
    const Ref<Sprite> sprite = image.GetSprite();
    if (!sprite) return;
    RectTransform& rect = *image.GetRectTransform();
    rect.SetSize(Axis::Horizontal, sprite->TextureRect().width);
    rect.SetSize(Axis::Vertical, sprite->TextureRect().height);
  }
};

DESCRIBE(ImageFitter, "Project.UI");
DESCRIBE_ENUM(ImageAspectRatioFitter::Type, "Project.UI.ImageAspectRatioFitter", KeepHeight, KeepWidth);
DESCRIBE(ImageAspectRatioFitter, "Project.UI").Field(FIELD(type));
DESCRIBE(ImagePreserveAspect, "Project.UI");
DESCRIBE(ImageUserSpriteSize, "Project.UI");

}  // namespace project
