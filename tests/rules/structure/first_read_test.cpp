/*
 * Checks that a record makes its members when it is first read rather than when it is created, and
 * what this means for comparing, copying, recycling, transactions and threads. GetMember is the
 * probe throughout: it looks a member up by name without making it, so a test can look before and
 * after a read. The first test goes through the registered record types, and the others use a few
 * of them for single rules.
 */
#include <thread>

#include "rules/common.h"
#include "rules/protobuf/record.pb.h"
#include "rules/structure/records/account.h"
#include "rules/structure/records/orders.h"
#include "rules/structure/records/player.h"
#include "support/rules/structure_fixture.h"

namespace rules {
namespace {

class FirstReadTest : public StructureTest {
 protected:
  using Members = std::vector<std::pair<std::string, Ref<Object>>>;

  /// What GetMember finds under each name of a field, leaving out what it does not find.
  static Members Found(Ptr<const Object> record, std::span<const std::string> names) {
    // Names without a member are left out, so an empty result means that nothing has been made
    // yet. The order follows `names`, which lets two results be compared pair by pair.
    Members found;
    for (const std::string& name : names) {
      if (Ref<Object> member = record->GetMember(name)) found.emplace_back(name, std::move(member));
    }
    return found;
  }
};

TEST_F(FirstReadTest, EveryRecordMakesItsMembersAtItsFirstReadAndLetsGoOfThemWhenRecycled) {
  int count = 0;
  for (const TypeInfo* type : TypeRegistry::All()) {
    if (!type->FullName().starts_with("Project.Structure.")) continue;
    const Ref<Object> record = Cast<Object>(type->Create());
    // Whether a type is a record can only be asked of an instance, so one is created first.
    if (!record->IsRecord()) continue;
    SCOPED_TRACE(type->FullName());
    ++count;
    std::vector<std::string> names;
    // The names come from a second object, so that listing the fields can't count as the first
    // read of `record`.
    for (const auto& [name, field] : Cast<Object>(type->Create())->GetFields()) names.emplace_back(name);
    EXPECT_TRUE(Found(record, names).empty());

    Object::StartStatistics();
    record->GetValue();
    const auto counted = Object::StopStatistics();
    const Members members = Found(record, names);
    EXPECT_FALSE(members.empty());
    for (const auto& [name, member] : members) {
      // A data provider recycles what it made; whoever reads a record first has made none of its members.
      EXPECT_FALSE(std::ranges::any_of(*counted, [&](const Ref<Object>& each) { return Same(each, member); })) << name;
    }
    // A second read must find the objects of the first and not make new ones.
    record->GetValue();
    const Members again = Found(record, names);
    EXPECT_TRUE(
        std::ranges::equal(again, members, [](const auto& a, const auto& b) { return Same(a.second, b.second); }));

    record->Recycle();
    EXPECT_TRUE(Found(record, names).empty());
    // `members` still holds the references that the record has let go of, so each can be asked
    // whether it was recycled with it.
    for (const auto& [name, member] : members) EXPECT_TRUE(IsRecycled(member)) << name;
  }
  // 75 in all. A record type added or removed under the prefix changes the sum, and the check also
  // keeps the loop from passing without having found any.
  EXPECT_EQ(count, 32 + 41 + 2);
}

TEST_F(FirstReadTest, EachReadMakesTheMembersThatAreAbsent) {
  // Each entry is another way to read, tried on a letter of its own. In the last one the letter is
  // the source of the Assign, not its target.
  const auto reads = std::to_array<std::pair<const char*, std::function<void(DSLetter&)>>>({
      {"Members", [](DSLetter& letter) { letter.Members(); }},
      {"Get", [](DSLetter& letter) { letter.Get(&DSLetterData::Title); }},
      {"Value", [](DSLetter& letter) { letter.Value(); }},
      {"FromProtobuf", [](DSLetter& letter) { letter.FromProtobuf(pb::letter()); }},
      {"ToProtobuf", [](DSLetter& letter) { letter.ToProtobuf(); }},
      {"Equals", [](DSLetter& letter) { letter.Equals(DSLetterData{}); }},
      {"Assign", [](DSLetter& letter) { DSLetter::New()->Assign(&letter); }},
  });
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    const auto letter = DSLetter::New();
    EXPECT_FALSE(letter->GetMember("Title"));
    read(*letter);
    // One read makes the members together: asking for the Title alone also brings Id and
    // Resources.
    EXPECT_TRUE(letter->GetMember("Id") && letter->GetMember("Title") && letter->GetMember("Resources"));
  }
}

TEST_F(FirstReadTest, ANeverReadRecordEqualsTheDefaultDataAsItIsAndAnyRecordOnceRead) {
  const auto fresh = DSLetter::New();
  Listen(fresh);
  fresh->SetValue(DSLetterData{});
  // The cast reaches the overload that takes an Any. Neither an empty Any nor default data may
  // raise a change or make a member on a record that was never read.
  static_cast<Object&>(*fresh).SetValue(Any());
  EXPECT_EQ(Heard(), "");
  EXPECT_FALSE(fresh->GetMember("Title"));

  // Comparing reads both sides, which then hold members of their own.
  const auto one = DSTimeBoundOrder::New(), other = DSTimeBoundOrder::New();
  EXPECT_TRUE(AreEqual(one, other));
  EXPECT_TRUE(one->GetMember("Index") && other->GetMember("Index"));
  EXPECT_FALSE(Same(one->GetMember("Index"), other->GetMember("Index")));
  EXPECT_FALSE(AreEqual(DSLetter::New(), DSLetter::New()));  // their dictionaries differ
  // This comparison is itself the first read of `fresh`, so it now has members and no longer
  // equals the empty data. The check above that it has no Title must therefore come first.
  EXPECT_FALSE(fresh->Equals(DSLetterData{}));
  EXPECT_TRUE(fresh->Equals(fresh->Value()));

  // A copy of a never-read record is one of its data once read: the members' own, shared.
  const auto source = DSLetter::New();
  const DSLetterData copy = source->Value();
  EXPECT_TRUE(copy.Title && Same(copy.Title, source->GetMember("Title")));
  const auto target = DSLetter::New();
  target->SetValue(DSLetter::New()->Value());
  EXPECT_TRUE(target->GetMember("Title"));
  Listen(target);
  // The same call that was silent on the unread record is a change here, because the target now
  // has members to lose.
  target->SetValue(DSLetterData{});
  EXPECT_EQ(Heard(), "changed");
}

TEST_F(FirstReadTest, AMemberMadeInATransactionStaysWhenItsChangesAreRolledBack) {
  const auto letter = Registered(DSLetter::New());
  const auto order = Registered(DSTimeBoundOrder::New());
  // Another thread's read makes them while this one's transaction is open.
  Ref<Int64> index;
  {
    TransactionScope transaction;
    // The Index is made on the other thread, outside this thread's transaction, and then changed
    // inside it.
    index = Elsewhere([&] { return order->Members().Index; });
    order->Members().Index->SetValue(4);
    letter->Members().Id->SetValue(5);
    letter->Members().Resources->SetItem(1, 2);
    // The 4 is not committed, so another thread still reads 0.
    EXPECT_EQ(Elsewhere([&] { return order->Members().Index->Value(); }), 0);
  }
  // The scope ended without a commit: the values are back at 0, but the members stay, including
  // the letter's, which this thread made inside the transaction.
  EXPECT_TRUE(Same(order->GetMember("Index"), index));
  EXPECT_EQ(index->Value(), 0);
  EXPECT_EQ(letter->Members().Id->Value(), 0);
  EXPECT_EQ(letter->Members().Resources->Count(), 0);

  {
    TransactionScope transaction;
    letter->Members().Id->SetValue(6);
    transaction.Commit(true);
  }
  // Members that were made in the rolled back transaction take part in a later one as usual.
  EXPECT_EQ(letter->Members().Id->Value(), 6);
}

TEST_F(FirstReadTest, ThreadsThatReadANewRecordAtOnceFindTheSameMembers) {
  // A race shows only by chance, so a new record is tried 20 times.
  for (int round = 0; round < 20; ++round) {
    const auto cache = DSBillboardCache::New();
    std::array<Ref<Object>, 4> found;
    std::vector<std::jthread> threads;
    // Each thread writes to a slot of its own, so the array needs no lock.
    for (Ref<Object>& each : found) threads.emplace_back([&] { each = cache->Members().Values; });
    // Destroying a jthread joins it, so all four slots are written before they are compared.
    threads.clear();
    for (const Ref<Object>& each : found) EXPECT_TRUE(each && Same(each, found[0]));
  }
}

}  // namespace
}  // namespace rules
