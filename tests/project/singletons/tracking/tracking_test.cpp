/*
 * Exercises the tracking list, which is stored in the preferences as JSON, read at each start and
 * written back when it changes. A test writes the stored text first, then starts the singletons,
 * logs in and steps; from there AddTracking or pushed task states change the list. Entries of type
 * 2 follow the running chapter task, so those tests add task and chapter tables. The events and
 * the stored text are checked side by side, since either could be right while the other is not.
 */
#include "engine/device/preferences.h"
#include "project/common.h"
#include "project/singletons/task_books/chapter_task.h"
#include "project/singletons/tracking/tracking_list.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class Tracking : public SingletonTest {
 protected:
  // The record has to be written before the singletons start, because the list is read then. Held
  // must likewise be called before this, since it logs in. More tables are joined to the end of
  // the common ones.
  void StartTracking(std::string_view stored, std::string_view more = "") {
    Preferences::SetString(TrackingList::kDataListPrefsKey, stored);
    StartSingletons(std::string(R"(
table TargetTrackingTable
  1
  2
  3
  4
  5
  7
table TwResourceComposeStaticTable
  31  entity=5633
  32  entity=5633
  41  entity=12417
table TwResourceConversionTable
  51
)") + std::string(more));
    Hear(TrackingList::OnTrackingAdded, "added");
    Hear(TrackingList::OnTrackingRemoved, "removed");
    LogIn();
    Step(2);
  }
  static std::string Stored() { return Preferences::GetString(TrackingList::kDataListPrefsKey); }
};

TEST_F(Tracking, OneFormulaIsTrackedAcrossTheThreeKindsAndTheCapsuleOneLoadsFirst) {
  // Three entries are added as they are read, the one of type 9 is dropped without an event, and
  // then all but 31 are removed, from the later entry back to the earlier.
  StartTracking(R"([{"Type":4,"Value":51},{"Type":7,"Value":41},{"Type":3,"Value":31},{"Type":9,"Value":1}])");
  EXPECT_THAT(Heard(), ElementsAre("added 4 51", "added 7 41", "added 3 31", "removed 7 41", "removed 4 51"));
  EXPECT_EQ(Stored(), R"([{"Type":3,"Value":31}])");

  // A new formula is added before the old one is removed. A repeat, 41 under type 3, and a
  // conversion the table lacks change nothing; 1 5 is no formula, so it joins the list without
  // pushing 41 out.
  const struct {
    int64_t type, value;
    std::vector<std::string> heard;
  } cases[] = {
      {7, 41, {"added 7 41", "removed 3 31"}}, {7, 41, {}}, {3, 41, {}}, {4, 52, {}}, {1, 5, {"added 1 5"}}, {1, 5, {}},
  };
  for (const auto& [type, value, expected] : cases) {
    TrackingList::AddTracking(type, value, true);
    EXPECT_EQ(Heard(), expected) << type << " " << value;
  }
  EXPECT_EQ(Stored(), R"([{"Type":7,"Value":41},{"Type":1,"Value":5}])");
}

TEST_F(Tracking, AnUnreadableRecordReadsAsEmptyAndTheNextChangeReplacesIt) {
  StartTracking("not json");
  EXPECT_THAT(*TrackingList::DataList(), IsEmpty());
  TrackingList::AddTracking(5, 9, true);
  EXPECT_EQ(Stored(), R"([{"Type":5,"Value":9}])");
  // Changes the record behind the list's back: Save must write only when the list itself has
  // changed, or this text would be lost.
  Preferences::SetString(TrackingList::kDataListPrefsKey, "elsewhere");
  TrackingList::Save();
  EXPECT_EQ(Stored(), "elsewhere") << "nothing changed since it was written";
}

// Spaces in the stored form are passed over; a list with an item that is not of the form reads as empty; a stored
// conversion formula that the table lacks is dropped at the start.
TEST_F(Tracking, TheStoredListIsReadItemByItemAtEachStart) {
  StartTracking("[]");
  using Data = TrackingList::Data;
  // One malformed item empties the whole list, even the good item before it, as does a missing
  // closing bracket. A well-formed item that the table lacks costs only itself: 4 52 goes and 1 5
  // stays.
  const struct {
    std::string_view stored;
    std::vector<Data> read;
  } cases[] = {
      {"[ {\"Type\" : 1,\n\t\"Value\": 5} , {\"Type\":5,\"Value\":9}\r ]", {{1, 5}, {5, 9}}},
      {R"([{"Type":1,"Value":5},{"Type":5}])", {}},
      {R"([{"Type":1,"Value":5},{"Type":5,"Value":"x"}])", {}},
      {R"([{"Type":1,"Value":5})", {}},
      {R"([{"Type":4,"Value":52},{"Type":1,"Value":5}])", {{1, 5}}},
      {R"([{"Type":4,"Value":51}])", {{4, 51}}},
  };
  for (const auto& [stored, read] : cases) {
    Preferences::SetString(TrackingList::kDataListPrefsKey, stored);
    // Reads the record at once, with no frame in between, which is why the list can be checked on
    // the next line.
    TrackingList::Instance()->Rederive();
    ASSERT_TRUE(TrackingList::DataList()) << stored;
    EXPECT_EQ(*TrackingList::DataList(), read) << stored;
  }
}

TEST_F(Tracking, TheRunningChapterTaskIsTrackedAndFollowed) {
  Held(1, kStart);
  StartTracking(R"([{"Type":2,"Value":77},{"Type":2,"Value":78}])", R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1  next=[2]
  2  front=[1]
table ChapterInfoTable
  100  start_task=1 task_list=[1, 2]
)");
  // The stored tasks 77 and 78 are not the running one, so after loading they are removed, last
  // first, before task 1 is added.
  EXPECT_THAT(Heard(), ElementsAre("added 2 77", "added 2 78", "removed 2 78", "removed 2 77", "added 2 1"));
  Push(1, kOver);
  EXPECT_THAT(Heard(), ElementsAre("removed 2 1", "added 2 2"));
  Push(2, kOver);
  EXPECT_THAT(Heard(), ElementsAre("removed 2 2"));
  // With the last task over nothing runs in the chapter, and the removal is saved too.
  EXPECT_EQ(Stored(), "[]");
}

TEST_F(Tracking, ChapterTasksMarkedNotToBeTrackedArePassedOver) {
  Held(1, kStart);
  StartTracking("[]", R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1  next=[2]
  2  front=[1] next=[3]
  3  front=[2]
table ChapterInfoTable
  100  start_task=1 task_list=[1, 2, 3]
table NoAutoTrackingTaskTable
  1
  2
)");
  // Task 1 runs but is marked, and so is 2 after it; 3 is then added with no removal before it, as
  // nothing was tracked.
  EXPECT_THAT(Heard(), IsEmpty());
  Push(1, kOver);
  EXPECT_THAT(Heard(), IsEmpty());
  Push(2, kOver);
  EXPECT_THAT(Heard(), ElementsAre("added 2 3"));
}

// A shutdown drops the live list, leaving the record as it was; a start after it registers its processors again, so
// that the chapter's task is followed as at the first start.
TEST_F(Tracking, AfterAShutdownTheNextStartFollowsTheRunningTaskAgain) {
  Held(1, kStart);
  StartTracking("[]", R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1  next=[2]
  2  front=[1]
table ChapterInfoTable
  100  start_task=1 task_list=[1, 2]
)");
  EXPECT_THAT(Heard(), ElementsAre("added 2 1"));

  TrackingList::Instance()->ReleaseDerived();
  EXPECT_EQ(TrackingList::DataList(), nullptr);
  // With no live list the call does nothing: no event is raised and the record is not touched.
  TrackingList::AddTracking(1, 5, true);
  EXPECT_THAT(Heard(), IsEmpty());
  EXPECT_EQ(Stored(), R"([{"Type":2,"Value":1}])") << "emptied without saving";

  TrackingList::Instance()->Rederive();
  Step(2);
  // Added once, from the record. The running task is the same one, so following it adds nothing
  // more.
  EXPECT_THAT(Heard(), ElementsAre("added 2 1"));
  Push(1, kOver);
  EXPECT_THAT(Heard(), ElementsAre("removed 2 1", "added 2 2"));
}

// A start before the chapter tasks are known keeps the record and waits for them frame by frame, then follows the
// running task.
TEST_F(Tracking, AStartBeforeTheChapterTasksAreKnownWaitsForThem) {
  Held(1, kStart);
  StartTracking("[]", R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1  next=[2]
  2  front=[1]
table ChapterInfoTable
  100  start_task=1 task_list=[1, 2]
)");
  EXPECT_THAT(Heard(), ElementsAre("added 2 1"));
  // The chapters are released first, so that the list starts while they are unknown and has to
  // wait.
  ChapterTask::Instance()->ReleaseDerived();
  TrackingList::Instance()->Rederive();
  Step(3);
  EXPECT_THAT(Heard(), ElementsAre("added 2 1")) << "read from the record, and kept while the chapters are unknown";
  // Starts the list a second time before the chapters are back. The earlier start must not leave a
  // second follower behind, or the push below would be answered twice.
  TrackingList::Instance()->Rederive();
  ChapterTask::Instance()->Rederive();
  Step(3);
  EXPECT_THAT(Heard(), ElementsAre("added 2 1")) << "read again; the running task is the tracked one";
  Push(1, kOver);
  EXPECT_THAT(Heard(), ElementsAre("removed 2 1", "added 2 2")) << "followed once";
}

}  // namespace
}  // namespace project
