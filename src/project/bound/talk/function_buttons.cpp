// The talk window's function buttons: what a line offers to do besides talking, one button for each.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/provider/general/reference.h"
#include "binding/provider/storage/storage.h"
#include "display/ui/layout/layout.h"
#include "display/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "project/bound/talk/talk_renderer.h"
#include "project/talk_window/talk_controller.h"
#include "project/ui/holders/scene_holders.h"
#include "rules/table/talks.schema.h"

namespace project {

/// A button for each function that the current line offers, from the template that the function names. Buttons wait
/// for the line to be printed, but on a start talk. Hidden buttons are kept by template, up to a cap.
class DRTalkFunctionButtonControl : public TalkRenderer<> {
  REFLECTED(DRTalkFunctionButtonControl);

 public:
  Input<Int64> talkDataProvider;
  /// The scene uid of the character, for the buttons' receivers.
  Input<Int64> uidDataProvider;
  Weak<Transform> parent;

  /// Hidden objects kept in all; from there on each recycle destroys one of the least recycled template.
  static constexpr size_t kCachedButtons = 20;

 protected:
  // Covers the hidden buttons, which m_ButtonMap tracks. An entry whose object is already gone is
  // skipped.
  void OnDestroyed() override {
    for (auto& [name, cache] : m_ButtonMap) {
      for (const Weak<SceneObject>& each : cache.hidden) {
        if (const Ptr<SceneObject> button = each) Destroy(button);
      }
    }
    m_ButtonMap.Clear();
    DataRenderer::OnDestroyed();
  }

  void Initialize() override {
    WatchingRenderer::Initialize();
    // Without a printer there is no event to wait for, and LoadButtons then shows the buttons at
    // once.
    if (ITalkPrinter* printer = TalkController::InstancePrinter()) {
      m_OnPrinter = printer->StateChanged().Subscribe(this, &Self::OnPrinterState);
    }
  }
  void Dispose() override { m_OnPrinter = {}; }

  void Execute() override {
    std::vector<Tid> shown;
    // The functions are copied out first because Drop removes from the map that this loop walks.
    for (const auto& [function, button] : m_ButtonLoadStateMap) shown.push_back(function);
    for (const Tid function : shown) Drop(function);
    // The old buttons are in the cache by now, so the new line can take them straight back. A talk
    // id of 0 leaves the row empty.
    if (const int64_t talk = IdOf(talkDataProvider); talk != 0) LoadButtons(talk);
  }

 private:
  using PrinterState = TalkPrinterState;

  // The template name is kept with the button so that Drop can return it to the right cache.
  struct Shown {
    Weak<SceneObject> object;
    std::string templateName;
  };
  struct Cache {
    std::vector<Weak<SceneObject>> hidden;
    // Counts every recycle of this template and is never lowered, so it tells how much the
    // template is used, not how many buttons are hidden now.
    int64_t recycled = 0;
  };

  void LoadButtons(Tid talk) {
    const RowPtr<NpcTalkTable> row = NpcTalkTable::Get(talk);
    // Decides whether Place shows a button or leaves it inactive until the printer reports
    // Completed. Without a printer, or on a start talk, it shows at once.
    m_ShowButton = !TalkController::InstancePrinter() || (row && row->mode == TalkTypeCode::TALK_START);
    const std::vector<Tid> functions =
        row ? std::vector<Tid>(row->interactons.begin(), row->interactons.end()) : std::vector<Tid>();
    std::vector<Tid> gone;
    for (const auto& [function, button] : m_ButtonLoadStateMap) {
      if (std::ranges::find(functions, function) == functions.end()) gone.push_back(function);
    }
    for (const Tid function : gone) Drop(function);
    const Ptr<Transform> buttonRow = parent;
    if (!buttonRow) return;
    // Stored in a member because Place also runs later, when an asynchronous load arrives.
    m_SpriteUid = IdOf(uidDataProvider);
    for (int i = 0; i < static_cast<int>(functions.size()); ++i) {
      const Tid function = functions[i];
      const RowPtr<InteractiveFunctionTable> button = InteractiveFunctionTable::Get(function);
      const std::string templateName = button ? button->template_ : std::string();
      Cache* cache = m_ButtonMap.Find(templateName);
      // Objects destroyed elsewhere leave empty references behind. They are cleared first, so that
      // the last entry taken below is a live object.
      if (cache) std::erase_if(cache->hidden, [](const Weak<SceneObject>& each) { return !each; });
      if (cache && !cache->hidden.empty()) {
        const Ptr<SceneObject> object = cache->hidden.back();
        cache->hidden.pop_back();
        object->SetActive(true);
        Place(object, function, templateName, i);
        continue;
      }
      // No cached button is left for this template, so one is loaded. Buttons may arrive in any
      // order, which is why the position i travels with the request.
      AssetManager::InstantiateAssetAsync(
          templateName,
          Callback<void(Ptr<SceneObject>)>(this,
                                           [this, function, templateName, i](Ptr<SceneObject> object) {
                                             if (!object) return;
                                             // If the row went away during the load, the new
                                             // object is cached instead of placed.
                                             if (!parent.Lock()) return Recycle(object, templateName);
                                             Place(object, function, templateName, i);
                                           }),
          buttonRow->Owner());
    }
  }

  // Puts a button, cached or freshly loaded, into the row and records it under its function.
  void Place(Ptr<SceneObject> object, Tid function, const std::string& templateName, int index) {
    const Ptr<Transform> row = parent;
    // One button per function: if two loads for the same function are under way, the second to
    // arrive goes to the cache.
    if (!row || m_ButtonLoadStateMap.Find(function)) return Recycle(object, templateName);
    if (const Ptr<InteractionButtonReceiver> receiver = object->FindInChildren<InteractionButtonReceiver>()) {
      // Set on each placing, since a reused button still carries the uid of the character it last
      // served.
      if (const Ptr<DPStorageForInt64> uid = receiver->spriteUid) uid->SetValue(m_SpriteUid);
      if (const Ptr<DPReference> current = receiver->isCurrentTrigger) {
        static const TypeInfo* constant = TypeRegistry::Find("Tarnwick.DataProvider.Default.DPDefaultForBool");
        if (constant) current->SetDataProvider(Cast<DataProvider>(object->AddComponent(*constant)));
      }
      // The index is clamped because earlier buttons may still be loading. With 2 children in the
      // row, a button meant for position 3 goes to 1, the last valid place.
      object->SetSiblingIndex(std::min(index, row->Owner()->ChildCount() - 1));
      object->GetTransform()->SetLocalPosition({});
    }
    // Overrides the activation in LoadButtons: a cached button taken while the line is still
    // printing becomes inactive again.
    object->SetActive(m_ShowButton);
    m_ButtonLoadStateMap.Set(function, Shown{object, templateName});
    Relayout(object);
  }

  // Marks the button and the row, since a change in the button also shifts its neighbours.
  void Relayout(Ptr<SceneObject> object) {
    if (const Ptr<RectTransform> rect = object->FindComponent<RectTransform>()) Layout::MarkDirty(rect);
    const Ptr<Transform> row = parent;
    if (const Ptr<RectTransform> rect = row ? row->Owner()->FindComponent<RectTransform>() : nullptr) {
      Layout::MarkDirty(rect);
    }
  }

  void OnPrinterState(PrinterState state) {
    if (state != PrinterState::Completed) return;
    // Even with none arrived yet: a button still loading when the line is printed shows as it arrives, not never.
    m_ShowButton = true;
    for (const auto& [function, shown] : m_ButtonLoadStateMap) {
      if (const Ptr<SceneObject> object = shown.object) {
        object->SetActive(true);
        Relayout(object);
      }
    }
  }

  void Drop(Tid function) {
    const Shown* shown = m_ButtonLoadStateMap.Find(function);
    if (!shown) return;
    // A copy, because removing the entry ends the life of what the pointer refers to, and the
    // template name is needed afterwards.
    const Shown dropped = *shown;
    m_ButtonLoadStateMap.Remove(function);
    if (const Ptr<SceneObject> object = dropped.object) Recycle(object, dropped.templateName);
  }

  // Hides a button and keeps it under its template. The entry is created first, so the lookup at
  // the end cannot fail.
  void Recycle(Ptr<SceneObject> object, const std::string& templateName) {
    if (!m_ButtonMap.Find(templateName)) m_ButtonMap.Set(templateName, Cache{});
    size_t hidden = 0;
    // The cap is on the sum over all templates, not on each one.
    for (const auto& [name, cache] : m_ButtonMap) hidden += cache.hidden.size();
    if (hidden >= kCachedButtons) {
      Cache* least = nullptr;
      for (auto& [name, cache] : m_ButtonMap) {
        // Templates with nothing hidden have nothing to give up and are passed over. With counts
        // of 7, 3 and 3, the last of the two with 3 is chosen, as an equal count replaces the
        // earlier pick.
        if (!cache.hidden.empty() && (!least || cache.recycled <= least->recycled)) least = &cache;
      }
      if (least) {
        // Makes room before the new button is added: at 20 hidden, one is removed and one added,
        // and the sum stays 20.
        if (const Ptr<SceneObject> destroyed = least->hidden.back()) DestroyNow(destroyed);
        least->hidden.pop_back();
      }
    }
    object->SetActive(false);
    Cache& cache = *m_ButtonMap.Find(templateName);
    cache.hidden.push_back(object);
    ++cache.recycled;
  }

  bool m_ShowButton = false;
  int64_t m_SpriteUid = 0;
  // Buttons in the row by function, including those still inactive until the line is printed.
  OrderedMap<Tid, Shown> m_ButtonLoadStateMap;
  OrderedMap<std::string, Cache> m_ButtonMap;
  Subscription m_OnPrinter;
};
DESCRIBE(DRTalkFunctionButtonControl, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(talkDataProvider), "对话提供器")
    .Field(FIELD(uidDataProvider), "精灵唯一编号提供器")
    .Field(FIELD(parent), "父节点");

}  // namespace project
