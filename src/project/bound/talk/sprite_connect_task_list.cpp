// What a character's dialogue shows of the tasks it is connected to.
#include "binding/base/data_consumer.h"
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/talks.schema.h"
#include "rules/table/tasks.schema.h"
#include "rules/talk/sprite_task_completion.h"
#include "rules/talk/talk_manager.h"
#include "rules/task/task_handle_auto_complete_for_main_mission.h"

namespace project {
namespace {

// Works out what a character's dialogue shows of its connected tasks. The control walks the
// character's tasks, sets flags from the task tables, the task manager and the talks already
// heard, and writes them to storages. On the way it notes the ids of tasks and talks that could
// change the result; events are checked against these lists, and a match runs the whole evaluation
// again. The provider is simpler: it builds one list of task ids from the character's row and
// listens to no events.
bool Contains(const auto& tids, int64_t tid) { return std::ranges::find(tids, tid) != tids.end(); }

/// A sub task counts as main or branch by its master.
int64_t EffectiveType(const TaskTable& task, const TaskInfoTable& info) {
  // Only the first master is looked at. A sub task under a main task thus gives the main type;
  // without a master, or with one missing from the table, its own type stands.
  const RowPtr<TaskTable> master = info.master_task.empty() ? nullptr : TaskTable::Get(info.master_task[0]);
  return master ? master->type : task.type;
}

// The map holds, for each start talk, the list of talks heard from it. No manager or no such list
// means not heard.
bool IsTalked(Tid talk) {
  const Ptr<TalkManager> talks = TalkManager::Instance();
  if (!talks) return false;
  const Ref<List<Int64>> talked = talks->GetTalkMap()->GetItem(talks->GetTalkStartId(talk));
  return talked && talked->GetItemIndexByValue(talk) >= 0;
}

}  // namespace

/// Seven flags for a character's dialogue: a main or a branch task is ready to be handed in here, runs with this
/// character as its client, or can be accepted here; and a tip talk of the character has not been heard yet.
class DCSpriteConnectTaskList : public DataControl {
  REFLECTED(DCSpriteConnectTaskList);

 public:
  static bool CheckComplete(Tid spriteId, Tid taskId) { return SpriteTaskCompletion::CheckComplete(spriteId, taskId); }

 private:
  Input<Int64> dataProvider;
  Weak<DPStorageForBool> storageForMainCompeteList;
  Weak<DPStorageForBool> storageForMainStartList;
  Weak<DPStorageForBool> storageForMainNotStartList;
  Weak<DPStorageForBool> storageForBranchCompeteList;
  Weak<DPStorageForBool> storageForBranchStartList;
  Weak<DPStorageForBool> storageForBranchNotStartList;
  Weak<DPStorageForBool> storageForTipTalkList;

  // Which events are worth an evaluation.
  std::vector<int64_t> m_UnStartTaskList, m_TaskOverList, m_TaskCompleteList, m_TipTalkList;

  // Starts all false in each evaluation, so a flag whose reason has gone is written back as false.
  struct Flags {
    bool mainComplete = false, mainStarted = false, mainNotStarted = false;
    bool branchComplete = false, branchStarted = false, branchNotStarted = false;
    bool tipTalk = false;
  };

  void Initialize() override {
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    Listen(TaskHandleAutoComplete::TaskCompleteEvent, &Self::OnTaskCompleteChange);
    Listen(TaskHandleAutoComplete::TaskUnCompleteEvent, &Self::OnTaskCompleteChange);
    // Both handles raise events of the same form, and the same handlers serve them, so a task is
    // followed whichever handle looks after it.
    Listen(TaskHandleAutoCompleteForMainMission::TaskStateChangeEvent, &Self::OnTaskStateChange);
    Listen(TaskHandleAutoCompleteForMainMission::TaskCompleteEvent, &Self::OnTaskCompleteChange);
    Listen(TaskHandleAutoCompleteForMainMission::TaskUnCompleteEvent, &Self::OnTaskCompleteChange);
    // Additions to the talk map arrive at OnEachItemAdd, which lets a tip vanish once its talk is
    // heard.
    if (const Ptr<TalkManager> talks = TalkManager::Instance()) RegisterCollectionEvent(talks->GetTalkMap());
    Watch(dataProvider);
    OnValueChange();
  }
  void Dispose() override {
    m_UnStartTaskList.clear();
    m_TaskOverList.clear();
    m_TaskCompleteList.clear();
    m_TipTalkList.clear();
  }

  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    const int64_t tid = task->Tid();
    // A task not yet held, or one with a completion state to follow, matters on any change. One in
    // the over list matters only when it becomes Over, such as a front task that keeps another
    // from starting.
    if (Contains(m_UnStartTaskList, tid) || (newState == TaskState::Over && Contains(m_TaskOverList, tid)) ||
        Contains(m_TaskCompleteList, tid))
      OnValueChange();
  }
  void OnTaskCompleteChange(Ptr<Task> task) {
    if (Contains(m_TaskCompleteList, task->Tid())) OnValueChange();
  }
  /// A start talk heard for the first time.
  void OnEachItemAdd(const ItemEvent& item) override { OnTalkAdd(item.obj, item.key.int64Value(), item.Element()); }
  void OnTalkAdd(Ptr<Object> map, int64_t startTalk, Ptr<Object> talked) {
    // The map's key is a start talk, and so are the ids in the tip list, so the two compare
    // directly.
    if (Contains(m_TipTalkList, startTalk)) OnValueChange();
  }

  // Rebuilds the watch lists together with the flags, since a task's new state also changes which
  // events matter next.
  void OnValueChange() override {
    const int64_t sprite = *dataProvider;
    Flags flags;
    m_UnStartTaskList.clear();
    m_TaskOverList.clear();
    m_TaskCompleteList.clear();
    // An id that is no NPC clears all flags, and the emptied task lists make the control ignore
    // task events.
    if (!NpcSpriteTable::Get(sprite)) return Write(flags);
    m_TipTalkList.clear();
    const RowPtr<SpriteTable> spriteRow = SpriteTable::Get(sprite);
    // Tasks already evaluated in this pass, so that an id repeated in the sprite's row is handled
    // once.
    std::vector<int64_t> done;
    if (spriteRow)
      for (const int64_t task : spriteRow->connect_task) Evaluate(sprite, task, done, flags);
    Write(flags);
  }

  // Adds one task's share to the flags. Flags are only ever raised here, so the order of the tasks
  // does not matter to them.
  void Evaluate(int64_t sprite, int64_t tid, std::vector<int64_t>& done, Flags& flags) {
    TaskManager& tasks = *TaskManager::Instance();
    if (Contains(done, tid) || tasks.IsOver(tid)) return;
    const RowPtr<TaskTable> task = TaskTable::Get(tid);
    const RowPtr<TaskInfoTable> info = TaskInfoTable::Get(tid);
    const RowPtr<TaskConnectedTalkTable> talks = TaskConnectedTalkTable::Get(tid);
    const RowPtr<TaskConnectedSpriteTable> clients = TaskConnectedSpriteTable::Get(tid);
    // All four rows are needed below, and the task must name this character among its talk
    // sprites.
    if (!task || !info || !talks || !clients || !Contains(talks->sprite, sprite)) return;
    if (!Contains(std::array{TaskTypeCode::MAIN, TaskTypeCode::BRANCH, TaskTypeCode::SUB_TASK_AUTO_COMPLETE,
                             TaskTypeCode::SUB_TASK_MANUAL_COMPLETE},
                  task->type))
      return;
    const int64_t type = EffectiveType(*task, *info);
    // Picks the main or the branch flag of a pair by the effective type. A sub task without a
    // master in the table sets neither, though it can still raise the tip.
    const auto set = [type](bool& main, bool& branch) {
      if (type == TaskTypeCode::MAIN) main = true;
      if (type == TaskTypeCode::BRANCH) branch = true;
    };
    // Entries whose arrays are shorter than the sprite list are skipped.
    const size_t entries = std::min({talks->sprite.size(), talks->task_status.size(), talks->start_talk.size()});
    // Tasks that are over were left out above, so one that the manager does not hold has not been
    // accepted yet.
    const bool live = bool(tasks.GetTask(tid));
    for (size_t i = 0; i < entries; ++i) {
      if (talks->sprite[i] != sprite) continue;
      const int64_t status = talks->task_status[i], talk = talks->start_talk[i];
      const auto tip = [&] {
        // An unheard tip is remembered as well as flagged: hearing it triggers the evaluation that
        // takes the flag away.
        if (IsTalked(talk)) return;
        m_TipTalkList.push_back(talk);
        flags.tipTalk = true;
      };
      if (!live) {
        // Watched whatever the entry's status is, so that accepting the task brings a new
        // evaluation.
        m_UnStartTaskList.push_back(tid);
        if (status == TaskStatusTypeCode::NOT_ACCEPTED) {
          if (!tasks.CanStart(tid)) {
            // The task cannot start yet and raises no flag. Its limit and front tasks are watched,
            // as one of them becoming Over may open it.
            m_TaskOverList.insert(m_TaskOverList.end(), task->limit.begin(), task->limit.end());
            m_TaskOverList.insert(m_TaskOverList.end(), task->front.begin(), task->front.end());
          } else if (clients->sprite_client == sprite) {
            set(flags.mainNotStarted, flags.branchNotStarted);
          } else {
            // The task can be accepted, but from another character; this one can only hint at it.
            tip();
          }
        }
      } else if (status == TaskStatusTypeCode::NOT_COMPLETED) {
        m_TaskCompleteList.push_back(tid);
        // Once the task is complete for this character, the entry for the unfinished state no
        // longer applies, and the COMPLETED entry takes over.
        if (!CheckComplete(sprite, tid)) {
          // A sub task is judged by the client of its first master, not by its own.
          const RowPtr<TaskConnectedSpriteTable> client =
              info->master_task.empty() ? clients : TaskConnectedSpriteTable::Get(info->master_task[0]);
          if (client && client->sprite_client == sprite) {
            set(flags.mainStarted, flags.branchStarted);
          } else {
            tip();
          }
        }
      } else if (status == TaskStatusTypeCode::COMPLETED) {
        m_TaskCompleteList.push_back(tid);
        // Watched for Over too, besides any state change that the complete list already covers.
        m_TaskOverList.push_back(tid);
        if (CheckComplete(sprite, tid)) {
          // Being complete is not enough for the hand-in flag: there must also be an over talk for
          // this task with this character. Otherwise the entry can only give a tip.
          if (TalkManager::HasOverTalk(talk, tid, sprite)) {
            set(flags.mainComplete, flags.branchComplete);
          } else {
            tip();
          }
        }
      }
      // Noted inside the loop but tested only on entry to Evaluate. A task with two entries for
      // this character, say one for NOT_COMPLETED and one for COMPLETED, has both looked at.
      done.push_back(tid);
    }
  }

  // Writes all seven values each time, false ones included, so no storage keeps an old result.
  // Every storage must be bound before this runs.
  void Write(const Flags& flags) {
    for (const auto& [storage, value] : {std::pair{storageForMainCompeteList, flags.mainComplete},
                                         {storageForMainStartList, flags.mainStarted},
                                         {storageForMainNotStartList, flags.mainNotStarted},
                                         {storageForBranchCompeteList, flags.branchComplete},
                                         {storageForBranchStartList, flags.branchStarted},
                                         {storageForBranchNotStartList, flags.branchNotStarted},
                                         {storageForTipTalkList, flags.tipTalk}})
      storage->SetValue(value);
  }
};

DESCRIBE(DCSpriteConnectTaskList, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/对话-精灵任务状态计算")
    .Relied(FIELD(dataProvider), "精灵编号目标数据提供器")
    .Relied(FIELD(storageForMainCompeteList), "是否存在已达成任务数据暂存器")
    .Relied(FIELD(storageForMainStartList), "是否存在未达成任务数据暂存器")
    .Relied(FIELD(storageForMainNotStartList), "是否存在未接受任务数据暂存器")
    .Relied(FIELD(storageForBranchCompeteList), "是否存在已达成任务数据暂存器")
    .Relied(FIELD(storageForBranchStartList), "是否存在未达成任务数据暂存器")
    .Relied(FIELD(storageForBranchNotStartList), "是否存在未接受任务数据暂存器")
    .Relied(FIELD(storageForTipTalkList), "是否存在任务提示对话暂存器");

/// The main and branch tasks that a character gives or takes back: the ones it gives first.
class DPSpriteConnectTaskList : public DataProviderOf<orvanta::List<Int64>> {
  REFLECTED(DPSpriteConnectTaskList);

  Input<Int64> dataProvider;

  // It hears nothing of its own: another character comes in as its input makes a new value.
  Ref<Object> Initialize() override {
    const RowPtr<NpcSpriteTable> npc = NpcSpriteTable::Get(*dataProvider);
    // A character without an NPC row gives no list at all, which differs from the empty list of
    // one without matching tasks.
    if (!npc) return nullptr;
    Ref<orvanta::List<Int64>> list = orvanta::List<Int64>::New();
    std::vector<int64_t> listed;
    // The order of the two lists sets the order of the result: clients 5 and 7 with deliveries 7
    // and 9 give 5, 7, 9.
    for (const auto& tids : {npc->task_client, npc->task_delivery}) {
      for (const int64_t tid : tids) {
        const RowPtr<TaskTable> task = TaskTable::Get(tid);
        // A task both given and taken back here keeps its first place and is not repeated. Sub
        // tasks are left out by their own type; their master is not consulted.
        if (Contains(listed, tid) || !task || (task->type != TaskTypeCode::MAIN && task->type != TaskTypeCode::BRANCH))
          continue;
        listed.push_back(tid);
        list->AddItem(Int64::New(tid));
      }
    }
    return list;
  }
  void Dispose() override {
    // The elements were made in Initialize and are given back here. There is no list when the
    // character had no row.
    if (const Ptr<orvanta::List<Int64>> list = Result()) DataProvider::RecycleElements(list);
  }
};

DESCRIBE(DPSpriteConnectTaskList, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/对话-NPC相关任务列表")
    .Relied(FIELD(dataProvider), "精灵编号目标数据提供器");

}  // namespace project
