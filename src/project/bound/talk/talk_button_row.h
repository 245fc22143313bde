// The base of the talk renderers that lay a row of buttons, one for each id they offer.
#pragma once

#include "binding/provider/storage/storage.h"
#include "display/ui/layout/layout.h"
#include "display/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "project/base/form_pre_open.h"
#include "project/bound/talk/talk_renderer.h"

namespace project {

/// Buttons made from one template under `parent`, each showing the id that it keeps in its storage. A button that is
/// not shown is hidden and kept for the next id; a few are made as soon as the renderer is, or its window opens.
template <class Shown = Int64>
class TalkButtonRow : public TalkRenderer<Shown>, public IFormPreOpen {
 public:
  Weak<Transform> parent;

  void PreOpen() override { Prepare(); }

 protected:
  /// The asset name of a button.
  virtual const std::string& ButtonTemplate() const = 0;

  void OnCreated() override {
    this->DataRenderer::OnCreated();
    Prepare();
  }
  void OnDestroyed() override {
    for (const Weak<SceneObject>& each : hiddenButtons) {
      if (const Ptr<SceneObject> button = each) Destroy(button);
    }
    hiddenButtons.clear();
    m_Prepared = false;
    this->DataRenderer::OnDestroyed();
  }

  Ptr<SceneObject> ParentObject() const {
    const Ptr<Transform> row = parent;
    return row ? row->Owner() : nullptr;
  }

  /// Hides every shown button and keeps it.
  void PoolShown() {
    for (const auto& [id, button] : shownButtons) Pool(button);
    shownButtons.Clear();
  }
  /// The same for the buttons of ids that are not `kept`.
  void PoolAllBut(const std::vector<Tid>& kept) {
    std::vector<Tid> gone;
    for (const auto& [id, button] : shownButtons) {
      if (std::ranges::find(kept, id) == kept.end()) gone.push_back(id);
    }
    for (const Tid id : gone) {
      Pool(shownButtons.At(id));
      shownButtons.Remove(id);
    }
  }
  /// Hides the shown buttons, which stay theirs.
  void HideShown() {
    for (const auto& [id, button] : shownButtons) {
      if (const Ptr<SceneObject> shown = button) shown->SetActive(false);
    }
  }
  void Pool(Ptr<SceneObject> button) {
    if (!button) return;
    button->SetActive(false);
    hiddenButtons.push_back(button);
  }

  /// Writes the id into the button's storage, and lays it out again.
  static void Label(Ptr<SceneObject> button, Tid id) {
    if (const Ptr<DPStorageForInt64> storage = button->FindInChildren<DPStorageForInt64>()) storage->SetValue(id);
    if (const Ptr<RectTransform> rect = button->FindComponent<RectTransform>()) Layout::MarkDirty(rect);
  }

  /// The buttons shown, by their ids.
  OrderedMap<Tid, Weak<SceneObject>> shownButtons;
  /// The buttons kept hidden for the next ids.
  std::vector<Weak<SceneObject>> hiddenButtons;

 private:
  static constexpr int kPreparedButtons = 3;

  void Prepare() {
    if (std::exchange(m_Prepared, true)) return;
    for (int i = 0; i < kPreparedButtons; ++i) {
      AssetManager::InstantiateAssetAsync(
          ButtonTemplate(), Callback<void(Ptr<SceneObject>)>(this, &TalkButtonRow::OnPrepared), ParentObject());
    }
  }
  void OnPrepared(Ptr<SceneObject> button) {
    if (!button) return;
    button->SetActive(false);
    hiddenButtons.push_back(button);
  }

  bool m_Prepared = false;
};

}  // namespace project
