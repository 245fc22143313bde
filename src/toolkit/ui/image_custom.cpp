#include "display/ui/graphics/image.h"
#include "display/ui/graphics/shadow.h"
#include "toolkit/common.h"

namespace toolkit {

/// Gives the image on its object a shadow, an outline, and a material of its own that knows the image's measures.
class ImageCustom : public Component {
  REFLECTED(ImageCustom);

  Rgba shadowColor = Rgba::Black();
  Vec2 shadowDistance;
  Rgba outlineColor = Rgba::White();
  Vec2 outlineDistance;

  void OnFirstFrame() override {
    SetUpEffect<Shadow>(shadowColor, shadowDistance);
    SetUpEffect<Outline>(outlineColor, outlineDistance);

    const Ptr<Image> image = FindComponent<Image>();
    const Vec2 size = image->GetRectTransform()->Size();
    const Rect uv = image->GetSprite() ? image->GetSprite()->Uv() : Rect{0, 0, 1, 1};
    const Ref<Material> material = image->GetMaterial()->Copy();
    material->SetVector("_SizeDelta", {size.x, size.y, 0, 0});
    material->SetVector("_UVRange", {uv.x, uv.y, uv.width, uv.height});
    image->SetMaterial(material);
  }

  template <class Effect>
  void SetUpEffect(Rgba color, Vec2 distance) {
    if (distance == Vec2()) return;
    // By its exact class: an outline is a shadow too.
    std::vector<Ptr<Effect>> found = FindComponents<Effect>();
    std::erase_if(found, [](Ptr<Effect> each) { return each->GetTypeInfo() != TypeOf<Effect>(); });
    const Ptr<Effect> effect = found.empty() ? Owner()->AddComponent<Effect>() : found.front();
    effect->SetColor(color);
    effect->SetDistance(distance);
    effect->SetUseGraphicAlpha(true);
  }
};

DESCRIBE(ImageCustom, "Core")
    .Field(FIELD(shadowColor))
    .Field(FIELD(shadowDistance))
    .Field(FIELD(outlineColor))
    .Field(FIELD(outlineDistance));

}  // namespace toolkit
