// The talk window's entry: it starts the talk with a character, and offers the character's tasks on the first line.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/provider/storage/storage.h"
#include "display/ui/layout/layout.h"
#include "display/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/bound/talk/talk_button_row.h"
#include "rules/table/sprites.schema.h"
#include "rules/talk/talk_manager.h"

namespace project {

/// Enters the talk of a character, or the forced talk, when the window opens. Its task buttons belong to the first
/// line only.
class DRTalkStart : public TalkButtonRow<> {
  REFLECTED(DRTalkStart);

 public:
  Input<Int64> forceTalkTid;
  Input<Int64> spriteDataProvider;
  Input<Int64> talkDataProvider;
  /// The asset name of a task button.
  std::string enterTaskTalkTemplate;

 protected:
  const std::string& ButtonTemplate() const override { return enterTaskTalkTemplate; }

  // The window executes this at its opening, not on data events, so it hears the talk's moves itself.
  void Initialize() override {
    if (const Ptr<Object> talk = talkDataProvider.Value()) {
      m_TalkWatch = talk->OnValueChanged.Subscribe(
          this, [this](Ptr<Object>, const Reference&, const Reference&) { OnTalkMoved(); });
    }
  }
  void Dispose() override {
    m_TalkWatch = {};
    m_StartTalk = 0;
    PoolShown();
  }
  void OnTalkMoved() {
    if (!OnStartLine()) HideShown();
  }
  bool OnStartLine() const { return IdOf(talkDataProvider) == m_StartTalk; }

  void Execute() override {
    const Ptr<TalkController> controller = RequireTalkController();
    if (!controller) return;
    if (controller->IsForceTalk()) {
      controller->EnterNPCActivatedTalk(IdOf(forceTalkTid));
      m_StartTalk = controller->GetCurrentTalk();
      return;
    }
    const int64_t sprite = IdOf(spriteDataProvider);
    if (sprite == 0) return Log::Error("对话精灵不存在");
    if (!controller->EnterStartTalkId(sprite)) return;
    m_StartTalk = controller->GetCurrentTalk();
    LoadTaskButtons(sprite);
  }

 private:
  /// A button for each of the character's tasks that is under way, or may start, and has a talk with it.
  void LoadTaskButtons(int64_t sprite) {
    const RowPtr<SpriteTable> row = SpriteTable::Get(sprite);
    const std::vector<Tid> candidates =
        row ? std::vector<Tid>(row->connect_task.begin(), row->connect_task.end()) : std::vector<Tid>();
    PoolAllBut(candidates);

    const Ptr<TaskManager> tasks = TaskManager::Instance();
    if (!tasks) return;
    int sibling = -1;
    for (const Tid task : candidates) {
      if (shownButtons.Find(task) || tasks->IsOver(task)) continue;
      const bool taken = tasks->IsRunningOrComplete(task);
      if (!taken && !tasks->CanStart(task)) continue;
      int32_t index = -1;
      const Tid talk = TalkManager::GetTaskTalkStartId(sprite, task, index);
      // A task not yet taken whose talk is the line shown is being offered there: listed, it would read as agreed.
      if (talk == 0 || (!taken && talk == m_StartTalk)) continue;
      if (!hiddenButtons.empty()) {
        const Ptr<SceneObject> button = hiddenButtons.front();
        hiddenButtons.erase(hiddenButtons.begin());
        if (button) {
          button->GetTransform()->SetLocalPosition({});
          shownButtons.Set(task, button);
        }
      }
      ++sibling;
      if (const Weak<SceneObject>* shown = shownButtons.Find(task); shown && *shown) {
        const Ptr<SceneObject> button = *shown;
        button->SetSiblingIndex(sibling);
        button->SetActive(true);
        Label(button, task);
        continue;
      }
      AssetManager::InstantiateAssetAsync(
          enterTaskTalkTemplate,
          Callback<void(Ptr<SceneObject>)>(this, [this, task](Ptr<SceneObject> button) { OnArrived(button, task); }),
          ParentObject());
    }
  }

  void OnArrived(Ptr<SceneObject> button, Tid task) {
    if (!button) return;
    if (!parent.Lock() || shownButtons.Find(task) || !OnStartLine()) return Pool(button);
    Label(button, task);
    button->GetTransform()->SetLocalPosition({});
    button->SetActive(true);
    shownButtons.Set(task, button);
  }

  int64_t m_StartTalk = 0;
  Subscription m_TalkWatch;
};
DESCRIBE(DRTalkStart, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(forceTalkTid), "强制对话提供器")
    .Field(FIELD(spriteDataProvider), "精灵提供器")
    .Relied(FIELD(talkDataProvider), "对话提供器")
    .Field(FIELD(enterTaskTalkTemplate), "任务按钮模板")
    .Field(FIELD(parent), "父节点");

}  // namespace project
