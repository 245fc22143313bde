/*
 * Swaps a graphic's material for the shared grey one and keeps the old one in a map that all calls
 * share, so that a later call can put it back.
 */
#include "forms/ui_extension/gray_for_image.h"

namespace forms {
namespace {

OrderedMap<Weak<Graphic>, Ref<Material>> s_OriginMaterialMap;

}  // namespace

DESCRIBE(GrayForImage, "Orvanta.UI").Field(FIELD(grayMaterial));

void GrayForImage::SetGray(Ptr<Graphic> graphic, bool isGray) {
  if (!graphic || !s_Instance) return;
  const Ref<Material>& gray = s_Instance->grayMaterial;
  // The graphic is already as wanted. This also keeps the grey material from being stored as an
  // original.
  if (isGray == Same(graphic->GetMaterial(), gray)) return;

  if (isGray) {
    s_OriginMaterialMap.RemoveIf([](const auto& entry) { return !entry.first; });
    if (s_OriginMaterialMap.TryAdd(graphic, graphic->GetMaterial())) graphic->SetMaterial(gray);
  } else {
    graphic->SetMaterial(s_OriginMaterialMap.GetOr(graphic));
    s_OriginMaterialMap.Remove(graphic);
  }
}

}  // namespace forms
