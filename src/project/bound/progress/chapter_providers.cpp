// The chapters of the main line.
#include "binding/base/data_provider_of.h"
#include "project/common.h"
#include "project/singletons/task_books/chapter_task.h"

namespace project {

/// The last main task of a chapter; 0 when it has none.
class DPChapterLastTaskTid : public ComputedProvider<Int64> {
  REFLECTED(DPChapterLastTaskTid);

  Input<Int64> dpChapterTid;

  int64_t Compute() override {
    const std::vector<Tid>* tasks = ChapterTask::GetChapterTaskTidList(*dpChapterTid);
    return tasks && !tasks->empty() ? tasks->back() : 0;
  }
};

DESCRIBE(DPChapterLastTaskTid, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/任务-指定章节的最后一个任务")
    .Relied(FIELD(dpChapterTid), "章节编号");

}  // namespace project
