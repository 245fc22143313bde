// Renderers of the screens' UI: scroll-view jumps, a dropdown fed from a list, a landing boat's arrival, a mini-game's
// configuration, a scrolling image's speed, and children shown by a list of flags.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "display/ui/rect_transform.h"
#include "display/ui/widgets/dropdown.h"
#include "display/ui/widgets/scroll_rect.h"
#include "engine/scene/scene.h"
#include "project/common.h"
#include "project/mini_game/mini_game.h"
#include "project/player_control/landing_boat_manager.h"
#include "project/scene/scene_tid.h"
#include "project/ui/scroll/jump.h"
#include "project/ui/scroll/scroll_rect_track_item.h"
#include "project/ui/widgets/raw_image_scroller.h"

namespace project {
namespace {

constexpr char kUiRenderers[] = "Project.Tarnwick.DataProvider";

/// Sets the view's normalised position on each axis along which it scrolls.
void SetScrollPosition(display::ScrollRect& view, Axis axis, float position) {
  if (view.Scrolls(axis)) view.SetNormalizedPosition(axis, position);
}

/// The first item below `transform` whose condition holds; an item whose condition does not hold closes its branch.
Ptr<Transform> ChosenJumpItem(Ptr<Transform> transform) {
  if (const Ptr<JumpItem> item = transform->FindComponent<JumpItem>()) {
    return ValueOf(item->dpJump.Value()) ? transform : nullptr;
  }
  for (const Ptr<SceneObject>& child : transform->Owner()->Children()) {
    if (!child->IsActive()) continue;
    if (const Ptr<Transform> chosen = ChosenJumpItem(child->GetTransform())) return chosen;
  }
  return nullptr;
}

}  // namespace

/// Scrolls to the first item below it that asks to be jumped to. Along an axis on which the content is no larger than
/// the viewport there is nowhere to scroll, and the position stays.
class DRScrollRectAutoJump : public DataRenderer {
  REFLECTED(DRScrollRectAutoJump);

  Weak<display::ScrollRect> targetScrollRect;

  void Execute() override {
    if (!Owner()->IsActive() || !targetScrollRect) return;
    const Ptr<Transform> item = ChosenJumpItem(GetTransform());
    const Ptr<RectTransform> content = targetScrollRect->content;
    const Ptr<RectTransform> viewport = targetScrollRect->ViewRect();
    if (!item || !content || !viewport) return;
    const Vec3 at = item->LocalPosition();
    const Rect contentRect = content->LocalRect();
    const Rect viewRect = viewport->LocalRect();
    const auto jump = [&](Axis axis, float position, float contentSize, float viewSize) {
      if (contentSize > viewSize)
        SetScrollPosition(*targetScrollRect, axis, (position - viewSize * 0.5f) / (contentSize - viewSize));
    };
    jump(Axis::Vertical, at.y, contentRect.height, viewRect.height);
    jump(Axis::Horizontal, at.x, contentRect.width, viewRect.width);
  }
};
DESCRIBE(DRScrollRectAutoJump, kUiRenderers).Field(FIELD(targetScrollRect));

class DRScrollRectJumpPosition : public DataRenderer {
  REFLECTED(DRScrollRectJumpPosition);

  Weak<display::ScrollRect> targetScrollRect;
  binding::Input<Double> dpPosition;

  void Execute() override {
    if (!targetScrollRect) return;
    const auto position = static_cast<float>(*dpPosition);
    SetScrollPosition(*targetScrollRect, Axis::Vertical, position);
    SetScrollPosition(*targetScrollRect, Axis::Horizontal, position);
  }
  // Heard only while the listening is on.
  void Initialize() override { Watch(dpPosition); }
  void OnValueChange() override { Execute(); }
};
DESCRIBE(DRScrollRectJumpPosition, kUiRenderers).Field(FIELD(targetScrollRect)).Relied(FIELD(dpPosition));

/// Asks the jump component above it to bring the item into place.
class DRScrollRectJumpTo : public DataRenderer {
  REFLECTED(DRScrollRectJumpTo);

  Weak<Transform> m_JumpItem;
  Weak<ScrollToItem> m_Par;

  void OnCreated() override {
    if (!m_JumpItem) m_JumpItem = GetTransform();
    m_Par = FindInParents<ScrollToItem>(Inactive::Include);
    DataRenderer::OnCreated();
  }
  void Execute() override {
    if (m_Par) m_Par->JumpTo(m_JumpItem);
  }
};
DESCRIBE(DRScrollRectJumpTo, kUiRenderers).Field(FIELD(m_JumpItem));

/// Scrolls its view to the top; with isDefault, also when it starts, and a form's open effect leaves the view alone.
/// It sits on the view it scrolls, which the open effect looks for it on.
class DRScrollRectJumpTop : public DataRenderer, public IScrollRectJump {
  REFLECTED(DRScrollRectJumpTop);

  Weak<display::ScrollRect> targetScrollRect;
  bool isDefault = false;

 public:
  bool IsDefault() const override { return isDefault; }
  void Jump() override {
    if (targetScrollRect) targetScrollRect->SetNormalizedPosition(Axis::Vertical, 1);
  }

 private:
  void OnCreated() override {
    if (!targetScrollRect) targetScrollRect = FindComponent<display::ScrollRect>();
    DataRenderer::OnCreated();
  }
  void OnFirstFrame() override {
    DataRenderer::OnFirstFrame();
    if (isDefault) Jump();
  }
  void Execute() override { Jump(); }
};
DESCRIBE(DRScrollRectJumpTop, kUiRenderers)
    .With(Requires<display::ScrollRect>())
    .Implements<IScrollRectJump>()
    .Field(FIELD(targetScrollRect))
    .Field(FIELD(isDefault));

class DRScrollRectTrackItem : public ValueRenderer {
  REFLECTED(DRScrollRectTrackItem);

  Weak<ScrollRectTrackItem> tracker;
  binding::Input<Int64> dpItemIndex;

  void Execute() override {
    if (tracker) tracker->SetTrackIndex(static_cast<int32_t>(*dpItemIndex));
  }
};
DESCRIBE(DRScrollRectTrackItem, kUiRenderers)
    .With(OpenEventListenAttribute{})
    .Field(FIELD(tracker))
    .Relied(FIELD(dpItemIndex));

/// The dropdown offers the list's texts and shows the selected one; a selection that left the list becomes the first.
class DRDropdownForRichText : public DataRenderer {
  REFLECTED(DRDropdownForRichText);

  Weak<display::Dropdown> dropdown;
  binding::Input<List<String>> valuesDataProvider;
  binding::Input<String, DPStorageForString> selectedDataProvider;

  void Initialize() override {
    Watch(selectedDataProvider);
    WatchItems(valuesDataProvider.Provider());
    if (dropdown) Listen(dropdown->OnValueChanged, &Self::OnPicked);
  }
  void OnValueChange() override { Execute(); }
  void OnItemAdd() override { Execute(); }
  void OnItemDeleted() override { Execute(); }

  void Execute() override {
    if (!dropdown) return;
    std::vector<std::string> values;
    for (const Ref<String>& value : valuesDataProvider->Value()) values.push_back(ValueOf(value));
    dropdown->SetOptions(values);
    std::string selected = *selectedDataProvider;
    auto at = std::ranges::find(values, selected);
    if (at == values.end() && !selected.empty()) selectedDataProvider.Provider()->SetValue(selected = "");
    if (selected.empty() && !values.empty()) {
      selectedDataProvider.Provider()->SetValue(selected = values.front());
      at = values.begin();
    }
    if (at != values.end()) dropdown->SetValue(static_cast<int32_t>(at - values.begin()));
  }
  void OnPicked(int32_t index) {
    const auto& options = dropdown->Options();
    if (index >= 0 && index < static_cast<int32_t>(options.size()))
      selectedDataProvider.Provider()->SetValue(options[index]);
  }
};
DESCRIBE(DRDropdownForRichText, kUiRenderers)
    .With(OpenEventListenAttribute{})
    .Field(FIELD(dropdown))
    .Relied(FIELD(valuesDataProvider))
    .Relied(FIELD(selectedDataProvider));

/// Reports the landing boat's arrival in the scene of its own object.
class DRLandingBoatArrive : public DataRenderer {
  REFLECTED(DRLandingBoatArrive);

  void Execute() override {
    const Ptr<Scene> scene = GetScene();
    const Ptr<LandingBoatManager> boats = LandingBoatManager::Instance();
    if (!scene || !boats) return;
    for (const Ptr<SceneObject>& root : scene->Roots()) {
      if (const Ptr<SceneTid> marker = root->FindInChildren<SceneTid>(Inactive::Include)) {
        boats->LandingArrive(marker->sceneTid);
        return;
      }
    }
  }
};
DESCRIBE(DRLandingBoatArrive, kUiRenderers);

/// Hands a new configuration to a mini-game, once for each text.
class DRLoadMiniGameJsonConfig : public ValueRenderer {
  REFLECTED(DRLoadMiniGameJsonConfig);

  binding::Input<String> dpJson;
  Weak<Component> miniGame;
  std::string m_lastLoadedJson;

  void Execute() override {
    const std::string json = *dpJson;
    if (json.empty() || json == m_lastLoadedJson || !miniGame) return;
    m_lastLoadedJson = json;
    Cast<IUseJsonConfig>(miniGame.Get())->LoadJson(json);
  }
};
DESCRIBE(DRLoadMiniGameJsonConfig, kUiRenderers)
    .With(OpenEventListenAttribute{})
    .Relied(FIELD(dpJson))
    .Field(FIELD(miniGame));

class DRSetRawImageScrollerSpeed : public ValueRenderer {
  REFLECTED(DRSetRawImageScrollerSpeed);

  binding::Input<Double> dpSpeed;
  Weak<RawImageScroller> scroller;

  void Initialize() override {
    ValueRenderer::Initialize();
    Execute();
  }
  void Execute() override {
    if (scroller) scroller->scrollSpeed = static_cast<float>(*dpSpeed);
  }
};
DESCRIBE(DRSetRawImageScrollerSpeed, kUiRenderers)
    .With(OpenEventListenAttribute{})
    .Relied(FIELD(dpSpeed))
    .Field(FIELD(scroller));

/// Child i shows exactly while flag i is true. A flag added later sets its child once, and is followed only from the
/// next initialisation. With hideOnDefault the children are hidden from its start until the first execution.
class DRSceneObjectChildrenEnableByConditionList : public DataRenderer {
  REFLECTED(DRSceneObjectChildrenEnableByConditionList);

  binding::Input<ICollectionList> dataProvider;
  bool hideOnDefault = true;
  bool m_Execute = false;

  void OnFirstFrame() override {
    if (!m_Execute && hideOnDefault) ShowChildren([](int) { return false; });
    DataRenderer::OnFirstFrame();
  }
  void Initialize() override {
    WatchItems(dataProvider.Provider());
    if (const Ptr<ICollectionList> flags = dataProvider.Value()) {
      for (const Ref<Object>& flag : flags->Value()) {
        if (Is<Boolean>(flag)) RegisterChangeEvent(flag);
      }
    }
  }
  void Dispose() override {
    m_Execute = false;
    ShowChildren([](int) { return false; });
  }
  void Execute() override {
    const Ptr<ICollectionList> flags = dataProvider.Value();
    const std::vector<Ref<Object>> values = flags ? flags->Value() : std::vector<Ref<Object>>{};
    ShowChildren([&](int i) { return i < static_cast<int>(values.size()) && ValueOf(As<Boolean>(values[i])); });
    m_Execute = true;
  }
  void OnEachItemAdd(const ItemEvent& item) override { ShowChild(item.key.int32Value(), item.Element()); }
  void OnItemDeleted() override { Execute(); }
  void OnEachValueChange(const ValueChange& change) override {
    const Ptr<ICollectionList> flags = dataProvider.Value();
    const Ptr<Object> flag = change.obj.Get();
    if (!flags || !flag) return;
    const std::vector<Ref<Object>> values = flags->Value();
    const auto at = std::ranges::find_if(values, [&](const Ref<Object>& each) { return Same(each, flag); });
    if (at != values.end()) ShowChild(static_cast<int>(at - values.begin()), flag);
  }

  /// Child `index` takes the flag; an index past the children is ignored.
  void ShowChild(int index, Ptr<Object> flag) {
    const std::vector<Ptr<SceneObject>> children = Owner()->Children();
    if (index >= 0 && index < static_cast<int>(children.size())) children[index]->SetActive(ValueOf(As<Boolean>(flag)));
  }
  void ShowChildren(const std::function<bool(int)>& shown) {
    const std::vector<Ptr<SceneObject>> children = Owner()->Children();
    for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i) children[i]->SetActive(shown(i));
  }
};
DESCRIBE(DRSceneObjectChildrenEnableByConditionList, kUiRenderers)
    .With(OpenEventListenAttribute{})
    .Relied(FIELD(dataProvider))
    .Field(FIELD(hideOnDefault));

}  // namespace project
