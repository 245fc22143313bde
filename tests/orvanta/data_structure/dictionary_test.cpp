#include "support/orvanta/transaction_fixture.h"

namespace orvanta {
namespace {

enum class Shelf : int32_t { Top = 1 };
DESCRIBE_ENUM(Shelf, "Test", Top);

class DictionaryTest : public TransactionTest {
 protected:
  using Counts = Dictionary<int64_t, Int64>;
  using Pairs = std::vector<std::pair<int64_t, int64_t>>;

  DictionaryTest() { Listen(counts); }

  const Ref<Counts> counts = Registered(Counts::New(Pairs{{3, 30}, {1, 10}, {2, 20}}));
};

TEST_F(DictionaryTest, SetItemAddsCopiesOrDeletes) {
  const Ref<Int64> kept = counts->GetItem(1);
  EXPECT_FALSE(counts->SetItem(4, 40));
  EXPECT_EQ(Heard(), "+4=40 changed");
  EXPECT_TRUE(Same(counts->SetItem(1, Int64::New(11)), kept));
  EXPECT_TRUE(Same(counts->SetItem(1, 11), kept));
  EXPECT_EQ(Heard(), "changed changed");
  EXPECT_TRUE(Same(counts->SetItem(1, nullptr), kept));
  EXPECT_FALSE(counts->DelItem(1));
  EXPECT_EQ(Heard(), "-1=11 changed");
  EXPECT_THAT(counts->Keys(), testing::ElementsAre(3, 2, 4));

  counts->Clear();
  counts->Clear();
  EXPECT_EQ(Heard(), "-4=40 -2=20 -3=30 changed");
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

  counts->SetItem(4, 40);
  EXPECT_EQ(Heard(), "now 40 +4=40 0 changed");
  counts->SetItem(5, 50);
  EXPECT_EQ(Heard(), "changed");
  EXPECT_TRUE(counts->ContainsKey(5));
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(DictionaryTest, AssignmentUpdatesThenRemovesThenAdds) {
  Listen(counts->GetItem(2));
  counts->SetValue(std::map<int64_t, int64_t>{{1, 10}, {2, 20}, {3, 30}}, Int64::NewCallback);
  EXPECT_EQ(Heard(), "");
  counts->SetValue(Pairs{{9, 90}, {2, 21}});
  EXPECT_EQ(Heard(), "20>21 -3=30 -1=10 +9=90 changed");
  counts->SetValue(Counts::New(Pairs{{2, 22}}));
  EXPECT_EQ(Heard(), "21>22 -9=90 changed");
  counts->SetValue(nullptr);
  EXPECT_EQ(Heard(), "-2=22 changed");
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
  EXPECT_EQ(realTime, "-1+1-3+3-1+1");
  EXPECT_EQ(Heard(), "");
}

TEST_F(DictionaryTest, TheUntypedFaceMindsTheTypes) {
  const Ref<ICollectionDictionary> untyped = counts;
  EXPECT_FALSE(untyped->SetItem(1, Int64::New(0)) || untyped->SetItem(int64_t{1}, Double::New()) ||
               untyped->DelItem("1"));
  EXPECT_THROW(untyped->DelItem(nullptr), AbsentError);
  EXPECT_EQ(Heard(), "");
  EXPECT_TRUE(untyped->DelItem(int64_t{1}));

  const ReadOnlyDictionary view = untyped->Value();
  EXPECT_TRUE(Same(view[int64_t{2}], counts->GetItem(2)));
  EXPECT_THROW(view[int64_t{1}], KeyError);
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
