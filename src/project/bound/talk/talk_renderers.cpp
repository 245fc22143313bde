// The talk window's small renderers: moving through a talk, speeding up its printer, and the close button.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "engine/scene/scene_object.h"
#include "orvanta/utility/base_utility.h"
#include "project/bound/talk/talk_renderer.h"
#include "project/bound/talk/type_printer.h"
#include "project/talk_window/talk_controller.h"
#include "rules/table/talks.schema.h"

namespace project {

namespace {

using PrinterState = TalkPrinterState;

}  // namespace

/// Speeds up a printer that is printing; a completed or interrupted one is left as it is.
class DRTalkAcceleratePrinter : public DataRenderer {
  REFLECTED(DRTalkAcceleratePrinter);

  Weak<DRRichTextUITypePrinterEffectForString> printer;

  void Execute() override {
    const Ptr<DRRichTextUITypePrinterEffectForString> typewriter = printer;
    if (!typewriter) return Log::Error("打字机组件序列化为空：{0}", BaseUtility::GetPath(Owner()));
    if (typewriter->State() == PrinterState::Printing) typewriter->AcceleratePrinter();
  }
};
DESCRIBE(DRTalkAcceleratePrinter, "Project.Tarnwick.DataRenderer").Field(FIELD(printer), "打字机");

/// Goes on to the next line of the talk.
class DRTalkNext : public DataRenderer {
  REFLECTED(DRTalkNext);

  void Execute() override {
    if (const Ptr<TalkController> controller = RequireTalkController()) controller->NextTalk();
  }
};
DESCRIBE(DRTalkNext, "Project.Tarnwick.DataRenderer");

/// Opens the general start talk of a character.
class DRTalkEnterGeneralTalk : public TalkRenderer<> {
  REFLECTED(DRTalkEnterGeneralTalk);

  Input<Int64> spriteDataProvider;

  void Execute() override {
    if (const Ptr<TalkController> controller = RequireTalkController()) {
      controller->EnterGeneralStartTalk(IdOf(spriteDataProvider));
    }
  }
};
DESCRIBE(DRTalkEnterGeneralTalk, "Project.Tarnwick.DataRenderer").Relied(FIELD(spriteDataProvider), "精灵提供器");

/// Opens the talk that connects a character with a task.
class DRTalkEnterTaskConnectTalk : public TalkRenderer<> {
  REFLECTED(DRTalkEnterTaskConnectTalk);

  Input<Int64> spriteDataProvider;
  Input<Int64> taskDataProvider;

  void Execute() override {
    const Ptr<TalkController> controller = RequireTalkController();
    if (!controller) return;
    if (!controller->EnterTaskStartTalk(IdOf(spriteDataProvider), IdOf(taskDataProvider))) {
      Log::Error("目标对话不存在");
    }
  }
};
DESCRIBE(DRTalkEnterTaskConnectTalk, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(spriteDataProvider), "精灵提供器")
    .Relied(FIELD(taskDataProvider), "任务提供器");

/// Jumps from the current talk to a target talk once the line is printed; while it prints, speeds it up. An answer
/// that leads to no line has no target, and closes the window: it must never leave the player's options up with no way
/// on.
class DRTalkTargetTalk : public TalkRenderer<> {
  REFLECTED(DRTalkTargetTalk);

  Input<Int64> currentTalkDataProvider;
  Input<Int64> targetTalkDataProvider;

  void Execute() override {
    const Ptr<TalkController> controller = RequireTalkController();
    if (!controller) return;
    ITalkPrinter* printer = controller->Printer();
    if (!printer) return Log::Error("文字播放组件[{0}]不能为空", BaseUtility::GetPath(controller->Owner()));
    if (printer->State() == PrinterState::Completed) {
      controller->EnterTargetTalk(IdOf(currentTalkDataProvider), IdOf(targetTalkDataProvider));
    } else if (printer->State() == PrinterState::Printing) {
      printer->AcceleratePrinter();
    }
  }
};
DESCRIBE(DRTalkTargetTalk, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(currentTalkDataProvider), "当前对话提供器")
    .Field(FIELD(targetTalkDataProvider), "目标对话提供器");

/// Shows the close button on the last line of a talk: at once for a start talk or without a printer, else once the
/// line is printed.
class DRTalkLoadQuitControl : public TalkRenderer<> {
  REFLECTED(DRTalkLoadQuitControl);

  Input<Int64> talkDataProvider;
  Weak<SceneObject> obj;

  void Initialize() override {
    WatchingRenderer::Initialize();
    if (ITalkPrinter* printer = TalkController::InstancePrinter()) {
      m_PrinterSubscription = printer->StateChanged().Subscribe(this, &Self::OnPrinterState);
    }
    const Ptr<SceneObject> button = obj;
    if (!button) return Log::Error("关闭按钮引用为空");
    button->SetActive(false);
  }
  void Dispose() override { m_PrinterSubscription = {}; }

  void Execute() override {
    const Ptr<SceneObject> button = obj;
    if (button) button->SetActive(false);
    m_Show = false;
    const int64_t talk = IdOf(talkDataProvider);
    if (talk == 0) return;
    const RowPtr<NpcTalkTable> row = NpcTalkTable::Get(talk);
    if (row && !row->next.empty()) return;
    m_Show = true;
    OpenQuit(row);
  }

  void OpenQuit(const RowPtr<NpcTalkTable>& row) {
    if (!IsRunning()) return;
    const bool startTalk = row && row->mode == TalkTypeCode::TALK_START;
    const bool showNow = !TalkController::InstancePrinter() || startTalk;
    m_WaitPrinter = !showNow;
    if (const Ptr<SceneObject> button = obj; button && showNow) button->SetActive(m_Show);
  }

  void OnPrinterState(PrinterState state) {
    if (state != PrinterState::Completed) return;
    m_WaitPrinter = false;
    if (const Ptr<SceneObject> button = obj) button->SetActive(m_Show);
  }

  bool m_WaitPrinter = false;
  bool m_Show = false;
  Subscription m_PrinterSubscription;
};
DESCRIBE(DRTalkLoadQuitControl, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(talkDataProvider), "对话提供器")
    .Field(FIELD(obj), "关闭按钮");

}  // namespace project
