/*
 * Checks buffs, entities, running flows and nested collections as records: time arithmetic,
 * copying, lookup and recycling. Many results are compared through Dump, which writes a buff as
 * its tid, start and life.
 */
#include "support/tarnwick/logic_test.h"
#include "tarnwick/data_structure/deep_copy.h"

namespace tarnwick {
namespace {

using testing::ElementsAre;
constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

TEST(Buff, LifeAndOverlap) {
  const Ref<Buff> buff = Buff::New(1, 100, 50);
  // The life runs from 100 to 150, and the flag decides whether the end itself still counts.
  EXPECT_FALSE(buff->CheckLife(150, false));
  EXPECT_TRUE(buff->CheckLife(150, true));
  EXPECT_EQ(buff->CalcEffectTime(0, 120), 20);
  EXPECT_EQ(buff->CalcEffectTime(200, 10), 0);
  // Moves the start and keeps the end at 150, so 20 of the 50 remain. A reset past the end leaves
  // a life of 0, not a negative one.
  buff->Reset(130);
  EXPECT_EQ(Dump(buff), "(1, 130, 20)");
  buff->Reset(500);
  EXPECT_EQ(Dump(buff), "(1, 500, 0)");
}

TEST(Buff, AnUnlimitedOneNeverEnds) {
  const Ref<Buff> buff = Buff::New(1, 100, kForever);
  EXPECT_TRUE(buff->CheckLife(kForever - 1, false));
  EXPECT_EQ(buff->CalcEffectTime(200, 10), 10);
  // 200 + kForever would overflow, so the window has to stop at the largest value.
  EXPECT_EQ(buff->CalcEffectTime(200, kForever), kForever - 200);
  buff->Reset(50);
  EXPECT_EQ(buff->Life()->Value(), kForever);
}

TEST_F(LogicTest, EntitiesCopyOnlyBetweenEqualKeys) {
  const Ref<Entity> seven = Entity::New(7, 1, 1, 4), blank = Entity::New();
  seven->Owner()->SetValue(3);
  blank->Assign(seven);
  EXPECT_EQ(blank->Uid(), 7);
  EXPECT_EQ(blank->Parent(), 4);
  EXPECT_EQ(blank->Owner()->Value(), 3);

  seven->Assign(Entity::New(8, 1, 2, 5));
  EXPECT_THAT(TakeErrors(),
              ElementsAre("两个Entity的Uid[7, 8]、Tid[1, 1]、Index[1, 2]、Parent[4, 5]不同却进行复制操作"));
  EXPECT_EQ(seven->Owner()->Value(), 3);
}

TEST_F(LogicTest, ARecordFindsTheLatestOfItsBuffs) {
  buffs->kinds = {{1, {BuffTypeCode::TIME_PASS}}, {2, {BuffTypeCode::RESOURCE_INPUT}}};
  Subject()->BuffList()->AddItems({Buff::New(1, 10, 5), Buff::New(2, 10, 5), Buff::New(1, 20, 5)});
  const Ref<FlowRunning> record = FlowRunning::New();
  for (Tid tid : {1, 2, 1}) record->AddBuff(Subject()->Uid(), tid);
  // No entity 99 was added here: the record keeps its tid all the same, and the lookup passes over
  // it.
  record->AddBuff(99, 1);
  EXPECT_EQ(Dump(record->BuffMap()), "{1: [1, 2], 99: [1]}");
  EXPECT_EQ(Dump(List<Buff>::New(record->GetBuffList(BuffTypeCode::TIME_PASS))), "[(1, 20, 5)]");
}

TEST_F(LogicTest, ARunningFlowMakesItsMembersAtItsFirstReadAndKeepsThemWhenRecycled) {
  const Ref<FlowRunning> record = FlowRunning::New();
  // Has to come before the first call of StashResourceList, which makes the member.
  EXPECT_FALSE(record->GetMember("StashResourceList"));
  const Ref<List<Resource>> stash = record->StashResourceList();
  const Ref<Resource> stack = Resource::New();
  stash->AddItem(stack);
  record->Duration()->SetValue(500);

  record->Recycle();
  EXPECT_TRUE(Same(record->GetMember("StashResourceList"), stash));
  EXPECT_EQ(stash->Count(), 0);
  EXPECT_EQ(record->Duration()->Value(), 0);
  // An even life marks a recycled object, so recycling the record also reaches the items of its
  // lists.
  EXPECT_EQ(stack->Life() % 2, 0) << "the stacks it held are not recycled";
}

TEST_F(LogicTest, AnEntityFindsItsBuffByTid) {
  Subject()->BuffList()->AddItems({Buff::New(1, 10, 5), Buff::New(2, 20, 5)});
  const std::pair<Tid, std::string_view> cases[] = {{1, "(1, 10, 5)"}, {2, "(2, 20, 5)"}, {3, "none"}};
  for (const auto& [tid, found] : cases) EXPECT_EQ(Dump(Subject()->FindBuff(tid)), found) << tid;
}

TEST(DeepCopy, ReachesTheRecordsOfNestedCollections) {
  const Ref<Buff> buff = Buff::New(1, 2, 3);
  const Ref<PropertyMap> original = PropertyMap::New();
  original->SetItem(5, List<Buff>::New());
  Cast<List<Buff>>(original->GetItem(5))->AddItem(buff);

  const Ref<Object> copy = DeepCopy(original);
  // Changed after the copy: a buff shared with the original would show up as (1, 2, 9).
  buff->Life()->SetValue(9);
  EXPECT_EQ(Dump(copy), "{5: [(1, 2, 3)]}");
}

}  // namespace
}  // namespace tarnwick
