// Controls that show the state of stories and note achievements as they are met.
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "project/singletons/books.h"
#include "project/singletons/chapter_task.h"
#include "project/table/counters.schema.h"
#include "project/table/story.schema.h"
#include "tarnwick/data_rendering/base/data_consumer.h"
#include "tarnwick/data_rendering/provider/storage/storage.h"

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
    .Menu("数据控制器/海域故事-计算故事状态")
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
    .Menu("数据控制器/任务-成就任务弹窗")
    .Field(FIELD(taskTidStorage), "任务编号暂存器");

}  // namespace project
