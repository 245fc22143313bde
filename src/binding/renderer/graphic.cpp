// Renderers of texts and images.
#include "binding/renderer/renderer.h"
#include "display/ui/graphics/image.h"
#include "display/ui/layout/layout_group.h"
#include "display/ui/ui_text.h"
#include "forms/asset/sprite_loading.h"
#include "forms/ui_extension/gray_for_image.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/utility/routine_utility.h"

namespace binding {

class DRText : public RendererOf<Object, String, Int64, Double> {
  REFLECTED(DRText);

  Weak<UIText> targetText;

  void Execute() override { targetText->SetText(dataProvider->ToString()); }
};
DESCRIBE(DRText, "Tarnwick.DataRenderer").With(Requires<UIText>()).Field(FIELD(targetText));

class DRGraphicGray : public RendererOf<Boolean> {
  REFLECTED(DRGraphicGray);

  Weak<Graphic> targetGraphic;

  void Execute() override { GrayForImage::SetGray(targetGraphic, *dataProvider); }
};
DESCRIBE(DRGraphicGray, "Tarnwick.DataRenderer").Field(FIELD(targetGraphic));

class DRImageFilled : public RendererOf<Double> {
  REFLECTED(DRImageFilled);

  Weak<Image> targetImage;

  void OnCreated() override {
    if (targetImage) targetImage->SetFillAmount(0);
  }
  void Execute() override { targetImage->SetFillAmount(static_cast<float>(*dataProvider)); }
};
DESCRIBE(DRImageFilled, "Tarnwick.DataRenderer").With(Requires<Image>()).Field(FIELD(targetImage));

/// Shows the sprite of that name.
class DRImageSprite : public RendererOf<String> {
  REFLECTED(DRImageSprite);

  Weak<Image> targetImage;
  /// Its sprites stay loaded for good.
  bool persistent = false;
  bool asyncLoad = false;
  bool nativeSize = false;
  /// Without a sprite, an image is otherwise a plain rectangle.
  bool hideOnNull = true;

  void OnCreated() override {
    if (targetImage && hideOnNull) Show(nullptr);
  }

  void Execute() override {
    const std::string name = *dataProvider;
    if (name.empty() || !asyncLoad) return Show(LoadSprite(name));
    HideIfEmpty();
    LoadSpriteAsync(name, {this, [this, name](Ref<Sprite> sprite) {
                             if (targetImage && dataProvider.Or("") == name) Show(sprite);
                           }});
  }

  void Dispose() override {
    if (targetImage && hideOnNull && !targetImage->GetSprite()) targetImage->SetEnabled(false);
  }

  void Show(const Ref<Sprite>& sprite) {
    targetImage->SetSprite(sprite);
    HideIfEmpty();
    if (!sprite) return;
    if (nativeSize) targetImage->GetRectTransform()->SetSizeDelta(sprite->TextureRect().Size());
    if (persistent) s_Kept.Add(sprite);
  }

  void HideIfEmpty() { targetImage->SetEnabled(targetImage->GetSprite() || !hideOnNull); }

  [[clang::no_destroy]] static inline OrderedSet<Ref<Sprite>> s_Kept;
};
DESCRIBE(DRImageSprite, "Tarnwick.DataRenderer")
    .With(Requires<Image>())
    .Field(FIELD(targetImage))
    .Field(FIELD(persistent))
    .Field(FIELD(asyncLoad))
    .Field(FIELD(nativeSize))
    .Field(FIELD(hideOnNull));

/// Has the layout group on its object place its children again, a frame later.
class DRLayoutGroupRefresh : public DataRenderer {
  REFLECTED(DRLayoutGroupRefresh);

  void Execute() override { RoutineUtility::DelayOneFrame(this, &Self::Refresh, "DRLayoutGroupRefresh.Execute"); }

  void Refresh() {
    const Ptr<LayoutGroup> group = FindComponent<LayoutGroup>();
    if (!group) return;
    group->ApplyLayout(Axis::Horizontal);
    group->ApplyLayout(Axis::Vertical);
  }
};
DESCRIBE(DRLayoutGroupRefresh, "Tarnwick.DataRenderer");

}  // namespace binding
