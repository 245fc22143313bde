// What the screens' own components measure: the list item in the middle, a scale, a rectangle's size, a text with live
// parameters.
#include "base/system/log.h"
#include "display/ui/rect_transform.h"
#include "forms/ui_extension/scroll_rect.h"
#include "orvanta/localization/localization_manager.h"
#include "project/bound/general/provider_space.h"
#include "project/ui/layout/rect_size_changer.h"
#include "project/ui/layout/ui_par.h"

namespace project {

/// An item view's place among the active views of its UiPar; -1 until it is numbered, none without a list. Coming and
/// going, it has the list numbered again in the next frame.
class DPItemViewIndex : public DataProviderOf<Int64>, public IUiParItem {
  REFLECTED(DPItemViewIndex);

 public:
  Weak<UiPar> uiPar;

  Ptr<UiPar> ItemUiPar() const override { return uiPar; }

 private:
  Subscription m_Sorted;

  Ref<Object> Initialize() override { return uiPar ? Int64::New(uiPar->IndexOf(this)) : nullptr; }
  void OnEnabled() override {
    DataProviderOf::OnEnabled();
    if (!uiPar) return;
    m_Sorted = uiPar->OnSort.Subscribe(this, [this] { OnParSort(); });
    uiPar->MarkSort();
  }
  void OnDisabled() override {
    DataProviderOf::OnDisabled();
    m_Sorted = {};
    if (uiPar) uiPar->MarkSort();
  }
  void OnParSort() { Publish(uiPar->IndexOf(this)); }
};
DESCRIBE(DPItemViewIndex, kProviderSpace).Field(FIELD(uiPar));

/// Which of the content's rectangle children is nearest the viewport, counting only those. 0 with none.
class DPScrollRectDisplayingItemIndex : public ComputedProvider<Int64> {
  REFLECTED(DPScrollRectDisplayingItemIndex);

  Weak<forms::ScrollRect> targetScrollRect;

  Ref<Object> Initialize() override {
    if (!targetScrollRect) return nullptr;
    Listen(targetScrollRect->OnValueChanged, &Self::Refresh);
    return ComputedProvider::Initialize();
  }
  int64_t Compute() override {
    const Ptr<RectTransform> content = targetScrollRect->content;
    const Ptr<RectTransform> viewport = targetScrollRect->viewport;
    if (!content || !viewport) return 0;
    const Vec3 centre = viewport->Position();
    float nearest = std::numeric_limits<float>::max();
    int64_t index = 0;
    int64_t counted = 0;
    for (const Ptr<SceneObject>& child : content->Owner()->Children()) {
      const Ptr<RectTransform> item = As<RectTransform>(child->GetTransform());
      if (!item) continue;
      const Vec3 offset = item->Position() - centre;
      const float distance = Vec2{offset.x, offset.y}.Length();
      if (distance < nearest) {
        nearest = distance;
        index = counted;
      }
      ++counted;
    }
    return index;
  }
};
DESCRIBE(DPScrollRectDisplayingItemIndex, kProviderSpace).Field(FIELD(targetScrollRect));

/// A localized text filled with the values of a list, in order. Any change of the id, the list or an element computes
/// it anew. A text that is missing or cannot be filled is the empty text.
class DPLocalizeTextForDynamicParam : public RebuiltProvider<String> {
  REFLECTED(DPLocalizeTextForDynamicParam);

  Input<Int64> dpTextKey;
  Input<ICollectionList> dpParams;

  Ref<Object> Initialize() override {
    Watch(dpTextKey);
    std::vector<FormatArg> arguments;
    if (const Ptr<ICollectionList> parameters = dpParams.Value()) {
      Watch(dpParams);
      WatchItems(dpParams.Provider());
      for (const Ref<Object>& element : parameters->Value()) {
        if (element) RegisterChangeEvent(element);
        arguments.emplace_back(element);
      }
    }
    const Ptr<LocalizationManager> texts = LocalizationManager::Instance();
    const std::string pattern = texts ? texts->GetString(*dpTextKey).value_or("") : "";
    std::string text;
    if (!pattern.empty()) Guarded([&] { text = FormatList(pattern, arguments); });
    return String::New(text);
  }
};
DESCRIBE(DPLocalizeTextForDynamicParam, kProviderSpace)
    .Relied(FIELD(dpTextKey))
    .Field(FIELD(dpParams), DataProviderByType<ICollectionList>());

/// The x of a transform's local scale, looked at once a frame. It starts from its own object's.
class DPLocalScale : public DataProviderOf<Double> {
  REFLECTED(DPLocalScale);

  Weak<Transform> targetTrans;

  Ref<Object> Initialize() override { return Double::New(GetTransform()->LocalScale().x); }
  void OnUpdate() override {
    if (!Result() || !targetTrans) return;
    const double scale = targetTrans->LocalScale().x;
    if (std::abs(scale - Result()->Value()) >= std::numeric_limits<float>::denorm_min()) Publish(scale);
  }
};
DESCRIBE(DPLocalScale, kProviderSpace).Field(FIELD(targetTrans));

/// One side of the changer's rectangle, as it changes.
template <float Rect::* kSide>
class RectSideProvider : public DataProviderOf<Double> {
  REFLECTED(RectSideProvider);

  Weak<RectSizeChanger> changer;

  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(changer)); }
  Ref<Object> Initialize() override {
    if (!changer) return nullptr;
    Listen(changer->OnSizeChanged, &Self::OnChangerSizeChanged);
    return Double::New(changer->GetRectTransform()->LocalRect().*kSide);
  }
  void OnChangerSizeChanged(Rect rect) { Publish(rect.*kSide); }
};

ON_LOAD(RectSideProviders) {
  DescribeAs<RectSideProvider<&Rect::height>>("Project.Tarnwick.DataProvider.DPRectTransFormHeight");
  DescribeAs<RectSideProvider<&Rect::width>>("Project.Tarnwick.DataProvider.DPRectTransFormWidth");
}

}  // namespace project
