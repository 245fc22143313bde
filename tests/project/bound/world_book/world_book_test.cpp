/*
 * Checks the world book's data providers one by one, without a form: values held by the test are
 * bound as their inputs, then tasks are pushed, items arrive or the inputs change. Besides the
 * numbers in a list, the tests compare object identity, because it matters whether a list is
 * updated in place, keeping its elements, or replaced by a new one. The tasks held as over before
 * the login set the state from which each test starts.
 */
#include "orvanta/resource/resource.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "rules/table/container.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using binding::NumbersOf;

using testing::ElementsAre;
using testing::IsEmpty;

/// Books 1001 and 1002 unlock by task, 1002 first on the shelf; 2001 and 2002 are collection books of items 901-903.
/// Answer pages 31 and 32 open with task 4, 30 and 33 to 35 with 5.
class WorldBookProviders : public SingletonTest {
 protected:
  void SetUp() override {
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
  3
  4
  5
table WorldBookTable  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_TASK
  1001  condition=0 pages=[11, 12, 13]
  1002  condition=1
  2001  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_COLLECTION pages=[21, 22]
  2002  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_COLLECTION pages=[23]
table WorldBookSortTable
  1002  sorting=-1
table CollectionBookAdditionalInfoTable
  2001
  2002
table CollectionBookPageAdditionalInfoTable
  21  collection_item=901
  22  collection_item=902
  23  collection_item=903
table WorldBookPageTable
  11  condition=0
  12  condition=2
  13  condition=3
  30  condition=5
  31  condition=4
  32  condition=4
  33  condition=5
  34  condition=5
  35  condition=5
table AnswerBookPageAdditionalInfoTable
  30  type=5
  31  type=5
  32  type=0
  33  type=7
  34  type=5
  35  type=3
table NPCMemoirTable
  61  condition_favor=10
  62  condition_favor=20
)");
    // Both tasks are over before the login, so pages 12, 31 and 32 are already open when a test
    // adds its first provider.
    Held(2, kOver), Held(4, kOver);
    LogIn();
    Step(2);
  }
  // Raises the arrival for the collection book's container, with the item number as both id and
  // tid, and takes one step before the lists are read.
  void Arrive(Tid item) {
    TaskHandleAutoComplete::ResourceAddEvent.Raise(ResourceContainerCode::COLLECTION_BOOK,
                                                   Resource::New(item, item, 1));
    Step();
  }
};

TEST_F(WorldBookProviders, AnswerPagesAndTheirTypesInAscendingOrder) {
  // The test keeps this object and changes its value later, which is how an input changes while
  // the provider stays bound.
  const Ref<Int64> type = Int64::New(5);
  const auto pages = AddBound("DPUnlockedAnswerBookPageList", {{"dpPageTypeTid", Given(type)}});
  const auto types = AddBound("DPUnlockedAnswerBookPageTypeList");
  // Task 4 opens pages 31 and 32, but 32 has type 0, so the list for type 5 holds 31 alone.
  EXPECT_THAT(NumbersOf(pages), ElementsAre(31));
  EXPECT_THAT(NumbersOf(types), ElementsAre(5)) << "type 0 is left out";
  // These elements are kept from before the push, to find them again by identity at their new
  // index.
  const Ref<Object> page = Cast<ICollectionList>(pages->Value())->GetItem(0);
  const Ref<Object> pageType = Cast<ICollectionList>(types->Value())->GetItem(0);
  // Task 5 opens 30, 33, 34 and 35, of types 5, 7, 5 and 3. The list for type 5 gains 30 and 34,
  // around 31; the type list gains 3 and 7, and lists 5 once although three pages have it.
  Push(5, kOver);
  EXPECT_THAT(NumbersOf(pages), ElementsAre(30, 31, 34));
  EXPECT_THAT(NumbersOf(types), ElementsAre(3, 5, 7));
  // Each unlocked page is appended and sorted in: what was listed moves with its number.
  EXPECT_TRUE(Same(Cast<ICollectionList>(pages->Value())->GetItem(1), page));
  EXPECT_TRUE(Same(Cast<ICollectionList>(types->Value())->GetItem(1), pageType));
  const Ptr<Object> ofFive = pages->Value();
  type->SetValue(7);
  Step();
  EXPECT_THAT(NumbersOf(pages), ElementsAre(33));
  EXPECT_FALSE(Same(ofFive, pages->Value())) << "another type makes a new list";
}

TEST_F(WorldBookProviders, CollectionBooksMoveBetweenTheirListsAsPagesArrive) {
  const auto all = AddBound("DPCollectionBooks");
  const auto collecting = AddBound("DPCollectionBooksCollecting");
  const auto complete = AddBound("DPCollectionBooksComplete");
  const auto locking = AddBound("DPCollectionBooksLocking");
  const auto shelf = AddBound("DPShowWorldBookList");
  const Ref<Int64> book = Int64::New(2001), page = Int64::New(22), item = Int64::New(902);
  const auto collected = AddBound("DPCollectedPageList", {{"dpBookTid", Given(book)}});
  const auto isCollected = AddBound("DPIsWorldBookCollePageCollected", {{"dpPageTid", Given(page)}});
  const auto pageOfItem = AddBound("DPWorldBookPageByResource", {{"resourceTidProvider", Given(item)}});
  // Page 11 has no row among the collection pages, and the check is for no value object at all,
  // not for a Boolean that holds false.
  const auto notACollectionPage = AddBound("DPIsWorldBookCollePageCollected", {{"dpPageTid", Given(Int64::New(11))}});
  EXPECT_FALSE(notACollectionPage->Value());
  EXPECT_EQ(Shown<Int64>(pageOfItem), 22);

  // Item 0 sends nothing and checks the start. Item 901 gives book 2001 one of its two pages, 903
  // gives 2002 its only page, so it goes from locking straight to complete, and 902 finishes 2001.
  const struct {
    Tid item;
    std::vector<int64_t> collecting, complete, locking, collected;
    bool isCollected;
  } steps[] = {
      {0, {}, {}, {2001, 2002}, {}, false},
      {901, {2001}, {}, {2002}, {21}, false},
      {903, {2001}, {2002}, {}, {21}, false},
      {902, {}, {2001, 2002}, {}, {21, 22}, true},
  };
  // Elements of the locked list, each with its Life number at that time. A different number later
  // is taken as the sign that the element did not outlast its place in the list.
  std::vector<std::pair<Ref<Object>, int32_t>> lockedBefore;
  for (const auto& step : steps) {
    // This has to be read before the item arrives: at that point 2002 is alone at index 0, and
    // 2001 will be sorted in ahead of it.
    const Ref<Object> completeFirst =
        step.item == 902 ? Cast<ICollectionList>(complete->Value())->GetItem(0) : Ref<Object>();
    if (step.item) Arrive(step.item);
    if (completeFirst) {
      // The book that completes is appended and sorted in: the one listed moves down with its tid.
      EXPECT_TRUE(Same(Cast<ICollectionList>(complete->Value())->GetItem(1), completeFirst));
      EXPECT_EQ(Cast<Int64>(completeFirst)->Value(), 2002);
    }
    // Index 0 is book 2001, which item 901 unlocks, and index 1 is 2002, which must move to the
    // front unchanged.
    if (step.item == 901) {
      // The book that unlocks leaves the locked list with its element; the other keeps its own.
      EXPECT_NE(lockedBefore[0].first->Life(), lockedBefore[0].second);
      EXPECT_TRUE(Same(Cast<ICollectionList>(locking->Value())->GetItem(0), lockedBefore[1].first));
      EXPECT_EQ(lockedBefore[1].first->Life(), lockedBefore[1].second);
    }
    // Filled in the first step, after its event would have been sent, since the next step, item
    // 901, already compares against it.
    if (!step.item) {
      const auto locked = Cast<ICollectionList>(locking->Value())->Items();
      for (const CollectionItem& each : *locked) lockedBefore.emplace_back(each.element, each.element->Life());
    }
    EXPECT_EQ(NumbersOf(collecting), step.collecting) << step.item;
    EXPECT_EQ(NumbersOf(complete), step.complete) << step.item;
    EXPECT_EQ(NumbersOf(locking), step.locking) << step.item;
    EXPECT_EQ(NumbersOf(collected), step.collected) << step.item;
    EXPECT_EQ(Shown<Boolean>(isCollected), step.isCollected) << step.item;
    EXPECT_THAT(NumbersOf(all), ElementsAre(2001, 2002));
    EXPECT_THAT(NumbersOf(shelf), ElementsAre(1001)) << "never a collection book";
  }
  const Ref<Object> onShelf = Cast<ICollectionList>(shelf->Value())->GetItem(0);
  // Task 1 unlocks book 1002, whose sorting of -1 puts it ahead of 1001.
  Push(1, kOver);
  EXPECT_THAT(NumbersOf(shelf), ElementsAre(1002, 1001)) << "by sorting first";
  EXPECT_TRUE(Same(Cast<ICollectionList>(shelf->Value())->GetItem(1), onShelf)) << "the book there moves down whole";

  // The provider showed 22 before this, so the zeros prove that an item without a page clears the
  // earlier answer.
  for (const auto& [tid, expected] : std::vector<std::pair<int64_t, int64_t>>{{0, 0}, {904, 0}, {903, 23}}) {
    item->SetValue(tid);
    Step();
    EXPECT_EQ(Shown<Int64>(pageOfItem), expected) << tid;
  }
  const Ptr<Object> ofFirstBook = collected->Value();
  book->SetValue(2002);
  Step();
  EXPECT_FALSE(Same(ofFirstBook, collected->Value())) << "another book makes a new list";
}

TEST_F(WorldBookProviders, ACollectedPageIsSortedInAmongThoseOfItsBook) {
  const auto collected = AddBound("DPCollectedPageList", {{"dpBookTid", Given(Int64::New(2001))}});
  // The second page comes first on purpose for the check below: 22 stands at index 0 until 21 is
  // sorted in before it.
  Arrive(902);
  ASSERT_THAT(NumbersOf(collected), ElementsAre(22));
  const Ref<Object> second = Cast<ICollectionList>(collected->Value())->GetItem(0);
  Arrive(903);
  Arrive(901);
  EXPECT_THAT(NumbersOf(collected), ElementsAre(21, 22)) << "23 is another book's";
  EXPECT_TRUE(Same(Cast<ICollectionList>(collected->Value())->GetItem(1), second));
  // Identity alone would also hold if the element had been given another number, so its value is
  // checked as well.
  EXPECT_EQ(Cast<Int64>(second)->Value(), 22);
}

TEST_F(WorldBookProviders, ABooksUnlockedPagesAreReadOnceAndItsStateFollowsItsTask) {
  const Ref<Int64> book = Int64::New(1001);
  const auto pages = AddBound("DPWorldBookUnlockPages", {{"bookTidProvider", Given(book)}});
  const Ref<Int64> other = Int64::New(1002);
  const auto unlocked = AddBound("DPWorldBookUnlockState", {{"bookTidProvider", Given(other)}});
  // Page 11 has condition 0 and page 12 needs task 2, which is over; page 13 waits for task 3.
  EXPECT_THAT(NumbersOf(pages), ElementsAre(11, 12));
  EXPECT_FALSE(Shown<Boolean>(unlocked));
  // One push ends both tasks: 3 would open page 13 and 1 unlocks book 1002. The unlock state
  // follows, while the page list keeps what it read.
  Push({{3, kOver}, {1, kOver}});
  EXPECT_THAT(NumbersOf(pages), ElementsAre(11, 12)) << "until it initialises again";
  EXPECT_TRUE(Shown<Boolean>(unlocked));
  book->SetValue(404);
  Step();
  EXPECT_FALSE(pages->Value()) << "no row";
  // Coming back from a book without a row makes the provider read its pages anew, and now 13 is
  // among them.
  book->SetValue(1001);
  Step();
  EXPECT_THAT(NumbersOf(pages), ElementsAre(11, 12, 13));
}

TEST_F(WorldBookProviders, MemoirEntriesOpenAtTheirFavorInTheListsOrder) {
  // Listed against ascending order, so that a provider that sorted its result would fail below.
  const Ref<List<Int64>> memoirs = List<Int64>::New(std::vector<int64_t>{62, 61});
  const Ref<Double> favor = Double::New(10);
  const auto unlocked =
      AddBound("DPMemoirUnlockedList", {{"dataProvider", Given(memoirs)}, {"favorValueDataProvider", Given(favor)}});
  EXPECT_THAT(NumbersOf(unlocked), ElementsAre(61)) << "equal to the condition";
  const Ptr<Object> first = unlocked->Value();
  favor->SetValue(25);
  Step();
  EXPECT_THAT(NumbersOf(unlocked), ElementsAre(62, 61));
  EXPECT_FALSE(Same(first, unlocked->Value())) << "each change makes a new list";
  const Ptr<Object> second = unlocked->Value();
  // Takes out entry 62, which stands at index 0; the favor of 25 would still allow it.
  memoirs->DelItem(0);
  Step();
  EXPECT_THAT(NumbersOf(unlocked), ElementsAre(61));
  EXPECT_FALSE(Same(second, unlocked->Value()));
  // Just under the 10 that entry 61 asks for; a favor rounded to a whole number would wrongly let
  // it in.
  favor->SetValue(9.5);
  Step();
  EXPECT_THAT(NumbersOf(unlocked), IsEmpty());
}

}  // namespace
}  // namespace project
