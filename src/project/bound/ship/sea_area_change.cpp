// What the ship's entry into another sea area shows: the closing texts of the area left, an animation with its sound,
// and the opening texts of the area entered.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/provider/storage/storage.h"
#include "display/audio/sound_components.h"
#include "display/skeleton/ui_skeleton.h"
#include "display/ui/canvas_group.h"
#include "engine/scene/scene_object.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/bound/sprites/skeleton_animation_renderers.h"
#include "project/bound/talk/type_printer.h"
#include "rules/table/islands.schema.h"

namespace project {

using PrinterState = DRRichTextUITypePrinterEffectForString::PrinterState;

/// Advances one step a frame while nothing it started runs, and starts over each time it is enabled.
class RTSeaAreaChange : public RendererTrigger {
  REFLECTED(RTSeaAreaChange);

 public:
  Input<Int64> seaAreaTid;
  Input<Int64> frontSeaAreaTid;
  Weak<SceneObject> objForText;
  Weak<DRRichTextUITypePrinterEffectForString> printer;
  Weak<DPStorageForString> textStorage;
  Weak<SceneObject> objForAnimation;
  Weak<DataRenderer> drAnimation;
  Weak<SoundEmitter> audioEvent;
  Weak<DPStorageForBool> overStorage;

 protected:
  // Both table rows are looked up here, once per enabling, and the steps in OnUpdate work from
  // them.
  void OnEnabled() override {
    RendererTrigger::OnEnabled();
    Reset();
    // Cleared first because the lookup runs only when an id is present; otherwise the row of an
    // earlier run would stay and its closing texts would show again.
    m_FrontSeaAreaInfo = nullptr;
    if (const Ptr<Int64> front = frontSeaAreaTid.Value()) m_FrontSeaAreaInfo = SeaAreaTable::Get(front->Value());
    const Ptr<Int64> current = seaAreaTid.Value();
    m_CurrentSeaAreaInfo = current ? SeaAreaTable::Get(current->Value()) : nullptr;
    if (const Ptr<CanvasGroup> group = FindComponent<CanvasGroup>()) group->SetAlpha(1);
  }

  // Three steps in fixed order, guarded by m_Over1 to m_Over3. Most branches return, so a step
  // usually begins in a later frame than the one before it ended; only closing texts that are not
  // to be shown let the animation start in the same frame.
  void OnUpdate() override {
    if (m_Running) return;
    if (!m_Over1) {
      if (!ShowsTexts(m_FrontSeaAreaInfo, &SeaAreaTable::end_prologue)) {
        m_Over1 = true;
      } else {
        if (PrintNext(m_FrontSeaAreaInfo->end_prologue)) return;
        m_Over1 = true;
        return;
      }
    }
    if (!m_Over2) {
      SetActive(objForText, false);
      SetActive(objForAnimation, true);
      if (const Ptr<SoundEmitter> sound = audioEvent) sound->Post();
      // Set before the animation is started, since OnAnimationComplete may be called directly
      // below and must have the last word. While it holds, OnUpdate does not enter this step again
      // and restart the sound.
      m_Running = true;
      if (const Ptr<DataRenderer> animation = drAnimation) {
        animation->Do();
        if (const Ptr<UISkeleton> skeleton = SkeletonGraphicOf(animation)) {
          skeleton->OnComplete.AddUnique(this, &Self::OnAnimationComplete);
        }
      } else {
        OnAnimationComplete();  // nothing to wait for
      }
      return;
    }
    if (!m_Over3) {
      SetActive(objForAnimation, false);
      // The end is told in the frame after this one.
      if (ShowsTexts(m_CurrentSeaAreaInfo, &SeaAreaTable::prologue) && PrintNext(m_CurrentSeaAreaInfo->prologue))
        return;
      m_Over3 = true;
      return;
    }
    // Reached in each later frame as well, so true is written again for as long as updates come.
    if (m_Over1 && m_Over2 && m_Over3) {
      if (const Ptr<DPStorageForBool> over = overStorage) over->SetValue(true);
    }
  }

 private:
  static void SetActive(const Weak<SceneObject>& object, bool active) {
    if (const Ptr<SceneObject> each = object) each->SetActive(active);
  }

  void Reset() {
    m_Over1 = m_Over2 = m_Over3 = m_Running = false;
    if (const Ptr<DPStorageForString> text = textStorage) text->SetValue(std::string());
    SetActive(objForAnimation, false);
    SetActive(objForText, false);
    m_TextIndex = 0;
  }

  /// The entered area's condition rules the texts of both areas.
  bool ShowsTexts(const RowPtr<SeaAreaTable>& area, TableArray<int64_t> SeaAreaTable::* texts) const {
    // Without a row for the entered area even the closing texts of the area left are skipped, as
    // the condition comes from that row.
    if (!area || ((*area).*texts).empty() || !m_CurrentSeaAreaInfo) return false;
    const int64_t condition = m_CurrentSeaAreaInfo->prologue_show_condition;
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    // A condition of 0 always shows the texts; with 7, they show until the task manager reports 7
    // as over. With no task manager they show too.
    return condition < 1 || !tasks || !tasks->IsOver(condition);
  }

  /// Prints the next text and says so; at the end, starts the index over and lets the printer go.
  bool PrintNext(const TableArray<int64_t>& texts) {
    SetActive(objForText, true);
    const Ptr<DRRichTextUITypePrinterEffectForString> typing = printer;
    // With two texts, indexes 0 and 1 print and index 2 ends the list. A missing printer ends it
    // at once, so the sequence moves on instead of waiting.
    if (m_TextIndex < static_cast<int64_t>(texts.size()) && typing) {
      // Removed before being added, so that one handler is left: two would raise m_TextIndex twice
      // per completed text and skip every other one.
      typing->OnStateChange.Remove(this, &Self::OnPrinterState);
      typing->OnStateChange.Add(this, &Self::OnPrinterState);
      const Ptr<LocalizationManager> localization = LocalizationManager::Instance();
      const int64_t id = texts[static_cast<size_t>(m_TextIndex)];
      if (const Ptr<DPStorageForString> text = textStorage) {
        // An id with no translation prints as an empty text, and the index still moves on through
        // the printer's completion.
        text->SetValue(localization ? localization->GetString(id).value_or("") : "");
      }
      typing->Do();
      return true;
    }
    // Both text steps share the index, so the opening texts rely on this return to 0.
    m_TextIndex = 0;
    if (typing) typing->OnStateChange.Remove(this, &Self::OnPrinterState);
    return false;
  }

  // The index moves only on completion, not in PrintNext; any other state holds OnUpdate back.
  void OnPrinterState(PrinterState state) {
    if (state == PrinterState::Completed) {
      ++m_TextIndex;
      m_Running = false;
    } else {
      m_Running = true;
    }
  }

  void OnAnimationComplete() {
    m_Running = false;
    m_Over2 = true;
    SetActive(objForAnimation, false);
  }

  bool m_Over1 = false, m_Over2 = false, m_Over3 = false;
  bool m_Running = false;
  int64_t m_TextIndex = 0;
  RowPtr<SeaAreaTable> m_CurrentSeaAreaInfo;
  RowPtr<SeaAreaTable> m_FrontSeaAreaInfo;
};

DESCRIBE(RTSeaAreaChange, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(seaAreaTid), "海域编号")
    .Field(FIELD(frontSeaAreaTid), "前一海域编号")
    .Field(FIELD(objForText), "文本对象")
    .Field(FIELD(printer), "打字机")
    .Field(FIELD(textStorage), "文本暂存器")
    .Field(FIELD(objForAnimation), "动画对象")
    .Field(FIELD(drAnimation), "动画渲染器")
    .Field(FIELD(audioEvent), "音效")
    .Field(FIELD(overStorage), "完成暂存器");

}  // namespace project
