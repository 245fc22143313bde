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
#include "project/base/form_pre_open.h"
#include "project/table/sprites.schema.h"
#include "project/talk/talk_controller.h"
#include "project/talk/talk_manager.h"

namespace project {

/// Enters the talk of a character, or the forced talk, when the window opens. Its task buttons belong to the first
/// line only.
class DRTalkStart : public DataRenderer, public ISourceDataType, public IFormPreOpen {
  REFLECTED(DRTalkStart);

 public:
  // Read only while the controller is in a forced talk; spriteDataProvider is read only when it is
  // not.
  Input<Int64> forceTalkTid;
  Input<Int64> spriteDataProvider;
  // The talk on show now. It is compared with the first line to tell when the task buttons have to
  // go.
  Input<Int64> talkDataProvider;
  /// The asset name of a task button.
  std::string enterTaskTalkTemplate;
  Weak<Transform> parent;

  Types SourceType() const override { return TypesOf<Int64>(); }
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

  // Only the talk is watched. OnValueChange does not call Execute, so moving to another line hides
  // buttons without entering the talk again.
  void Initialize() override { Watch(talkDataProvider.Provider()); }
  void Dispose() override {
    m_StartTalk = 0;
    for (const auto& [task, button] : m_ButtonLoadStateMap) {
      if (const Ptr<SceneObject> shown = button) {
        shown->SetActive(false);
        // Destroyed buttons are left out, so only living ones go back to the pool.
        m_ButtonList.push_back(shown);
      }
    }
    m_ButtonLoadStateMap.Clear();
  }
  void OnValueChange() override {
    const int64_t talk = talkDataProvider.Value() ? talkDataProvider->Value() : 0;
    // With 100 as the first talk, a change to 101 hides the buttons, while a change that still
    // reads 100 leaves them. Hidden buttons keep their entries in the map.
    if (m_ButtonLoadStateMap.Empty() || talk == m_StartTalk) return;
    for (const auto& [task, button] : m_ButtonLoadStateMap) {
      if (const Ptr<SceneObject> shown = button) shown->SetActive(false);
    }
  }

  void Execute() override {
    const Ptr<TalkController> controller = TalkController::Instance();
    if (!controller) return Log::Error("对话控制器不存在");
    // A forced talk offers no tasks: it returns before LoadTaskButtons.
    if (controller->IsForceTalk()) {
      controller->EnterNPCActivatedTalk(Long(forceTalkTid));
      m_StartTalk = controller->GetCurrentTalk();
      return;
    }
    const int64_t sprite = Long(spriteDataProvider);
    if (sprite == 0) return Log::Error("对话精灵不存在");
    // When the controller enters no talk for the character, the first line stays as it was and no
    // tasks are offered.
    if (!controller->EnterStartTalkId(sprite)) return;
    // Read after the talk is entered, because only then is the controller's current talk the first
    // line that OnValueChange compares with.
    m_StartTalk = controller->GetCurrentTalk();
    LoadTaskButtons(sprite);
  }

 private:
  static constexpr int kPreparedButtons = 3;

  void Prepare() {
    // PreOpen and OnCreated both come here; the exchange sets the flag and lets only the first
    // call load buttons.
    if (std::exchange(m_Prepared, true)) return;
    const Ptr<Transform> row = parent;
    for (int i = 0; i < kPreparedButtons; ++i) {
      AssetManager::InstantiateAssetAsync(enterTaskTalkTemplate,
                                          Callback<void(Ptr<SceneObject>)>(this, &Self::OnPrepared),
                                          row ? row->Owner() : nullptr);
    }
  }
  void OnPrepared(Ptr<SceneObject> button) {
    if (!button) return;
    button->SetActive(false);
    m_ButtonList.push_back(button);
  }

  // A missing value reads as 0, which Execute takes for no character.
  static int64_t Long(const Input<Int64>& input) { return input.Value() ? input->Value() : 0; }

  /// A button for each of the character's tasks that is under way, or may start, and has a talk with it.
  void LoadTaskButtons(int64_t sprite) {
    const RowPtr<SpriteTable> row = SpriteTable::Get(sprite);
    // A character without a row has no candidates, so the buttons still in the map are pooled and
    // nothing new is offered.
    const std::vector<Tid> candidates =
        row ? std::vector<Tid>(row->connect_task.begin(), row->connect_task.end()) : std::vector<Tid>();
    // Collected first, because removing entries would disturb the walk over the map.
    std::vector<Tid> gone;
    for (const auto& [task, button] : m_ButtonLoadStateMap) {
      if (std::ranges::find(candidates, task) == candidates.end()) gone.push_back(task);
    }
    for (const Tid task : gone) {
      // Pooled before the entry is removed, since the button is read from that entry.
      Pool(m_ButtonLoadStateMap.At(task));
      m_ButtonLoadStateMap.Remove(task);
    }

    const Ptr<TaskManager> tasks = TaskManager::Instance();
    if (!tasks) return;
    // Counts only the tasks that pass the checks below, so that skipped ones leave no gap: of
    // tasks 5, 6 and 7 with 6 over, 5 gets position 0 and 7 gets 1.
    int sibling = -1;
    for (const Tid task : candidates) {
      // A task that already has an entry is passed over, so that it does not get a second button.
      if (m_ButtonLoadStateMap.Find(task) || tasks->IsOver(task)) continue;
      if (!tasks->IsRunningOrComplete(task) && !tasks->CanStart(task)) continue;
      int32_t index = -1;
      // Only the returned talk id matters here, and 0 means that there is no talk; index is needed
      // just for the call.
      if (TalkManager::GetTaskTalkStartId(sprite, task, index) == 0) continue;
      if (!m_ButtonList.empty()) {
        // Taken from the front while Pool adds at the back, so the button that has waited longest
        // is used first. If it has been destroyed, it is dropped from the pool, no entry is made,
        // and the task goes on to the load below.
        const Ptr<SceneObject> button = m_ButtonList.front();
        m_ButtonList.erase(m_ButtonList.begin());
        if (button) {
          button->GetTransform()->SetLocalPosition({});
          m_ButtonLoadStateMap.Set(task, button);
        }
      }
      ++sibling;
      // Finds the entry made just above, if the pool had a living button.
      if (const Weak<SceneObject>* shown = m_ButtonLoadStateMap.Find(task); shown && *shown) {
        const Ptr<SceneObject> button = *shown;
        button->SetSiblingIndex(sibling);
        button->SetActive(true);
        Label(button, task);
        continue;
      }
      const Ptr<Transform> row = parent;
      // Reached when the pool was empty, for instance because the prepared buttons have not
      // arrived yet, or when the button taken from it was gone.
      AssetManager::InstantiateAssetAsync(
          enterTaskTalkTemplate,
          Callback<void(Ptr<SceneObject>)>(this, [this, task](Ptr<SceneObject> button) { OnArrived(button, task); }),
          row ? row->Owner() : nullptr);
    }
  }

  void OnArrived(Ptr<SceneObject> button, Tid task) {
    if (!button) return;
    // While this button was loading, another run may have given the task one, or the parent may
    // have gone. The late button then waits in the pool instead of replacing the entry.
    if (!parent.Lock() || m_ButtonLoadStateMap.Find(task)) return Pool(button);
    Label(button, task);
    button->GetTransform()->SetLocalPosition({});
    button->SetActive(true);
    m_ButtonLoadStateMap.Set(task, button);
  }

  /// Writes the task into the button's storage, and lays it out again.
  static void Label(Ptr<SceneObject> button, Tid task) {
    if (const Ptr<DPStorageForInt64> storage = button->FindInChildren<DPStorageForInt64>()) storage->SetValue(task);
    if (const Ptr<RectTransform> rect = button->FindComponent<RectTransform>()) Layout::MarkDirty(rect);
  }

  void Pool(Ptr<SceneObject> button) {
    if (!button) return;
    button->SetActive(false);
    m_ButtonList.push_back(button);
  }

  // The buttons in use, by task. A button is either here or in m_ButtonList, and both hold weak
  // references that are checked before use.
  OrderedMap<Tid, Weak<SceneObject>> m_ButtonLoadStateMap;
  std::vector<Weak<SceneObject>> m_ButtonList;
  // The talk that the window opened with, or 0 before a talk is entered and after Dispose.
  int64_t m_StartTalk = 0;
  bool m_Prepared = false;
};
DESCRIBE(DRTalkStart, "Project.Tarnwick.DataRenderer")
    .Implements<ISourceDataType>()
    .Field(FIELD(forceTalkTid), "强制对话提供器")
    .Field(FIELD(spriteDataProvider), "精灵提供器")
    .Relied(FIELD(talkDataProvider), "对话提供器")
    .Field(FIELD(enterTaskTalkTemplate), "任务按钮模板")
    .Field(FIELD(parent), "父节点");

}  // namespace project
