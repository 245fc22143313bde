/*
 * Checks what each change to a List does to its contents, which events it raises and how a
 * transaction commits it or takes it back. Many tests start from Heeded, make a change and compare
 * Heard with the expected text, where +1=2 is an item added at position 1, -1=2 one deleted there,
 * 5>7 an element's own change and changed the list's. Reading Heard also empties it, so each
 * expectation covers just the events since the last read, and a bare call drops those of the
 * setup.
 */
#include "orvanta/utility/base_utility.h"
#include "support/orvanta/transaction_fixture.h"

namespace orvanta {
namespace {

class ListTest : public TransactionTest {
 protected:
  // Listening starts after the list is filled, so the initial values are not heard.
  Ref<List<Int64>> Heeded(const std::vector<int64_t>& values) {
    const auto list = Registered(List<Int64>::New(values));
    Listen(list);
    return list;
  }
};

TEST_F(ListTest, SetItemAppendsCopiesEmptiesAndFills) {
  const auto list = Heeded({5});
  const Ref<Int64> first = list->GetItem(0);
  // With one item, position 1 is the append position for SetItem but already out of range for
  // DelItem. Refused positions raise no event.
  EXPECT_FALSE(list->SetItem(-1, 1) || list->SetItem(2, 1) || list->DelItem(1));
  EXPECT_EQ(Heard(), "");
  EXPECT_FALSE(list->SetItem(1, uint8_t{200}));
  EXPECT_EQ(Heard(), "+1=200 changed");
  // SetItem returns what held the position before the call. The 6 is copied into that element, so
  // the same object comes back here and again when the slot is emptied.
  EXPECT_TRUE(Same(list->SetItem(0, Int64::New(6)), first));
  EXPECT_EQ(Heard(), "changed");
  EXPECT_TRUE(Same(list->SetItem(0, nullptr), first));
  EXPECT_EQ(Heard(), "-0=6 changed");
  EXPECT_FALSE(list->SetItem(0, nullptr));
  EXPECT_EQ(Heard(), "changed");
  // Filling an empty slot counts as adding an item, so there is no former element to return.
  EXPECT_FALSE(list->SetItem(0, -1));
  EXPECT_EQ(Heard(), "+0=-1 changed");
}

// A plain value goes into the element that holds the position, which keeps its identity and tells of its own change;
// the list tells of a change each time, and of no item.
TEST_F(ListTest, APlainValueIsWrittenIntoTheElementThatIsThere) {
  const auto list = Heeded({5});
  const Ref<Int64> first = list->GetItem(0);
  Listen(first);
  EXPECT_TRUE(Same(list->SetItem(0, int64_t{7}), first));
  EXPECT_EQ(Heard(), "5>7 changed");
  EXPECT_TRUE(Same(list->SetItem(0, int64_t{7}), first));
  EXPECT_EQ(Heard(), "changed");
  EXPECT_TRUE(Same(list->GetItem(0), first));

  // Narrower values are widened exactly, a byte as 0 to 255.
  EXPECT_FALSE(list->SetItem(1, int16_t{-1}));
  EXPECT_FALSE(list->SetItem(2, uint8_t{200}));
  EXPECT_EQ(Contents(list), "0=7 1=-1 2=200");
  EXPECT_EQ(Heard(), "+1=-1 changed +2=200 changed");
  const auto reals = List<Double>::New();
  reals->SetItem(0, 0.1F);
  // 0.1F widened to double is not the double 0.1, so the expectation must start from the float
  // too.
  EXPECT_EQ(reals->GetItem(0)->Value(), static_cast<double>(0.1F));

  // In a list of anything, a byte makes a Byte, which the Int64 that is there refuses.
  const auto mixed = List<Object>::New();
  mixed->SetItem(0, 5);
  const Ref<Object> held = mixed->GetItem(0);
  Listen(mixed);
  EXPECT_THROW(mixed->SetItem(0, uint8_t{6}), CastError);
  EXPECT_EQ(Heard(), "");
  EXPECT_TRUE(Same(mixed->GetItem(0), held));
  EXPECT_EQ(Contents(mixed), "0=5");
}

TEST_F(ListTest, AnAppendMakesItsElementBeforeTheThreadIsTested) {
  const auto list = Heeded({5});
  int made = 0;
  const auto factory = [&](int64_t value) {
    ++made;
    return Int64::New(value);
  };
  // The list is a registered root, so the open transaction holds it and refuses changes from
  // another thread.
  manager->Start();
  list->SetItem(0, 6);
  // Appending is AddItem's work, which another thread's transaction refuses only once the element exists.
  EXPECT_THROW(Elsewhere([&] { list->SetItem(1, int64_t{7}, factory); }), Error);
  EXPECT_EQ(made, 1);
  EXPECT_THROW(Elsewhere([&] { list->SetItem(0, int64_t{7}, factory); }), Error);
  EXPECT_EQ(made, 1) << "a position held already is refused first";
  manager->Commit(true);
  EXPECT_EQ(Contents(list), "0=6");
}

TEST_F(ListTest, SeveralItemsRaiseOneChange) {
  const auto list = Heeded({1});
  // An empty slot is an item like the others: it has a position and its own events, with no text
  // after the equals sign.
  list->AddItems({Int64::New(2), nullptr});
  EXPECT_EQ(Heard(), "+1=2 +2= changed");
  list->Clear();
  EXPECT_EQ(Heard(), "-2= -1=2 -0=1 changed");
  list->Clear();
  list->ClearAndRecycle();
  EXPECT_EQ(Heard(), "changed");

  list->AddItems({Int64::New(0), Int64::New(1), Int64::New(2), Int64::New(3), Int64::New(4)});
  Heard();
  // Positions refer to the list as it was before the call. 9 and -1 are skipped, the second 1
  // counts once, and deletion runs from the highest down, so 3, 1 and 0 go and the values 2 and 4
  // stay.
  list->DelItems({1, 9, 3, -1, 1, 0});
  EXPECT_EQ(Heard(), "-3=3 -1=1 -0=0 changed");
  EXPECT_EQ(Contents(list), "0=2 1=4");
  list->DelItems({2, 5});  // its count, and past it
  EXPECT_EQ(Heard(), "");
}

TEST_F(ListTest, ElementsOfTheWrongClassAreRefused) {
  const auto mixed = List<Object>::New();
  mixed->SetItem(0, 5);
  mixed->SetItem(1, uint8_t{5});
  mixed->SetItem(2, "five");
  EXPECT_TRUE(Is<Int64>(mixed->GetItem(0)) && Is<Byte>(mixed->GetItem(1)) && Is<String>(mixed->GetItem(2)));
  // The Int64 already at position 0 refuses the bool; an empty or new position would have no such
  // element to object.
  EXPECT_THROW(mixed->SetItem(0, true), CastError);
  EXPECT_THROW(mixed->Sort(), CastError);

  // Through this interface the compiler can't check the element class, so the list must refuse at
  // run time, before it raises an event.
  const Ref<ICollectionList> numbers = Heeded({1});
  EXPECT_THROW(numbers->SetItem(1, Double::New()), CastError);
  EXPECT_THROW(numbers->Assign(mixed), CastError);
  EXPECT_THROW(numbers->Assign(Dictionary<int32_t, Int64>::New()), CastError);
  EXPECT_EQ(Heard(), "");
}

TEST_F(ListTest, Searches) {
  const auto list = Heeded({4, 5});
  list->AddItem(nullptr);
  // Contains goes by identity, while GetItemIndex also finds an equal element that is another
  // object.
  EXPECT_TRUE(list->Contains(list->GetItem(1)));
  EXPECT_FALSE(list->Contains(Int64::New(5)));
  EXPECT_EQ(list->GetItemIndex(Int64::New(5)), 1);
  EXPECT_EQ(list->GetItemIndex(nullptr), 2);
  EXPECT_EQ(list->GetItemIndexByValue(int64_t{5}), 1);
  // The type of the value matters: a plain int 5 does not match the int64_t 5 at position 1.
  EXPECT_EQ(list->GetItemIndexByValue(5), -1);
  EXPECT_EQ(list->GetItemIndexWhere([](const Ref<Int64>& each) { return ValueOf(each) > 4; }), 1);
}

TEST_F(ListTest, AWalkIsUnmovedByChanges) {
  const auto list = Heeded({1, 2, 3});
  int64_t sum = 0;
  // The walk goes over the items as they were at its start: each round deletes one, yet 1, 2 and 3
  // are all visited. The list is empty afterwards, so the next loop adds only the 4.
  for (const Ref<Int64>& each : list) {
    list->DelItem(0);
    sum += each->Value();
  }
  EXPECT_EQ(sum, 6);
  list->AddItem(Int64::New(4));
  for (int64_t each : BaseUtility::Cast(*list)) sum += each;
  EXPECT_EQ(sum, 10);
}

TEST_F(ListTest, Sorting) {
  const auto list = Heeded({3, 1, 2});
  list->Sort();
  EXPECT_EQ(Contents(list), "0=1 1=2 2=3");
  EXPECT_EQ(Heard(), "changed");
  // By parity 2 comes first, while 1 and 3 are equal and keep their order.
  list->Sort([](const Ref<Int64>& a, const Ref<Int64>& b) { return a->Value() % 2 - b->Value() % 2; });
  EXPECT_EQ(Contents(list), "0=2 1=1 2=3");
  list->AddItem(nullptr);
  list->Sort();
  EXPECT_EQ(Contents(list), "0=2 1=1 2=3 3=");

  const auto reals = List<Double>::New(std::vector<double>{1, NAN, -1});
  reals->Sort();
  // NaN sorts ahead of every number, which a plain less-than could not settle.
  EXPECT_EQ(Contents(reals), "0=NaN 1=-1 2=1");
}

TEST_F(ListTest, SortingKeepsTheOrderOfEqualElements) {
  const auto list = Heeded({2, 1, 2});
  // Contents can't tell the two 2s apart, so their identities are kept.
  const Ref<Int64> first = list->GetItem(0), last = list->GetItem(2);
  list->Sort();
  EXPECT_EQ(Contents(list), "0=1 1=2 2=2");
  EXPECT_TRUE(Same(list->GetItem(1), first) && Same(list->GetItem(2), last));
}

TEST_F(ListTest, ARollbackKeepsASortUnlessThatWouldUndoTheWrongPositions) {
  const auto list = Heeded({3, 2});
  manager->Start();
  list->Sort();
  list->AddItem(Int64::New(1));
  list->Sort();
  manager->Break();
  // The first sort survives the rollback, giving 2, 3 instead of 3, 2. The second had moved the
  // added 1 from position 2 to 0; were it kept, undoing the append at position 2 would remove the
  // 3 instead.
  EXPECT_EQ(Contents(list), "0=2 1=3");
}

TEST_F(ListTest, EmptyPositionsRollBackExactly) {
  const auto list = Heeded({1, 2, 3});
  list->SetItem(1, nullptr);
  const std::function<void()> changes[] = {
      [&] { list->SetItem(0, nullptr); },
      [&] { list->SetItem(1, 9); },
      [&] { list->DelItem(1); },
      [&] { list->DelItems({2, 0}); },
      [&] { list->AddItem(nullptr); },
      [&] { list->Clear(); },
      [&] { list->SetValue(std::vector<Ref<Int64>>{nullptr, Int64::New(9)}); },
  };
  // One list serves all the changes, so each rollback must restore it exactly for the next. Until
  // then, another thread still reads the contents from before the transaction.
  for (const auto& change : changes) {
    TransactionScope transaction;
    change();
    EXPECT_EQ(Elsewhere([&] { return Contents(list); }), "0=1 1= 2=3");
    transaction.Break();
    EXPECT_EQ(Contents(list), "0=1 1= 2=3");
  }
}

TEST_F(ListTest, ListsThatHoldOnlyEachOtherStayOutsideTheTransaction) {
  const auto a = List<Object>::New(), b = List<Object>::New();
  a->AddItem(b);
  b->AddItem(a);
  manager->Start();
  a->AddItem(Int64::New(1));
  EXPECT_FALSE(a->IsEnlisted() || b->IsEnlisted());
  manager->Break();
  EXPECT_EQ(a->Count(), 2) << "nothing rolled back what no root holds";
  // Breaks the ring of references, so that the two lists no longer keep each other alive.
  a->Clear();
}

TEST_F(ListTest, EachListHearsOnlyItsOwnChangesOfACommit) {
  struct WriteBack : ITransaction {
    void Commit() override { changes = {a->CommittedChanges(), b->CommittedChanges()}; }
    Ref<List<Int64>> a = List<Int64>::New(std::vector{1, 2}), b = List<Int64>::New(std::vector{3, 4});
    std::pair<List<Int64>::Changes, List<Int64>::Changes> changes;
  } writeBack;
  const auto both = List<Object>::New();
  both->AddItem(writeBack.a);
  both->AddItem(writeBack.b);
  manager->Register(&writeBack, both);

  manager->Start();
  // The changes to the two lists are interleaved on purpose, to show that each is told its own.
  writeBack.b->SetItem(1, 40);
  writeBack.a->SetItem(0, 10);
  writeBack.b->SetItem(0, 30);
  manager->Commit(true);
  const auto& [ofA, ofB] = writeBack.changes;
  EXPECT_EQ(Contents(List<Int64>::New(ofA.written)), "0=10");
  // Written elements come in the order of the changes, so 40 precedes 30. The positions shown are
  // those of the new list, not of b.
  EXPECT_EQ(Contents(List<Int64>::New(ofB.written)), "0=40 1=30");
  EXPECT_TRUE(ofA.removed.empty() && ofB.removed.empty());
}

TEST_F(ListTest, AssignmentUpdatesInPlaceThenRemovesOrAdds) {
  const auto list = Heeded({1, 2, 3});
  Listen(list->GetItem(0));
  list->SetValue(std::vector{1, 2, 3}, Int64::NewInt32Callback);
  EXPECT_EQ(Heard(), "");
  list->SetValue(std::vector{7});
  EXPECT_EQ(Heard(), "1>7 -2=3 -1=2 changed");

  const auto other = List<Int64>::New(std::vector{8, 9});
  list->SetValue(other);
  // The existing element takes the value 8 as a copy, but the position past the end takes the
  // other list's element itself, which both lists then share.
  EXPECT_EQ(Heard(), "7>8 +1=9 changed");
  EXPECT_FALSE(Same(list->GetItem(0), other->GetItem(0)));
  EXPECT_TRUE(Same(list->GetItem(1), other->GetItem(1)));
  list->SetValue(nullptr);
  EXPECT_EQ(Heard(), "-1=9 -0=8 changed");

  const auto reals = List<Double>::New(std::vector<double>{NAN, 0});
  Listen(reals);
  // NaN counts as equal to NaN and -0.0 as equal to 0, so nothing has changed.
  reals->SetValue(std::vector<double>{NAN, -0.0});
  EXPECT_EQ(Heard(), "");
}

// Filling or emptying a slot is told as no item event, but the list has changed all the same.
TEST_F(ListTest, AnAssignmentThatOnlyFillsOrEmptiesSlotsIsHeard) {
  const auto list = Heeded({1, 2});
  list->SetItem(1, nullptr);
  Heard();
  list->SetValue(std::vector{1, 9});
  EXPECT_EQ(Heard(), "changed");
  // Position 0 gets back the element it holds, so the event comes from emptying position 1 alone.
  list->SetValue(std::vector<Ref<Int64>>{list->GetItem(0), nullptr});
  EXPECT_EQ(Heard(), "changed");
  EXPECT_EQ(Contents(list), "0=1 1=");
}

}  // namespace
}  // namespace orvanta
