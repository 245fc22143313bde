/*
 * Checks the fish, answer, world, story and soda books, which turn task states and collected items
 * into unlocked pages, available bonuses and claims. A test loads its tables, sets tasks held at
 * the login with Held, subscribes, logs in, and then plays pushes of task states against the lines
 * it expects to hear. The order within those lines is part of the test, since some books announce
 * a change before their lists show it. Several tests end with Rederive to show that state built
 * afresh agrees with state built step by step.
 */
#include "project/singletons/task_books/books.h"
#include "orvanta/resource/resource.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "project/singletons/task_books/bonus_books.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/books.schema.h"
#include "rules/table/container.schema.h"
#include "support/base/heard_events.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// One push of task states, sent together, and the lines that must be heard because of it.
struct Change {
  std::vector<std::pair<Tid, TaskState>> push;
  std::vector<std::string> heard;
};

class Books : public SingletonTest {
 protected:
  // Runs the steps in order against one running game, so each starts from the state left by the
  // last. A failure is labelled with the first tid of the push, which is why a push must not be
  // empty.
  void Play(std::span<const Change> steps) {
    for (const auto& [push, expected] : steps) {
      Push(push);
      EXPECT_EQ(Heard(), expected) << push.front().first;
    }
  }
};

// A bonus becomes available when its task is seen complete and is claimed when that task is over.
// One task can serve several bonuses: completing task 1 announces the heaviest-catch bonus of 701
// and 702 and the first-catch bonus of 701.
TEST_F(Books, BonusesAreAvailableFromTheCompletionAndClaimedAtOver) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
  3
  4
  5
table FishTable
  701  get_biggest_quest=1 get_first_quest=1
  702  get_biggest_quest=1 get_first_quest=2
table FishBookLevelTable
  11  relate_task=3
  12  relate_task=0
table FishChallengeTable
  4
  5
)");
  // Task 2 makes the first-catch bonus of 702 available from the login, and challenge 5 is already
  // finished. Neither is announced, as the empty list after the login shows.
  Held(2, kComplete), Held(5, kOver);
  const std::pair<Event<Tid>*, const char*> events[] = {{&FishBook::OnHeaviestBonusAvailable, "heaviest"},
                                                        {&FishBook::OnHeaviestBonusClaimed, "heaviest-claimed"},
                                                        {&FishBook::OnFirstCatchBonusAvailable, "first"},
                                                        {&FishBook::OnFirstCatchBonusClaimed, "first-claimed"},
                                                        {&FishBook::OnLevelBonusAvailable, "level"},
                                                        {&FishBook::OnChallengeBonusAvailable, "challenge"},
                                                        {&FishBook::OnChallengeBonusClaimed, "challenge-claimed"}};
  for (const auto& [event, name] : events) Hear(*event, name);
  // A second listener on the same event. It shows that the heaviest-catch bonus is announced
  // before the query reports it, so a handler that asks at that moment still gets false.
  base::Hear(FishBook::OnHeaviestBonusAvailable,
             [](Tid fish) { EXPECT_FALSE(FishBook::IsHeaviestBonusAvailable(fish)); });
  LogIn();
  Step();
  EXPECT_THAT(Heard(), IsEmpty());
  EXPECT_TRUE(FishBook::IsFirstCatchBonusAvailable(702) && !FishBook::IsFirstCatchBonusAvailable(701));

  // Task 3 goes straight to over, so level 11 is never announced. The push of 4 and 2 together
  // gives a claim for each, and repeating 4 gives nothing because its bonus has already been
  // claimed.
  const Change steps[] = {
      {{{3, kOver}}, {}},
      {{{1, kComplete}}, {"heaviest 701", "heaviest 702", "first 701"}},
      {{{1, kOver}}, {"heaviest-claimed 701", "heaviest-claimed 702", "first-claimed 701"}},
      {{{4, kComplete}}, {"challenge 4"}},
      {{{4, kOver}, {2, kOver}}, {"challenge-claimed 4", "first-claimed 702"}},
      {{{4, kOver}}, {}},
  };
  Play(steps);
  EXPECT_FALSE(FishBook::IsLevelBonusAvailable(11)) << "its task was over before it was complete";
}

TEST_F(Books, ABonusFirstMadeClaimableAfterTheLoginIsStillClaimedAtOver) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
table FishTable
  701  get_biggest_quest=1
)");
  Hear(FishBook::OnHeaviestBonusAvailable, "heaviest");
  Hear(FishBook::OnHeaviestBonusClaimed, "heaviest-claimed");
  // No task is held here, so the login finds no bonus to wait for. The listening for claims has to
  // begin later, when the first bonus becomes available.
  LogIn();
  Step();
  const Change steps[] = {
      {{{1, kComplete}}, {"heaviest 701"}},
      {{{1, kOver}}, {"heaviest-claimed 701"}},  // nothing was claimable at the login, so nothing listened then
  };
  Play(steps);
}

// A page unlocks when its condition task is over, and its guide bonus follows a second, onboarding
// task. Task 3 plays both parts: it is the guide of 103 and the condition of 104.
TEST_F(Books, AnswerPagesUnlockAtOverAndTheirGuideBonusesFollowTheOnboardingTask) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
  3
  20
table WorldBookPageTable
  101  condition=1
  102  condition=2
  103  condition=2
  104  condition=3
table AnswerBookPageAdditionalInfoTable
  101  onboarding_task=20
  102  onboarding_task=20
  103  onboarding_task=3
  104  onboarding_task=20
)");
  Held(1, kOver), Held(20, kComplete);
  Hear(AnswerBook::OnPageUnlocked, "unlocked");
  Hear(AnswerBook::OnPageGuideBonusAvailable, "available");
  Hear(AnswerBook::OnPageGuideBonusClaimed, "claimed");
  LogIn();
  Step();
  // Page 101 is unlocked at the login without a word, but its waiting guide bonus is announced,
  // unlike the fish bonuses, which stay silent there.
  EXPECT_THAT(Heard(), ElementsAre("available 101"));
  // Task 2 unlocks 102 and 103. Guide task 20 is already complete, so 102's bonus is available at
  // once and is told before the unlock, while 103 waits for task 3. When task 3 is over, 104
  // unlocks with its guide task 20 long over, so its bonus goes straight to claimed.
  const Change steps[] = {
      {{{2, kOver}}, {"available 102", "unlocked 102", "unlocked 103"}},
      {{{20, kOver}}, {"claimed 101", "claimed 102"}},
      {{{3, kComplete}}, {"available 103"}},
      {{{3, kOver}}, {"claimed 103", "claimed 104", "unlocked 104"}},
  };
  Play(steps);
  EXPECT_THAT(AnswerBook::UnlockedPageTidList(), ElementsAre(101, 102, 103, 104));
  EXPECT_TRUE(AnswerBook::IsPageGuideBonusClaimed(103) && !AnswerBook::IsPageGuideBonusAvailable(101));
  // Building the state a second time must replace the list and not add to it, or each page would
  // appear twice.
  AnswerBook::Instance()->Rederive();
  EXPECT_THAT(AnswerBook::UnlockedPageTidList(), ElementsAre(101, 102, 103, 104)) << "each page once after a new start";
}

// A guide task still running when its page unlocks makes the bonus available at its completion and claimed at its
// Over; one that skips the completion goes straight to claimed.
TEST_F(Books, AGuideTaskRunningAtTheUnlockMakesItsBonusAvailableAtItsCompletion) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  20
  21
table WorldBookPageTable
  101  condition=1
  102  condition=1
table AnswerBookPageAdditionalInfoTable
  101  onboarding_task=20
  102  onboarding_task=21
)");
  // Both pages unlock at the login because task 1 is over, but their guide tasks are still
  // running, so there is no bonus to announce yet.
  Held(1, kOver), Held(20, kStart), Held(21, kStart);
  Hear(AnswerBook::OnPageGuideBonusAvailable, "available");
  Hear(AnswerBook::OnPageGuideBonusClaimed, "claimed");
  LogIn();
  Step();
  EXPECT_THAT(Heard(), IsEmpty());
  EXPECT_THAT(AnswerBook::UnlockedPageTidList(), ElementsAre(101, 102));
  Push(20, kComplete);
  EXPECT_THAT(Heard(), ElementsAre("available 101"));
  EXPECT_TRUE(AnswerBook::IsPageGuideBonusAvailable(101));
  // The two pages share a condition but not a guide task, so completing 20 leaves the bonus of 102
  // alone.
  EXPECT_FALSE(AnswerBook::IsPageGuideBonusAvailable(102));
  const Change steps[] = {
      {{{20, kOver}}, {"claimed 101"}},
      {{{21, kOver}}, {"claimed 102"}},
  };
  Play(steps);
  EXPECT_FALSE(AnswerBook::IsPageGuideBonusAvailable(101));
  EXPECT_TRUE(AnswerBook::IsPageGuideBonusClaimed(101) && AnswerBook::IsPageGuideBonusClaimed(102));
}

// A book unlocks when a MAIN task is over, but already at completion when its task has the
// CONDITION type. A condition of 0 means no task is needed: 1001 is open from the start and is
// never announced.
TEST_F(Books, TaskBooksUnlockAtOverOrAtTheCompletionOfAConditionTask) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
  3  type=TaskTypeCode.CONDITION
  4  type=TaskTypeCode.CONDITION
table WorldBookTable  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_TASK
  1001  condition=0
  1002  condition=1
  1003  condition=1
  1004  condition=2
  1005  unlock_type=99
  1006  condition=3
  1007  condition=4
)");
  Hear(WorldBookManager::OnBookUnlocked, "unlocked");
  Hear(WorldBookManager::OnInitialized, "initialized");
  LogIn();
  Step();
  // The message says that unlock type 99 of book 1005 is not supported. The book is reported and
  // left out, and the others are still set up.
  EXPECT_THAT(TakeErrors(), ElementsAre("书本1005的解锁方式99不支持"));
  EXPECT_THAT(Heard(), ElementsAre("initialized"));
  // Task 1 only opens its two books at the second step, when it is over, and pushing it again does
  // nothing. Tasks 3 and 4 open theirs on completion alone.
  const Change steps[] = {
      {{{1, kComplete}}, {}},
      {{{1, kOver}}, {"unlocked 1002", "unlocked 1003"}},
      {{{1, kOver}}, {}},
      {{{3, kComplete}}, {"unlocked 1006"}},
      {{{4, kComplete}}, {"unlocked 1007"}},
      {{{2, kOver}}, {"unlocked 1004"}},
  };
  Play(steps);
  // The list keeps the order of unlocking, not of the table, so 1004 comes last because task 2 was
  // the last to finish.
  EXPECT_THAT(WorldBookManager::UnlockedBookTidList(), ElementsAre(1001, 1002, 1003, 1006, 1007, 1004));
}

// A page is collected when its item arrives in the COLLECTION_BOOK container; the first page
// unlocks a book and the last completes it. The shelf entry COLLE_BOOK, which is 1004, has no
// pages of its own and opens along with the first book on it.
TEST_F(Books, CollectionBooksUnlockAndCompleteAsTheirPagesArriveInTheCollection) {
  StartSingletons(R"(
table WorldBookTable  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_COLLECTION
  201  pages=[2011, 2012]
  202  pages=[2021]
  203
  WorldBookCode.COLLE_BOOK
table CollectionBookAdditionalInfoTable
  201
  202
  203
  204
table CollectionBookPageAdditionalInfoTable
  2011  collection_item=901
  2012  collection_item=902
  2021  collection_item=903
)");
  Hear(WorldBookManager::OnBookUnlocked, "unlocked");
  Hear(WorldBookManager::OnColleBookCompleted, "completed");
  Hear(WorldBookManager::OnCollePageCollected, "collected");
  Hear(WorldBookManager::OnInitialized, "initialized");
  LogIn();
  Step();
  EXPECT_THAT(Heard(), ElementsAre("completed 203", "completed 1004", "initialized"))
      << "a book without pages is complete, the shelf entry among them";
  EXPECT_FALSE(WorldBookManager::IsBookUnlock(WorldBookCode::COLLE_BOOK)) << "204 is on the shelf with no book";
  // Raises the arrival event directly, with the resource's tid used as its uid too. No container
  // is filled.
  const auto arrive = [](Tid container, Tid resource) {
    return [container, resource] {
      TaskHandleAutoComplete::ResourceAddEvent.Raise(container, Resource::New(resource, resource, 1));
    };
  };
  // The same item is ignored in the backpack and counts once in the collection, where the repeat
  // is silent. Completion is told before the page that caused it: 902 gives "completed 201" and
  // then "collected 2012". 903 is the only page of 202, so it completes, collects and unlocks in
  // one arrival. The shelf is already open by then and isn't announced again.
  const struct {
    std::function<void()> act;
    std::vector<std::string> heard;
  } steps[] = {
      {arrive(ResourceContainerCode::BACKPACK, 901), {}},
      {arrive(ResourceContainerCode::COLLECTION_BOOK, 901), {"collected 2011", "unlocked 201", "unlocked 1004"}},
      {arrive(ResourceContainerCode::COLLECTION_BOOK, 901), {}},
      {arrive(ResourceContainerCode::COLLECTION_BOOK, 902), {"completed 201", "collected 2012"}},
      {arrive(ResourceContainerCode::COLLECTION_BOOK, 903), {"completed 202", "collected 2021", "unlocked 202"}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].act();
    EXPECT_EQ(Heard(), steps[i].heard) << i;
  }
  EXPECT_THAT(WorldBookManager::UnlockedBookTidList(), ElementsAre(201, 1004, 202));
  EXPECT_FALSE(WorldBookManager::IsBookUnlock(203)) << "no page of it can arrive";
  EXPECT_FALSE(WorldBookManager::IsBookUnlock(299)) << "no such book";
  EXPECT_TRUE(WorldBookManager::IsBookUnlock(WorldBookCode::COLLE_BOOK)) << "the shelf is open while any book on it is";
  // Books without pages come first because they were complete at the login; 201 and 202 follow in
  // the order they were filled.
  EXPECT_THAT(WorldBookManager::CompletedColleBookTidList(), ElementsAre(203, 1004, 201, 202));
}

// A page whose item the player holds at the login is collected then, and its book is unlocked; the book completes
// when its last page arrives.
TEST_F(Books, APageHeldAtTheLoginIsCollectedAndUnlocksItsBook) {
  StartSingletons(R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  1  base_capacity=6
table ResourceDBTypeTable
  2  container=1 repeat_num=10
table ResourceTable  db_type=2
  901
  902
table WorldBookTable  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_COLLECTION
  201  pages=[2011, 2012]
table CollectionBookAdditionalInfoTable
  201
table CollectionBookPageAdditionalInfoTable
  2011  collection_item=901
  2012  collection_item=902
)");
  // The item lies in container 1, not in the collection, and still counts at the login. After the
  // login an arrival counts only if it names COLLECTION_BOOK, as the backpack step in the test
  // above shows.
  pb::resource_container& backpack = (*saved.resources.mutable_resource_container_map())[1];
  backpack.set_capacity(6);
  pb::resource& held = *backpack.add_resources();
  held.set_uid(1), held.set_tid(901), held.set_count(1);
  Hear(WorldBookManager::OnBookUnlocked, "unlocked");
  Hear(WorldBookManager::OnColleBookCompleted, "completed");
  Hear(WorldBookManager::OnCollePageCollected, "collected");
  LogIn();
  Step();
  // The page found at the login is announced, but the unlocking of its book is not; the list on
  // the next line is where that shows.
  EXPECT_THAT(Heard(), ElementsAre("collected 2011"));
  EXPECT_THAT(WorldBookManager::UnlockedBookTidList(), ElementsAre(201));
  EXPECT_THAT(WorldBookManager::CompletedColleBookTidList(), IsEmpty());
  TaskHandleAutoComplete::ResourceAddEvent.Raise(ResourceContainerCode::COLLECTION_BOOK, Resource::New(902, 902, 1));
  EXPECT_THAT(Heard(), ElementsAre("completed 201", "collected 2012"));
  EXPECT_THAT(WorldBookManager::CollectedPageTidList(), ElementsAre(2011, 2012));
}

// The lists and the Initialized flag must already be cleared when OnShutdown is raised, so that a
// handler which reads them sees no books from the session that is ending.
TEST_F(Books, AShutdownEmptiesTheBooksBeforeItIsTold) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
table WorldBookTable
  101  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_TASK
  102  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_TASK condition=1
  201  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_COLLECTION pages=[2011, 2012]
table CollectionBookAdditionalInfoTable
  201
table CollectionBookPageAdditionalInfoTable
  2011  collection_item=901
  2012  collection_item=902
)");
  Hear(WorldBookManager::OnBookUnlocked, "unlocked");
  Hear(WorldBookManager::OnCollePageCollected, "collected");
  Hear(WorldBookManager::OnShutdown, "shutdown");
  LogIn();
  Step();
  const auto arrive = [](Tid resource) {
    TaskHandleAutoComplete::ResourceAddEvent.Raise(ResourceContainerCode::COLLECTION_BOOK,
                                                   Resource::New(resource, resource, 1));
  };
  // Puts a collected page and a second unlocked book, beside 101, into the lists, so that finding
  // them empty later means something.
  arrive(901);
  EXPECT_THAT(Heard(), ElementsAre("collected 2011", "unlocked 201"));
  ASSERT_TRUE(WorldBookManager::Initialized);

  // These checks run inside the event, at the moment it is raised. Checking after ReleaseDerived
  // returns would not show whether the clearing came first.
  base::Hear(WorldBookManager::OnShutdown, [] {
    EXPECT_FALSE(WorldBookManager::Initialized);
    EXPECT_THAT(WorldBookManager::UnlockedBookTidList(), IsEmpty());
    EXPECT_THAT(WorldBookManager::CollectedPageTidList(), IsEmpty());
  });
  WorldBookManager::Instance()->ReleaseDerived();
  EXPECT_THAT(Heard(), ElementsAre("shutdown"));
  EXPECT_THAT(WorldBookManager::CompletedColleBookTidList(), IsEmpty());
}

// A sea area's reward becomes available once its last story is completed, which happens when that
// story's task is over. An area without stories is available from the login, and 503 stays
// uncompleted because its story names no task.
TEST_F(Books, StoryRecordsCompleteTheirSeaAreaBeforeTheyAreAnnounced) {
  StartSingletons(R"(
entity StoryBookKind = 12673
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
table StoryBookStoryTable
  31  unlock_task=1
  32  unlock_task=1
  33  unlock_task=2
  34  unlock_task=0
table StoryBookSeaAreaInfoTable
  501  stories=[31, 32]
  502  stories=[33]
  503  stories=[34]
  504
)");
  // The story book entity is put in place before the login, so the books find it when they are
  // first built.
  LoggedInEntity(2, EntityCodeCode::STORY_BOOK);
  Hear(StoryBook::OnSeaAreaRewardAvailable, "available");
  Hear(StoryBook::OnStoryCompleted, "story");
  LogIn();
  Step();
  EXPECT_THAT(StoryBook::SeaAreaListForRewardAvailable(), ElementsAre(504));
  // Task 1 unlocks both stories of 501. Story 31 leaves the area unfinished; story 32 finishes it,
  // and the area is announced before story 32 itself. Task 2 does nothing until it is over.
  const Change steps[] = {
      {{{1, kOver}}, {"story 31", "available 501", "story 32"}},
      {{{2, kComplete}}, {}},
      {{{2, kOver}}, {"available 502", "story 33"}},
  };
  Play(steps);
  EXPECT_THAT(StoryBook::SeaAreaListForUnCompleted(), ElementsAre(503));
  // Only 504 was available at the login and the others came later. After Rederive the list follows
  // the table, which puts 504 last.
  StoryBook::Instance()->Rederive();
  EXPECT_THAT(StoryBook::SeaAreaListForRewardAvailable(), ElementsAre(501, 502, 504))
      << "derived afresh, in table order";
  EXPECT_THAT(StoryBook::SeaAreaListForUnCompleted(), ElementsAre(503));
}

TEST_F(Books, StoriesWhoseTaskWasOverAtTheLoginAreCompletedAtOnce) {
  StartSingletons(R"(
entity StoryBookKind = 12673
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
table StoryBookStoryTable
  31  unlock_task=1
  33  unlock_task=2
table StoryBookSeaAreaInfoTable
  501  stories=[31]
  502  stories=[33]
)");
  LoggedInEntity(2, EntityCodeCode::STORY_BOOK);
  // One task is over and one still running, so of two areas with one story each only 501 can have
  // its reward ready right after the login.
  Held(1, kOver), Held(2, kStart);
  LogIn();
  Step();
  EXPECT_TRUE(StoryBook::IsStoryCompleted(31));
  EXPECT_FALSE(StoryBook::IsStoryCompleted(33));
  EXPECT_THAT(StoryBook::SeaAreaListForRewardAvailable(), ElementsAre(501));
}

// Areas claimed in a list held at the login are in neither list and are not announced; a claim added later is.
TEST_F(Books, AreasClaimedInAListHeldAtTheLoginAreLeftOut) {
  // 501 and 502 have no stories and are within reach at once, while 503 and 504 wait for story 31.
  // One of each pair is claimed, so the claim is tested against both lists.
  StartSingletons(R"(
entity StoryBookKind = 12673
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
table StoryBookStoryTable
  31  unlock_task=1
table StoryBookSeaAreaInfoTable
  501
  502
  503  stories=[31]
  504  stories=[31]
)");
  constexpr Tid kClaimed = logic::DynamicPropertyCode::STORY_BOOK_COMPLETED_SEA_AREA_LIST;
  LoggedInEntity(2, EntityCodeCode::STORY_BOOK, {{kClaimed, List<Int64>::New(std::vector<Tid>{501, 503})}});
  Hear(StoryBook::OnSeaAreaRewardClaimed, "claimed");
  LogIn();
  Step();
  EXPECT_THAT(Heard(), IsEmpty());
  EXPECT_THAT(StoryBook::SeaAreaListForRewardAvailable(), ElementsAre(502));
  EXPECT_THAT(StoryBook::SeaAreaListForUnCompleted(), ElementsAre(504));

  // The whole entity is sent again with the longer list. Only 502 is new in it, and only 502 is
  // announced.
  PushEntity(
      EntityMessage(2, EntityCodeCode::STORY_BOOK, {{kClaimed, List<Int64>::New(std::vector<Tid>{501, 503, 502})}}));
  EXPECT_THAT(Heard(), ElementsAre("claimed 502"));
  EXPECT_THAT(StoryBook::SeaAreaListForRewardAvailable(), IsEmpty());
}

// The claimed areas that come with a list made after the login are announced, even those still out of reach, which
// stay where they are; a claim added to the list later is announced too.
TEST_F(Books, AreasClaimedInAListMadeLaterAreAnnouncedOneByOne) {
  StartSingletons(R"(
entity StoryBookKind = 12673
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
table StoryBookStoryTable
  31  unlock_task=1
table StoryBookSeaAreaInfoTable
  501
  502
  503  stories=[31]
)");
  constexpr Tid kClaimed = logic::DynamicPropertyCode::STORY_BOOK_COMPLETED_SEA_AREA_LIST;
  LoggedInEntity(2, EntityCodeCode::STORY_BOOK);
  Hear(StoryBook::OnSeaAreaRewardClaimed, "claimed");
  LogIn();
  Step();
  EXPECT_THAT(StoryBook::SeaAreaListForRewardAvailable(), ElementsAre(501, 502));

  // The claims are told in the order of the list, 503 before 501, and not in table order. 501
  // leaves the available list, while 503 remains among the uncompleted because its story is still
  // open.
  PushEntity(EntityMessage(2, EntityCodeCode::STORY_BOOK, {{kClaimed, List<Int64>::New(std::vector<Tid>{503, 501})}}));
  EXPECT_THAT(Heard(), ElementsAre("claimed 503", "claimed 501"));
  EXPECT_THAT(StoryBook::SeaAreaListForRewardAvailable(), ElementsAre(502));
  EXPECT_THAT(StoryBook::SeaAreaListForUnCompleted(), ElementsAre(503));

  // From here on the list exists, so sending it with 502 added announces that one claim and not
  // the earlier two again.
  PushEntity(
      EntityMessage(2, EntityCodeCode::STORY_BOOK, {{kClaimed, List<Int64>::New(std::vector<Tid>{503, 501, 502})}}));
  EXPECT_THAT(Heard(), ElementsAre("claimed 502"));
  EXPECT_THAT(StoryBook::SeaAreaListForRewardAvailable(), IsEmpty());
}

TEST_F(Books, SodaBookBonusesFollowTheirTasksAndTheOverSubscriptionComesBack) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
  3
  4
  5
table SodaBookLevelTable
  31  relate_task=1
  32  relate_task=1
  33  relate_task=2
  34  relate_task=4
  35  relate_task=0
table SodaChallengeTable
  3
  5
)");
  // Task 2 makes level 33 available from the login. Task 4 is already over, so level 34 has
  // nothing left to offer.
  Held(2, kComplete), Held(4, kOver);
  Hear(SodaFormulaBook::OnLevelBonusAvailable, "level");
  Hear(SodaFormulaBook::OnLevelBonusClaimed, "level-claimed");
  Hear(SodaFormulaBook::OnChallengeBonusAvailable, "challenge");
  Hear(SodaFormulaBook::OnChallengeBonusClaimed, "challenge-claimed");
  // A level is announced before it moves, a challenge after.
  const Subscription levels = SodaFormulaBook::OnLevelBonusAvailable.Subscribe(
      [](Tid level) { EXPECT_FALSE(SodaFormulaBook::IsLevelBonusAvailable(level)) << level; });
  const Subscription challenges = SodaFormulaBook::OnChallengeBonusAvailable.Subscribe(
      [](Tid challenge) { EXPECT_TRUE(SodaFormulaBook::IsChallengeBonusAvailable(challenge)) << challenge; });
  LogIn();
  Step();
  EXPECT_THAT(Heard(), IsEmpty());
  EXPECT_TRUE(SodaFormulaBook::IsLevelBonusAvailable(33)) << "complete at the login";
  // 99 isn't in the level table, and asking for it gives a plain false.
  EXPECT_FALSE(SodaFormulaBook::IsLevelBonusAvailable(34) || SodaFormulaBook::IsLevelBonusAvailable(99));

  // Two levels share task 1, and completing it a second time announces nothing new. Once 33, 31
  // and 32 are claimed no bonus is waiting, yet challenge 3 must still be heard when it is
  // claimed, so listening for finished tasks has to begin again at its completion. Task 5 is over
  // without having been complete, so there is no bonus to claim.
  const Change steps[] = {
      {{{1, kComplete}}, {"level 31", "level 32"}},
      {{{1, kComplete}}, {}},
      {{{2, kOver}}, {"level-claimed 33"}},
      {{{1, kOver}}, {"level-claimed 31", "level-claimed 32"}},  // nothing is claimable now
      {{{3, kComplete}}, {"challenge 3"}},
      {{{3, kOver}}, {"challenge-claimed 3"}},  // heard again
      {{{5, kOver}}, {}},                       // never complete: no claim
  };
  Play(steps);
  EXPECT_FALSE(SodaFormulaBook::IsLevelBonusAvailable(31) || SodaFormulaBook::IsChallengeBonusAvailable(3) ||
               SodaFormulaBook::IsChallengeBonusAvailable(5));
}

}  // namespace
}  // namespace project
