#include "support/orvanta/transaction_fixture.h"

namespace orvanta {
namespace {

class JournalTest : public TransactionTest {};

// Nothing below the root has been touched yet: the chain of holders alone must put the element in the transaction.
TEST_F(JournalTest, AnElementDeepInTheStateBelongsToTheTransactionBeforeItIsTouched) {
  const auto state = Registered(List<Object>::New()), shelf = List<Object>::New();
  const Ref<Int64> deep = Int64::New(3), loose = Int64::New(4);
  shelf->AddItem(deep);
  state->AddItem(shelf);
  TransactionScope transaction;
  EXPECT_TRUE(deep->IsEnlisted());
  EXPECT_FALSE(loose->IsEnlisted());
  EXPECT_THROW(deep->Recycle(), Error) << "a rollback would bring it back";
  EXPECT_THROW(Elsewhere([&] { deep->SetValue(5); }), Error);
  Elsewhere([&] { loose->SetValue(6); });
  transaction.Break();
  EXPECT_EQ(deep->Value(), 3);
  EXPECT_EQ(loose->Value(), 6);
}

TEST_F(JournalTest, CloseHistoryFreesOnlyWhatTheStateNoLongerHolds) {
  const auto state = Registered(List<Object>::New());
  const Ref<Int64> shared = Int64::New(1), scratch = Int64::New(1);
  const auto workingSet = List<Int64>::New(std::vector{shared, scratch});
  state->AddItem(shared);

  TransactionScope transaction;
  state->AddItem(workingSet);
  workingSet->SetValue(std::vector{2, 2});
  state->DelItem(1);
  EXPECT_EQ(scratch->GetHistoryCount(), 1);
  workingSet->CloseHistory();
  EXPECT_FALSE(workingSet->IsEnlisted() || scratch->IsEnlisted());
  EXPECT_EQ(Elsewhere([&] { return Contents(workingSet); }), "0=1 1=2");
  scratch->Recycle();
  transaction.Break();
  EXPECT_EQ(Contents(state), "0=1");
}

// What a commit tells its participants is that commit's alone, not the sum of all since the start.
TEST_F(JournalTest, EachCommitTellsOnlyItsOwnChanges) {
  struct WriteBack : ITransaction {
    void Commit() override { written = Contents(List<Int64>::New(list->CommittedChanges().written)); }
    Ref<List<Int64>> list = List<Int64>::New(std::vector{1, 2});
    std::string written;
  } writeBack;
  manager->Register(&writeBack, writeBack.list);
  for (const auto& [index, value, told] : {std::tuple{0, 10, "0=10"}, {1, 20, "0=20"}}) {
    manager->Start();
    writeBack.list->SetItem(index, value);
    manager->Commit(true);
    EXPECT_EQ(writeBack.written, told);
  }
}

// The restores of a rollback come from the roots down, in the order the roots were registered, and a collection takes
// back one step at a time, each heard while the collection stands just after it, before its elements are restored.
TEST_F(JournalTest, ARollbackUndoesStepByStepFromTheFirstRootDown) {
  const Ref<Int64> first = Registered(Int64::New(1));
  const auto map = Registered(Dictionary<int64_t, Int64>::New());
  map->SetItem(1, 10);
  map->SetItem(2, 20);
  const auto keys = [&] {
    std::string text;
    for (const auto items = map->Items(); const auto& item : *items) text += ToText(item.key);
    return text;
  };
  const auto hear = [&](std::string_view name) {
    return [=, this](Ptr<Object>, int64_t a, int64_t b) { heard.push_back(Format("{0}:{1}>{2}", name, a, b)); };
  };
  first->OnValueChangedRealTime.Add(hear("first"));
  map->GetItem(1)->OnValueChangedRealTime.Add(hear("element"));
  map->OnGenericItemAddRealTime.Add(
      [&](Ptr<Object>, int64_t key, auto&&) { heard.push_back(Format("+{0}:{1}", key, keys())); });
  map->OnGenericItemDeletedRealTime.Add(
      [&](Ptr<Object>, int64_t key, auto&&) { heard.push_back(Format("-{0}:{1}", key, keys())); });
  map->OnValueChangedRealTime.Add([&](Ptr<Object>) { heard.push_back("map"); });

  manager->Start();
  map->GetItem(1)->SetValue(11);
  map->DelItem(2);
  map->SetItem(3, 30);
  first->SetValue(2);
  heard.clear();
  manager->Break();
  EXPECT_EQ(Heard(), "first:2>1 -3:1 map +2:12 map element:11>10");
  EXPECT_EQ(keys(), "12");
}

// A collection that the layer left as it was is entered only where something below it changed, yet its elements still
// come back in its order, and ahead of a root registered after it.
TEST_F(JournalTest, ARollbackKeepsTheWalksOrderThroughACollectionThatItDidNotChange) {
  const auto map = Registered(Dictionary<int64_t, Int64>::New());
  const Ref<Int64> later = Registered(Int64::New(1));
  for (int64_t key = 1; key <= 100; ++key) map->SetItem(key, key);
  const auto hear = [&](std::string name) {
    return [=, this](Ptr<Object>, int64_t a, int64_t b) { heard.push_back(Format("{0}:{1}>{2}", name, a, b)); };
  };
  later->OnValueChangedRealTime.Add(hear("later"));
  for (const int64_t key : {40, 70}) map->GetItem(key)->OnValueChangedRealTime.Add(hear(ToText(key)));

  manager->Start();
  later->SetValue(2);
  map->GetItem(70)->SetValue(71);
  heard.clear();
  manager->Break();
  EXPECT_EQ(Heard(), "70:71>70 later:2>1");

  manager->Start();
  later->SetValue(2);
  map->GetItem(70)->SetValue(71);
  map->GetItem(40)->SetValue(41);
  heard.clear();
  manager->Break();
  EXPECT_EQ(Heard(), "40:41>40 70:71>70 later:2>1");
  EXPECT_EQ(map->GetItem(40)->Value() + map->GetItem(70)->Value() + later->Value(), 111);
}

// A value first changed in an inner layer was unchanged in the layers around it, so a rollback of that layer leaves it
// with theirs: it can be rolled back again from there, and counts them.
TEST_F(JournalTest, WhatARollbackRestoresStaysSavedForTheLayersAround) {
  const Ref<Int64> value = Registered(Int64::New(1));
  const auto list = Registered(List<Int64>::New());
  for (int layer = 0; layer < 3; ++layer) manager->Start();
  value->SetValue(2);
  list->AddItem(Int64::New(7));
  EXPECT_EQ(value->GetHistoryCount(), 3);
  EXPECT_EQ(list->GetHistoryCount(), 3);
  manager->Break();
  EXPECT_EQ(value->GetHistoryCount(), 2);
  EXPECT_EQ(list->GetHistoryCount(), 2);
  EXPECT_EQ(value->Value(), 1);
  EXPECT_EQ(Contents(list), "");

  value->SetValue(3);
  list->AddItem(Int64::New(8));
  manager->Break();
  EXPECT_EQ(value->GetHistoryCount(), 1);
  EXPECT_EQ(list->GetHistoryCount(), 1);
  EXPECT_EQ(value->Value(), 1);
  EXPECT_EQ(Contents(list), "");
  manager->Commit(true);
  EXPECT_EQ(value->Version(), 1);
  EXPECT_EQ(list->Version(), 1);
}

// Versions climb only from an element to the holder through which the transaction first came to it: the first met
// walking down from the roots in their order, whichever holder first took the element in. Every holder still hears of
// the change, so that it is written back.
TEST_F(JournalTest, AChangeRaisesTheVersionsOfItsFirstHolderAloneAndIsToldToAll) {
  struct WriteBack : ITransaction {
    void Commit() override {
      for (const auto& holder : holders)
        written += Contents(List<Int64>::New(holder->CommittedChanges().written)) + ";";
    }
    std::vector<Ref<List<Int64>>> holders;
    std::string written;
  };
  std::array<WriteBack, 2> writeBacks;  // registered to the end
  for (const bool secondFirst : {false, true}) {
    SCOPED_TRACE(secondFirst);
    const auto state = Registered(List<Object>::New());
    const auto first = List<Int64>::New(), second = List<Int64>::New(), late = List<Int64>::New();
    const Ref<Int64> shared = Int64::New(1);
    first->AddItem(shared);
    second->AddItem(shared);
    state->AddItem(secondFirst ? second : first);
    state->AddItem(secondFirst ? first : second);
    WriteBack& writeBack = writeBacks[secondFirst];
    writeBack.holders = {first, second, late};
    manager->Register(&writeBack, state);

    manager->Start();
    state->AddItem(late);
    late->AddItem(shared);
    shared->SetValue(2);
    manager->Commit(true);
    EXPECT_EQ(shared->Version(), 2);
    EXPECT_EQ(first->Version(), secondFirst ? 1 : 2);
    EXPECT_EQ(second->Version(), secondFirst ? 2 : 1);
    EXPECT_EQ(late->Version(), 2) << "for its own change alone";
    EXPECT_EQ(state->Version(), 4) << "for its own change, and once through each of the first holder and late";
    EXPECT_EQ(writeBack.written, "0=2;0=2;0=2;");
  }
}

// An element held both by a collection and by a collection inside it belongs to the one the walk down meets first:
// the inner one when it comes ahead of the element in the outer one, whichever holder took the element in first.
TEST_F(JournalTest, AnElementHeldAtTwoDepthsBelongsToTheHolderTheWalkMeetsFirst) {
  for (const auto& [innerFirst, innerTookItFirst] :
       {std::pair{true, true}, {true, false}, {false, true}, {false, false}}) {
    SCOPED_TRACE(testing::Message() << "inner first " << innerFirst << ", took it first " << innerTookItFirst);
    const auto state = Registered(List<Object>::New());
    const auto outer = List<Object>::New(), inner = List<Object>::New();
    const Ref<Int64> shared = Int64::New(1);
    if (innerTookItFirst) inner->AddItem(shared);
    if (innerFirst) outer->AddItem(inner);
    outer->AddItem(shared);
    if (!innerFirst) outer->AddItem(inner);
    if (!innerTookItFirst) inner->AddItem(shared);
    state->AddItem(outer);

    TransactionScope transaction;
    shared->SetValue(2);
    transaction.Commit(true);
    EXPECT_EQ(inner->Version(), innerFirst ? 2 : 1);
    EXPECT_EQ(std::tuple(outer->Version(), state->Version()), std::tuple(2, 2));
  }
}

// Across roots too, what the state held when the transaction began comes first: an element that a change brings into
// an earlier root belongs to the later root that held it all along.
TEST_F(JournalTest, AnElementHeldFromTheStartBelongsToItsOldHolderInALaterRoot) {
  const auto earlier = Registered(List<Object>::New()), later = Registered(List<Object>::New());
  const auto shelf = List<Int64>::New(), brought = List<Int64>::New();
  const Ref<Int64> shared = Int64::New(1);
  shelf->AddItem(shared);
  later->AddItem(shelf);
  brought->AddItem(shared);

  TransactionScope transaction;
  earlier->AddItem(brought);
  shared->SetValue(2);
  transaction.Commit(true);
  EXPECT_EQ(std::tuple(shelf->Version(), later->Version()), std::tuple(2, 2));
  EXPECT_EQ(std::tuple(brought->Version(), earlier->Version()), std::tuple(1, 2)) << "for its own change alone";
}

// Counted by hand, a change climbs the holders under which the transaction took the object in; outside one, or on an
// object the transaction never took in, it counts on that object alone.
TEST_F(JournalTest, AVersionCountedByHandClimbsOnlyWhereTheObjectIsEnlisted) {
  const auto state = Registered(List<Object>::New());
  const auto shelf = List<Int64>::New();
  const Ref<Int64> held = Int64::New(1), loose = Int64::New(1);
  shelf->AddItem(held);
  state->AddItem(shelf);
  held->AddVersion();
  EXPECT_EQ(std::tuple(held->Version(), shelf->Version(), state->Version()), std::tuple(2, 1, 1));

  TransactionScope transaction;
  held->AddVersion();
  loose->AddVersion();
  EXPECT_EQ(std::tuple(held->Version(), shelf->Version(), state->Version()), std::tuple(3, 2, 2));
  EXPECT_EQ(loose->Version(), 2);
  EXPECT_FALSE(loose->IsEnlisted()) << "counting is no change that a rollback would undo";
}

// The roots open one after the other, each with what it holds that is not open yet: a root held by one registered
// before it is that one's, and one registered first is its own.
TEST_F(JournalTest, ARootHeldByAnEarlierRootRaisesItsVersion) {
  for (const bool outerFirst : {true, false}) {
    SCOPED_TRACE(outerFirst);
    const auto outer = List<Object>::New();
    const auto inner = List<Int64>::New();
    outer->AddItem(inner);
    Registered(outerFirst ? Ref<Object>(outer) : inner);
    Registered(outerFirst ? Ref<Object>(inner) : outer);
    TransactionScope transaction;
    inner->AddItem(Int64::New(5));
    transaction.Commit(true);
    EXPECT_EQ(inner->Version(), 2);
    EXPECT_EQ(outer->Version(), outerFirst ? 2 : 1);
  }
}

}  // namespace
}  // namespace orvanta
