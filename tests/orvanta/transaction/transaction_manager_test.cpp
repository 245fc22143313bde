/*
 * Tests the transaction manager mostly from the test's own thread, with Elsewhere giving the view
 * of another one. State is registered, changed between Start and Commit or Break or within a
 * TransactionScope, and then checked by content, version, logged errors or the notes in heard.
 * Heard joins those notes and empties them, so each comparison covers what came after the last. An
 * inner commit settles nothing by itself: a later break of the outer layer undoes it too.
 */
#include "orvanta/base/thread_id.h"
#include "support/orvanta/transaction_fixture.h"

namespace orvanta {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Witness : public ITransaction {
 public:
  Witness(std::string name, std::vector<std::string>& notes) : m_Name(std::move(name)), m_Notes(notes) {}

  void Start() override { Note("start"); }
  void Commit() override { Note(TransactionManager::Instance()->RequireSync() ? "sync" : "commit"); }
  void Rollback() override { Note("rollback"); }

  bool fails = false;

 private:
  // Writes step and layer, such as a.start1. With fails set it throws first, so a failed step
  // leaves no note.
  void Note(std::string_view step) {
    if (fails) throw Error("no");
    m_Notes.push_back(Format("{0}.{1}{2}", m_Name, step, TransactionManager::Instance()->Layer()));
  }

  std::string m_Name;
  std::vector<std::string>& m_Notes;
};

TEST_F(TransactionTest, ParticipantsHearEveryLayerAndSubscribersTheOutermost) {
  Witness a("a", heard), b("b", heard);
  // a is registered twice, for two objects, yet hears each step once.
  for (Witness* each : {&a, &b, &a}) manager->Register(each, Int64::New());
  manager->OnStartBegin.Add([&] { heard.push_back("("); });
  manager->OnStartEnd.Add([&] { heard.push_back(")"); });
  manager->OnCommitBegin.Add([&] { heard.push_back("["); });
  manager->OnCommitEnd.Add([&] { heard.push_back("]"); });

  manager->Start();
  manager->Start();
  manager->Commit(true);
  manager->Commit(false);
  EXPECT_EQ(Heard(), "( a.start1 b.start1 ) a.start2 b.start2 a.sync2 b.sync2 [ a.commit1 b.commit1 ]");

  // b still gets its start and rollback though a throws in both, and the second Break finds
  // nothing open and adds neither note nor error. Three calls of Start have led to id 2, as the
  // inner layer takes none.
  a.fails = true;
  manager->Start();
  manager->Break();
  manager->Break();
  EXPECT_EQ(Heard(), "( b.start1 ) b.rollback1");
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("Witness在执行事务开始时出现异常no！"), HasSubstr("事务回滚时")));
  EXPECT_EQ(manager->Id(), 2);

  a.fails = false;
  manager->Start();
  manager->Commit(true);
  EXPECT_EQ(Heard(), "( a.start1 b.start1 ) [ a.sync1 b.sync1 ]");
  EXPECT_FALSE(manager->RequireSync()) << "only a commit under way asks for it";
}

TEST_F(TransactionTest, AnotherThreadCanNeitherJoinNorEndIt) {
  TransactionScope transaction;
  // Of these three attempts the first two log an error. The end of a foreign work item passes
  // quietly and leaves the layer open.
  const int32_t other = Elsewhere([&] {
    EXPECT_FALSE(TransactionScope().IsOpen());
    manager->Commit(true);
    manager->OnWorkDoOver("Other.Work");
    return CurrentThreadId();
  });
  EXPECT_EQ(manager->Layer(), 1);
  EXPECT_THAT(log.Errors(), ElementsAre(Format("已经在线程[{0}]中已经启动了一个事务！[{1}]", CurrentThreadId(), other),
                                        Format("当前线程[{0}]与启动事务线程[{1}]不一致！", other, CurrentThreadId())));
}

TEST_F(TransactionTest, UntouchedStateRefusesForeignWritesAndRecyclingUntilTheEnd) {
  const auto rows = Registered(List<List<Int64>>::New());
  rows->AddItem(List<Int64>::New(std::vector{1, 2}));
  const Ref<Int64> untouched = rows->GetItem(0)->GetItem(0);
  const Ref<Int64> shortLived = Int64::New();

  manager->Start();
  const Ref<Int64> removed = rows->GetItem(0)->DelItem(1);
  manager->Start();
  rows->GetItem(0)->AddItem(shortLived);
  manager->Break();
  // Unchanged, taken out, or added in a layer since broken: all three belong to the transaction
  // until its outermost end. Recycling is refused even on the thread that owns it.
  for (const Ref<Int64>& each : {untouched, removed, shortLived}) {
    EXPECT_THAT([&] { Elsewhere([&] { each->SetValue(9); }); },
                testing::ThrowsMessage<Error>(HasSubstr("中已经开始了事务，不允许在线程[")));
    EXPECT_THROW(each->Recycle(), Error);
  }
  EXPECT_THROW(Elsewhere([&] { rows->Clear(); }), Error);
  Elsewhere([&] {
    // The value is 1 already, so this write changes nothing and is let through. A foreign list
    // that merely holds the element may be recycled too.
    untouched->SetValue(1);
    List<Int64>::New(std::vector{untouched})->Recycle();
  });
  manager->Commit(true);

  Elsewhere([&] { removed->Recycle(); });
  Elsewhere([&] { shortLived->Recycle(); });
}

TEST_F(TransactionTest, ARestoreRaisesOneRealTimeEventAndWhatItsHandlersWriteIsUndoneToo) {
  const Ref<Int64> coins = Registered(Int64::New(10)), changes = Registered(Int64::New());
  coins->OnValueChangedRealTime.Add([&](Ptr<Object>, int64_t a, int64_t b) {
    heard.push_back(Format("{0}>{1}", a, b));
    changes->SetValue(changes->Value() + 1);
  });
  changes->OnValueChangedRealTime.Add([&](Ptr<Object>, int64_t, int64_t now) {
    if (now == 0) changes->SetValue(1);
  });

  manager->Start();
  changes->SetValue(5);
  coins->SetValue(11);
  manager->Start();
  coins->SetValue(12);
  manager->Commit(true);
  // coins goes from 12 straight to 10 in one event. Its handler then adds one to changes, and the
  // handler of changes writes 1 whenever it hears 0; neither write lasts.
  manager->Break();
  EXPECT_EQ(Heard(), "10>11 11>12 12>10");
  EXPECT_EQ(changes->Value(), 0);
}

TEST_F(TransactionTest, OthersSeeTheOldStateAllThroughTheOutermostRollback) {
  const auto list = Registered(List<Int64>::New(std::vector{1, 2}));
  manager->Start();
  list->SetValue(std::vector{7, 8, 9, 10});
  const auto look = [&] { heard.push_back(Elsewhere([&] { return Contents(list); })); };
  // Attached after the write, so all three looks come from the rollback. A half-restored list
  // would show other contents.
  list->OnValueChangedRealTime.Add(look);
  list->GetItem(0)->OnValueChangedRealTime.Add(look);
  manager->Break();
  EXPECT_THAT(heard, testing::AllOf(testing::SizeIs(3), testing::Each("0=1 1=2")));
}

TEST_F(TransactionTest, AListTellsWhichElementsTheCommitChanged) {
  struct WriteBack : ITransaction {
    void Commit() override { changes = list->CommittedChanges(); }
    Ref<List<Int64>> list = List<Int64>::New(std::vector{1, 2, 3, 4});
    List<Int64>::Changes changes;
  } writeBack;
  const auto& list = writeBack.list;
  manager->Register(&writeBack, list);

  manager->Start();
  // The list goes from 1 2 3 4 to 1 2 3 40, to 1 3 40 2, to 3 40 2, and then 5 comes and goes. 40
  // and 2 are written and 1 is removed; 3, which only moved, and 5 are in neither list.
  list->SetItem(3, 40);
  list->AddItem(list->DelItem(1));
  list->DelItem(0);
  list->AddItem(Int64::New(5));
  list->DelItem(3);
  manager->Commit(true);
  EXPECT_EQ(Contents(List<Int64>::New(writeBack.changes.written)), "0=40 1=2");
  EXPECT_EQ(Contents(List<Int64>::New(writeBack.changes.removed)), "0=1");
  EXPECT_TRUE(list->CommittedChanges().written.empty());
}

TEST_F(TransactionTest, AFailingSubscriberLeavesNeitherAnOwnerNorLostEvents) {
  const Ref<Int64> value = Registered(Int64::New());
  Listen(value);
  // The error leaves Commit and unwinds the scope, yet the event is delivered and the thread gives
  // up its ownership.
  manager->OnCommitEnd.Add([] { throw Error("subscriber"); });
  EXPECT_THROW(
      {
        TransactionScope transaction;
        value->SetValue(1);
        transaction.Commit(true);
      },
      Error);
  EXPECT_EQ(Heard(), "0>1");
  EXPECT_TRUE(Elsewhere([] { return TransactionScope().IsOpen(); }));
}

// What a callback throws at the outermost commit ends that commit's delivery; the next transaction starts clean.
TEST_F(TransactionTest, ACallbackThatThrowsAtTheCommitStopsTheRestOfItsDelivery) {
  static std::vector<int32_t> ran;
  ran.clear();
  const auto callback = [](Object&, int32_t version, const Reference&, const Reference&) {
    ran.push_back(version);
    if (version == 2) throw Error("callback");
  };
  const Ref<Int64> target = Int64::New();
  const auto transaction = [&](std::initializer_list<int32_t> versions) {
    TransactionScope scope;
    for (const int32_t version : versions) manager->RegisterChangeCallback(callback, target, version, {}, {});
    scope.Commit(true);
  };
  // 2 is noted before it throws, and 3 is not reached. Unlike the error of a subscriber to
  // OnCommitEnd, this one is logged and does not leave Commit.
  transaction({1, 2, 3});
  EXPECT_THAT(ran, ElementsAre(1, 2));
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("callback")));
  ran.clear();
  transaction({4});
  EXPECT_THAT(ran, ElementsAre(4)) << "nothing left over from the failed delivery";
}

TEST_F(TransactionTest, AWriteOfASubscriberToTheCommitsEndIsToldAtOnce) {
  const Ref<Int64> value = Registered(Int64::New()), follower = Registered(Int64::New());
  Listen(follower);
  // No further commit follows that could deliver this event, so it must not be held back as part
  // of the transaction.
  manager->OnCommitEnd.Add([&] { follower->SetValue(value->Value()); });
  {
    TransactionScope transaction;
    value->SetValue(1);
    transaction.Commit(true);
  }
  EXPECT_EQ(Heard(), "0>1");
}

TEST_F(TransactionTest, CollectionsThatHoldEachOtherDoNotTrapIt) {
  const auto a = List<Object>::New(), b = List<Object>::New(), state = Registered(List<Object>::New());
  a->AddItem(b);
  b->AddItem(a);
  TransactionScope transaction;
  EXPECT_FALSE(a->IsEnlisted());
  state->AddItem(a);
  a->AddItem(Int64::New());
  transaction.Commit(true);
  EXPECT_EQ(a->Version(), 2);
  EXPECT_EQ(b->Version(), 1) << "a holds b, and b holds a, but a came in through the state";
  // Breaks the ring of references, which would keep both lists alive.
  a->Clear();
}

}  // namespace
}  // namespace orvanta
