/*
 * Tests the story book's counters: how many stories have started, overall or in one sea area, how
 * many of an area are completed, and which story was unlocked last. The inputs change in two ways,
 * by pushed task states and by values that the test holds and alters in place. After a change to a
 * held value, a Step comes before the providers are read.
 */
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"
#include "talk_fixture.h"

namespace project {
namespace {

/// Chapter 100 runs from the start; 200 starts with task 10 and 300 never. Chapter 100's stories are in area 1, 200's
/// in area 2.
class StoryBookProviders : public TalkTest {
 protected:
  void SetUp() override {
    StartSingletons(std::string(kChapterContent).append(R"(
table StoryBookStoryTable
  1  chapter=100 see_area=1 unlock_task=50
  2  chapter=100 see_area=2
  3  chapter=200 see_area=2
  4  chapter=300 see_area=1
table StoryBookSeaAreaInfoTable
  1  stories=[1, 4, 4]
  2  stories=[3]
)"));
    HoldChapterTasks();
    LogIn();
    Step(2);
  }
};

TEST_F(StoryBookProviders, StartedStoriesFollowTheChaptersOfTheirArea) {
  const Ref<Int64> area = Int64::New(1);
  // Without dpSeaAreaTid the provider counts the stories of all areas.
  const auto all = AddBound("DPStoryBookSeaAreaStartedStoryCount");
  const Ptr<GivenProvider> areaSource = Given(area);
  const auto some = AddBound("DPStoryBookSeaAreaStartedStoryCount", {{"dpSeaAreaTid", Ptr<DataProvider>(areaSource)}});
  EXPECT_EQ(Shown<Int64>(all), 1) << "a chapter counts its first story";
  EXPECT_EQ(Shown<Int64>(some), 1);
  Push(10, kStart);
  EXPECT_EQ(Shown<Int64>(all), 2);
  EXPECT_EQ(Shown<Int64>(some), 1) << "200's story is in area 2";
  area->SetValue(2);
  Step();
  // Area 2 gives 1, from 200's story 3. Story 2 has see_area 2 as well, but its chapter 100 is
  // counted by story 1 alone.
  EXPECT_EQ(Shown<Int64>(some), 1);
  Push(2, kOver);
  EXPECT_EQ(Shown<Int64>(all), 1) << "100 is complete";
  EXPECT_EQ(Shown<Int64>(some), 1);

  const Ptr<Object> value = some->Value();
  const Ref<Int64> another = Int64::New(1);
  areaSource->Give(another);
  Step();
  EXPECT_EQ(Shown<Int64>(some), 0) << "counted again for the area's new value";
  EXPECT_TRUE(Same(some->Value(), value)) << "without starting afresh";
  another->SetValue(2);
  Step();
  EXPECT_EQ(Shown<Int64>(some), 1) << "and the new value is followed";
}

TEST_F(StoryBookProviders, CompletedStoriesOfAnAreaAndTheLastCompleted) {
  const Ref<List<Int64>> completed = List<Int64>::New(std::vector<int64_t>{});
  const Ref<Int64> area = Int64::New(1);
  const auto count = AddBound("DPStoryBookSeaAreaCompletedStoryCount",
                              {{"dpSeaAreaTid", Given(area)}, {"dpCompletedStoryList", Given(completed)}});
  const auto last = AddBound("DPStoryBookNewUnlockedStoryTid");
  EXPECT_EQ(Shown<Int64>(count), 0);
  EXPECT_EQ(Shown<Int64>(last), 0);

  const struct {
    std::function<void()> act;
    int64_t count;
  } cases[] = {
      {[&] { completed->AddItem(Int64::New(1)); }, 1},  // the area's first
      {[&] { completed->AddItem(Int64::New(3)); }, 1},
      {[&] { completed->AddItem(Int64::New(4)); }, 2},
      {[&] { completed->DelItem(0); }, 2},
      {[&] { area->SetValue(2); }, 1},
      {[&] { area->SetValue(404); }, 0},
  };
  // The cases build on each other, so their order matters. Completed stories 1, 3 and 4 give 2 in
  // area 1, which names 4 twice but counts it once; area 2 then counts story 3 alone, and 404 has
  // no row.
  for (const auto& [act, expected] : cases) {
    act();
    Step();
    EXPECT_EQ(Shown<Int64>(count), expected);
  }
  // Task 50 is the unlock_task of story 1. At login it was only under way, hence the 0 above.
  Push(50, kOver);
  EXPECT_EQ(Shown<Int64>(last), 1);
}

}  // namespace
}  // namespace project
