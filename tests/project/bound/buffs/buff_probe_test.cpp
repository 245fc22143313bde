/*
 * Checks which buffs BuffsOfCondition picks from an entity: those whose kind, as the registered
 * catalogue has it, matches both the condition and the type asked for. Without a catalogue or
 * without an entity the result is empty.
 */
#include "project/bound/buffs/buff_probe.h"
#include "project/common.h"
#include "support/engine/engine_test.h"
#include "support/tarnwick/logic_test.h"
#include "tarnwick/external_action/external_action.h"

namespace project {
namespace {

class BuffsOfConditionTest : public EngineTest {
 protected:
  void TearDown() override { ForgetExternalActions(); }
  static std::vector<int64_t> Tids(const Buffs& buffs) {
    std::vector<int64_t> tids;
    for (const Ref<Buff>& buff : buffs) tids.push_back(buff->Tid()->Value());
    return tids;
  }
};

TEST_F(BuffsOfConditionTest, OnlyTheBuffsOfBothTheConditionAndTheTypeInListOrder) {
  const auto catalogue = std::make_shared<TestBuffs>();
  constexpr int64_t kCondition = 7, kSpeed = 3;
  catalogue->kinds.Add(1, {.type = kSpeed, .condition = kCondition});
  catalogue->kinds.Add(2, {.type = kSpeed, .condition = 8});
  catalogue->kinds.Add(3, {.type = 4, .condition = kCondition});
  catalogue->kinds.Add(4, {.type = kSpeed, .condition = kCondition});
  const Ref<Entity> field = Entity::New(5, 100, 1, 0);
  // The order 4, 2, 1, 3 is not that of the tids, so the result 4, 1 shows that the list's order
  // is kept. Buff 2 fails on its condition, buff 3 on its type.
  for (const Tid tid : {4, 2, 1, 3}) field->BuffList()->AddItem(Buff::New(tid, 0, 1000));
  EXPECT_THAT(Tids(BuffsOfCondition(field, kCondition, kSpeed)), testing::IsEmpty()) << "no catalogue";
  RegisterExternalAction(catalogue);
  EXPECT_THAT(Tids(BuffsOfCondition(field, kCondition, kSpeed)), testing::ElementsAre(4, 1));
  EXPECT_THAT(Tids(BuffsOfCondition(nullptr, kCondition, kSpeed)), testing::IsEmpty());
}

}  // namespace
}  // namespace project
