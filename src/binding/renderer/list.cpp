// Renderers that show one object for each element of a list. An item learns its element from the list-element provider
// on its root.
#include "binding/provider/list/list_element.h"
#include "binding/renderer/renderer.h"
#include "engine/scene/instantiate.h"
#include "forms/ui_extension/scroll_view_base.h"

namespace binding {
namespace {

void AssignElement(Ptr<SceneObject> item, int32_t index) {
  if (const Ptr<DPListElementBase> element = item->FindComponent<DPListElementBase>()) element->SetIndex(index);
}

void Deactivate(Ptr<SceneObject> object) {
  if (object) object->SetActive(false);
}

}  // namespace

/// Executes when elements come or go.
class ItemsRenderer : public RendererOf<ICollection, ICollectionList> {
  REFLECTED(ItemsRenderer);

  void Initialize() override { WatchItems(dataProvider); }
  void OnItemAdd() override { Execute(); }
  void OnItemDeleted() override { Execute(); }
};

/// Shows copies of `element`, which stays the first child of `root`. Copies are used again, and never destroyed.
class DRList : public ItemsRenderer {
  REFLECTED(DRList);

  Weak<SceneObject> root;
  Weak<SceneObject> element;

  void Execute() override {
    if (!root || !element) return;
    FreeItems();
    while (Initialized() && std::ssize(m_ItemUsed) < dataProvider->Count()) ShowNextItem();
  }

  void Dispose() override { FreeItems(); }

  void FreeItems() {
    for (const Weak<SceneObject>& item : std::exchange(m_ItemUsed, {})) {
      m_ItemFreed.push_back(item);
      Deactivate(item);
    }
    Deactivate(element);
  }

  void ShowNextItem() {
    const auto index = static_cast<int32_t>(m_ItemUsed.size());
    const Ptr<SceneObject> item = m_ItemUsed.emplace_back(TakeItem());
    AssignElement(item, index);
    item->SetSiblingIndex(index + 1);
    item->SetActive(true);
  }

  Ptr<SceneObject> TakeItem() {
    while (!m_ItemFreed.empty()) {
      const Ptr<SceneObject> item = m_ItemFreed.back();
      m_ItemFreed.pop_back();
      if (item) return item;
    }
    return Instantiate(element, root);
  }

  std::vector<Weak<SceneObject>> m_ItemUsed;
  std::vector<Weak<SceneObject>> m_ItemFreed;
};
DESCRIBE(DRList, "Tarnwick.DataRenderer").Field(FIELD(root)).Field(FIELD(element));

/// Shows as many of its own children as the list has elements.
class DRSceneObjectChildrenEnableByList : public ItemsRenderer {
  REFLECTED(DRSceneObjectChildrenEnableByList);

  bool hideOnDefault = true;

  void OnFirstFrame() override {
    if (hideOnDefault && !m_Executed) ShowChildren(0);
    DataRenderer::OnFirstFrame();
  }

  void Execute() override {
    ShowChildren(dataProvider->Count());
    m_Executed = true;
  }

  void Dispose() override {
    m_Executed = false;
    ShowChildren(0);
  }

  void ShowChildren(int count) {
    const std::vector<Ptr<SceneObject>> children = Owner()->Children();
    for (int index = static_cast<int>(children.size()) - 1; index >= 0; --index) {
      if (children[index]) children[index]->SetActive(index < count);
      if (children[index] && index < count) AssignElement(children[index], index);
    }
  }

  bool m_Executed = false;
};
DESCRIBE(DRSceneObjectChildrenEnableByList, "Tarnwick.DataRenderer").Field(FIELD(hideOnDefault));

class DRScrollView : public RendererOf<ICollection, ICollectionList> {
  REFLECTED(DRScrollView);

  Weak<ScrollViewBase> targetScrollView;

  void OnEnabled() override {
    DataRenderer::OnEnabled();
    if (Initialized()) Reload(true);
  }

  void Initialize() override {
    if (targetScrollView) m_ItemUpdate = targetScrollView->ItemUpdate.Subscribe(&OnItemUpdate);
    ValueRenderer::Initialize();
  }

  void Dispose() override { m_ItemUpdate.End(); }
  void Execute() override { Reload(false); }

  void Reload(bool revertPosition) {
    if (targetScrollView)
      targetScrollView->ReloadData(dataProvider.Value() ? dataProvider->Count() : 0, revertPosition);
  }

  static void OnItemUpdate(Ptr<ScrollViewBase>, Ptr<SceneObject> item, int32_t number) {
    AssignElement(item, number - 1);
  }

  Subscription m_ItemUpdate;
};
DESCRIBE(DRScrollView, "Tarnwick.DataRenderer").Field(FIELD(targetScrollView));

class DRScrollViewJumpToIndex : public RendererOf<Int64> {
  REFLECTED(DRScrollViewJumpToIndex);

  Weak<ScrollViewBase> targetScrollView;
  /// Where the item lands, in fractions of the viewport.
  Vec2 offset{0.5f, 0.5f};

  void Execute() override {
    if (targetScrollView) targetScrollView->JumpToItem(static_cast<int32_t>(*dataProvider), offset);
  }
};
DESCRIBE(DRScrollViewJumpToIndex, "Tarnwick.DataRenderer").Field(FIELD(targetScrollView)).Field(FIELD(offset));

}  // namespace binding
