/*
 * Checks the decorators and providers that derive one list, flag or number from other lists. A
 * test wraps its source lists with Given, builds the node under test, then edits the sources or
 * their elements and calls Step before reading again, since changes are taken up with the frame.
 * Results are compared as text through Shown, where order matters. Where dependants hold a result
 * by identity, Same tells whether a change edited the existing list or replaced it, and both
 * outcomes are pinned for different decorators.
 */
#include "orvanta/resource/resource.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using ListDecorators = BindingTest;

Ref<List<Int64>> Numbers(std::initializer_list<int64_t> values) {
  Ref<List<Int64>> list = List<Int64>::New();
  for (const int64_t value : values) list->AddItem(Int64::New(value));
  return list;
}
Ref<List<Boolean>> Flags(std::initializer_list<bool> values) {
  Ref<List<Boolean>> list = List<Boolean>::New();
  for (const bool value : values) list->AddItem(Boolean::New(value));
  return list;
}
// A bare name such as DDListDeduplicate gets the common decorator namespace in front; a name with
// a dot in it is taken as complete. Types from other namespaces must therefore be passed in full.
Ptr<DataProvider> Node(std::string_view type, FieldValues fields) {
  return AddBound(type.find('.') == std::string_view::npos ? "Project.Tarnwick.DataDecorator." + std::string(type)
                                                           : std::string(type),
                  fields);
}
// Recurses into nested lists, so a list of lists reads as [[0, 1], [2]]. A value that is no list
// goes to ToText unchanged.
std::string Text(Ptr<Object> value) {
  const Ptr<ICollectionList> list = As<ICollectionList>(value);
  if (!list) return ToText(value);
  std::string text;
  for (const Ref<Object>& element : *list) text += (text.empty() ? "" : ", ") + Text(element);
  return "[" + text + "]";
}
// Having no value reads as "none", which keeps it apart from an empty list, shown as "[]".
std::string Shown(Ptr<DataProvider> node) { return node->Value() ? Text(node->Value()) : "none"; }
// Wraps each list in a provider of its own, so the node under test sees as many sources as there
// are lists.
std::vector<Any> Sources(std::vector<Ref<List<Int64>>> lists) {
  std::vector<Any> sources;
  for (const auto& list : lists) sources.push_back(Given(list));
  return sources;
}

// The doubled 3 in a and the doubled 2 in c count once in the result. Its order is the one b holds
// them in; a and c both have 3 before 2.
TEST_F(ListDecorators, AnIntersectionFollowsItsListsOneChangeAtATime) {
  const auto a = Numbers({3, 1, 3, 2}), b = Numbers({2, 3, 5}), c = Numbers({3, 2, 2});
  Ptr<DataProvider> both = Node("DDListIntersectionForInt64", {{"dpLists", Sources({a, b, c})}});
  EXPECT_EQ(Shown(both), "[2, 3]");
  // Held until the end of the edits to show that one list object is updated throughout and never
  // swapped for another.
  const Ref<Object> result = both->Value();

  // c goes from [3, 2, 2] to [3, 2], so 2 is still in all three lists. The next deletion takes its
  // last 2, and only then does 2 leave the result.
  c->DelItem(1);  // one of two 2s
  Step();
  EXPECT_EQ(Shown(both), "[2, 3]");
  c->DelItem(1);
  Step();
  EXPECT_EQ(Shown(both), "[3]");

  // An element added later is watched like the others.
  const Ref<Int64> added = Int64::New(9);
  c->AddItem(added);
  Step();
  // The element joined c as 9 and becomes 1 afterwards. If the decorator watched just the elements
  // present at the start, it would still count a 9 and miss that a, b and c now share 1.
  added->SetValue(1);
  b->AddItem(Int64::New(1));
  Step();
  EXPECT_EQ(Shown(both), "[3, 1]");
  // This was the one 1 in a. Changing it to 7 must take the old value out of the count for a, or 1
  // would stay in the result.
  Cast<Int64>(a->GetItem(1))->SetValue(7);
  Step();
  EXPECT_EQ(Shown(both), "[3]");
  EXPECT_TRUE(Same(both->Value(), result));

  // A single list is reduced to its distinct values, one empty list empties the result, and no
  // lists at all give an empty list and not a missing value.
  const std::pair<std::vector<Ref<List<Int64>>>, std::string> cases[] = {
      {{Numbers({4, 4, 6})}, "[4, 6]"},
      {{Numbers({}), Numbers({1})}, "[]"},
      {{}, "[]"},
  };
  for (const auto& [lists, expected] : cases) {
    EXPECT_EQ(Shown(Node("DDListIntersectionForInt64", {{"dpLists", Sources(lists)}})), expected);
  }
  // The same provider stands in two places. It has to satisfy both, so that [1, 2] meets itself in
  // full.
  const Any same = Given(Numbers({1, 2}));
  EXPECT_EQ(Shown(Node("DDListIntersectionForInt64", {{"dpLists", std::vector<Any>{same, same}}})), "[1, 2]");
  // A source whose value is not a list leaves the node without any value, which differs from the
  // empty result above.
  EXPECT_EQ(Shown(Node("DDListIntersectionForInt64", {{"dpLists", std::vector<Any>{Given(Int64::New(1))}}})), "none");
}

// Each change leaves the intersection as one made anew from the lists would be, whatever order each keeps.
TEST_F(ListDecorators, AnIntersectionCountsEachListApart) {
  // A value belongs to the result when all three lists hold it, however often each does. The two
  // 1s in a must not make up for a list that has none.
  const auto a = Numbers({1, 1, 2}), b = Numbers({1, 2}), c = Numbers({1});
  Ptr<DataProvider> kept = Node("DDListIntersectionForInt64", {{"dpLists", Sources({a, b, c})}});
  // Sorting takes order out of the comparison, because a result updated step by step may hold its
  // values in another order than one built anew.
  const auto sorted = [](Ptr<DataProvider> node) {
    std::vector<int64_t> values;
    for (const Ref<Object>& element : *Cast<ICollectionList>(node->Value()))
      values.push_back(Cast<Int64>(element)->Value());
    std::ranges::sort(values);
    return values;
  };
  // One object that will sit in both a and b, so that a single SetValue has to be counted for two
  // lists at once.
  const Ref<Int64> shared = Int64::New(7);
  const std::pair<std::function<void()>, std::vector<int64_t>> steps[] = {
      {[] {}, {1}},  // 2 is in two lists only
      {[&] { c->AddItem(Int64::New(2)); }, {1, 2}},
      {[&] { a->DelItem(0); }, {1, 2}},  // the other 1 of the list stays
      {[&] { a->DelItem(0); }, {2}},
      {[&] {
         // With 7 now in a and b but not in c, the result must stay {2}: being the same object in
         // both lists does not count as a third.
         a->AddItem(shared);
         b->AddItem(shared);
       },
       {2}},  // one element in two lists
      {[&] { c->AddItem(Int64::New(7)); }, {2, 7}},
      {[&] { shared->SetValue(8); }, {2}},
      {[&] { Cast<Int64>(c->GetItem(2))->SetValue(8); }, {2, 8}},
      {[&] { b->DelItem(2); }, {2}},
      {[&] {
         // The step before removed the shared 8 from b, leaving [1, 2]. Two new 8s bring the value
         // back, and it must appear once in the result although b now holds it twice.
         b->AddItem(Int64::New(8));
         b->AddItem(Int64::New(8));
       },
       {2, 8}},
  };
  // The steps build on each other and share the three lists, so their order is part of the test.
  // After step 6, for example, a and b hold 8 while c still holds 7, and step 7 mends that by
  // changing c.
  for (size_t step = 0; step < std::size(steps); ++step) {
    steps[step].first();
    Step();
    EXPECT_EQ(sorted(kept), steps[step].second) << "after step " << step;
    // A second node built from the same lists serves as the reference, so drift in the running
    // counts shows even where the hand-written expectation would miss it.
    EXPECT_EQ(sorted(kept), sorted(Node("DDListIntersectionForInt64", {{"dpLists", Sources({a, b, c})}})))
        << "after step " << step;
  }
}

// An element that has left every list is no longer kept, whatever the intersection held of it.
TEST_F(ListDecorators, AnIntersectionLetsGoOfAnElementDeletedFromItsLists) {
  const auto a = Numbers({1, 2}), b = Numbers({1});
  Ptr<DataProvider> both = Node("DDListIntersectionForInt64", {{"dpLists", Sources({a, b})}});
  EXPECT_EQ(Shown(both), "[1]");
  // This 2 is in a alone and never reached the result, yet the intersection has to watch it to
  // notice a change of value. The weak reference expires only if that hold is dropped as well.
  const Weak<Object> deleted = a->GetItem(1);
  a->DelItem(1);
  Step();
  EXPECT_FALSE(deleted);
  EXPECT_EQ(Shown(both), "[1]");
}

// What is destroyed keeps no list alive: a source's next list is all that remains of it.
TEST_F(ListDecorators, ADestroyedIntersectionLetsGoOfItsLists) {
  const Ptr<binding::GivenProvider> source = Given(Numbers({1}));
  const Weak<Object> first = source->Value();
  // The strong reference keeps the component object itself in memory past DestroyNow. The list
  // must then be released by the act of destroying, not by the object being freed.
  const Ref<DataProvider> both(Node("DDListIntersectionForInt64", {{"dpLists", std::vector<Any>{source}}}).Get());
  EXPECT_EQ(Shown(both), "[1]");
  DestroyNow(both->Owner());
  // Giving the source another list drops the source's own hold on the first one. If the weak
  // reference were still set after this, the destroyed node would be what keeps it.
  source->Give(Numbers({2}));
  EXPECT_FALSE(first);
}

TEST_F(ListDecorators, FiltersKeepTheSourcesOwnElements) {
  const auto source = Numbers({5, 7, 5});
  Ptr<DataProvider> distinct = Node("DDListDeduplicate", {{"dpSourceList", Given(source)}});
  EXPECT_EQ(Shown(distinct), "[5, 7]");
  // The result holds the very element of the source, not a copy with an equal value, so dependants
  // can go on watching it.
  EXPECT_TRUE(Same(Cast<ICollectionList>(distinct->Value())->GetItem(0), source->GetItem(0)));
  Cast<Int64>(source->GetItem(2))->SetValue(8);
  Step();
  EXPECT_EQ(Shown(distinct), "[5, 7, 8]");
  // The source becomes [5, 7, 7] and, with its first element deleted, [7, 7]. Both changes fall
  // into one frame, and the answer must reflect the two together.
  Cast<Int64>(source->GetItem(2))->SetValue(7);
  source->DelItem(0);
  Step();
  EXPECT_EQ(Shown(distinct), "[7]");

  const auto target = Numbers({2});
  // Removal goes by value and takes all matches: the single 2 in the target removes both 2s from
  // [1, 2, 2, 3].
  Ptr<DataProvider> rest = Node(
      "DDListRemoveByList", {{"dataProvider", Given(Numbers({1, 2, 2, 3}))}, {"targetDataProvider", Given(target)}});
  EXPECT_EQ(Shown(rest), "[1, 3]");
  target->AddItem(Int64::New(3));
  Step();
  EXPECT_EQ(Shown(rest), "[1]");

  // There are two conditions for three elements. An element without a condition at its index is
  // left out, so 12 is missing here until a third condition is added.
  const auto conditions = Flags({true, false});
  const auto xyz = Numbers({10, 11, 12});
  Ptr<DataProvider> where = Node("Tarnwick.DataDecorator.DDWhereList",
                                 {{"dpSourceList", Given(xyz)}, {"dpConditionList", Given(conditions)}});
  EXPECT_EQ(Shown(where), "[10]");
  conditions->AddItem(Boolean::New(true));
  Cast<Boolean>(conditions->GetItem(1))->SetValue(true);
  Step();
  EXPECT_EQ(Shown(where), "[10, 11, 12]");
  // The filtered list has the element type of its source and is not a list of plain objects, which
  // matters to dependants that ask for List<Int64>.
  EXPECT_EQ(where->Value()->GetTypeInfo(), TypeOf<List<Int64>>());
}

// Removing by list empties its own list and fills it again: a list shown by it hears every element go and come back.
TEST_F(ListDecorators, RemovalByListRefillsTheSameList) {
  const auto target = Numbers({2});
  Ptr<DataProvider> rest =
      Node("DDListRemoveByList", {{"dataProvider", Given(Numbers({1, 2, 3}))}, {"targetDataProvider", Given(target)}});
  const Ref<Object> result = rest->Value();
  const Ptr<ICollectionList> list = Cast<ICollectionList>(result);
  // Strong references to the elements 1 and 3 keep them alive through the refill, so the identity
  // check at the end compares with a live object.
  std::vector<Ref<Object>> kept{list->GetItem(0), list->GetItem(1)};
  int added = 0, deleted = 0;
  list->OnItemAdd.Add([&](Ptr<Object>, const Reference&, const Reference&) { ++added; });
  list->OnItemDeleted.Add([&](Ptr<Object>, const Reference&, const Reference&) { ++deleted; });
  // Now just 1 remains. Emptying [1, 3] gives two deletions and refilling gives one addition; an
  // update that took out 3 alone would give one and none.
  target->AddItem(Int64::New(3));
  Step();
  EXPECT_TRUE(Same(rest->Value(), result));
  EXPECT_EQ(Shown(rest), "[1]");
  EXPECT_EQ(deleted, 2) << "both elements are taken out";
  EXPECT_EQ(added, 1) << "the one that stays comes back";
  EXPECT_TRUE(Same(list->GetItem(0), kept[0])) << "as the source's own element";
}

// Dependants hold these lists by identity: a change that can reorder or drop an element makes a new one.
TEST_F(ListDecorators, FiltersRebuildWhereAChangeCanDropAnElement) {
  const auto source = Numbers({5, 7, 5});
  Ptr<DataProvider> distinct = Node("DDListDeduplicate", {{"dpSourceList", Given(source)}});
  const Ref<Object> first = distinct->Value();
  // 8 is new to the result, so appending it cannot disturb [5, 7] and the existing list may be
  // kept.
  Cast<Int64>(source->GetItem(2))->SetValue(8);  // a value not kept yet joins the end
  Step();
  EXPECT_TRUE(Same(distinct->Value(), first));
  EXPECT_EQ(Shown(distinct), "[5, 7, 8]");
  // Going from 8 back to 7 makes the element a duplicate that has to leave the result, and here
  // that means a new list object.
  Cast<Int64>(source->GetItem(2))->SetValue(7);
  Step();
  const Ref<Object> second = distinct->Value();
  EXPECT_FALSE(Same(second, first));
  EXPECT_EQ(Shown(distinct), "[5, 7]");
  // Adding to the source makes a new list too, even though the 9 merely joins the end; keeping the
  // list is limited to an element changing its value.
  source->AddItem(Int64::New(9));
  Step();
  EXPECT_FALSE(Same(distinct->Value(), second));
  EXPECT_EQ(Shown(distinct), "[5, 7, 9]");

  const auto conditions = Flags({true, false});
  Ptr<DataProvider> where = Node("Tarnwick.DataDecorator.DDWhereList",
                                 {{"dpSourceList", Given(Numbers({10, 11}))}, {"dpConditionList", Given(conditions)}});
  const Ref<Object> before = where->Value();
  // Turning a condition on also replaces the list, so a dependant must take the node's value
  // afresh and not hold on to the earlier one.
  Cast<Boolean>(conditions->GetItem(1))->SetValue(true);
  Step();
  EXPECT_FALSE(Same(where->Value(), before));
  EXPECT_EQ(Shown(where), "[10, 11]");
}

TEST_F(ListDecorators, ASplitCutsIntoPartsOfTheLength) {
  // Elements are numbered from 0, so the expected parts show directly which index went where.
  const auto list = [](int count) {
    Ref<List<Object>> made = List<Object>::New();
    for (int i = 0; i < count; ++i) made->AddItem(Int64::New(i));
    return made;
  };
  // With length 2, five elements leave a short last part. An empty source yields one empty part,
  // [[]], and not an empty list of parts.
  const std::pair<int, std::string> cases[] = {{0, "[[]]"}, {4, "[[0, 1], [2, 3]]"}, {5, "[[0, 1], [2, 3], [4]]"}};
  for (const auto& [count, expected] : cases) {
    EXPECT_EQ(Shown(Node("DDListByListSplit",
                         {{"dataProvider", Given(list(count))}, {"lengthListProvider", Given(Int64::New(2))}})),
              expected);
  }
  const auto growing = list(2);
  const Ref<Int64> length = Int64::New(2);
  Ptr<DataProvider> split =
      Node("DDListByListSplit", {{"dataProvider", Given(growing)}, {"lengthListProvider", Given(length)}});
  // The new element does not fit into the full part [0, 1] and opens a second one.
  growing->AddItem(Int64::New(2));
  Step();
  EXPECT_EQ(Shown(split), "[[0, 1], [2]]");
  // Deleting the first element moves the later ones across the cut: [1, 2] now fills a single
  // part, where removing 0 in place would leave [[1], [2]].
  growing->DelItem(0);
  Step();
  EXPECT_EQ(Shown(split), "[[1, 2]]");
  // A length of 3 in force would give [[1, 2, 3]]. The expected cut still follows the 2 that was
  // read before.
  length->SetValue(3);
  growing->AddItem(Int64::New(3));
  Step();
  EXPECT_EQ(Shown(split), "[[1, 2], [3]]") << "the length is read when the list is split, not as it changes";
}

TEST_F(ListDecorators, ContainmentAndMapValues) {
  const auto searched = Numbers({1, 2, 3});
  const auto contains = [&](Ref<List<Int64>> wanted, Ref<List<Int64>> in) {
    return Shown(Node("DDListContainsAll", {{"dataProvider", Given(in)}, {"subListProvider", Given(wanted)}}));
  };
  EXPECT_EQ(contains(Numbers({3, 1}), searched), "True");
  EXPECT_EQ(contains(Numbers({1, 4}), searched), "False");
  EXPECT_EQ(contains(Numbers({}), searched), "True");
  // Repeats need not be matched one for one: a single 1 in the searched list answers for both
  // wanted ones. The next case fails because three values are wanted from a list of two, so the
  // wanted list may not be longer than the searched one.
  EXPECT_EQ(contains(Numbers({1, 1}), Numbers({1, 2})), "True");
  EXPECT_EQ(contains(Numbers({1, 1, 1}), Numbers({1, 2})), "False");

  const auto wanted = Numbers({4});
  Ptr<DataProvider> all =
      Node("DDListContainsAll", {{"dataProvider", Given(searched)}, {"subListProvider", Given(wanted)}});
  // The change is made inside an element of the wanted list, with neither list gaining or losing
  // anything, and the answer must still be worked out again.
  Cast<Int64>(wanted->GetItem(0))->SetValue(3);
  Step();
  EXPECT_EQ(Shown(all), "True");

  Ref<Dictionary<int64_t, Int64>> map = Dictionary<int64_t, Int64>::New();
  map->SetItem(1, Int64::New(3));
  map->SetItem(2, Int64::New(4));
  Ptr<DataProvider> sum = Node("Tarnwick.DataDecorator.DDMapValueSumForInt64", {{"dataProvider", Given(map)}});
  Ptr<DataProvider> values = Node("Tarnwick.DataDecorator.DDMapValueToList", {{"dataProvider", Given(map)}});
  EXPECT_EQ(Shown(sum), "7");
  // The sum follows a value changed in place, 3 + 10 = 13, and then entries removed and added
  // within one frame, 10 + 1 = 11.
  map->GetItem(2)->SetValue(10);
  Step();
  EXPECT_EQ(Shown(sum), "13");
  map->DelItem(1);
  map->SetItem(3, Int64::New(1));
  Step();
  EXPECT_EQ(Shown(sum), "11");
  EXPECT_EQ(Shown(values), "[10, 1]");
}

TEST_F(ListDecorators, ResourceTidsFollowTheirList) {
  Ref<List<Resource>> stacks = List<Resource>::New();
  for (const int64_t tid : {5, 7, 5}) stacks->AddItem(Resource::New(0, tid, 1));
  // Scenes name it among the providers of what lies outside the logic data.
  Ptr<DataProvider> tids =
      Node("Project.Tarnwick.DataRendering.DataProvider.DDExtractResourcesTid", {{"dataProvider", Given(stacks)}});
  EXPECT_EQ(Shown(tids), "[5, 7, 5]");
  // Removing the last stack, of tid 5, takes the first 5 out of the tids. The tids are matched by
  // value and not by index, so their order can come to differ from that of the stacks.
  stacks->DelItem(2);
  Step();
  EXPECT_EQ(Shown(tids), "[7, 5]");
  stacks->AddItem(Resource::New(0, 9, 1));
  Step();
  EXPECT_EQ(Shown(tids), "[7, 5, 9]");
}

// Every change of the list answers with a new flag, which its dependants take up as a rebuild.
TEST_F(ListDecorators, ATypeInAListIsAskedAfreshAtEachChange) {
  InstallGameContent(R"(
table ResourceTable
  20  type=[5]
  30  type=[6]
)");
  Ref<List<Resource>> stacks = List<Resource>::New();
  // Resource 30 has type 6, so the list starts without a match for the wanted type 5; resource 20,
  // added below, supplies it.
  stacks->AddItem(Resource::New(0, 30, 1));
  Ptr<DataProvider> holds =
      Node("DDListContainsSpecificTypeResource", {{"dpResList", Given(stacks)}, {"resourceType", int64_t{5}}});
  EXPECT_EQ(Shown(holds), "False");
  const Ref<Object> before = holds->Value();
  stacks->AddItem(Resource::New(0, 20, 1));
  Step();
  EXPECT_EQ(Shown(holds), "True");
  EXPECT_FALSE(Same(holds->Value(), before));
}

TEST_F(ListDecorators, ListProviders) {
  // Each value equals its index, so a slice shows the bounds that produced it.
  const auto letters = Numbers({0, 1, 2, 3, 4});
  const auto range = [&](Any lower, Any upper) {
    return Shown(AddBound("Project.Runtime.Tarnwick.DataRendering.DataProvider.DPListSubsetRangeByDataProvider",
                          {{"srcListProvider", Given(letters)}, {"lowerProvider", lower}, {"upperProvider", upper}}));
  };
  const auto I = [](int64_t value) -> Any { return Given(Int64::New(value)); };
  // The lower bound is included and the upper one is not: 1 to 3 gives [1, 2]. A null bound leaves
  // that side open, bounds outside the list are cut to it (-2 to 2 gives [0, 1]), and a lower
  // bound above the upper gives an empty list.
  const std::pair<std::string, std::string> cases[] = {
      {range(I(1), I(3)), "[1, 2]"},  {range(nullptr, nullptr), "[0, 1, 2, 3, 4]"}, {range(I(4), nullptr), "[4]"},
      {range(I(5), nullptr), "[]"},   {range(nullptr, I(10)), "[0, 1, 2, 3, 4]"},   {range(I(3), I(1)), "[]"},
      {range(I(-2), I(2)), "[0, 1]"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;

  // A change of the list or of a bound makes a new slice.
  const Ref<Int64> upper = Int64::New(2);
  Ptr<DataProvider> slice =
      AddBound("Project.Runtime.Tarnwick.DataRendering.DataProvider.DPListSubsetRangeByDataProvider",
               {{"srcListProvider", Given(letters)}, {"upperProvider", Given(upper)}});
  Ref<Object> before = slice->Value();
  upper->SetValue(3);
  Step();
  EXPECT_EQ(Shown(slice), "[0, 1, 2]");
  EXPECT_FALSE(Same(slice->Value(), before));
  before = slice->Value();
  // The bounds are positions, not elements. With 0 gone, the first three positions hold 1, 2 and
  // 3, so an element from beyond the old slice moves in.
  letters->DelItem(0);
  Step();
  EXPECT_EQ(Shown(slice), "[1, 2, 3]");
  EXPECT_FALSE(Same(slice->Value(), before));

  const auto source = Numbers({7, 8, 9});
  Ptr<DataProvider> last = AddBound("Project.Runtime.Tarnwick.DataRendering.DataProvider.DPListElementByLast",
                                    {{"dataProvider", Given(source)}});
  // This provider is fed by another provider and not by a list: it reports the position, within
  // its list, of the element that the other one currently points at.
  const Ptr<DataProvider> index =
      AddBound("Tarnwick.DataProvider.DPListElementIndex", {{"dataProvider", Ptr<DataProvider>(last)}});
  EXPECT_EQ(Shown(last), "9");
  EXPECT_EQ(Shown(index), "2");
  source->AddItem(Int64::New(10));
  Step();
  EXPECT_EQ(Shown(last), "10");
  EXPECT_EQ(Shown(index), "3") << "a new last";
  source->DelItem(0);
  Step();
  EXPECT_EQ(Shown(last), "10");
  EXPECT_EQ(Shown(index), "2") << "moved by an element before it";
  source->DelItem(2);
  Step();
  EXPECT_EQ(Shown(last), "9");
  // An emptied list has no last element, so the provider loses its value; it must not keep showing
  // the deleted 9.
  source->Clear();
  Step();
  EXPECT_EQ(Shown(last), "none");

  // The list class is named as module, a bar, then the full type name including its element type.
  Ptr<DataProvider> made =
      AddBound("Project.Runtime.Tarnwick.DataRendering.DataProvider.DPListByDataProviders",
               {{"typeName", std::string("Orvanta|Orvanta.DataStructure.List<Orvanta.DataStructure.Int64>")},
                {"dataProviders", std::vector<Any>{I(1), I(2), I(3)}}});
  EXPECT_EQ(Shown(made), "[1, 2, 3]");

  // Without its module the name names nothing, so nothing is built.
  made = AddBound("Project.Runtime.Tarnwick.DataRendering.DataProvider.DPListByDataProviders",
                  {{"typeName", std::string("Orvanta.DataStructure.List<Orvanta.DataStructure.Int64>")},
                   {"dataProviders", std::vector<Any>{I(1)}}});
  // With no class to go by, the node reports the general Object type, has no value and logs an
  // error, and it does so without throwing.
  EXPECT_EQ(&made->Type(), &TypeOf<Object>());
  EXPECT_EQ(Shown(made), "none");
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("names no list class")));
}

}  // namespace
}  // namespace project
