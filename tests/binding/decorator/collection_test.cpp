/*
 * Checks decorators that derive values from lists and maps: reductions, parsed and concatenated
 * lists, merged maps, lookups by key, and select, where and sort queries. A test binds a decorator
 * to a source object, reads it, edits the source in place and reads again after `Step` or
 * `Settle`. Many edits are made before the decorator hears of them, and object identity and the
 * events raised are checked as well as contents. The query tests run once listening and once not,
 * since a listening query keeps copies of its templates for the elements.
 */
#include <numeric>
#include <random>

#include "binding/common.h"
#include "support/binding/binding_test.h"
#include "tarnwick/data_structure/flow_running.h"

namespace binding {
namespace {

using Numbers = List<Int64>;
using NumberMap = Dictionary<int64_t, Int64>;

// Lists print as "1 2 " and maps as "5:50 2:20 ", in the order the collection gives its items, so
// a comparison covers order as well as content. An empty slot prints as a lone space.
std::string Contents(Ptr<DataProvider> provider) {
  std::string text;
  const auto items = Cast<ICollection>(provider->Value())->Items();
  for (const CollectionItem& item : *items) {
    text += Is<ICollectionList>(provider->Value()) ? Format("{0} ", item.element)
                                                   : Format("{0}:{1} ", item.key, item.element);
  }
  return text;
}

class CollectionDecorators : public BindingTest {
 protected:
  static Ptr<DataProvider> Over(std::string_view type, Ref<Object> source) {
    return AddBound(type, {{"dataProvider", Given(source)}});
  }

  /// A per-element template: `type` with its fields, fed the element through `inputField`.
  static Ptr<DataProvider> Selector(std::string_view type, std::string_view inputField, FieldValues fields) {
    // The three providers share one new object: a reference that receives the element, the
    // decorator that reads it through `inputField`, and the selector that ties them together. An
    // object apart from the query's is needed because a listening query refuses templates on its
    // own.
    Ptr<SceneObject> object = SceneObject::Create("selector");
    Ptr<DataProvider> element = AddBound("DPReference", {}, object);
    Ptr<DataProvider> result = AddBound(type, fields, object);
    SetField(*result, inputField, element);
    return AddBound("DDListLinqForChainedSelector", {{"predicate", element}, {"result", result}}, object);
  }
};

TEST_F(CollectionDecorators, AReductionOverNothingOrOverFlagsIsOfNoNumberType) {
  EXPECT_EQ(&Over("DDListSum", nullptr)->Type(), &TypeOf<Object>());
  // The element type decides, not the count: an empty list of numbers still declares Int64, while
  // flags and a missing source fall back to Object.
  EXPECT_EQ(&Over("DDListSum", List<Boolean>::New())->Type(), &TypeOf<Object>());
  EXPECT_EQ(&Over("DDListSum", Numbers::New())->Type(), &TypeOf<Int64>());
  TakeErrors();
}

TEST_F(CollectionDecorators, ReductionsAgreeWithARecount) {
  // The fixed seed makes each run apply the same edits, so a failure can be repeated.
  std::mt19937 random(3);
  Ref<Numbers> list = Numbers::New();
  Ptr<DataProvider> sum = Over("DDListSum", list), max = Over("DDListMax", list), min = Over("DDListMin", list);
  Ptr<DataProvider> index =
      AddBound("DDListIndexOf", {{"dataProvider", Given(list)}, {"valueDataProvider", Given(Int64::New(3))}});
  Ptr<DataProvider> contains =
      AddBound("DDListContains", {{"dataProvider", Given(list)}, {"valueDataProvider", Given(Int64::New(3))}});
  // The checks come before the edits, so the first frame covers the empty list: sum 0, maximum
  // INT64_MIN, minimum INT64_MAX, index -1 and nothing contained.
  for (int frame = 0; frame < 200; ++frame) {
    std::vector<int64_t> values;
    for (const Ref<Int64>& element : list) values.push_back(element->Value());
    const auto three = std::ranges::find(values, 3);
    ASSERT_EQ(Shown<Int64>(sum), std::reduce(values.begin(), values.end()));
    ASSERT_EQ(Shown<Int64>(max), values.empty() ? INT64_MIN : std::ranges::max(values));
    ASSERT_EQ(Shown<Int64>(min), values.empty() ? INT64_MAX : std::ranges::min(values));
    ASSERT_EQ(Shown<Int64>(index), three == values.end() ? -1 : three - values.begin());
    ASSERT_EQ(Shown<Boolean>(contains), three != values.end());

    // `random() % 4` counts down to 0 inclusive, so one to four edits pile up before the
    // decorators hear of them.
    for (int edit = random() % 4; edit >= 0; --edit) {
      // No null is ever added here, so a null result means the index lies past the end. An empty
      // list therefore always takes the branch that adds.
      const Ref<Int64> some = list->GetItem(random() % 6);
      const int choice = random() % 4;
      if (!some) list->AddItem(Int64::New(random() % 9));
      // The same object goes in twice, so a later change to it counts once for each slot.
      if (some && choice == 0) list->AddItem(some);
      if (some && choice == 1) some->SetValue(random() % 9);
      // Choices 2 and 3 go on to delete. The list cannot be empty at that point, because `some`
      // came out of it, so the modulo below never divides by zero.
      if (!some || choice < 2) continue;
      const Ref<Int64> removed = list->DelItem(random() % list->Count());
      // The object may still sit in another slot, and recycling it then would pull it out from
      // under the list.
      if (!list->Contains(removed)) removed->Recycle();
    }
    Step();
  }
}

TEST_F(CollectionDecorators, FlagsAndParsedTextsFollowTheirList) {
  Ref<List<String>> texts = List<String>::New(std::vector<std::string>{"1", "x", "true"});
  Ptr<DataProvider> flags = Over("DDParseStringToBooleanForArray", texts);
  Ptr<DataProvider> all = AddBound("DDListAnd", {{"dataProvider", flags}}),
                    any = AddBound("DDListOr", {{"dataProvider", flags}});
  // "x" parses to false rather than failing, which makes the conjunction false while "1" still
  // satisfies the disjunction.
  EXPECT_TRUE(!Shown<Boolean>(all) && Shown<Boolean>(any));
  texts->DelItem(1);
  Step();
  EXPECT_EQ(Contents(flags), "True True ");
  EXPECT_TRUE(Shown<Boolean>(all));
  texts->Clear();
  Step();
  // Over an empty list the conjunction is true and the disjunction false, the neutral values of
  // the two.
  EXPECT_TRUE(Shown<Boolean>(all) && !Shown<Boolean>(any));

  // A text changed in place is not read again; one put in its place is.
  texts->AddItem(String::New("1"));
  Step();
  Cast<String>(texts->GetItem(0))->SetValue("0");
  Step();
  EXPECT_EQ(Contents(flags), "True ");
  texts->DelItem(0);
  texts->AddItem(String::New("0"));
  Step();
  EXPECT_EQ(Contents(flags), "False ");
}

TEST_F(CollectionDecorators, ConcatKeepsTheOrderOfItsSources) {
  Ref<Numbers> first = Numbers::New(std::vector{1, 2});
  Ptr<GivenProvider> single = Given(nullptr);
  Ptr<DataProvider> second = AddBound("DDGenerateListByObject", {{"dataProvider", single}});
  Ptr<DataProvider> both =
      AddBound("DDListConcat", {{"dataProviders", std::vector<Any>{Given(first), nullptr, second}}});
  // The null source in the middle is passed over, and the generated list is empty as long as its
  // single object is null.
  EXPECT_EQ(Contents(both), "1 2 ");
  single->Give(Int64::New(9));
  first->DelItem(0);
  first->AddItem(Int64::New(3));
  Step();
  // The added 3 goes to the end of its own source's part, ahead of the 9 from the second source,
  // not to the end of the whole.
  EXPECT_EQ(Contents(both), "2 3 9 ");

  // A deletion takes the element out of the same list; an addition makes a new one.
  const Ref<Object> shown = both->Value();
  first->DelItem(0);
  Step();
  EXPECT_TRUE(Same(both->Value(), shown));
  EXPECT_EQ(Contents(both), "3 9 ");
  first->AddItem(Int64::New(4));
  Step();
  EXPECT_FALSE(Same(both->Value(), shown));
  EXPECT_EQ(Contents(both), "3 4 9 ");
}

TEST_F(CollectionDecorators, MapsAreMergedListedAndLookedUp) {
  Ref<NumberMap> wins = NumberMap::New(), fills = NumberMap::New();
  wins->SetValue(OrderedMap<int64_t, int64_t>{{5, 50}, {2, 20}});
  fills->SetValue(OrderedMap<int64_t, int64_t>{{2, 21}, {3, 31}});
  Ptr<DataProvider> merged =
      AddBound("DDMapMerge", {{"sourceDataProvider", Given(wins)}, {"targetDataProvider", Given(fills)}});
  Ptr<DataProvider> values = AddBound("DPStorageForList");
  // The decorator's own value is the list of keys; the values go into the separate list storage,
  // in the same order.
  Ptr<DataProvider> keys = AddBound("DDMapToList", {{"dataProvider", merged}, {"storageDataProvider", values}});
  const FieldValues keyThree = {{"dataProvider", Given(wins)}, {"keyDataProvider", Given(Int64::New(3))}};
  Ptr<DataProvider> found = AddBound("DDMapValueForInt64", keyThree), missing = AddBound("DDMapKeyNotExist", keyThree);
  Ptr<DataProvider> length = AddBound("DDMapLength", {{"dataProvider", merged}});
  // The source's keys come first in insertion order, 5 and then 2, followed by those only the
  // target has. Key 2 is in both and is listed once.
  EXPECT_EQ(Contents(keys), "5 2 3 ");
  // The lookups read `wins` and not the merge, so key 3 is missing although `fills` has it.
  EXPECT_TRUE(!found->Value() && Shown<Boolean>(missing) && Shown<Int64>(length) == 3);

  wins->DelItem(5);
  wins->DelItem(2);
  wins->SetItem(3, 30);
  Step();
  // The order comes of replaced entries going to the end: 5 leaves, 2 falls back to 21 behind 3,
  // and then 3 takes 30 behind 2.
  EXPECT_EQ(Contents(merged), "2:21 3:30 ");
  EXPECT_EQ(Contents(keys) + Contents(values), "2 3 21 30 ");
  EXPECT_EQ(fills->GetItem(3)->Value(), 31) << "a shared element is replaced, never written to";
  EXPECT_TRUE(Same(found->Value(), wins->GetItem(3)) && !Shown<Boolean>(missing) && Shown<Int64>(length) == 2);
  EXPECT_THROW(Over("DDMapValueFirstValueForString", wins)->Value(), CastError);
}

TEST_F(CollectionDecorators, AKeyTestAnswersEachEntryOfItsKeyAndNoOther) {
  Ref<NumberMap> map = NumberMap::New();
  const Ref<Int64> key = Int64::New(3);
  Ptr<DataProvider> exists = AddBound("DDMapKeyExist", {{"dataProvider", Given(map)}, {"keyDataProvider", Given(key)}});
  EXPECT_FALSE(Shown<Boolean>(exists));
  std::vector<bool> written;
  // The event reports every Boolean that is set, so the handler keeps only writes to the object
  // that the decorator shows.
  const Subscription sets = Boolean::OnSetEvent.Subscribe([&](Ptr<ObjectOf<bool>> target, bool, bool value) {
    if (Same(target, exists->Value())) written.push_back(value);
  });
  map->SetItem(4, 40);
  Step();
  EXPECT_THAT(written, testing::IsEmpty()) << "an entry under another key";
  map->SetItem(3, 30);
  // The entry comes and goes before the step, so the final value equals the first one. Only the
  // recorded writes show that both events were played through in turn.
  map->DelItem(3);
  Step();
  EXPECT_THAT(written, testing::ElementsAre(true, false)) << "each entry under the key in turn";
  // Key 4 has been in the map since the first edit, so no map event announces it now; the change
  // of the key alone has to start the new lookup.
  key->SetValue(4);
  Step();
  EXPECT_TRUE(Shown<Boolean>(exists)) << "a new key looks again";
}

// A number key is listed in a box of the list's own, recycled as the key goes; an object key is the map's.
TEST_F(CollectionDecorators, AListOfKeysRecyclesOnlyTheBoxesItMade) {
  const Ref<Int64> objectKey = Int64::New(7);
  const Ref<Dictionary<Ref<Int64>, Int64>> byObject = Dictionary<Ref<Int64>, Int64>::New();
  byObject->SetItem(objectKey, Int64::New(1));
  const Ref<NumberMap> byNumber = NumberMap::New();
  byNumber->SetItem(3, 30);
  Ptr<DataProvider> numberKeys = Over("DDMapToList", byNumber);
  EXPECT_EQ(Contents(Over("DDMapToList", byObject)) + Contents(numberKeys), "7 3 ");
  // The box is held from here on, so that it can still be examined after its key has left the
  // list.
  const Ref<Object> box = Cast<ICollectionList>(numberKeys->Value())->GetItem(0);
  // `Life` changes when an object is recycled, so the counts taken before the deletions tell
  // afterwards which of the two was recycled.
  const int32_t objectLife = objectKey->Life(), boxLife = box->Life();
  byObject->DelItem(objectKey);
  byNumber->DelItem(3);
  Step();
  EXPECT_EQ(objectKey->Life(), objectLife);
  EXPECT_NE(box->Life(), boxLife);
}

// A list written whole fills an empty slot without a word of an addition: the concatenation hears it as a change.
TEST_F(CollectionDecorators, ConcatTakesInWhatFillsAnEmptySlotOfASource) {
  const Ref<Numbers> holed = Numbers::New(std::vector{1});
  holed->AddItem(nullptr);
  Ptr<DataProvider> both = AddBound("DDListConcat", {{"dataProviders", std::vector<Any>{Given(holed)}}});
  // The empty slot counts as an element of the concatenation, which gives the later 5 a place to
  // fill.
  ASSERT_EQ(Cast<ICollection>(both->Value())->Count(), 2);
  holed->SetValue(std::vector<int64_t>{1, 5});
  Step();
  EXPECT_EQ(Contents(both), "1 5 ");
}

// A merge's own keys are of any type: a key that leaves the source falls back on a merge below it.
TEST_F(CollectionDecorators, AMergeFallsBackOnAMergeBelowIt) {
  Ref<NumberMap> top = NumberMap::New(), wins = NumberMap::New(), fills = NumberMap::New();
  top->SetValue(OrderedMap<int64_t, int64_t>{{2, 22}, {7, 70}});
  wins->SetValue(OrderedMap<int64_t, int64_t>{{5, 50}});
  fills->SetValue(OrderedMap<int64_t, int64_t>{{2, 21}});
  Ptr<DataProvider> below =
      AddBound("DDMapMerge", {{"sourceDataProvider", Given(wins)}, {"targetDataProvider", Given(fills)}});
  Ptr<DataProvider> merged =
      AddBound("DDMapMerge", {{"sourceDataProvider", Given(top)}, {"targetDataProvider", below}});
  // Key 2 is in both, and the upper 22 hides the 21 of the merge below; 5 comes after the keys of
  // `top`.
  EXPECT_EQ(Contents(merged), "2:22 7:70 5:50 ");
  top->DelItem(2);
  Step();
  // With the upper entry gone, 2 shows 21 again and moves from the front to the end.
  EXPECT_EQ(Contents(merged), "7:70 5:50 2:21 ");
}

// Maps keyed by objects find their keys by identity, whichever object class each declares for them.
TEST_F(CollectionDecorators, AMergeOfMapsKeyedByObjectsFollowsTheirChanges) {
  Ref<Int64> first = Int64::New(1), second = Int64::New(2);
  Ref<Dictionary<Ref<Int64>, Int64>> wins = Dictionary<Ref<Int64>, Int64>::New();
  // The two maps declare different key classes on purpose, while the keys themselves are the same
  // objects.
  Ref<Dictionary<Ref<Object>, Int64>> fills = Dictionary<Ref<Object>, Int64>::New();
  wins->SetItem(first, Int64::New(10));
  fills->SetItem(first, Int64::New(20));
  fills->SetItem(second, Int64::New(30));
  Ptr<DataProvider> merged =
      AddBound("DDMapMerge", {{"sourceDataProvider", Given(wins)}, {"targetDataProvider", Given(fills)}});
  EXPECT_EQ(Contents(merged), "1:10 2:30 ");
  wins->DelItem(first);
  wins->SetItem(second, Int64::New(40));
  Step();
  // Both keys change sides at once: 1 drops back to the 20 from `fills`, while 2 is taken over by
  // the new 40 in `wins`. The printed keys are the values of the key objects.
  EXPECT_EQ(Contents(merged), "1:20 2:40 ");
}

TEST_F(CollectionDecorators, AKeyThatGoesMissingKeepsItsLastValue) {
  Ref<Int64> key = Int64::New(1);
  // Keys and values are paired by index. Key 1 is listed twice, with 10 and with 30, and the first
  // match counts.
  Ptr<DataProvider> value =
      AddBound("DDKeyValueListByKeyForInt64", {{"keysDataProvider", Given(Numbers::New(std::vector{1, 2, 1}))},
                                               {"valuesDataProvider", Given(Numbers::New(std::vector{10, 20, 30}))},
                                               {"keyDataProvider", Given(key)}});
  Ptr<DataProvider> sum =
      AddBound("DDCalcInt64Addition", {{"sourceDataProvider", value}, {"targetDataProvider", Given(Int64::New(0))}});
  EXPECT_EQ(Shown<Int64>(value), 10);
  // Key 2 gives 20. Key 7 is not listed, so the 20 found before stays.
  for (int64_t next : {2, 7}) {
    key->SetValue(next);
    Step();
    EXPECT_EQ(Shown<Int64>(value), 20);
  }
  // The sum depends on the looked-up value, so a needless change notice from it would show as a
  // new result object here.
  const Ref<Object> built = sum->Value();
  key->SetValue(8);
  Step();
  EXPECT_TRUE(Same(sum->Value(), built)) << "a missing key rebuilds nothing";
}

TEST_F(CollectionDecorators, AKeyNotListedYetShowsNothingUntilItArrives) {
  Ref<Numbers> keys = Numbers::New(std::vector{1, 2}), values = Numbers::New(std::vector{10, 20});
  Ptr<DataProvider> value = AddBound("DDKeyValueListByKeyForInt64", {{"keysDataProvider", Given(keys)},
                                                                     {"valuesDataProvider", Given(values)},
                                                                     {"keyDataProvider", Given(Int64::New(3))}});
  // No earlier match exists to fall back on, so the value is null and not zero.
  EXPECT_FALSE(value->Value());
  // Both lists grow within one frame, so that index 2 pairs key 3 with 30 when the lookup runs
  // again.
  values->AddItem(Int64::New(30));
  keys->AddItem(Int64::New(3));
  Step();
  EXPECT_EQ(Shown<Int64>(value), 30);
}

TEST_F(CollectionDecorators, TheNextMatchTakesOverFromAKeyThatWasRecycled) {
  Ref<Numbers> keys = Numbers::New(std::vector{1, 2, 1}), values = Numbers::New(std::vector{10, 20, 30});
  Ptr<DataProvider> value = AddBound("DDKeyValueListByKeyForInt64", {{"keysDataProvider", Given(keys)},
                                                                     {"valuesDataProvider", Given(values)},
                                                                     {"keyDataProvider", Given(Int64::New(1))}});
  EXPECT_EQ(Shown<Int64>(value), 10);
  // The key object is recycled before the step, so the lookup cannot rely on what that object
  // holds when it hears of the deletion. What remains is 2 with 20 and 1 with 30.
  keys->DelItem(0)->Recycle();
  values->DelItem(0)->Recycle();
  Step();
  EXPECT_EQ(Shown<Int64>(value), 30);
}

// A record makes its fields at its first read; a field is found by name before anybody has read it all the same.
TEST_F(CollectionDecorators, AFieldIsFoundByNameInARecordThatNobodyHasRead) {
  const Ref<tarnwick::FlowRunning> unread = tarnwick::FlowRunning::New();
  const auto field = [&](std::string path) {
    return AddBound("DDExtractComplexFieldForInt64", {{"dataProvider", Given(unread)}, {"valuePath", path}});
  };
  Ptr<DataProvider> start = field("StartTime");
  // This read has to come before the call to `StartTime()` below, which would itself make the
  // record's fields and defeat the test.
  ASSERT_TRUE(start->Value());
  EXPECT_TRUE(Same(start->Value(), unread->StartTime()));
  // An empty path and an unknown name both give null; neither yields the record itself nor throws.
  EXPECT_FALSE(field("")->Value());
  EXPECT_FALSE(field("Nothing")->Value());
}

/// By whether the queries listen.
class ListQueries : public CollectionDecorators, public testing::WithParamInterface<bool> {
 protected:
  Ptr<DataProvider> Query(std::string_view type, std::string_view field, Any templates) {
    Ptr<DataProvider> query =
        AddBound(type, {{"dataProvider", source}, {field, templates}, {"listeningFilter", GetParam()}});
    // The first read starts the query and `Settle` lets the work it puts off finish, so a caller
    // gets the complete result.
    query->Value();
    Settle();
    return query;
  }
  void SetUp() override {
    BindingTest::SetUp();
    source = Given(list);
  }

  // Every query test starts from 3, 8, 5, and the expected texts are worked out from these
  // positions.
  Ref<Numbers> list = Numbers::New(std::vector{3, 8, 5});
  Weak<GivenProvider> source;
};
INSTANTIATE_TEST_SUITE_P(Listening, ListQueries, testing::Bool());

TEST_P(ListQueries, SelectWritesTheRightEntryAfterADeletion) {
  Ptr<DataProvider> doubled =
      Query("DDListSelect", "selector",
            Selector("DDCalcInt64MultiplicationForCustom", "sourceDataProvider", {{"targetValue", int64_t{2}}}));
  EXPECT_EQ(Contents(doubled), "6 16 10 ");
  // The list is now 8, 5, 1. The former second element stands first, so its change to 9 has to
  // land at index 0; an index remembered from the start would overwrite the 10.
  list->DelItem(0);
  list->AddItem(Int64::New(1));
  Settle();
  list->GetItem(0)->SetValue(9);
  Settle();
  EXPECT_EQ(Contents(doubled), "18 10 2 ");

  // A whole new list replaces the old one, so nothing of the former three entries may remain.
  source->Give(Numbers::New(std::vector{7, 4}));
  Settle();
  EXPECT_EQ(Contents(doubled), "14 8 ");
}

TEST_P(ListQueries, WhereAppendsWhatArrivesAndInsertsWhatComesToPass) {
  Ref<Int64> bound = Int64::New(4);
  // The filter compares the element with `bound`: against 4, the 3 fails while 8 and 5 pass.
  Ptr<DataProvider> large = Query(
      "DDListWhere", "filters",
      std::vector<Any>{Selector("DDAssertNumber", "sourceDataProvider", {{"targetRightDataProvider", Given(bound)}})});
  EXPECT_EQ(Contents(large), "8 5 ");
  list->GetItem(0)->SetValue(6);
  Settle();
  EXPECT_EQ(Contents(large), "6 8 5 ");
  const std::vector<Ref<Int64>> held = list->Value();
  // The source becomes 6, 1, 9, 8, 5 with the old elements kept as the same objects. The 1 fails
  // the filter, and the 9 is appended even though it precedes 8 in the source.
  ShareElements(*list, {held[0], Int64::New(1), Int64::New(9), held[1], held[2]});
  Settle();
  EXPECT_EQ(Contents(large), "6 8 5 9 ") << "a passing arrival goes to the end";
  list->GetItem(1)->SetValue(7);
  Settle();
  EXPECT_EQ(Contents(large), "6 7 8 5 9 ") << "one that comes to pass goes after its source neighbour";
  // The first deletion takes out the 7; the 9 then moves to index 1 and goes with the second.
  list->DelItem(1);
  list->DelItem(1);
  Settle();
  EXPECT_EQ(Contents(large), "6 8 5 ");
  bound->SetValue(7);
  Settle();
  EXPECT_EQ(Contents(large), GetParam() ? "8 " : "6 8 5 ") << "only a listening query follows other data";
}

// One that comes to pass takes its place as the entries after that place leave, from the first on, and come back.
TEST_P(ListQueries, WhereMovesTheEntriesAfterAnInsertionInTheirOrder) {
  Ref<Int64> bound = Int64::New(4);
  Ptr<DataProvider> large = Query(
      "DDListWhere", "filters",
      std::vector<Any>{Selector("DDAssertNumber", "sourceDataProvider", {{"targetRightDataProvider", Given(bound)}})});
  std::string heard;
  const auto result = Cast<ICollection>(large->Value());
  result->OnItemAdd.Add(
      [&](Ptr<Object>, const Reference& key, const Reference& value) { heard += Format("+{0}:{1} ", key, value); });
  result->OnItemDeleted.Add(
      [&](Ptr<Object>, const Reference& key, const Reference& value) { heard += Format("-{0}:{1} ", key, value); });
  list->GetItem(0)->SetValue(6);
  Settle();
  // The result holds 8 and 5 when 6 has to go in front. Both deletions carry index 0, because 5
  // moves up once 8 is gone; then 6, 8 and 5 are added at 0, 1 and 2.
  EXPECT_EQ(heard, "-0:8 -0:5 +0:6 +1:8 +2:5 ");
}

TEST_P(ListQueries, TheCopiesOfElementsThatLeaveServeThoseThatArrive) {
  Ptr<DataProvider> doubled =
      Query("DDListSelect", "selector",
            Selector("DDCalcInt64MultiplicationForCustom", "sourceDataProvider", {{"targetValue", int64_t{2}}}));
  // Each round drops the first element and adds one, so after three rounds none of the original
  // objects is left and the list is 0, 1, 2.
  for (int64_t arriving : {0, 1, 2}) {
    list->DelItem(0);
    list->AddItem(Int64::New(arriving));
    Settle();
  }
  EXPECT_EQ(Contents(doubled), "0 2 4 ");
  const Ptr<SceneObject> copies = doubled->Owner()->FindChild("LinqRoot");
  // Three copies after six elements in all means that the copies of departed elements were used
  // again. A query that does not listen may have no root for copies at all, hence the null check.
  EXPECT_EQ(copies ? copies->ChildCount() : 0, GetParam() ? 3 : 0) << "one copy for each element in the list";
}

// Each query names itself, and whether the element was there at the start or arrived later, in the work it puts off.
TEST_P(ListQueries, PutOffCreationsAreTaggedByTheQueryAndTheirCause) {
  // The templates are built by functions, so that each query gets fresh ones on objects of their
  // own.
  const auto abs = [] { return Selector("DDAbsInt64", "dataProvider", {}); };
  const auto large = [] {
    return Selector("DDAssertNumber", "sourceDataProvider", {{"targetRightDataProvider", Given(Int64::New(4))}});
  };
  const std::tuple<const char*, const char*, std::function<Any()>> queries[] = {
      {"DDListSelect", "selector", abs},
      {"DDListWhere", "filters", [&] { return Any(std::vector<Any>{large()}); }},
      {"DDListSort", "comparers", [&] { return Any(std::vector<Any>{abs()}); }},
  };
  const auto waiting = [](std::string_view type, std::string_view cause) {
    return testing::Contains(testing::EndsWith(Format(" {0}.{1}", type, cause)));
  };
  for (const auto& [type, field, templates] : queries) {
    SCOPED_TRACE(type);
    const Ptr<DataProvider> query =
        AddBound(type, {{"dataProvider", source}, {field, templates()}, {"listeningFilter", GetParam()}});
    query->Value();
    // One that does not listen puts off only the arrivals.
    if (GetParam()) {
      EXPECT_THAT(ThreadManager::Instance()->Waiting(), waiting(type, "Initialize"));
    } else {
      EXPECT_THAT(ThreadManager::Instance()->Waiting(), testing::Not(waiting(type, "Initialize")));
    }
    Settle();
    list->AddItem(Int64::New(9));
    // One step is enough for the arrival to be heard, but unlike `Settle` it leaves the work that
    // was put off still waiting to be seen.
    Step();
    EXPECT_THAT(ThreadManager::Instance()->Waiting(), waiting(type, "OnItemAdd"));
    Settle();
    // Taking the 9 out again lets the next query in the table start from the same three elements.
    list->DelItem(list->Count() - 1);
    Settle();
  }
}

TEST_P(ListQueries, OnlyAListeningQueryRefusesATemplateOnItsOwnObject) {
  // A listening query copies its templates under its own object: a template there would be copied with the copies.
  Ptr<DataProvider> doubled =
      Selector("DDCalcInt64MultiplicationForCustom", "sourceDataProvider", {{"targetValue", int64_t{2}}});
  Ptr<DataProvider> query =
      AddBound("DDListSelect", {{"dataProvider", source}, {"selector", doubled}, {"listeningFilter", GetParam()}},
               doubled->Owner());
  if (GetParam()) {
    // The refusal comes at the first read, not when the query is bound, so only `Value` is
    // wrapped.
    EXPECT_THAT([&] { query->Value(); }, testing::ThrowsMessage<Error>(testing::HasSubstr("on an object of its own")));
  } else {
    query->Value();
    Settle();
    EXPECT_EQ(Contents(query), "6 16 10 ");
  }
}

TEST_P(ListQueries, SortComparesFlagsThenWholeKeys) {
  Ptr<DataProvider> identity = Selector("DDAbsInt64", "dataProvider", {});
  Ptr<SceneObject> test = SceneObject::Create("isEight");
  // `isEight` refers to `identity`, so the object of the one is hung under the object of the other
  // and both form a single tree.
  identity->Owner()->SetParent(test);
  Ptr<DataProvider> isEight =
      AddBound("DDListLinqForPredicate", {{"dataProvider", Given(Int64::New(8))}, {"predicate", identity}}, test);
  Ptr<DataProvider> sorted =
      Query("DDListSort", "comparers", std::vector<Any>{isEight, Selector("DDAbsInt64", "dataProvider", {})});
  // The flag outranks the number: 8 is the only element to pass the test and comes first, then 3
  // and 5 follow by size.
  EXPECT_EQ(Contents(sorted), "8 3 5 ");
  // The low 32 bits of this number are all zero, so a key cut to 32 bits would sort it ahead of 5
  // and 6 instead of last.
  list->AddItem(Int64::New(int64_t{1} << 32));
  list->AddItem(Int64::New(5));
  list->GetItem(0)->SetValue(6);
  Settle();
  // The source holds 5 twice, but an arrival equal to an element already held is not added, so it
  // shows once.
  EXPECT_EQ(Contents(sorted), "8 5 6 4294967296 ");
  list->DelItem(1);
  Settle();
  EXPECT_EQ(Contents(sorted), "5 6 4294967296 ") << "the first in order leaves with its element";
}

// An empty slot of the source is an element as any other: the sorted list holds it once.
TEST_P(ListQueries, SortKeepsAnEmptySlotOfItsSource) {
  list->AddItem(nullptr);
  Ptr<DataProvider> sorted =
      Query("DDListSort", "comparers", std::vector<Any>{Selector("DDAbsInt64", "dataProvider", {})});
  // The count is checked apart from the text, where an empty slot is no more than a space.
  EXPECT_EQ(Cast<ICollection>(sorted->Value())->Count(), 4);
  EXPECT_EQ(Contents(sorted), " 3 5 8 ") << "with no key, it comes first";
}

// An element that changes rewrites its own entry alone: the entries after it are not taken out and put back.
TEST_P(ListQueries, SelectRewritesOnlyTheEntryOfAChangedElement) {
  Ptr<DataProvider> doubled =
      Query("DDListSelect", "selector",
            Selector("DDCalcInt64MultiplicationForCustom", "sourceDataProvider", {{"targetValue", int64_t{2}}}));
  std::string heard;
  const auto result = Cast<ICollection>(doubled->Value());
  result->OnItemAdd.Add(
      [&](Ptr<Object>, const Reference& key, const Reference& value) { heard += Format("+{0}:{1} ", key, value); });
  result->OnItemDeleted.Add(
      [&](Ptr<Object>, const Reference& key, const Reference& value) { heard += Format("-{0}:{1} ", key, value); });
  // The middle element changes from 8 to 9, so an entry exists after it that would be heard if it
  // were moved.
  list->GetItem(1)->SetValue(9);
  Settle();
  EXPECT_EQ(Contents(doubled), "6 18 10 ");
  // Listening, the element's copy brings its value object up to date, which stays in its place.
  EXPECT_EQ(heard, GetParam() ? "" : "-1:16 +1:18 ");
}

// Listeners of a sorted list hear every sort, even one that moves nothing: for a change of an element or of its key,
// and for an arrival that is added. A deletion alone, or an arrival equal to an element held, is no reason to sort.
TEST_P(ListQueries, SortIsHeardWheneverItSortsButNotForADeletion) {
  Ptr<DataProvider> sorted =
      Query("DDListSort", "comparers", std::vector<Any>{Selector("DDAbsInt64", "dataProvider", {})});
  EXPECT_EQ(Contents(sorted), "3 5 8 ");
  int heard = 0;
  sorted->Value()->OnValueChanged.Add([&](Ptr<Object>, const Reference&, const Reference&) { ++heard; });
  // Resets the counter, makes the edit and settles, so each result counts only the notices caused
  // by that edit.
  const auto changes = [&](const std::function<void()>& edit) {
    heard = 0;
    edit();
    Settle();
    return heard;
  };
  // Listening, the element and then its copy's value change, in batches of their own.
  EXPECT_GT(changes([&] { list->GetItem(2)->SetValue(6); }), 0) << "a key that changes, with the order as it was";
  EXPECT_EQ(Contents(sorted), "3 6 8 ");
  EXPECT_EQ(changes([&] { list->DelItem(0); }), 1) << "the deletion's own, and no sort";
  EXPECT_EQ(changes([&] { list->AddItem(Int64::New(8)); }), 0) << "an element equal to one held is not added";
  EXPECT_EQ(changes([&] { list->AddItem(Int64::New(9)); }), 2) << "the addition's own, then the sort";
  // The source now holds 8, 6, 8, 9, and the repeated 8 is absent from the result.
  EXPECT_EQ(Contents(sorted), "6 8 9 ");
}

}  // namespace
}  // namespace binding
