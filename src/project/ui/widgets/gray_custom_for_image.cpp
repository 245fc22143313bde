/*
 * Swaps sprites, font materials and text colours when a graphic is greyed, and puts the old ones
 * back. SetGray tells images from texts and works by the rules of the first component created, so
 * it returns false until one exists. The originals wait in static maps between the two calls,
 * keyed by the graphic's id.
 */
#include "project/ui/widgets/gray_custom_for_image.h"

#include "display/ui/graphics/image.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "toolkit/text/rich_text_ui.h"

namespace project {
namespace {

constexpr Rgba kGrayTextColor{0.675f, 0.573f, 0.525f, 1};

// By the graphic's id. A text keeps what it had when it was first greyed, for good.
OrderedMap<int64_t, Ref<Sprite>> s_OriginSpriteMap;
OrderedMap<int64_t, Ref<Material>> s_OriginFontMap;
OrderedMap<int64_t, Rgba> s_OriginFontColorMap;

// By asset name. It fills as the loads finish, and GrayText passes over a rule whose material has
// not arrived.
OrderedMap<std::string, Ref<Material>> s_MaterialAssetMap;

bool GrayImage(Image& image, const GrayCustomForImage& rules, bool buttonDisable) {
  // An earlier swap stands, even if `buttonDisable` differs now: to go from `error` to `gray`, the
  // image must be restored first.
  if (s_OriginSpriteMap.Contains(image.Id())) return true;
  for (const GrayCustomForImage::Sprites& entry : rules.sprites) {
    if (!entry.normal || !Same(entry.normal, image.GetSprite())) continue;
    s_OriginSpriteMap.Add(image.Id(), entry.normal);
    image.SetSprite(buttonDisable ? entry.gray : entry.error);
    return true;
  }
  return false;
}

bool RestoreImage(Image& image) {
  if (const Ref<Sprite>* origin = s_OriginSpriteMap.Find(image.Id())) image.SetSprite(*origin);
  // False for an image that was not greyed. Without the removal, GrayImage would take the image
  // for grey the next time.
  return s_OriginSpriteMap.Remove(image.Id());
}

void GrayText(RichTextUI& text, const GrayCustomForImage& rules) {
  for (const GrayCustomForImage::Fonts& entry : rules.fonts) {
    const Ref<Material> gray = s_MaterialAssetMap.GetOr(entry.materialAsset);
    if (!gray || !entry.originMaterial || !Same(entry.fontAsset, text.GetFont())) continue;
    if (&entry.originMaterial->GetShader() != &text.GetMaterial()->GetShader()) continue;
    s_OriginFontMap.TryAdd(text.Id(), text.GetMaterial());
    text.SetMaterial(gray);
    break;
  }
  // Reached with or without a matching font rule, so the colour changes even where the material
  // stays.
  s_OriginFontColorMap.TryAdd(text.Id(), text.Color());
  text.SetColor(kGrayTextColor);
}

void RestoreText(RichTextUI& text) {
  if (const Ref<Material>* origin = s_OriginFontMap.Find(text.Id())) text.SetMaterial(*origin);
  if (const Rgba* origin = s_OriginFontColorMap.Find(text.Id())) text.SetColor(*origin);
}

}  // namespace

DESCRIBE(GrayCustomForImage, "Orvanta.UI").Field(FIELD(sprites)).Field(FIELD(fonts));
DESCRIBE(GrayCustomForImage::Sprites, "Orvanta.UI.GrayCustomForImage")
    .Field(FIELD(normal))
    .Field(FIELD(gray))
    .Field(FIELD(error));
DESCRIBE(GrayCustomForImage::Fonts, "Orvanta.UI.GrayCustomForImage")
    .Field(FIELD(fontAsset))
    .Field(FIELD(originMaterial))
    .Field(FIELD(materialAsset), AssetNameOf<Material>());

void GrayCustomForImage::OnCreated() {
  if (s_Instance) return;
  s_Instance = this;
  for (const Fonts& entry : fonts) {
    // The callback may run after the loop has moved on, so it holds the name by value.
    AssetManager::LoadAssetAsync<Material>(entry.materialAsset, [name = entry.materialAsset](Ref<Material> material) {
      if (material) s_MaterialAssetMap.TryAdd(name, material);
    });
  }
}

bool GrayCustomForImage::SetGray(Ptr<Graphic> graphic, bool isGray, bool buttonDisable) {
  if (!graphic || !s_Instance) return false;
  if (const Ptr<Image> image = As<Image>(graphic)) {
    return isGray ? GrayImage(*image, *s_Instance, buttonDisable) : RestoreImage(*image);
  }
  const Ptr<RichTextUI> text = As<RichTextUI>(graphic);
  // Tested before `isGray`, so a text is put back only by a call that has `buttonDisable` set too.
  if (!text || !buttonDisable) return false;
  isGray ? GrayText(*text, *s_Instance) : RestoreText(*text);
  return true;
}

}  // namespace project
