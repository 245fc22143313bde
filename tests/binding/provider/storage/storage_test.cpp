/*
 * Checks where storage and constant providers keep their values and whom they write to. Storages
 * are written through calls such as SetValue or SetContent and read back from Value; a scalar
 * storage copies into an object of its own, whereas the collections share the elements they are
 * given. Scalar, colour and vector constants take their configured value back after a Step, and
 * the list of fresh elements follows its count. Identity checks matter as much as the numbers,
 * since writing into a shared element would alter its source.
 */
#include "binding/provider/storage/storage.h"
#include "binding/common.h"

#include "binding/provider/provider_test.h"

namespace binding {
namespace {

using StorageTest = BindingTest;

TEST_F(StorageTest, CopiesIntoItsOwnObjectAndKeepsItWithoutDependents) {
  auto storage = AddBound<DPStorage>("DPStorageForInt64");
  const Ref<Object> own = storage->Value();
  // All 64 bits set, read as a signed number, give -1: an unsigned value is taken over by its bits
  // and not refused.
  storage->SetValue(~uint64_t{0});
  EXPECT_EQ(Shown<Int64>(storage), -1);
  storage->SetValue(Int64::New(7));
  EXPECT_THROW(storage->SetValue(true), CastError);
  EXPECT_THROW(storage->SetValue(String::New("7")), CastError);

  auto reader = AddBound("DPReference", {{"dataProvider", storage}});
  reader->Value();
  DestroyNow(reader);
  Step();
  EXPECT_TRUE(Same(storage->Value(), own));
  EXPECT_EQ(Shown<Int64>(storage), 7);
  EXPECT_EQ(Shown<Color>(AddBound("DPStorageForColor")), (Rgba{1, 1, 1, 1}));
}

TEST_F(StorageTest, CollectionsHaveTheDeclaredClassAndShareTheirElements) {
  auto list =
      AddBound<DPStorageForList>("DPStorageForList", {{"typeName", "Orvanta|" + TypeOf<List<Int64>>().FullName()}});
  list->SetContent<List<Int64>>(Numbers{1, 2});
  list->Add(Int64::New(3));
  // From 1, 2, 3 the first Delete leaves 2, 3. Index 2 is then past the end, and that call changes
  // nothing.
  list->Delete(0);
  list->Delete(2);
  EXPECT_EQ(NumbersIn(list->Value()), (Numbers{2, 3}));
  for (const std::string& unresolved : {std::string("No|Such"), TypeOf<List<Int64>>().FullName()}) {
    EXPECT_TRUE(Is<List<Object>>(AddBound("DPStorageForList", {{"typeName", unresolved}})->Value())) << unresolved;
  }

  using Counts = Dictionary<int64_t, Int64>;
  auto map = AddBound<DPStorageForDictionary>("DPStorageForDictionary",
                                              {{"typeName", "orvanta|" + TypeOf<Counts>().FullName()}});
  auto first = Int64::New(1), second = Int64::New(2);
  map->SetValue(Int64::New(7), first);
  // The same key again swaps in the second object itself; writing 2 into the first would have
  // changed the caller's object.
  map->SetValue(Int64::New(7), second);
  EXPECT_TRUE(Same(Cast<Counts>(map->Value())->GetItem(7), second));
  EXPECT_EQ(first->Value(), 1);
}

TEST_F(StorageTest, CopyingACollectionAgainNeverWritesIntoTheSourcesElements) {
  auto source = NumberList({1, 2, 3});
  auto list = AddBound<DPStorage>("DPStorageForList");
  list->SetValue(source);
  source->DelItem(0);
  // The list still shares the elements 1, 2 and 3 with the source, which now holds 2, 3. Copying
  // value by value into them would turn the shared 2 into 3 and leave the source at 3, 3.
  list->SetBoxedValue(source);
  EXPECT_EQ(NumbersIn(source), (Numbers{2, 3}));
  EXPECT_THROW(list->SetValue(Int64::New(1)), CastError);
  EXPECT_EQ(NumbersIn(list->Value()), (Numbers{2, 3}));
  list->SetContent<List<Object>>(std::vector<Ref<Object>>{Int64::New(8), source->GetItem(0)});
  EXPECT_EQ(NumbersIn(list->Value()), (Numbers{8, 2}));
  EXPECT_EQ(NumbersIn(source), (Numbers{2, 3}));
  list->SetValue(Ptr<Object>());
  EXPECT_EQ(NumbersIn(list->Value()), Numbers{});

  using Counts = Dictionary<int64_t, Int64>;
  auto map = AddBound<DPStorage>("DPStorageForDictionary", {{"typeName", "orvanta|" + TypeOf<Counts>().FullName()}});
  auto mine = Counts::New(OrderedMap<int64_t, int64_t>{{7, 1}, {8, 1}}),
       yours = Counts::New(OrderedMap<int64_t, int64_t>{{7, 2}});
  map->SetValue(mine);
  map->SetValue(yours);
  EXPECT_EQ(mine->GetItem(7)->Value(), 1);
  EXPECT_EQ(Cast<Counts>(map->Value())->Keys(), Numbers{7});
  EXPECT_EQ(Cast<Counts>(map->Value())->GetItem(7)->Value(), 2);
}

TEST_F(StorageTest, AnyFollowsItsTargetUntilThatIsRecycled) {
  auto storage = AddBound<DPStorage>("DPStorageForAny");
  auto reader = AddBound("DPReference", {{"dataProvider", storage}});
  storage->SetValue(5);
  EXPECT_FALSE(reader->Value());

  auto first = Int64::New(1), second = Int64::New(2);
  storage->SetValue(first);
  storage->SetValue(second);
  // The storage has moved on to second, so the recycling of its former target must not clear it.
  first->Recycle();
  storage->SetValue(5);
  EXPECT_TRUE(Same(reader->Value(), second));
  EXPECT_EQ(second->Value(), 5);

  OnWorker([&] { second->Recycle(); });
  Settle();
  EXPECT_FALSE(reader->Value());
}

TEST_F(StorageTest, ScalarConstantsUndoWrites) {
  // NaN differs from itself under ==, so a plain comparison could not confirm that it was
  // restored; HoldsExactly is expected to accept it.
  for (double configured : {7.0, std::nan("")}) {
    auto constant = AddBound("DPDefaultForDouble", {{"value", configured}});
    Cast<Double>(constant->Value())->SetValue(9);
    Step();
    EXPECT_TRUE(Cast<Double>(constant->Value())->HoldsExactly(configured));
  }
}

/// Within single-precision rounding of its value, a colour or vector constant is left alone; the write-back compares
/// as the value objects do.
TEST_F(StorageTest, FloatVectorAndColourConstantsLetRoundingPass) {
  // Floats just above 0.5 lie about 6e-8 apart, so 0.5 + 1e-6 is a different number, and
  // HoldsExactly can show whether the constant wrote back.
  const Rgba configured{0.5f, 0.25f, 1, 1}, nearColour{0.5f + 1e-6f, 0.25f, 1, 1};
  auto colour = AddBound("DPDefaultForColor", {{"value", configured}});
  const Ref<Color> held = Cast<Color>(colour->Value());
  // Away and nearly back within one frame: the constant sees only where it ended.
  held->SetValue(Rgba{0, 0, 0, 1});
  held->SetValue(nearColour);
  Step();
  EXPECT_TRUE(held->HoldsExactly(nearColour)) << "not written back";
  held->SetValue(Rgba{0.5f, 0.25f, 1, 0.99f});
  Step();
  EXPECT_TRUE(held->HoldsExactly(configured));

  auto point = AddBound("DPDefaultForVector3", {{"value", Vec3{1, 2, 3}}});
  const Ref<Vector3> at = Cast<Vector3>(point->Value());
  at->SetValue(Vec3{0, 0, 0});
  at->SetValue(Vec3{1, 2, 3 + 5e-6f});
  Step();
  EXPECT_TRUE(at->HoldsExactly(Vec3{1, 2, 3 + 5e-6f}));
  at->SetValue(Vec3{1, 2, 3.001f});
  Step();
  EXPECT_TRUE(at->HoldsExactly(Vec3{1, 2, 3}));
}

TEST_F(StorageTest, ConstantDictionaryPairsOffWithoutWritingToItsSources) {
  auto a = Int64::New(1), b = Int64::New(2), c = Int64::New(3);
  // Keys and providers pair by position: 5 with a, 6 with b, 5 again with c. The fourth key, 8,
  // has no provider and is dropped, and the later pair for 5 replaces the object instead of
  // writing 3 into a.
  auto constant =
      AddBound("DPDefaultForDictionaryInt64",
               {{"keys", Numbers{5, 6, 5, 8}}, {"valueDataProviders", std::vector<Any>{Given(a), Given(b), Given(c)}}});
  auto map = Cast<Dictionary<int64_t, Object>>(constant->Value());
  EXPECT_EQ(map->Keys(), (Numbers{5, 6}));
  EXPECT_TRUE(Same(map->GetItem(5), c));
  EXPECT_EQ(a->Value(), 1);
}

TEST_F(StorageTest, FreshElementsFollowTheCount) {
  auto count = Int64::New(3);
  auto constant = AddBound("DPDefaultForListEmpty", {{"typeName", "orvanta|" + TypeOf<List<Int64>>().FullName()},
                                                     {"dataProvider", Given(count)}});
  Ptr<ICollectionList> list = Cast<ICollectionList>(constant->Value());
  list->GetItem(0)->SetValue(int64_t{4});
  // Shrinking to 1 keeps the element that holds 4, growing to 3 appends zeros behind it, and a
  // count of -2 acts as none at all.
  for (auto [length, expected] : {std::pair{1, Numbers{4}}, {3, {4, 0, 0}}, {-2, {}}}) {
    count->SetValue(length);
    Step();
    EXPECT_EQ(NumbersIn(list), expected);
  }
}

/// Each count of a frame is followed in turn: one that falls and rises again within a frame recycles the elements
/// above the low point and appends fresh ones.
TEST_F(StorageTest, FreshElementsFollowEachCountOfAFrameInTurn) {
  auto count = Int64::New(3);
  auto constant = AddBound("DPDefaultForListEmpty", {{"typeName", "orvanta|" + TypeOf<List<Int64>>().FullName()},
                                                     {"dataProvider", Given(count)}});
  Ptr<ICollectionList> list = Cast<ICollectionList>(constant->Value());
  const std::vector<Ref<Object>> before = list->Value();
  // Looking only at the last count, 3 again, would keep all three objects; following 1 first
  // leaves just the first of them.
  count->SetValue(1);
  count->SetValue(3);
  Step();
  const std::vector<Ref<Object>> after = list->Value();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_TRUE(Same(after[0], before[0]));
  EXPECT_FALSE(Same(after[1], before[1]));
  EXPECT_FALSE(Same(after[2], before[2]));
}

}  // namespace
}  // namespace binding
