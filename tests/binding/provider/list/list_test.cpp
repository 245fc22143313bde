/*
 * Tests providers that read lists: one element by index, position or random draw, the length, a
 * list assembled from child providers, and a table that joins lists as columns. The tests keep
 * hold of the source list, change it in place, Step, and compare values, object identity or the
 * number of writes. In the table the main list sets the rows, and the children of the table's
 * object give the columns in order. Additions and a new main list lead to a rebuild, a deletion
 * can take out a single row, and several table tests make both meet within one frame.
 */
#include "base/system/clock.h"
#include "binding/common.h"
#include "binding/provider/list/list_element.h"
#include "binding/provider/provider_test.h"

namespace binding {
namespace {

using ListProviderTest = BindingTest;

TEST_F(ListProviderTest, AnAssignedElementLastsUntilItIsRecycledOrReassigned) {
  auto list = NumberList({10, 20});
  auto element = AddBound<DPListElementBase>("DPListElementForInt64", {{"dataProvider", Given(list)}});
  auto index = AddBound("DPListElementIndex", {{"dataProvider", element}});
  // The list holds two elements, so 2 is just past the end: there is no element, and so no index.
  element->SetIndex(2);
  EXPECT_FALSE(index->Value());

  element->SetIndex(1);
  const Ref<Object> indexValue = index->Value();
  // 20 moves from position 1 to 0. SetIndex(0) then names the element already held, so the index
  // keeps its object and takes the new number.
  list->DelItem(0);
  element->SetIndex(0);
  EXPECT_TRUE(Same(index->Value(), indexValue)) << "the same element needs no rebuild";
  EXPECT_EQ(Shown<Int64>(index), 0);
  int assigned = 0;
  const Subscription sets = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { assigned += Same(target, index->Value()); });
  list->GetItem(0)->SetValue(21);
  Step();
  EXPECT_EQ(assigned, 0) << "the element's own change leaves its position unwritten";

  // The list is empty after this, yet the provider still holds the object that SetIndex chose;
  // Recycle is what ends it.
  const Ref<Int64> removed = list->DelItem(0);
  Step();
  EXPECT_TRUE(Same(element->Value(), removed));
  removed->Recycle();
  EXPECT_FALSE(element->Value());
}

TEST_F(ListProviderTest, AnElementRecycledWhileNobodyLookedIsNotOffered) {
  auto list = NumberList({10});
  auto element = AddBound<DPListElementBase>("DPListElement", {{"dataProvider", Given(list)}});
  auto reader = AddBound("DPReference", {{"dataProvider", element}});
  element->SetIndex(0);
  reader->Value();
  // The reader goes first, so it no longer follows the element when that is recycled, and the next
  // read has to find out by itself.
  DestroyNow(reader);
  list->DelItem(0)->Recycle();
  EXPECT_FALSE(element->Value());
}

TEST_F(ListProviderTest, APositionOffersWhateverComesToBeThere) {
  auto list = NumberList({10, 20, 30});
  auto position = Int64::New(1);
  auto fixed = AddBound("DPListElementByCustomIndexForInt64", {{"dataProvider", Given(list)}, {"index", 1}});
  auto moving = AddBound("DPListElementByCustomIndexForDataProvider",
                         {{"dataProvider", Given(list)}, {"indexDataProvider", Given(position)}});
  auto where = AddBound("DPListElementIndex", {{"dataProvider", moving}});
  EXPECT_EQ(Shown<Int64>(fixed), 20);
  EXPECT_EQ(Shown<Int64>(moving), 20);
  EXPECT_EQ(Shown<Int64>(where), 1);

  // The list becomes 20, 30. Index 1 now offers 30, while moving the other position to 0 in the
  // same frame keeps that provider on 20.
  list->DelItem(0);
  position->SetValue(0);
  Step();
  EXPECT_EQ(Shown<Int64>(fixed), 30);
  EXPECT_EQ(Shown<Int64>(moving), 20);
  EXPECT_EQ(Shown<Int64>(where), 0);

  // One element is left, so index 1 is past the end, and -1 lies before the start. Both count as
  // empty.
  list->DelItem(1);
  position->SetValue(-1);
  Step();
  EXPECT_FALSE(fixed->Value());
  EXPECT_FALSE(moving->Value());
}

TEST_F(ListProviderTest, AnEmptyPositionTellsItsReadersWhenAnElementArrivesThere) {
  auto list = NumberList({10, 20});
  auto third = AddBound("DPListElementByCustomIndexForInt64", {{"dataProvider", Given(list)}, {"index", 2}});
  // Read once before the list grows, so it must be told of the arrival or it would go on showing
  // true.
  auto isEmpty = AddBound("DDAssertNull", {{"dataProvider", third}});
  EXPECT_TRUE(Shown<Boolean>(isEmpty));
  list->AddItem(Int64::New(30));
  Step();
  EXPECT_FALSE(Shown<Boolean>(isEmpty));
}

TEST_F(ListProviderTest, ARandomElementSkipsTheLastDrawIfItCan) {
  auto list = NumberList({10, 20, 30});
  auto again = Boolean::New(false);
  auto element = AddBound("DPListElementByRandom",
                          {{"dataProvider", Given(list)}, {"stateDataProvider", Given(again)}, {"allowRepeat", false}});
  auto draw = [&] {
    // One draw takes a full turn of the flag, true and then false, with a frame after each. The
    // comma keeps both calls in the loop's body.
    for (bool state : {true, false}) again->SetValue(state), Step();
    return Shown<Int64>(element);
  };
  // The draws follow the local clock's ticks, which are fixed here. None repeats the one before, whichever it was.
  Clock::SetWallMilliseconds(1'700'000'000'000);
  bool afterTheFirst = false;
  for (int64_t last = Shown<Int64>(element), round = 0; round < 30; ++round) {
    const int64_t next = draw();
    EXPECT_NE(next, last) << "round " << round;
    // Notes whether a draw started from 10, at position 0. Without one, the loop would not show
    // that position 0 is skipped too.
    afterTheFirst = afterTheFirst || last == 10;
    last = next;
  }
  EXPECT_TRUE(afterTheFirst) << "the first position is skipped as well";
  // With one element left there is nothing else to draw, so the rule against repeats gives way.
  list->SetValue(Numbers{10});
  EXPECT_EQ(draw(), 10);
}

TEST_F(ListProviderTest, ARandomElementOfOneThatMayNotRepeatDrawsItEachTime) {
  auto again = Boolean::New(false);
  auto element = AddBound(
      "DPListElementByRandom",
      {{"dataProvider", Given(NumberList({10}))}, {"stateDataProvider", Given(again)}, {"allowRepeat", false}});
  EXPECT_EQ(Shown<Int64>(element), 10);
  const auto random = Cast<DPListElementInterface>(element);
  std::vector<int32_t> drawn;
  // Collects the positions as they are announced, so a passing one, such as a -1 ahead of the 0,
  // would show as an extra entry.
  const Subscription hearing = random->IndexChangeEvent.Subscribe([&] { drawn.push_back(random->Index()); });
  for (int round = 0; round < 3; ++round) {
    for (bool state : {true, false}) again->SetValue(state), Step();
  }
  EXPECT_EQ(drawn, (std::vector<int32_t>{0, 0, 0})) << "each draw lands on the one element, and on nothing else first";
  EXPECT_EQ(Shown<Int64>(element), 10);
}

TEST_F(ListProviderTest, ARandomElementMayRepeatItsLastDrawUnlessTold) {
  auto list = NumberList({10, 20, 30});
  auto again = Boolean::New(false);
  auto element =
      AddBound("DPListElementByRandom", {{"dataProvider", Given(list)}, {"stateDataProvider", Given(again)}});
  const int64_t first = Shown<Int64>(element);
  int told = 0;
  const Subscription hearing = Cast<DPListElementInterface>(element)->IndexChangeEvent.Subscribe([&] { ++told; });
  element->ReDoInitialize();  // a draw in the same tick of the clock, which gives the same position
  EXPECT_EQ(Shown<Int64>(element), first);
  EXPECT_EQ(told, 1) << "a draw tells of its position";
}

TEST_F(ListProviderTest, LengthAndAssembledListFollowTheirSources) {
  auto assembled = AddBound("DPListByCustom");
  // The second source has no value yet, so the assembled list waits and its length reads 0, not 1.
  auto first = Given(Int64::New(1)), second = Given(nullptr);
  for (auto child : {first, second}) child->Owner()->SetParent(assembled->Owner());
  auto length = AddBound("DPListLength", {{"dataProvider", assembled}});
  EXPECT_EQ(Shown<Int64>(length), 0);

  second->Give(Int64::New(2));
  EXPECT_EQ(NumbersIn(assembled->Value()), (Numbers{1, 2}));
  EXPECT_EQ(Shown<Int64>(length), 2);
  // Changes the assembled list itself and not its sources; the length follows that list.
  Cast<ICollectionList>(assembled->Value())->DelItem(0);
  Step();
  EXPECT_EQ(Shown<Int64>(length), 1);

  const Ref<List<Int64>> numbers = List<Int64>::New(std::vector<int64_t>{1});
  auto counted = AddBound("DPListLength", {{"dataProvider", Given(numbers)}});
  EXPECT_EQ(Shown<Int64>(counted), 1);
  std::vector<int64_t> written;
  const Subscription sets = Int64::OnSetEvent.Subscribe([&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t value) {
    if (Same(target, counted->Value())) written.push_back(value);
  });
  numbers->GetItem(0)->SetValue(5);
  Step();
  EXPECT_THAT(written, testing::IsEmpty()) << "an element's own change is no addition";
  // Three additions before one Step: the count goes from 1 to 4 and is written once, with the
  // final number.
  for (int64_t each : {2, 3, 4}) numbers->AddItem(Int64::New(each));
  Step();
  EXPECT_THAT(written, testing::ElementsAre(4)) << "once for the frame's additions";
  // Adds one and drops one, so the count ends at 4 again. Both writes carry the count as it stands
  // at the end of the frame: 4 and 4, not 5 and 4.
  numbers->AddItem(Int64::New(6));
  numbers->DelItem(0);
  Step();
  EXPECT_THAT(written, testing::ElementsAre(4, 4, 4)) << "once for the additions, once for the removals";
}

/// Its columns: the main list, a second list, no column, the constant 7, the row index.
class ComplexListTest : public BindingTest {
 protected:
  using Table = std::vector<Numbers>;

  /// Without `clip`, the table is left as authored without the field.
  void Build(std::optional<bool> clip) {
    // Takes the lists as they are now, so a test that wants others must assign them before Build.
    mainColumn = Given(main);
    table = clip ? AddBound("DPComplexList", {{"mainDataProvider", mainColumn}, {"clipNullElement", *clip}})
                 : AddBound("DPComplexList", {{"mainDataProvider", mainColumn}});
    // The order of the children is the order of the columns. Gap has no provider, and its cell
    // reads as -1 in the rows. The index column is kept in a field so that a test can read it by
    // itself.
    for (Ptr<SceneObject> child :
         {mainColumn->Owner(), Given(second)->Owner(), SceneObject::Create("Gap"),
          AddBound("DPComplexListElementDefaultValueForInt64", {{"value", int64_t{7}}})->Owner(),
          (indexes = AddBound("DPComplexListElementDefaultValueForListIndex"))->Owner()}) {
      child->SetParent(table->Owner());
    }
    // The first build comes after the children are in place, so a test's later changes meet a
    // finished table.
    table->Value();
  }
  Table Rows() {
    Step();
    Table rows;
    for (const Ref<Object>& row : Cast<ICollectionList>(table->Value())) rows.push_back(NumbersIn(row));
    return rows;
  }

  Ref<List<Int64>> main = NumberList({1, 2, 3}), second = NumberList({10, 20, 30});
  Ptr<GivenProvider> mainColumn;
  Ptr<DataProvider> table, indexes;
};

TEST_F(ComplexListTest, RowsKeepTheirCellsThroughDeletionsAndWaitForShortColumns) {
  Build(false);
  // Follows one cell through two providers: the row at position 1, then column 1 of that row,
  // which is the very object in the second list.
  auto row = AddBound("DPListElementByCustomIndex", {{"dataProvider", table}, {"index", 1}});
  auto cell = AddBound("DPComplexListElementFieldForInt64", {{"listElement", row}, {"valueIndex", 1}});
  EXPECT_TRUE(Same(cell->Value(), second->GetItem(1)));

  // Position 1 leaves the main list but not the second. The row of 3 moves up with its 30, whereas
  // pairing by position again would give it 20.
  main->DelItem(1);
  EXPECT_EQ(Rows(), (Table{{1, 10, -1, 7, 0}, {3, 30, -1, 7, 1}}));
  EXPECT_EQ(Shown<Int64>(cell), 30);

  second->SetValue(Numbers{10, 31});
  // The main list now has 3 elements and the second 2, so a third row cannot be filled and the
  // table stays at two rows.
  main->AddItem(Int64::New(4));
  EXPECT_EQ(Rows().size(), 2u);
  second->AddItems({Int64::New(40), Int64::New(50)});
  // Both lists reach 4 elements, so the rebuild goes ahead and pairs by position: 3 now stands
  // with 31.
  main->AddItem(Int64::New(5));
  EXPECT_EQ(Rows(), (Table{{1, 10, -1, 7, 0}, {3, 31, -1, 7, 1}, {4, 40, -1, 7, 2}, {5, 50, -1, 7, 3}}));
  EXPECT_EQ(Shown<Int64>(cell), 31);
  EXPECT_EQ(NumbersIn(second), (Numbers{10, 31, 40, 50}));
}

TEST_F(ComplexListTest, TheIndexColumnHoldsOneCellForEachRow) {
  Build(false);
  const auto cells = [&] {
    // Called for its Step; the rows it returns are not needed.
    Rows();
    return NumbersIn(indexes->Value());
  };
  EXPECT_EQ(cells(), (Numbers{0, 1, 2}));
  main->DelItem(0);
  EXPECT_EQ(cells(), (Numbers{0, 1}));
  main->AddItem(Int64::New(4));
  EXPECT_EQ(cells(), (Numbers{0, 1, 2}));
}

TEST_F(ComplexListTest, AnotherMainListIsReadWithTheSameColumns) {
  Build(false);
  // The new list has two elements and the second column three: a column that is too long holds
  // nothing up, and its 30 stays unused.
  mainColumn->Give(NumberList({5, 6}));
  EXPECT_EQ(Rows(), (Table{{5, 10, -1, 7, 0}, {6, 20, -1, 7, 1}}));
}

TEST_F(ComplexListTest, ADeletionAfterAnotherMainListTakesOutOneRowAndRenumbersTheRest) {
  Build(false);
  const Ref<List<Int64>> other = NumberList({4, 5, 6});
  mainColumn->Give(other);
  // Lets the table rebuild from the new list first, so that the deletion meets rows made from it.
  // Then 4 goes, 5 and 6 keep 20 and 30, and the index starts at 0 again.
  Rows();
  other->DelItem(0);
  EXPECT_EQ(Rows(), (Table{{5, 20, -1, 7, 0}, {6, 30, -1, 7, 1}}));
}

TEST_F(ComplexListTest, ClippingDropsEmptyRowsAndDeletionFindsTheRightOne) {
  // A 0 counts as empty when clipping, so the first element gives no row. The index column still
  // counts positions in the main list, hence 1 and 2.
  main->SetItem(0, 0);
  Build(true);
  EXPECT_EQ(Rows(), (Table{{2, 20, -1, 7, 1}, {3, 30, -1, 7, 2}}));
  // Position 1 in the main list is the 2, whose row stands at position 0 of the clipped table, so
  // the row cannot be found by position alone. The row of 3 keeps its 30, and its index falls from
  // 2 to 1.
  main->DelItem(1);
  second->Clear();  // too short for a rebuild
  EXPECT_EQ(Rows(), (Table{{3, 30, -1, 7, 1}}));
}

TEST_F(ComplexListTest, ATableClipsNothingUnlessItIsAskedTo) {
  main->SetItem(0, 0);
  Build(std::nullopt);
  EXPECT_EQ(Rows(), (Table{{0, 10, -1, 7, 0}, {2, 20, -1, 7, 1}, {3, 30, -1, 7, 2}}));
}

TEST_F(ComplexListTest, DeletionsThatABuildHasSeenAreNotAppliedAgain) {
  Build(false);
  // This object is deleted and added back within one frame. Its deletion must not take out the row
  // that the rebuild makes for it at position 2.
  const Ref<Int64> first = main->GetItem(0);
  main->Clear();
  main->AddItems({Int64::New(4), Int64::New(5)});
  main->AddItem(first);
  EXPECT_EQ(Rows(), (Table{{4, 10, -1, 7, 0}, {5, 20, -1, 7, 1}, {1, 30, -1, 7, 2}}));
  main->SetValue(Numbers{8});
  EXPECT_EQ(Rows(), (Table{{8, 10, -1, 7, 0}})) << "a shorter list, written whole";
}

// A frame's events come in order while their summaries come newest first, so an addition can rebuild the table
// while most of the deletions before it are still to be heard.
TEST_F(ComplexListTest, ARebuildAheadOfItsDeletionsDropsTheRowsPastTheEnd) {
  // Assigned before Build, which hands these lists to the columns. Four deletions and one addition
  // then meet four old rows, and one row is to remain.
  main = NumberList({1, 2, 3, 4});
  second = NumberList({10, 20, 30, 40});
  Build(false);
  Rows();
  main->Clear();
  main->AddItem(Int64::New(5));
  EXPECT_EQ(Rows(), (Table{{5, 10, -1, 7, 0}}));
}

TEST_F(ComplexListTest, AClippedTextComesBackWithItsFirstValue) {
  auto name = String::New();
  // One list serves as the main list and as a column. Its single text is empty, so clipping leaves
  // no row.
  auto column = Given(List<String>::New(std::vector{name}));
  table = AddBound("DPComplexList", {{"mainDataProvider", column}, {"clipNullElement", true}});
  column->Owner()->SetParent(table->Owner());
  EXPECT_EQ(Cast<ICollection>(table->Value())->Count(), 0);
  // The rebuild waits for no column: one whose provider has no value is left out, and pads no row.
  AddBound("DPComplexList")->Owner()->SetParent(table->Owner());  // a list, with no main list of its own
  // The change happens inside an element and not in the list; the table must still notice that the
  // text is no longer empty and build its row.
  name->SetValue("Ada");
  Step();
  const auto rows = Cast<ICollectionList>(table->Value());
  ASSERT_EQ(rows->Count(), 1);
  // The child without a value adds no cell, unlike Gap in the fixture, which keeps its place in a
  // row.
  EXPECT_EQ(Cast<ICollection>(rows->GetItem(0))->Count(), 1);
}

TEST_F(ComplexListTest, ARebuildOfTheSameLengthKeepsEachRowsIndexCell) {
  Build(false);
  // Column 4 is the index column, counted from 0 in each row. Later rows overwrite the cell, so
  // the last row's object is returned.
  const auto lastIndexCell = [&] {
    Ref<Object> cell;
    for (const Ref<Object>& row : Cast<ICollectionList>(table->Value())) {
      for (int64_t column = 0; const Ref<Object>& each : Cast<ICollectionList>(row)) {
        if (column++ == 4) cell = each;
      }
    }
    return cell;
  };
  Step();
  const Ref<Object> before = lastIndexCell();
  // Without this check, two missing cells would pass as the same object.
  ASSERT_TRUE(before);
  mainColumn->Give(NumberList({4, 5, 6}));  // another main list of as many rows
  EXPECT_EQ(Rows(), (Table{{4, 10, -1, 7, 0}, {5, 20, -1, 7, 1}, {6, 30, -1, 7, 2}}));
  EXPECT_TRUE(Same(lastIndexCell(), before)) << "a row that stays keeps the object that shows its index";
}

// Each build reads the columns afresh from the children that the table has then.
TEST_F(ComplexListTest, AColumnAddedLaterIsReadAtTheNextBuild) {
  Build(false);
  Rows();
  // This column already has four elements, and the lines below bring the other two lists to four,
  // so no short column holds the build back. Its values come sixth, behind the index.
  Given(NumberList({100, 200, 300, 400}))->Owner()->SetParent(table->Owner());
  second->AddItem(Int64::New(40));
  main->AddItem(Int64::New(4));
  EXPECT_EQ(Rows(),
            (Table{{1, 10, -1, 7, 0, 100}, {2, 20, -1, 7, 1, 200}, {3, 30, -1, 7, 2, 300}, {4, 40, -1, 7, 3, 400}}));
}

// The rows of a rebuild are the old rows of the same main elements: the one whose element became empty goes, and
// the ones after it move up with their cells.
TEST_F(ComplexListTest, AnEmptiedMainElementTakesItsOwnRowOut) {
  Build(true);
  Rows();
  std::vector<Ref<Object>> before;
  // Keeps the row objects themselves, to tell a row that stayed from a new one with equal numbers.
  for (const Ref<Object>& row : Cast<ICollectionList>(table->Value())) before.push_back(row);
  ASSERT_EQ(before.size(), 3u);

  main->SetValue(Numbers{1, 0, 3});  // written in place, element by element
  // The index counts positions in the main list, so the third element shows 2 although its row is
  // now the second.
  EXPECT_EQ(Rows(), (Table{{1, 10, -1, 7, 0}, {3, 30, -1, 7, 2}}));
  const auto rows = Cast<ICollectionList>(table->Value());
  EXPECT_TRUE(Same(rows->GetItem(0), before[0]));
  EXPECT_TRUE(Same(rows->GetItem(1), before[2])) << "the third element's row, not the second's refilled";
}

}  // namespace
}  // namespace binding
