// Counters and the tasks of chapters, lines and types, from the tables and the live counters.
#include "binding/base/data_provider_of.h"
#include "binding/base/tid_list.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "project/common.h"
#include "project/singletons/task_books/chapter_task.h"
#include "rules/table/counters.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {

namespace {

constexpr char kSpace[] = "Project.Tarnwick.DataProvider";

std::string TextOf(int64_t id) {
  const Ptr<LocalizationManager> texts = LocalizationManager::Instance();
  return texts && id != 0 ? texts->GetString(id).value_or("") : "";
}

}  // namespace

/// The counter tid for a kind of counter and its extension values; 0 when the index has none.
class DPTaskCounterTid : public ComputedProvider<Int64> {
  REFLECTED(DPTaskCounterTid);

  Input<Int64> dataProvider;
  std::vector<Input<Int64>> extensionDataProviders;

  int64_t Compute() override {
    std::vector<int64_t> extensions;
    for (const Input<Int64>& extension : extensionDataProviders) extensions.push_back(extension.Or(0));
    return CounterIndexTable::Get(*dataProvider, extensions);
  }
};
DESCRIBE(DPTaskCounterTid, kSpace)
    .Menu(" 数据提供器/计数器-编号")
    .Relied(FIELD(dataProvider), "计数器类型")
    .Relied(FIELD(extensionDataProviders), "计数器扩展值");

/// The live count of the counter that a tid names; 0 below tid 1 and while the counter does not exist. It follows
/// the counter that the tid names now.
class DPTaskCounterValue : public ComputedProvider<Int64> {
  REFLECTED(DPTaskCounterValue);

  Input<Int64> dataProvider;

  int64_t Compute() override {
    const Tid tid = *dataProvider;
    const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
    const Ptr<Int64> counter = tid >= 1 && counters ? Track(counters->GetCounter(tid)) : nullptr;
    return counter ? counter->Value() : 0;
  }
};
DESCRIBE(DPTaskCounterValue, kSpace).Menu(" 数据提供器/计数器-当前值").Relied(FIELD(dataProvider), "计数器编号");

/// A task's first counter of a kind; 0 for none.
class DPTaskFirstSpecifiedTypeCounter : public ComputedProvider<Int64> {
  REFLECTED(DPTaskFirstSpecifiedTypeCounter);

 public:
  static Tid GetCounterTid(Tid taskTid, int64_t counterType) {
    const auto task = TaskTable::Get(taskTid);
    if (!task) return 0;
    for (const Tid counter : task->counter) {
      const auto row = CounterTable::Get(counter);
      if (row && row->type == counterType) return counter;
    }
    return 0;
  }

 private:
  Input<Int64> dpTaskTid;
  Input<Int64> dpCounterType;

  int64_t Compute() override { return GetCounterTid(*dpTaskTid, *dpCounterType); }
};
DESCRIBE(DPTaskFirstSpecifiedTypeCounter, kSpace)
    .Menu(" 数据提供器/计数器-任务中指定类型的首个计数器")
    .Relied(FIELD(dpTaskTid), "任务编号")
    .Relied(FIELD(dpCounterType), "计数器类型");

/// Whether a task's counters are related in the configured way.
class DPTaskIsTargetCounterRelation : public ComputedProvider<Boolean> {
  REFLECTED(DPTaskIsTargetCounterRelation);

 public:
  bool Check(Tid taskTid) const {
    const auto task = TaskTable::Get(taskTid);
    return task && task->counter_type == counterRelation;
  }

 private:
  Input<Int64> dataProvider;
  int64_t counterRelation = 0;

  bool Compute() override { return Check(*dataProvider); }
  // Each change of the task writes the test of the tid that it carried, also two in one frame.
  void OnValueChange() override {}
  void OnEachValueChange(const ValueChange& change) override { Publish(Check(change.value.int64Value())); }
};
DESCRIBE(DPTaskIsTargetCounterRelation, kSpace)
    .Menu(" 数据提供器/任务-是否是目标计数器关系类型")
    .Relied(FIELD(dataProvider), "任务编号数据提供器")
    .Field(FIELD(counterRelation), "计数器关系", ExcelTidAttribute{"任务计数器关系表"});

/// "chapter-task", the title of a line's chapter and the name of its first task, as they were at initialisation.
class DPTaskLineName : public DataProviderOf<String> {
  REFLECTED(DPTaskLineName);

  Input<Int64> dataProvider;

  Ref<Object> Initialize() override {
    const Tid tid = *dataProvider;
    const auto info = TaskInfoTable::Get(tid);
    const auto chapter = ChapterInfoTable::Get(info ? info->chapter : 0);
    const auto task = TaskTable::Get(tid);
    return String::New(TextOf(chapter ? chapter->title : 0) + "-" + TextOf(task ? task->name : 0));
  }
};
DESCRIBE(DPTaskLineName, kSpace)
    .Menu(" 数据提供器/任务-任务线名称")
    .Relied(FIELD(dataProvider), "任务线编号数据提供器");

/// A chapter's main-line tasks in story order, up to the one that runs; the whole chapter when none of its runs.
/// Each task that starts later is added. Empty without a chapter.
class DPTaskTidesByChapter : public DataProviderOf<List<Int64>> {
  REFLECTED(DPTaskTidesByChapter);

  Input<Int64> dpChapterTid;

  Ref<Object> Initialize() override {
    Ref<List<Int64>> list = List<Int64>::New();
    Follow(dpChapterTid);
    if (!dpChapterTid.Value()) return list;
    Watch(dpChapterTid);
    Calc(*list, *dpChapterTid);
    return list;
  }
  void OnValueChange() override {
    if (const Ptr<List<Int64>> list = Result()) Calc(*list, *dpChapterTid);
  }
  /// A rebuild of the chapter's provider is written into this list, which follows the new chapter value.
  void OnFollowedChange() override {
    const Ptr<List<Int64>> list = Result();
    if (!list) return ReDoInitialize();
    if (!dpChapterTid.Value()) return;
    Watch(dpChapterTid);
    Calc(*list, *dpChapterTid);
  }
  void Dispose() override { RecycleElements(Result()); }

  /// Rewrites the list in place.
  void Calc(List<Int64>& list, Tid chapter) {
    StopListening(ChapterTask::OnChapterRunningTaskChanged);
    const Tid running = ChapterTask::GetChapterRunningTaskTid(chapter);
    const std::vector<Tid>* all = ChapterTask::GetChapterTaskTidList(chapter);
    std::vector<int64_t> tids;
    for (const Tid tid : all ? *all : std::vector<Tid>{}) {
      tids.push_back(tid);
      if (tid == running) {
        Listen(ChapterTask::OnChapterRunningTaskChanged, &Self::OnChapterRunningTaskChanged);
        break;
      }
    }
    WriteTids(list, tids);
  }
  void OnChapterRunningTaskChanged(Tid runningTask, Tid oldTask, Tid chapter) {
    const Ptr<List<Int64>> list = Result();
    if (list && dpChapterTid.Value() && chapter == *dpChapterTid) list->AddItem(Int64::New(runningTask));
  }
};
DESCRIBE(DPTaskTidesByChapter, kSpace)
    .Menu(" 数据提供器/任务-指定章节的任务编号列表")
    .Field(FIELD(dpChapterTid), "章节编号");

/// Every task of a line, breadth first from the given one along the next links, which it lists first. A task that two
/// paths reach is listed for each; a link back into its own path is left out, with an error. Another start makes a new
/// list.
class DPTaskTidesByTaskLine : public ComputedProvider<List<Int64>> {
  REFLECTED(DPTaskTidesByTaskLine);

  bool OwnsElements() const override { return true; }

  Input<Int64> dataProvider;

  bool RebuildsOnChange() const override { return true; }

  std::vector<int64_t> Compute() override {
    struct Step {
      Tid tid;
      size_t from;  // the step that led here; its own index for the first
    };
    std::vector<Step> steps{{*dataProvider, 0}};
    bool reported = false;
    for (size_t i = 0; i < steps.size(); ++i) {
      const auto task = TaskTable::Get(steps[i].tid);
      if (!task) continue;
      for (const Tid next : task->next) {
        if (LeadsBack(steps, i, next)) {
          if (!std::exchange(reported, true))
            Log::Error("DPTaskTidesByTaskLine: task {0} leads back to task {1}", steps[i].tid, next);
          continue;
        }
        steps.push_back({next, i});
      }
    }
    std::vector<int64_t> tids;
    for (const Step& step : steps) tids.push_back(step.tid);
    return tids;
  }
  /// Whether `tid` is on the path to step i, that step included.
  template <class Steps>
  static bool LeadsBack(const Steps& steps, size_t i, Tid tid) {
    for (;; i = steps[i].from) {
      if (steps[i].tid == tid) return true;
      if (steps[i].from == i || i == 0) return false;
    }
  }
};
DESCRIBE(DPTaskTidesByTaskLine, kSpace)
    .Menu(" 数据提供器/任务-指定任务线所有任务编号列表")
    .Relied(FIELD(dataProvider), "任务章节数据提供器");

/// Every task of a type, in table order; another type makes a new list.
class DPTaskTidesByTaskType : public ComputedProvider<List<Int64>> {
  REFLECTED(DPTaskTidesByTaskType);

  bool OwnsElements() const override { return true; }

  Input<Int64> dataProvider;

  bool RebuildsOnChange() const override { return true; }

  std::vector<int64_t> Compute() override {
    std::vector<int64_t> tids;
    for (const TaskTable& row : TaskTable::Get())
      if (row.type == *dataProvider) tids.push_back(row.tid);
    return tids;
  }
};
DESCRIBE(DPTaskTidesByTaskType, kSpace)
    .Menu(" 数据提供器/任务-指定类型的所有任务编号列表")
    .Relied(FIELD(dataProvider), "任务类型数据提供器");

/// The first task of every main and branch line, by chapter and then by tid.
class DPTaskTidesForTaskLine : public ComputedProvider<List<Int64>> {
  REFLECTED(DPTaskTidesForTaskLine);

  bool OwnsElements() const override { return true; }

  std::vector<int64_t> Compute() override {
    using Code = TaskTypeCode;
    static constexpr std::array kLineTypes = {Code::MAIN,
                                              Code::MAIN_HIDE,
                                              Code::MAIN_HIDE_AUTO_START,
                                              Code::MAIN_HIDE_AUTO_COMPLETE,
                                              Code::MAIN_HIDE_AUTO_START_AUTO_COMPLETE,
                                              Code::BRANCH,
                                              Code::BRANCH_HIDE,
                                              Code::BRANCH_HIDE_AUTO_START,
                                              Code::BRANCH_HIDE_AUTO_COMPLETE,
                                              Code::BRANCH_HIDE_AUTO_START_AUTO_COMPLETE};
    std::vector<std::pair<int64_t, Tid>> lines;  // chapter, tid
    for (const TaskInfoTable& info : TaskInfoTable::Get()) {
      const auto task = TaskTable::Get(info.tid);
      if (task && task->front.empty() && std::ranges::find(kLineTypes, task->type) != kLineTypes.end())
        lines.emplace_back(info.chapter, info.tid);
    }
    std::ranges::stable_sort(lines);
    std::vector<int64_t> tids;
    for (const auto& [chapter, tid] : lines) tids.push_back(tid);
    return tids;
  }
};
DESCRIBE(DPTaskTidesForTaskLine, kSpace).Menu(" 数据提供器/任务-所有任务线编号列表");

}  // namespace project
