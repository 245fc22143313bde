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
#include "project/bound/talk/talk_button_row.h"
#include "project/bound/talk/type_printer.h"
#include "project/talk_window/talk_controller.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/talks.schema.h"

namespace project {

/// A button for each option that the player may answer with, reusing the buttons of options that stay.
class DRTalkPlayerOptionsControl : public TalkButtonRow<List<Int64>> {
  REFLECTED(DRTalkPlayerOptionsControl);

 public:
  /// A list of talk ids; any list of Int64 values serves.
  Input<> nextTalksDataProvider;
  /// The asset name of an option button.
  std::string optionTemplate;

 protected:
  const std::string& ButtonTemplate() const override { return optionTemplate; }

  void Initialize() override {
    WatchingRenderer::Initialize();
    if (ITalkPrinter* printer = TalkController::InstancePrinter()) {
      m_PrinterSubscription = printer->StateChanged().Subscribe(this, &Self::OnPrinterState);
      // From here on Execute does nothing, and the options appear only when the printer reports
      // Completed.
      m_IsWaitPrinter = true;
    }
  }
  void Dispose() override {
    // Cleared so that a later Initialize without a printer shows the options directly.
    m_IsWaitPrinter = false;
    PoolShown();
    m_PrinterSubscription = {};
  }
  void OnValueChange() override {
    // The old answers must not stay visible while the new line prints. They are hidden, not given
    // up, so ShowOptions can reuse those whose talk is offered again.
    HideShown();
    Execute();
  }
  void Execute() override {
    if (!m_IsWaitPrinter) ShowOptions();
  }

 private:
  using PrinterState = TalkPrinterState;

  void OnPrinterState(PrinterState state) {
    // May come more than once for a line; ShowOptions then finds its buttons in place and just
    // activates and labels them again.
    if (state == PrinterState::Completed) ShowOptions();
  }

  // The speaker comes from the talk's row. A missing row or sprite is compared as type 0.
  static bool SpokenByPlayer(Tid talk) {
    const RowPtr<NpcTalkTable> row = NpcTalkTable::Get(talk);
    const RowPtr<SpriteTable> sprite = row ? SpriteTable::Get(row->sprite) : nullptr;
    return (sprite ? sprite->type : 0) == SpriteTypeCode::PLAYER;
  }

  void ShowOptions() {
    const Ptr<ICollectionList> list = As<ICollectionList>(nextTalksDataProvider.Value());
    if (!list) return;
    std::vector<Tid> talks;
    for (const Ref<Object>& each : *list) {
      if (const Ptr<Int64> talk = As<Int64>(each)) talks.push_back(talk->Value());
    }
    // The first talk stands for the whole list: if the player does not speak it, these are no
    // answers, and the buttons are left as they are.
    if (talks.empty() || !SpokenByPlayer(talks.front())) return;
    // Done before the loop, so that buttons of options that went away can serve the new ones. With
    // 1 and 2 shown and 2 and 3 offered, the button of 1 is released and 2 keeps its own.
    PoolAllBut(talks);

    for (int i = 0; i < static_cast<int>(talks.size()); ++i) {
      const Tid talk = talks[i];
      // The entry alone is not enough, since its object may have been destroyed; in that case the
      // option gets another button.
      if (const Weak<SceneObject>* shown = shownButtons.Find(talk); shown && *shown) {
        const Ptr<SceneObject> button = *shown;
        button->SetActive(true);
        Label(button, talk);
        continue;
      }
      if (!hiddenButtons.empty()) {
        const Weak<SceneObject> button = hiddenButtons.back();
        hiddenButtons.pop_back();
        Place(button, talk, i);
      } else {
        // The talk and its position travel with the request, as several loads may finish in any
        // order.
        AssetManager::InstantiateAssetAsync(
            optionTemplate,
            Callback<void(Ptr<SceneObject>)>(this,
                                             [this, talk, i](Ptr<SceneObject> button) { Place(button, talk, i); }),
            ParentObject());
      }
    }
  }

  void Place(Ptr<SceneObject> button, Tid talk, int index) {
    if (!button) return;
    const Ptr<SceneObject> row = ParentObject();
    const Weak<SceneObject>* shown = shownButtons.Find(talk);
    // Another load may have filled this option meanwhile, or the row may be gone. The surplus
    // button goes to the pool, so an option never has two.
    if (!row || (shown && *shown)) return Pool(button);
    // Clamped to the children present: with 2 in the row, an option meant for position 4 is put at
    // 1.
    button->SetSiblingIndex(std::min(index, row->ChildCount() - 1));
    button->GetTransform()->SetLocalPosition({});
    button->SetActive(true);
    shownButtons.Set(talk, button);
    Label(button, talk);
  }

  bool m_IsWaitPrinter = false;
  Subscription m_PrinterSubscription;
};
DESCRIBE(DRTalkPlayerOptionsControl, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(nextTalksDataProvider), "选项提供器")
    .Field(FIELD(optionTemplate), "选项模板")
    .Field(FIELD(parent), "父节点");

}  // namespace project
