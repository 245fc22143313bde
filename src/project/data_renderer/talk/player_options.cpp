// The player's answers in the talk window, one button each, shown once the line is printed.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/provider/storage/storage.h"
#include "display/ui/layout/layout.h"
#include "display/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "project/base/form_pre_open.h"
#include "project/data_renderer/talk/type_printer.h"
#include "project/table/sprites.schema.h"
#include "project/table/talks.schema.h"
#include "project/talk/talk_controller.h"

namespace project {

namespace {

/// The printer of the talk controller's window, whose line the options follow.
Ptr<DRRichTextUITypePrinterEffectForString> OptionsPrinter() {
  const Ptr<TalkController> controller = TalkController::Instance();
  // Null without a controller, or when its printer effect is gone or of another class. Initialize
  // then subscribes to nothing, and Execute shows the options without waiting.
  return controller ? As<DRRichTextUITypePrinterEffectForString>(controller->printerEffect.Lock()) : nullptr;
}

// Buttons made ahead of the first line; a fourth option is loaded when it is needed.
constexpr int kPreparedOptions = 3;

}  // namespace

/// A button for each option that the player may answer with, reusing the buttons of options that stay.
class DRTalkPlayerOptionsControl : public DataRenderer, public ISourceDataType, public IFormPreOpen {
  REFLECTED(DRTalkPlayerOptionsControl);

 public:
  /// A list of talk ids; any list of Int64 values serves.
  Input<> nextTalksDataProvider;
  /// The asset name of an option button.
  std::string optionTemplate;
  Weak<Transform> parent;

  Types SourceType() const override { return TypesOf<List<Int64>>(); }
  // Both this and OnCreated ask for the buttons, in whichever order they come; m_Prepared lets
  // only the first call load them.
  void PreOpen() override { Prepare(); }

 protected:
  void OnCreated() override {
    DataRenderer::OnCreated();
    Prepare();
  }
  void OnDestroyed() override {
    // Only pooled buttons are destroyed here. Those on show are reached once Dispose has moved
    // them to the pool.
    for (const Weak<SceneObject>& each : m_ButtonList) {
      if (const Ptr<SceneObject> button = each) Destroy(button);
    }
    m_ButtonList.clear();
    m_Prepared = false;
    DataRenderer::OnDestroyed();
  }

  void Initialize() override {
    WatchInputs();
    if (const Ptr<DRRichTextUITypePrinterEffectForString> printer = OptionsPrinter()) {
      m_PrinterSubscription = printer->OnStateChange.Subscribe(this, &Self::OnPrinterState);
      // Stays set until Dispose: with a printer, Execute shows nothing, and the options appear on
      // its Completed state.
      m_IsWaitPrinter = true;
    }
  }
  void Dispose() override {
    m_IsWaitPrinter = false;
    for (const auto& [talk, button] : m_ButtonLoadStateMap) Pool(button);
    // The pool holds these buttons now, so their entries must go, or one button could be handed
    // out for two talks.
    m_ButtonLoadStateMap.Clear();
    m_PrinterSubscription = {};
  }
  void OnValueChange() override {
    // The buttons are hidden but keep their entries, so that ShowOptions can turn on again those
    // whose talk is still offered, without a load.
    for (const auto& [talk, button] : m_ButtonLoadStateMap) {
      if (const Ptr<SceneObject> shown = button) shown->SetActive(false);
    }
    Execute();
  }
  void Execute() override {
    if (!m_IsWaitPrinter) ShowOptions();
  }

 private:
  using PrinterState = DRRichTextUITypePrinterEffectForString::PrinterState;

  void Prepare() {
    if (std::exchange(m_Prepared, true)) return;
    for (int i = 0; i < kPreparedOptions; ++i) {
      AssetManager::InstantiateAssetAsync(optionTemplate, Callback<void(Ptr<SceneObject>)>(this, &Self::OnPrepared),
                                          ParentObject());
    }
  }
  void OnPrepared(Ptr<SceneObject> button) {
    if (!button) return;
    // Waits unseen in the pool until ShowOptions takes it.
    button->SetActive(false);
    m_ButtonList.push_back(button);
  }
  Ptr<SceneObject> ParentObject() const {
    const Ptr<Transform> row = parent;
    return row ? row->Owner() : nullptr;
  }

  void OnPrinterState(PrinterState state) {
    if (state == PrinterState::Completed) ShowOptions();
  }

  static bool SpokenByPlayer(Tid talk) {
    const RowPtr<NpcTalkTable> row = NpcTalkTable::Get(talk);
    const RowPtr<SpriteTable> sprite = row ? SpriteTable::Get(row->sprite) : nullptr;
    // A talk without a row, or with a sprite that has none, counts as type 0.
    return (sprite ? sprite->type : 0) == SpriteTypeCode::PLAYER;
  }

  void ShowOptions() {
    const Ptr<ICollectionList> list = As<ICollectionList>(nextTalksDataProvider.Value());
    if (!list) return;
    std::vector<Tid> talks;
    for (const Ref<Object>& each : *list) {
      if (const Ptr<Int64> talk = As<Int64>(each)) talks.push_back(talk->Value());
    }
    // The first talk decides for the whole list: unless the player speaks it, the list is not a
    // set of answers, and no button is touched.
    if (talks.empty() || !SpokenByPlayer(talks.front())) return;

    // Collected first and removed afterwards, because removing entries would disturb the walk over
    // the map. With buttons for talks 11 and 12 and the new list 12, 13, the button of 11 goes to
    // the pool, 12 keeps its own, and 13 takes the one just pooled.
    std::vector<Tid> gone;
    for (const auto& [talk, button] : m_ButtonLoadStateMap) {
      if (std::ranges::find(talks, talk) == talks.end()) gone.push_back(talk);
    }
    for (const Tid talk : gone) {
      Pool(m_ButtonLoadStateMap.At(talk));
      m_ButtonLoadStateMap.Remove(talk);
    }

    for (int i = 0; i < static_cast<int>(talks.size()); ++i) {
      const Tid talk = talks[i];
      // An entry whose button has been destroyed meanwhile does not count, and the talk gets
      // another button below.
      if (const Weak<SceneObject>* shown = m_ButtonLoadStateMap.Find(talk); shown && *shown) {
        const Ptr<SceneObject> button = *shown;
        button->SetActive(true);
        Label(button, talk);
        continue;
      }
      if (!m_ButtonList.empty()) {
        const Weak<SceneObject> button = m_ButtonList.back();
        m_ButtonList.pop_back();
        Place(button, talk, i);
      } else {
        // The button arrives later, so the callback carries its own copies of the talk and the
        // position.
        AssetManager::InstantiateAssetAsync(
            optionTemplate,
            Callback<void(Ptr<SceneObject>)>(this,
                                             [this, talk, i](Ptr<SceneObject> button) { Place(button, talk, i); }),
            ParentObject());
      }
    }
  }

  // The common end for pooled and freshly loaded buttons: gives the button its place in the row,
  // shows it and enters it under its talk.
  void Place(Ptr<SceneObject> button, Tid talk, int index) {
    if (!button) return;
    const Ptr<SceneObject> row = ParentObject();
    const Weak<SceneObject>* shown = m_ButtonLoadStateMap.Find(talk);
    // Two runs of ShowOptions may each have started a load for the same talk. The first button to
    // arrive is kept and the second goes to the pool, as does one that has no parent to stand in.
    if (!row || (shown && *shown)) return Pool(button);
    // Loads need not finish in order, so the wanted position may lie past the end: index 4 in a
    // row of 2 children becomes 1.
    button->SetSiblingIndex(std::min(index, row->ChildCount() - 1));
    button->GetTransform()->SetLocalPosition({});
    button->SetActive(true);
    m_ButtonLoadStateMap.Set(talk, button);
    Label(button, talk);
  }

  /// Writes the talk into the button's storage, and lays it out again.
  static void Label(Ptr<SceneObject> button, Tid talk) {
    if (const Ptr<DPStorageForInt64> storage = button->FindInChildren<DPStorageForInt64>()) storage->SetValue(talk);
    if (const Ptr<RectTransform> rect = button->FindComponent<RectTransform>()) Layout::MarkDirty(rect);
  }

  void Pool(Ptr<SceneObject> button) {
    if (!button) return;
    button->SetActive(false);
    m_ButtonList.push_back(button);
  }

  // The buttons in use, by talk. A button is either here or in m_ButtonList, not in both; both
  // hold weak references, so each use has to check that the button still exists.
  OrderedMap<Tid, Weak<SceneObject>> m_ButtonLoadStateMap;
  std::vector<Weak<SceneObject>> m_ButtonList;
  bool m_IsWaitPrinter = false;
  bool m_Prepared = false;
  Subscription m_PrinterSubscription;
};
DESCRIBE(DRTalkPlayerOptionsControl, "Project.Tarnwick.DataRenderer")
    .Implements<ISourceDataType>()
    .Relied(FIELD(nextTalksDataProvider), "选项提供器")
    .Field(FIELD(optionTemplate), "选项模板")
    .Field(FIELD(parent), "父节点");

}  // namespace project
