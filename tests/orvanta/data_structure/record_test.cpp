/*
 * Checks how records built on RecordOf treat their fields when they are copied, changed in a
 * transaction, recycled, reused and rebuilt by name. Crate is the main subject: NewCallback makes
 * one from a CrateMessage, also as the factory for lists and dictionaries, and ToString puts all
 * its fields into one text to compare. Three further records share TallyData and differ in when
 * their members are made and whether recycling keeps them.
 */
#include "support/orvanta/transaction_fixture.h"

namespace orvanta {
namespace {

struct CrateMessage {
  int64_t uid;
  int64_t count;
  std::vector<int64_t> marks;
};

// Uid is a plain value that serves as the key; the others are objects, which GetMember can return.
// Content has no set class, so it is not made in advance and starts empty.
struct CrateData {
  int64_t Uid = 0;
  Ref<Int64> Count;
  Ref<List<Int64>> Marks;
  Ref<Object> Content;
  RECORD_FIELDS(Uid, Count, Marks, Content)
};

/// It owns its marks and its content, as the records that mirror messages do.
class Crate final : public RecordOf<Crate, CrateData> {
  REFLECTED(Crate);

 public:
  // Count and Marks are written into the objects that the record already has, while Content is set
  // to a new String. The count is used twice, so {7, 3, {1}} reads #7x3'3',1.
  static Ref<Crate> NewCallback(const CrateMessage& message) {
    const Ref<Crate> crate = New();
    crate->Set(&CrateData::Uid, message.uid);
    crate->Set(&CrateData::Content, String::New(ToText(message.count)));
    crate->Members().Count->SetValue(message.count);
    crate->Members().Marks->SetValue(message.marks);
    return crate;
  }

  std::string ToString() const override {
    const CrateData data = Value();
    std::string text = Format("#{0}x{1}'{2}'", data.Uid, data.Count, data.Content);
    for (const Ref<Int64>& mark : data.Marks) text += Format(",{0}", mark);
    return text;
  }

 private:
  // Called when an Assign brings another key. The record then keeps its own values, so the log
  // entry is what tells of the refusal.
  void OnKeyMismatch(const CrateData& own, const CrateData& source) override {
    Log::Error("{0} is not {1}", own.Uid, source.Uid);
  }
  // Recycling a record leaves the elements of its lists alone unless it asks for more, as here.
  // The elements go first, while the list still holds them.
  void ResetForRecycle() override {
    Members().Marks->RecycleElements();
    RecycleMembers();
  }
};
DESCRIBE(Crate, "Test");

using RecordTest = TransactionTest;

TEST_F(RecordTest, CopiesGoIntoItsOwnMembersAndMindTheKeys) {
  const Ref<Crate> crate = Crate::New();
  const Ref<Int64> count = crate->Members().Count;
  Listen(crate);
  Listen(count);

  // The new record still has key 0 and takes the 7 without a mismatch.
  crate->Assign(Crate::NewCallback({7, 3, {1}}));
  EXPECT_EQ(crate->ToString(), "#7x3'3',1");
  EXPECT_EQ(Heard(), "0>3 changed");
  crate->SetValue(crate->Value());
  EXPECT_EQ(Heard(), "");

  crate->Assign(Crate::NewCallback({8, 4}));
  EXPECT_EQ(crate->ToString(), "#7x3'3',1");
  EXPECT_THAT(log.Errors(), testing::ElementsAre("7 is not 8"));
  // The refused copy is heard as a change all the same, although no field differs.
  EXPECT_EQ(Heard(), "changed");

  crate->SetValue({});
  // An empty value resets the key to 0 and clears the members in place, so Count is still the same
  // object.
  EXPECT_EQ(crate->ToString(), "#0x0''");
  EXPECT_TRUE(Same(crate->GetMember("Count"), count));
  // Names are matched by case, and Uid is a plain value, not a member object.
  EXPECT_FALSE(crate->GetMember("count") || crate->GetMember("Uid"));
  EXPECT_TRUE(crate->Equals(crate->Value()));
  EXPECT_FALSE(crate->Equals(Crate::New())) << "their lists are different objects";
}

TEST_F(RecordTest, ItsMembersShareItsTransactionAndRaiseItsVersion) {
  const auto crates = Registered(List<Crate>::New(std::vector<CrateMessage>{{7, 3, {1}}}, Crate::NewCallback));
  const Ref<Crate> crate = crates->GetItem(0);
  // Touches two members and never the crate itself, so what the crate shows must have come up from
  // them.
  const auto change = [&] {
    crate->Members().Marks->SetItem(0, 2);
    Cast<String>(crate->Get(&CrateData::Content))->SetValue("new");
  };

  manager->Start();
  change();
  // The whole message is compared, including the name at its end, which joins the group given to
  // DESCRIBE with the class.
  EXPECT_THAT(
      [&] { crate->Recycle(); },
      testing::ThrowsMessage<Error>("参与事务回退的数据不允许被回收[事务回退后数据会被重复使用]！[Test.Crate]"));
  manager->Break();
  EXPECT_EQ(crate->ToString(), "#7x3'3',1");

  manager->Start();
  change();
  manager->Commit(true);
  // Versions start at 1, and the changes to Marks and Content add one each, which the list above
  // counts too. The changes rolled back before left no trace in the number.
  EXPECT_EQ(crate->Version(), 3);
  EXPECT_EQ(crates->Version(), 3);
  EXPECT_EQ(crate->Members().Count->Version(), 1);
}

TEST_F(RecordTest, AnElementUpdatedFromAMessageKeepsWhatTheTemporaryGaveIt) {
  using Messages = std::map<int64_t, CrateMessage>;
  const auto crates = Dictionary<int64_t, Crate>::New(Messages{{1, {7, 3}}}, Crate::NewCallback);
  const Ref<Crate> crate = crates->GetItem(1);
  int recycled = 0;
  const Subscription count = Object::OnGlobalRecycle.Subscribe([&] { ++recycled; });
  // The message becomes a temporary crate, which is copied into the one under key 1 and then
  // recycled. The elements 5 and 6 must survive that, as the crate's list now holds them.
  crates->SetValue(Messages{{1, {7, 4, {5, 6}}}}, Crate::NewCallback);
  EXPECT_EQ(recycled, 1);
  // A new crate may be the recycled temporary, so it must come blank and leave the updated one as
  // it is.
  EXPECT_EQ(Crate::New()->ToString(), "#0x0''");
  EXPECT_TRUE(Same(crates->GetItem(1), crate));
  EXPECT_EQ(crate->ToString(), "#7x4'4',5,6");

  using Rows = std::vector<std::vector<int64_t>>;
  const auto newRow = [](const std::vector<int64_t>& row) { return List<Int64>::New(row); };
  const auto rows = List<List<Int64>>::New(Rows{{1}}, newRow);
  const Ref<List<Int64>> row = rows->GetItem(0);
  Listen(row);
  rows->SetValue(Rows{{2, 3}}, newRow);
  EXPECT_TRUE(Same(rows->GetItem(0), row));
  EXPECT_EQ(Contents(row), "0=2 1=3");
  EXPECT_EQ(Heard(), "changed") << "a row takes its new items whole, as one change";
}

TEST_F(RecordTest, AReusedRecordSharesNothingWithItsFormerLife) {
  Ref<Crate> crate = Crate::NewCallback({7, 3, {1}});
  const uint64_t identity = crate->GetHashCode();
  const Ref<Int64> formerCount = crate->Members().Count;
  crate->Recycle();
  EXPECT_EQ(crate->ToString(), "#0x0''");
  // Lets go of the record, so that the next New can hand out the same object, as the equal hash
  // code shows below.
  crate = nullptr;

  crate = Crate::New();
  // Its members come with it, unread.
  const Ref<Object> count = crate->GetMember("Count");
  EXPECT_TRUE(count && !Same(count, formerCount));
  // The former Count is still held here, so the reused record must have another one, and this
  // write must not show in it.
  formerCount->SetValue(9);
  EXPECT_EQ(crate->GetHashCode(), identity);
  EXPECT_EQ(crate->ToString(), "#0x0''");
}

struct TallyData {
  Ref<Int64> Count;
  Ref<List<Int64>> Marks;
  RECORD_FIELDS(Count, Marks)
};
// Names no member life, so the default applies: members are made with the record and kept when it
// is recycled.
class MadeWithRecord final : public RecordOf<MadeWithRecord, TallyData> {
  REFLECTED(MadeWithRecord);
};
DESCRIBE(MadeWithRecord, "Test");
class MadeAtFirstRead final : public RecordOf<MadeAtFirstRead, TallyData> {
  REFLECTED(MadeAtFirstRead);

 public:
  static constexpr MemberLife kMemberLife = MemberLife::kAtFirstRead;
};
DESCRIBE(MadeAtFirstRead, "Test");
class MadeAtFirstReadKept final : public RecordOf<MadeAtFirstReadKept, TallyData> {
  REFLECTED(MadeAtFirstReadKept);

 public:
  static constexpr MemberLife kMemberLife = MemberLife::kAtFirstReadKept;
};
DESCRIBE(MadeAtFirstReadKept, "Test");

TEST_F(RecordTest, EachWayOfMakingMembersMakesThemAndOutlivesRecyclingAsItSays) {
  struct Way {
    const char* name;
    std::function<Ref<Object>()> make;
    bool madeWithRecord, keptWhenRecycled;
  };
  const auto ways = std::to_array<Way>({
      {"with the record", [] { return MadeWithRecord::New(); }, true, true},
      {"at the first read", [] { return MadeAtFirstRead::New(); }, false, false},
      {"at the first read, kept", [] { return MadeAtFirstReadKept::New(); }, false, true},
  });
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Ref<Object> tally = way.make();
    // GetMember only looks and makes nothing, so it finds no Count in a record that makes its
    // members at the first read. GetValue is such a read.
    EXPECT_EQ(static_cast<bool>(tally->GetMember("Count")), way.madeWithRecord);
    tally->GetValue();
    const Ref<Int64> count = Cast<Int64>(tally->GetMember("Count"));
    const Ref<List<Int64>> marks = Cast<List<Int64>>(tally->GetMember("Marks"));
    ASSERT_TRUE(count && marks);
    count->SetValue(3);
    const Ref<Int64> mark = Int64::New(5);
    marks->AddItem(mark);

    tally->Recycle();
    EXPECT_EQ(Same(tally->GetMember("Count"), count), way.keptWhenRecycled);
    // An odd Life marks an object that has been recycled, an even one an object in use. Kept
    // members are reset to their defaults but stay in use.
    EXPECT_EQ(count->Life() % 2 == 1, !way.keptWhenRecycled) << "a member let go of is recycled";
    EXPECT_EQ(count->Value(), 0);
    EXPECT_EQ(marks->Count(), 0);
    EXPECT_EQ(mark->Life() % 2, 0) << "what the members held is not";

    // Recycled unread, a record whose members are kept makes them to give them their defaults.
    tally = way.make();
    tally->Recycle();
    EXPECT_EQ(static_cast<bool>(tally->GetMember("Count")), way.keptWhenRecycled);
  }
}

// Rebuilt from storage, a record takes its fields by name: a key as a number, a member as the object itself.
TEST_F(RecordTest, ARecordBeingRebuiltTakesItsFieldsByName) {
  const Ref<Crate> crate = Crate::NewCallback({7, 3, {1}});
  const Ref<Int64> count = Int64::New(5);
  crate->SetField("Uid", int64_t{8});
  // Unlike Assign, which copies into the existing member, SetField puts the given object itself in
  // its place.
  crate->SetField("Count", Ref<Object>(count));
  crate->SetField("Content", Ref<Object>(Int64::New(4)));  // of no set class, so it takes any
  EXPECT_EQ(crate->ToString(), "#8x5'4',1");
  EXPECT_TRUE(Same(crate->GetMember("Count"), count));
  EXPECT_THROW(crate->SetField("count", int64_t{1}), KeyError);
  // Count accepts only an Int64, even when the text would read as a number.
  EXPECT_THROW(crate->SetField("Count", Ref<Object>(String::New("5"))), CastError);
  EXPECT_EQ(crate->ToString(), "#8x5'4',1") << "what is refused changes nothing";
}

}  // namespace
}  // namespace orvanta
