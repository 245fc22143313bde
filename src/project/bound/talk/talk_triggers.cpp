// Triggers of the talk window: a talk that ends, a click that goes on, and the interaction key.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/form.h"
#include "binding/trigger/trigger.h"
#include "display/audio/sound.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "forms/form/form_name.h"
#include "forms/touch/touch_util.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/base_utility.h"
#include "project/bound/talk/talk_renderer.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/talks.schema.h"
#include "rules/table/tasks.schema.h"
#include "rules/talk/talk_manager.h"

namespace project {

/// Runs its renderer when the talk that its provider names has been finished, or tried.
class RTTalkOver : public WithSourceType<SingleTrigger, Int64> {
  REFLECTED(RTTalkOver);

  Input<Int64> dataProvider;

  void Initialize() override { Listen(TalkController::OverTalkCallBack, &Self::OnTalkOver); }
  void Dispose() override { StopListening(TalkController::OverTalkCallBack); }

  void OnTalkOver(int64_t overedTalkId) {
    if (!Enabled() || !dataProvider.Value() || dataProvider->Value() != overedTalkId) return;
    if (const Ptr<DataRenderer> renderer = dataRenderer) renderer->Do();
  }
};
DESCRIBE(RTTalkOver, "Project.RendererTrigger")
    .Field(FIELD(dataRenderer), "数据渲染器对象", DataRendererAttribute{})
    .Relied(FIELD(dataProvider), "对话编号");

/// Runs its renderer when the talk of a configured id has been finished, or tried.
class RTTalkOverByCustom : public SingleTrigger {
  REFLECTED(RTTalkOverByCustom);

  int64_t talkId = 0;

  void Initialize() override { Listen(TalkController::OverTalkCallBack, &Self::OnTalkOver); }
  void Dispose() override { StopListening(TalkController::OverTalkCallBack); }

  void OnTalkOver(int64_t overedTalkId) {
    if (!Enabled() || overedTalkId != talkId) return;
    if (const Ptr<DataRenderer> renderer = dataRenderer) renderer->Do();
  }
};
DESCRIBE(RTTalkOverByCustom, "Project.RendererTrigger")
    .Field(FIELD(dataRenderer), "数据渲染器对象", DataRendererAttribute{})
    .Field(FIELD(talkId), "对话编号", ExcelTidAttribute{"NPC对话表"});

/// A click on the talk window: speeds a line up while it is typed; on a shown line it opens the hand-in form of the one
/// task that the line wants fed, or goes on. The dialogue goes on once that form closes with the task fed.
class RTTalkNextOnClick : public RendererTrigger {
  REFLECTED(RTTalkNextOnClick);

  /// The hand-in form's asset id.
  std::string formName;
  Weak<DRFormOpen> formOpenHandler;
  Weak<DataRenderer> formCloseHandler;
  Weak<DataRenderer> talkNextHandler;
  Weak<DataRenderer> acceleratePrinterHandler;
  Weak<DPStorageForInt64> storageForTask;
  Ref<SoundEvent> clickSoundEvent;

  Tid m_Task = 0;
  Weak<TalkController> m_TalkController;
  bool m_IsOpenByThis = false;
  std::string m_FormName;

  using PrinterState = TalkPrinterState;

  void Initialize() override {
    TouchUtil::OnClick(Owner(), {this, &Self::OnClick}, {}, 0, true);
    const Ptr<TalkController> controller = RequireTalkController();
    m_TalkController = controller;
    if (!controller) return;
    if (!controller->Printer()) {
      return Log::Error("文字播放组件[{0}]不能为空", BaseUtility::GetPath(controller->Owner()));
    }
    m_FormName = FormNameOfTemplate(formName);
    m_FormClose = FormManager::FormClose.Subscribe(this, &Self::OnFormClose);
  }
  void Dispose() override {
    TouchUtil::OffClick(Owner(), {this, &Self::OnClick});
    m_FormClose = {};
  }

  void PlayClick() {
    if (clickSoundEvent) Sound::Post(clickSoundEvent, Owner());
  }
  static void Run(const Weak<DataRenderer>& renderer) {
    if (const Ptr<DataRenderer> each = renderer) each->Do();
  }

  bool OnClick() {
    if (!Enabled()) return true;
    const Ptr<TalkController> controller = m_TalkController;
    ITalkPrinter* printer = controller ? controller->Printer() : nullptr;
    if (!printer) return false;
    switch (printer->State()) {
      case PrinterState::Interrupted:
        break;
      case PrinterState::Printing:
        if (printer->IsAccelerated()) break;
        PlayClick();
        Run(acceleratePrinterHandler);
        break;
      case PrinterState::Completed:
        if (NeedTaskInput()) {
          if (const Ptr<DPStorageForInt64> storage = storageForTask) storage->SetValue(m_Task);
          if (const Ptr<DRFormOpen> opener = formOpenHandler) opener->Do();
          m_IsOpenByThis = true;
          break;
        }
        if (const Ptr<TalkManager> talks = TalkManager::Instance();
            talks && talks->GetNextTalkId(controller->GetCurrentTalk()) != 0) {
          PlayClick();
        }
        Run(talkNextHandler);
        break;
    }
    return false;
  }

  /// Whether the line waits for exactly one task to be fed; that one goes to m_Task.
  bool NeedTaskInput() {
    const Ptr<TalkController> controller = m_TalkController;
    const RowPtr<NpcTalkInitiativeTable> row =
        controller ? NpcTalkInitiativeTable::Get(controller->GetCurrentTalk()) : nullptr;
    if (!row) return false;
    std::vector<Tid> candidates(row->complete_input_task.begin(), row->complete_input_task.end());
    for (const Tid task : row->task) {
      const RowPtr<TaskTable> taskRow = TaskTable::Get(task);
      if (taskRow && taskRow->input != 0) candidates.push_back(task);
    }
    if (candidates.size() != 1) return false;
    m_Task = candidates.front();
    return true;
  }

  void OnFormClose(Ptr<Form> form) {
    if (!form || form->Name() != m_FormName || !std::exchange(m_IsOpenByThis, false)) return;
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    Run(tasks && tasks->IsCompleteInputOrOver(m_Task) ? talkNextHandler : formCloseHandler);
  }

  Subscription m_FormClose;
};
DESCRIBE(RTTalkNextOnClick, "Project.RendererTrigger")
    .Field(FIELD(formName), "资源投入界面")
    .Field(FIELD(formOpenHandler), "数据渲染器(打开界面)")
    .Field(FIELD(formCloseHandler), "数据渲染器(关闭界面)")
    .Field(FIELD(talkNextHandler), "数据渲染器(下一句对话)")
    .Field(FIELD(acceleratePrinterHandler), "数据渲染器(加速对话播放)")
    .Field(FIELD(storageForTask), "暂存器-需要资源投入的任务编号")
    .Field(FIELD(clickSoundEvent), "音效事件");

/// The interaction key: opens the talk window for the sprite in reach, or runs at once the one interaction that is not
/// a talk that its opening line offers.
class RTPlayerControlForInteract : public WithSourceType<RendererTrigger, Int64> {
  REFLECTED(RTPlayerControlForInteract);

  Weak<DataRenderer> executeLoadButton;
  Weak<DataRenderer> executeOpenTalkForm;
  Input<Int64> spriteDataProvider;
  /// Sprite types that always open the window.
  std::vector<int64_t> spriteTypes;
  Weak<DPStorageForInt64> storageForButtonId;

  void Initialize() override {
    if (!executeLoadButton.Lock() || !executeOpenTalkForm.Lock()) {
      Log::Error("依赖的数据渲染器为空，{0}", BaseUtility::GetPath(Owner()));
    }
    TouchUtil::OnClick(Owner(), {this, &Self::OnClick}, {}, 0, true);
  }
  void Dispose() override { TouchUtil::OffClick(Owner(), {this, &Self::OnClick}); }

  bool OnClick() {
    if (!Enabled()) return true;
    const int64_t spriteTid = IdOf(spriteDataProvider);
    const RowPtr<SpriteTable> sprite = SpriteTable::Get(spriteTid);
    if (!sprite) return true;
    const Ptr<TalkManager> talks = TalkManager::Instance();
    const RowPtr<NpcTalkTable> line =
        talks ? NpcTalkTable::Get(talks->GetTalkStartId(spriteTid, TalkTypeCode::TALK_START)) : nullptr;
    if (!line) return true;
    if (std::ranges::find(spriteTypes, sprite->type) == spriteTypes.end() && line->interactons.size() == 1) {
      const int64_t button = line->interactons[0];
      const RowPtr<InteractiveFunctionTable> function = InteractiveFunctionTable::Get(button);
      if (!function || function->type != InteractiveFunctionTypeCode::TALK) {
        if (const Ptr<DPStorageForInt64> storage = storageForButtonId) storage->SetValue(button);
        if (const Ptr<DataRenderer> load = executeLoadButton) load->Do();
        return false;
      }
    }
    if (const Ptr<DataRenderer> open = executeOpenTalkForm) open->Do();
    return false;
  }
};
DESCRIBE(RTPlayerControlForInteract, "Project.RendererTrigger")
    .Field(FIELD(executeLoadButton), "执行交互逻辑", DataRendererAttribute{})
    .Field(FIELD(executeOpenTalkForm), "打开对话界面", DataRendererAttribute{})
    .Relied(FIELD(spriteDataProvider), "精灵编号")
    .Field(FIELD(spriteTypes), "精灵类型-不触发直接加载", ExcelTidAttribute{"精灵类型表"})
    .Relied(FIELD(storageForButtonId), "暂存器-直接触发交互逻辑编号");

}  // namespace project
