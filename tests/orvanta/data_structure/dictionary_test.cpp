/*
 * Puts a typed Dictionary through changes, assignments, transactions and its untyped interface,
 * and checks contents, order, element identity and events. Listening adds to one line of text,
 * which Heard() takes: +4=40 for an item that came in, -1=11 for one that left, 10>11 for an
 * element's value, and "changed" for the dictionary or element as a whole. In a transaction the
 * real-time events come at once, while a rollback leaves the others unsaid. Elsewhere() runs a
 * call on another thread.
 */
#include "support/orvanta/transaction_fixture.h"

namespace orvanta {
namespace {

enum class Shelf : int32_t { Top = 1 };
DESCRIBE_ENUM(Shelf, "Test", Top);
enum class Drawer : int32_t { Upper = 1, Lower = 2 };

class DictionaryTest : public TransactionTest {
 protected:
  using Counts = Dictionary<int64_t, Int64>;
  using Pairs = std::vector<std::pair<int64_t, int64_t>>;

  DictionaryTest() { Listen(counts); }

  // The keys come in as 3, 1, 2, so the order of arrival differs from the sorted one and tests can
  // tell them apart.
  const Ref<Counts> counts = Registered(Counts::New(Pairs{{3, 30}, {1, 10}, {2, 20}}));
};

TEST_F(DictionaryTest, SetItemAddsCopiesOrDeletes) {
  const Ref<Int64> kept = counts->GetItem(1);
  EXPECT_FALSE(counts->SetItem(4, 40));
  EXPECT_EQ(Heard(), "+4=40 changed");
  // The new element's value is copied into the one already there, which stays in place and is
  // returned.
  EXPECT_TRUE(Same(counts->SetItem(1, Int64::New(11)), kept));
  EXPECT_TRUE(Same(counts->SetItem(1, 11), kept));
  EXPECT_EQ(Heard(), "changed changed");
  // Null as a value deletes the item and returns its element; deleting the key again returns none
  // and tells nothing.
  EXPECT_TRUE(Same(counts->SetItem(1, nullptr), kept));
  EXPECT_FALSE(counts->DelItem(1));
  EXPECT_EQ(Heard(), "-1=11 changed");
  EXPECT_THAT(counts->Keys(), testing::ElementsAre(3, 2, 4));

  counts->Clear();
  counts->Clear();
  EXPECT_EQ(Heard(), "-4=40 -2=20 -3=30 changed");
}

// A plain value goes into the element of its key, which keeps its identity, and the dictionary tells of a change each
// time. A new key gets the scalar that fits the value, widened exactly.
TEST_F(DictionaryTest, APlainValueIsWrittenIntoItsKeysElementOrMakesTheOneThatFits) {
  const Ref<Int64> ten = counts->GetItem(1);
  Listen(ten);
  EXPECT_TRUE(Same(counts->SetItem(1, int64_t{11}), ten));
  EXPECT_EQ(Heard(), "10>11 changed");
  EXPECT_TRUE(Same(counts->SetItem(1, int64_t{11}), ten));
  EXPECT_EQ(Heard(), "changed") << "an equal value: the element is still, the dictionary tells all the same";
  EXPECT_FALSE(counts->SetItem(4, uint8_t{255}) || counts->SetItem(5, int16_t{-1}) || counts->SetItem(6, int32_t{-1}));
  EXPECT_EQ(Contents(counts), "3=30 1=11 2=20 4=255 5=-1 6=-1");
  EXPECT_EQ(Heard(), "+4=255 changed +5=-1 changed +6=-1 changed");

  // In a dictionary of anything, a byte makes a Byte, a narrower integer an Int64 and a float a Double.
  const auto mixed = Dictionary<int64_t, Object>::New();
  mixed->SetItem(1, uint8_t{7});
  mixed->SetItem(2, int16_t{-2});
  mixed->SetItem(3, 0.1F);
  EXPECT_TRUE(As<Byte>(mixed->GetItem(1)));
  EXPECT_EQ(Cast<Int64>(mixed->GetItem(2))->Value(), -2);
  EXPECT_EQ(Cast<Double>(mixed->GetItem(3))->Value(), static_cast<double>(0.1F));
  Listen(mixed);
  EXPECT_THROW(mixed->SetItem(2, true), CastError);
  EXPECT_EQ(Heard(), "") << "an element of another class refuses the value, and nothing is told";
  EXPECT_EQ(Cast<Int64>(mixed->GetItem(2))->Value(), -2);

  // While another thread's transaction holds the dictionary, a new key is refused before its element is made, and a
  // key that is there still takes an equal value.
  int made = 0;
  const auto factory = [&](int64_t value) {
    ++made;
    return Int64::New(value);
  };
  manager->Start();
  counts->SetItem(7, 70);
  EXPECT_THROW(Elsewhere([&] { counts->SetItem(8, int64_t{80}, factory); }), Error);
  EXPECT_EQ(made, 0);
  EXPECT_NO_THROW(Elsewhere([&] { counts->SetItem(7, int64_t{70}, factory); }));
  manager->Commit(true);
  EXPECT_FALSE(counts->ContainsKey(8));
}

TEST_F(DictionaryTest, AnEnumeratorOfAnotherEnumerationOverTheSameIntegerKeepsItsBits) {
  const auto shelves = Dictionary<int64_t, Enum<Shelf>>::New();
  EXPECT_FALSE(shelves->SetItem(1, Drawer::Lower));
  const Ref<Enum<Shelf>> shelf = shelves->GetItem(1);
  // Shelf has no name for 2, yet the element holds it: Lower is carried over by number.
  EXPECT_EQ(shelf->Value(), static_cast<Shelf>(2));
  EXPECT_TRUE(Same(shelves->SetItem(1, Drawer::Upper), shelf));
  EXPECT_EQ(shelf->Value(), Shelf::Top);
}

TEST_F(DictionaryTest, ItemEventsComeInOrderAndAFailingHandlerSilencesTheRest) {
  const int32_t version = counts->EventVersion();
  counts->OnGenericItemAddRealTime.Add([&](Ptr<Object>, int64_t key, const Ref<Int64>&) {
    if (key == 5) throw Error("handler");
    heard.push_back("now");
  });
  counts->OnGenericItemAdd.Add(
      [&](Ptr<Object>, int64_t, const Ref<Int64>& each) { heard.push_back(each->ToString()); });
  const Subscription global =
      Object::OnGlobalItemAdd.Subscribe([&](Ptr<Object>, int32_t number, const Reference&, const Reference&) {
        heard.push_back(ToText(number - version));
      });

  // The order follows the kind of event and not who signed up first: the fixture's listener came
  // before these handlers, yet its +4=40 follows 40. The 0 says that the event carries the version
  // read at the start.
  counts->SetItem(4, 40);
  EXPECT_EQ(Heard(), "now 40 +4=40 0 changed");
  // The real-time handler throws for 5, so the later item events are dropped, but the item stays
  // in, the dictionary still tells of its change, and the error is logged.
  counts->SetItem(5, 50);
  EXPECT_EQ(Heard(), "changed");
  EXPECT_TRUE(counts->ContainsKey(5));
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(DictionaryTest, AssignmentUpdatesThenRemovesThenAdds) {
  Listen(counts->GetItem(2));
  counts->SetValue(std::map<int64_t, int64_t>{{1, 10}, {2, 20}, {3, 30}}, Int64::NewCallback);
  EXPECT_EQ(Heard(), "");
  // Key 9 is given first but added last, after 2 is updated and 3 and 1 are removed.
  counts->SetValue(Pairs{{9, 90}, {2, 21}});
  EXPECT_EQ(Heard(), "20>21 -3=30 -1=10 +9=90 changed");
  counts->SetValue(Counts::New(Pairs{{2, 22}}));
  EXPECT_EQ(Heard(), "21>22 -9=90 changed");
  counts->SetValue(nullptr);
  EXPECT_EQ(Heard(), "-2=22 changed");
}

TEST_F(DictionaryTest, AnAssignmentRemovesEveryKeyThatItLacksThoughItsItemsRepeatOrHoldNothing) {
  using Given = std::vector<std::pair<int64_t, Ref<Int64>>>;
  const auto own = Counts::New(Pairs{{1, 10}, {2, 20}});
  // For a repeated key the last value stands, and 2 goes because it is not given.
  own->SetValue(Given{{1, Int64::New(11)}, {1, Int64::New(12)}});
  EXPECT_EQ(Contents(own), "1=12");
  own->SetItem(2, 20);
  own->SetValue(Given{{1, Int64::New(13)}, {2, nullptr}});
  EXPECT_EQ(Contents(own), "1=13");
  own->SetItem(2, 20);
  // Keys that stay keep their places, whatever order they are given in.
  own->SetValue(Given{{2, Int64::New(21)}, {1, Int64::New(14)}});
  EXPECT_EQ(Contents(own), "1=14 2=21");

  Pairs many;
  // The keys run 1, 2, 0 three times over, so the last values are 7, 8 and 9; 0 is new and goes to
  // the end.
  for (int64_t key = 1; key <= 9; ++key) many.emplace_back(key % 3, key);
  own->SetItem(5, 50);
  own->SetValue(many);
  EXPECT_EQ(Contents(own), "1=7 2=8 0=9");
}

TEST_F(DictionaryTest, ARollbackRestoresTheOrderAndTellsOnlyTheChangingThread) {
  std::string realTime;
  counts->OnGenericItemAddRealTime.Add([&](Ptr<Object>, int64_t key, const auto&) { realTime += Format("+{0}", key); });
  counts->OnGenericItemDeletedRealTime.Add(
      [&](Ptr<Object>, int64_t key, const auto&) { realTime += Format("-{0}", key); });
  manager->Start();
  counts->DelItem(1);
  counts->SetItem(1, 99);
  counts->DelItem(3);
  manager->Break();
  EXPECT_EQ(Contents(counts), "3=30 1=10 2=20");
  // The first three are the changes themselves; the rollback then undoes them from the last to the
  // first, as +3, -1, +1.
  EXPECT_EQ(realTime, "-1+1-3+3-1+1");
  EXPECT_EQ(Heard(), "");
}

// An element that came in with the rolled-back transaction leaves it as well: were it still held by that transaction,
// no other thread could change it and nobody could recycle it, ever.
TEST_F(DictionaryTest, AnElementThatARollbackTakesOutIsFreeOfTheTransaction) {
  const Ref<Int64> added = Int64::New(40);
  manager->Start();
  counts->SetItem(4, added);
  EXPECT_THROW(Elsewhere([&] { added->SetValue(41); }), Error);
  manager->Break();
  EXPECT_FALSE(counts->ContainsKey(4));
  EXPECT_FALSE(added->IsEnlisted());
  Elsewhere([&] { added->SetValue(42); });
  EXPECT_EQ(added->Value(), 42);
  EXPECT_NO_THROW(added->Recycle());
}

TEST_F(DictionaryTest, ItemsThatMoveBetweenTheStoreAndTheHeapComeBackInARollbackStillHeld) {
  // The first two items live inside the dictionary's store and the rest apart from it; a transaction adds, removes and
  // adds again, so that places are freed and taken by other keys, while another thread reads the state from before.
  const auto small = Registered(Counts::New(Pairs{{1, 10}}));
  const Ref<Int64> first = small->GetItem(1);
  manager->Start();
  // Makes the order 1, 2, 3, 4 for the steps below, which drop 1, add 5, drop 2 and add 1 again,
  // now at the end.
  for (const int64_t key : {2, 3, 4}) small->SetItem(key, key * 10);
  small->DelItem(1);
  small->SetItem(5, 50);
  small->DelItem(2);
  small->SetItem(1, 11);
  const Ref<Int64> added = small->GetItem(5);
  EXPECT_EQ(Contents(small), "3=30 4=40 5=50 1=11");
  EXPECT_EQ(Elsewhere([&] { return Contents(small); }), "1=10");
  manager->Break();
  EXPECT_EQ(Contents(small), "1=10");
  EXPECT_TRUE(Same(small->GetItem(1), first));
  EXPECT_FALSE(small->ContainsKey(5));

  // The element that came back is held again, and the one that left is not.
  const int32_t version = small->Version();
  // A change to an element counts for the dictionary that holds it, so the version shows what is
  // held: the element of 5 leaves it alone, and first raises it.
  manager->Start();
  added->SetValue(51);
  manager->Commit(false);
  EXPECT_EQ(small->Version(), version);
  manager->Start();
  first->SetValue(12);
  manager->Commit(false);
  EXPECT_GT(small->Version(), version);

  // The same steps committed.
  manager->Start();
  for (const int64_t key : {2, 3, 4}) small->SetItem(key, key * 10);
  small->DelItem(1);
  small->SetItem(5, 50);
  small->DelItem(2);
  manager->Commit(false);
  EXPECT_EQ(Contents(small), "3=30 4=40 5=50");
  // Two commits have changed it since version was read, and each counts once however many steps it
  // holds.
  EXPECT_EQ(small->Version(), version + 2);
}

TEST_F(DictionaryTest, TheUntypedFaceMindsTheTypes) {
  const Ref<ICollectionDictionary> untyped = counts;
  // A plain 1 is an int32 and so the wrong key here; the second call has the right key but the
  // wrong element class. Each call answers none, without an error.
  EXPECT_FALSE(untyped->SetItem(1, Int64::New(0)) || untyped->SetItem(int64_t{1}, Double::New()) ||
               untyped->DelItem("1"));
  EXPECT_THROW(untyped->DelItem(nullptr), AbsentError);
  EXPECT_EQ(Heard(), "");
  EXPECT_TRUE(untyped->DelItem(int64_t{1}));

  const ReadOnlyDictionary view = untyped->Value();
  EXPECT_TRUE(Same(view[int64_t{2}], counts->GetItem(2)));
  EXPECT_THROW(view[int64_t{1}], KeyError);
  // The view is stricter than the dictionary: a key of another type throws, where DelItem() above
  // returned none.
  EXPECT_THROW(view.ContainsKey(2), CastError);
  EXPECT_THROW(view.ContainsKey(Shelf::Top), CastError);
  EXPECT_EQ(view.Keys().front().Get<int64_t>(), 3);

  const Ref<ICollectionDictionary> narrow = Dictionary<int32_t, Object>::New(std::map<int32_t, bool>{{1, true}});
  EXPECT_TRUE(narrow->Value().ContainsKey(Shelf::Top));
}

TEST_F(DictionaryTest, BoxedKeysCompareByValueAndObjectsByIdentity) {
  const auto any = Dictionary<Any, Object>::New();
  const Ref<Int64> object = Int64::New(1);
  for (int round = 0; round < 2; ++round) {
    // Five keys made from ones that differ in type; the second round finds the same five, so the
    // count is not 10.
    for (const Any& key : {Any(1), Any(int64_t{1}), Any("1"), Any(Vec2i{1, 1}), Any(object)}) any->SetItem(key, round);
  }
  EXPECT_EQ(any->Count(), 5);
  EXPECT_FALSE(any->ContainsKey(Int64::New(1)));
  EXPECT_THROW(any->GetItem(nullptr), AbsentError);
}

TEST_F(DictionaryTest, RecycleEmptiesItSilentlyAndSparesTheElements) {
  const auto own = Counts::New(Pairs{{1, 10}});
  const Ref<Int64> element = own->GetItem(1);
  Listen(own);
  own->Recycle();
  // Recycling has dropped the listener as well, so this is not heard.
  own->SetItem(2, 20);
  EXPECT_EQ(Contents(own), "2=20");
  EXPECT_EQ(Heard(), "");
  EXPECT_EQ(element->Value(), 10);

  TransactionScope transaction;
  EXPECT_THROW(counts->Recycle(), Error);
  EXPECT_EQ(counts->Count(), 3);
}

}  // namespace
}  // namespace orvanta
