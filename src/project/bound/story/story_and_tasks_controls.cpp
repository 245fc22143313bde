// Controls that show the state of stories and note achievements as they are met.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/singletons/task_books/books.h"
#include "project/singletons/task_books/chapter_task.h"
#include "rules/table/counters.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/tasks.schema.h"
#include "rules/table/text.schema.h"
#include "rules/talk/talk_manager.h"
#include "rules/task/task_handle_encourager.h"

namespace project {

/// Sets one of three flags for a story of the sea-area story book: completed, running while its chapter runs, or
/// locked; none for a story that the book does not have. With a field unset it does nothing.
class DCStoryBookCalcStoryState : public DataControl {
  REFLECTED(DCStoryBookCalcStoryState);

  Weak<DataProvider> dpStoryTid;
  Weak<DPStorageForBool> dpsCompleted;
  Weak<DPStorageForBool> dpsLocking;
  Weak<DPStorageForBool> dpsRunning;

  void Initialize() override {
    if (!dpStoryTid || !dpsCompleted || !dpsLocking || !dpsRunning) return;
    Follow(dpStoryTid);
    RegisterChangeEvent(dpStoryTid->Value());
    Calc(StoryTid());
  }
  void OnValueChange() override { Calc(StoryTid()); }
  int64_t StoryTid() const {
    const Ptr<Int64> tid = As<Int64>(dpStoryTid->Value());
    return tid ? tid->Value() : 0;
  }

  void Calc(int64_t storyTid) {
    if (StoryBook::IsStoryCompleted(storyTid))
      return Write({{dpsRunning, false}, {dpsLocking, false}, {dpsCompleted, true}});
    const RowPtr<StoryBookStoryTable> story = StoryBookStoryTable::Get(storyTid);
    if (!story) return Write({{dpsRunning, false}, {dpsLocking, false}, {dpsCompleted, false}});
    if (ChapterTask::IsChapterRunning(story->chapter))
      return Write({{dpsLocking, false}, {dpsCompleted, false}, {dpsRunning, true}});
    Write({{dpsRunning, false}, {dpsCompleted, false}, {dpsLocking, true}});
  }
  /// In the order given.
  static void Write(std::initializer_list<std::pair<Weak<DPStorageForBool>, bool>> flags) {
    for (const auto& [flag, value] : flags) flag->SetValue(value);
  }
};

DESCRIBE(DCStoryBookCalcStoryState, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/海域故事-计算故事状态")
    .Field(FIELD(dpStoryTid), "故事编号")
    .Field(FIELD(dpsCompleted), "状态暂存器-已完成")
    .Field(FIELD(dpsLocking), "状态暂存器-未解锁")
    .Field(FIELD(dpsRunning), "状态暂存器-进行中");

/// Notes an achievement task as soon as it is met, for the achievement pop-up.
class DCTaskAchievementsComplete : public DataControl {
  REFLECTED(DCTaskAchievementsComplete);

  Weak<DPStorageForInt64> taskTidStorage;

  void Initialize() override {
    Listen(TaskHandleAutoComplete::TaskCompleteEvent, [this](Ptr<Task> task) {
      if (AchievementsTable::Get(task->Tid()) && taskTidStorage) taskTidStorage->SetValue(task->Tid());
    });
  }
};

DESCRIBE(DCTaskAchievementsComplete, "Project.Tarnwick.DataRenderer")
    .Menu(" 数据控制器/任务-成就任务弹窗")
    .Field(FIELD(taskTidStorage), "任务编号暂存器");

/// Notes the first encourager task that ends in a global variable, for a notice, and starts it again for a new round,
/// unless a counter went past its range: then it is left over, and no longer watched.
class DCEncouragerTaskNotice : public DataControl {
  REFLECTED(DCEncouragerTaskNotice);

  int64_t globalVariableId = 0;
  std::vector<int64_t> m_TaskList;

  void Initialize() override {
    m_TaskList.clear();
    for (const EncouragerInfoTable& row : EncouragerInfoTable::Get())
      if (!TaskManager::Instance()->IsOver(row.tid) && !Watches(row.tid)) m_TaskList.push_back(row.tid);
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
  }
  void Dispose() override { m_TaskList.clear(); }
  bool Watches(int64_t tid) const { return std::ranges::find(m_TaskList, tid) != m_TaskList.end(); }

  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    const int64_t tid = task->Tid();
    if (newState != TaskState::Over) {
      if (EncouragerInfoTable::Get(tid) && !Watches(tid)) m_TaskList.push_back(tid);
      return;
    }
    if (!Watches(tid)) return;
    if (const Ref<Int64> noticed = Cast<Int64>(GlobalVariable::GetVariable(globalVariableId));
        noticed && noticed->Value() == 0)
      noticed->SetValue(tid);
    const RowPtr<TaskTable> row = TaskTable::Get(tid);
    if (!row || row->type != TaskTypeCode::ENCOURAGER) return;
    const bool exceeded = TaskHandleEncourager::CheckUpperRange(task);
    // The reply may come after the scene has let this control go: the task it deleted must still start again.
    TaskManager::Instance()->AsyncDelete(ResultCallback([weak = Weak<Self>(this), tid, exceeded](bool deleted) {
                                           if (!deleted) return;
                                           if (!exceeded) {
                                             if (const Ptr<TaskManager> tasks = TaskManager::Instance())
                                               tasks->AsyncStart({}, tid);
                                             return;
                                           }
                                           if (const Ptr<Self> self = weak) std::erase(self->m_TaskList, tid);
                                         }),
                                         tid, task->Uid());
  }
};

DESCRIBE(DCEncouragerTaskNotice, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/鼓励师-表格任务完成监控")
    .Field(FIELD(globalVariableId), "全局变量（输出）", GlobalVariableIdAttribute{});

/// The talk that a character's task button opens, for the task as it stands, and its entry in the task's talk table.
class DCTalkTaskInfo : public DataControl {
  REFLECTED(DCTalkTaskInfo);

  Input<Int64> spriteIdDataProvider;
  Input<Int64> taskIdDataProvider;
  Weak<DPStorageForInt64> indexStorage;
  Weak<DPStorageForInt64> taskIdStorage;

  void Initialize() override {
    WatchInputs();
    Compute();
  }
  void OnValueChange() override { Compute(); }
  // An input that rebuilds is read again at once, also while it has no value, so that the button never keeps the
  // talk of a task or character that is gone.
  void ReInitializing(Ptr<DataProvider>) override { Initialize(); }
  void ReDoInitializeFrom(Ptr<DataProvider>) override { Initialize(); }

  void Compute() {
    const int64_t sprite = spriteIdDataProvider.Value() ? spriteIdDataProvider->Value() : 0;
    const int64_t task = taskIdDataProvider.Value() ? taskIdDataProvider->Value() : 0;
    int32_t index = -1;
    const Tid talk = TalkManager::GetTaskTalkStartId(sprite, task, index);
    if (const Ptr<DPStorageForInt64> storage = indexStorage) storage->SetValue(index);
    if (const Ptr<DPStorageForInt64> storage = taskIdStorage) storage->SetValue(talk);
  }
};

DESCRIBE(DCTalkTaskInfo, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/对话-设置任务对话按钮信息")
    .Relied(FIELD(spriteIdDataProvider), "精灵编号")
    .Relied(FIELD(taskIdDataProvider), "任务编号")
    .Relied(FIELD(indexStorage), "任务关联对话表数组下标暂存器")
    .Relied(FIELD(taskIdStorage), "任务关联对话编号暂存器");

}  // namespace project
