/*
 * Checks that merging server state into held entities and properties changes the held objects in
 * place, so that references taken earlier see the new values. MergeEntity is tried on lists of
 * uids, ResetDynamicProperty on a single stack and on a dictionary of stack lists. The tests take
 * their references first, merge, and then read through them.
 */
#include "rules/interface_implement/logic/logic_merge.h"
#include "rules/common.h"

#include "rules/protobuf/entity.pb.h"
#include "support/orvanta/runtime_fixture.h"

namespace rules {
namespace {

using testing::ElementsAre;

std::vector<int64_t> Plain(const List<Int64>& uids) {
  std::vector<int64_t> plain;
  for (const Ref<Int64>& uid : uids) plain.push_back(uid->Value());
  return plain;
}

class LogicMerge : public orvanta::RuntimeTest {};

// The lists of uids are what the views of a ship's modules and of an island's buildings are bound to.
TEST_F(LogicMerge, AListOfUidsTakesTheServersWhenItDiffersAndKeepsItsOrderWhenOnlyTheOrderDoes) {
  pb::entity message;
  message.set_uid(5);
  message.set_tid(1);
  message.add_children(1);
  message.add_children(2);
  const Ref<Entity> held = ReadEntity(message);
  const Ref<List<Int64>> children = held->Children();

  message.add_children(3);  // one more: every one held is still listed
  message.add_entities(9);
  MergeEntity(*held, message);
  EXPECT_THAT(Plain(*children), ElementsAre(1, 2, 3));
  EXPECT_THAT(Plain(*held->Entities()), ElementsAre(9));

  // The set of uids is the same, so the held list keeps 1, 2, 3 instead of taking over 3, 1, 2.
  message.clear_children();
  for (const int64_t uid : {3, 1, 2}) message.add_children(uid);
  MergeEntity(*held, message);
  EXPECT_THAT(Plain(*children), ElementsAre(1, 2, 3)) << "another order is no change";

  message.clear_children();
  // Here the set itself differs, so 1 and 3 have to leave the held list.
  message.add_children(2);
  MergeEntity(*held, message);
  EXPECT_THAT(Plain(*children), ElementsAre(2));
  EXPECT_TRUE(Same(held->Children(), children)) << "the views stay bound to the same list";
}

// A stack that both hold stays the object that its views are bound to, and takes the server's count and extras.
TEST_F(LogicMerge, AStackThatBothHoldTakesTheServersCountAndExtras) {
  constexpr int64_t kWear = 1, kShine = 2;
  const auto properties = PropertyMap::New();
  const Ref<Resource> held = Resource::New(3, 7, 2);
  held->SetExtra(kWear, int64_t{5});
  held->SetExtra(kShine, int64_t{9});
  properties->SetItem(40, held);

  const Ref<Resource> incoming = Resource::New(3, 7, 4);
  incoming->SetExtra(kWear, int64_t{3});
  // Uid 3 and tid 7 agree on both sides, so the held stack is kept: its count goes from 2 to 4,
  // kWear from 5 to 3, and kShine is removed because the incoming stack lacks it.
  ResetDynamicProperty(*properties, 40, incoming);
  EXPECT_TRUE(Same(properties->GetItem(40), held));
  EXPECT_EQ(held->Count(), 4);
  ASSERT_TRUE(held->GetExtra(kWear));
  EXPECT_EQ(Cast<Int64>(held->GetExtra(kWear))->Value(), 3);
  EXPECT_FALSE(held->GetExtra(kShine)) << "the server no longer has it";
}

TEST_F(LogicMerge, ListsOfStacksInADictionaryMatchTheirStacksByUid) {
  const auto properties = PropertyMap::New();
  const Ref<Resource> first = Resource::New(1, 7, 2), second = Resource::New(2, 7, 4);
  const auto held = Dictionary<Tid, List<Resource>>::New();
  held->SetItem(9, List<Resource>::New(std::vector{first, second}));
  properties->SetItem(40, held);

  const auto incoming = Dictionary<Tid, List<Resource>>::New();
  // The incoming list is in reverse order, so pairing the stacks by position would mix up the
  // counts 6 and 3.
  incoming->SetItem(9, List<Resource>::New(std::vector{Resource::New(2, 7, 6), Resource::New(1, 7, 3)}));
  ResetDynamicProperty(*properties, 40, incoming);
  EXPECT_EQ(Format("{0}x{1} {2}x{3}", first->Uid(), first->Count(), second->Uid(), second->Count()), "1x3 2x6");
}

}  // namespace
}  // namespace rules
