#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Chapter 100 runs 1, 2, 3 in turn.
class ChapterTasks : public SingletonTest {
 protected:
  void SetUp() override {
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1  next=[2]
  2  front=[1] next=[3]
  3  front=[2]
table ChapterInfoTable
  100  start_task=1 task_list=[1, 2, 3]
)");
    Held(1, kOver), Held(2, kStart);
    LogIn();
    Step(2);
  }
  static std::vector<int64_t> Numbers(Ptr<DataProvider> provider) {
    std::vector<int64_t> numbers;
    for (const Ref<Int64>& element : *Cast<List<Int64>>(provider->Value())) numbers.push_back(element->Value());
    return numbers;
  }
};

TEST_F(ChapterTasks, AChaptersTasksUpToTheRunningOneGrowAsTheNextStarts) {
  const auto chapter = Given(Int64::New(100));
  const auto tasks = AddBound("Project.Tarnwick.DataProvider.DPTaskTidesByChapter", {{"dpChapterTid", chapter}});
  EXPECT_THAT(Numbers(tasks), ElementsAre(1, 2));
  const Ptr<Object> list = tasks->Value();
  Push(2, kOver);
  Step();
  EXPECT_THAT(Numbers(tasks), ElementsAre(1, 2, 3));
  Cast<Int64>(chapter->Value())->SetValue(999);
  Step();
  EXPECT_THAT(Numbers(tasks), IsEmpty());
  EXPECT_TRUE(Same(tasks->Value(), list)) << "written in place";
  EXPECT_THAT(Numbers(AddBound("Project.Tarnwick.DataProvider.DPTaskTidesByChapter")), IsEmpty()) << "no chapter";
}

}  // namespace
}  // namespace project
