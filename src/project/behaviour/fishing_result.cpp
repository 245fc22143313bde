// Which fish bites: a pool of the island drawn by weight, a fish of the pool by weight, and its quick-time challenge,
// with the clicks scaled by the level gap between the held tool and the fish.
#include "base/system/random.h"
#include "project/behaviour/shared_long.h"
#include "project/behaviour/sprite_task.h"
#include "project/fight/sprite/sprite_player.h"
#include "rules/table/fishing.schema.h"
#include "rules/table/resource.schema.h"

namespace project::behaviour {
namespace {

/// Draws an index by weight: r uniform below the sum, then the first weight that r falls under. Weights and their sum
/// are taken in 32 bits; an empty or negative sum draws 0, as does a list that runs out (-1: nothing drawn). Each draw
/// has a generator of its own seeded by the clock, so that the two draws of one tick fall at the same fraction.
int64_t DrawByWeight(std::span<const int64_t> weights, size_t count) {
  int32_t sum = 0;
  for (const int64_t each : weights)
    sum = static_cast<int32_t>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(each));
  int64_t r = sum > 0 ? Random::SeededByLocalTicks().Int64(0, sum) : 0;
  for (size_t i = 0; i < count; ++i) {
    const int64_t weight = i < weights.size() ? static_cast<int32_t>(weights[i]) : 0;
    if (r < weight) return static_cast<int64_t>(i);
    r -= weight;
  }
  return -1;
}

class AssertFishingResult : public display::ConditionalTask {
  REFLECTED(AssertFishingResult);

  Ref<display::TreeInt> resultFishTid;
  Ref<display::TreeFloat> qteTime;
  Ref<display::TreeInt> qteRequiredTapCount;
  Ref<display::TreeBool> isStrong;
  Ref<SharedLong> islandId;

  TaskStatus OnTick() override {
    if (!m_SharedSprite.Variable(*this)) return TaskStatus::Running;
    const Ptr<SpritePlayer> player = m_SharedSprite.Get<SpritePlayer>(*this);
    if (!player || !player->Resource) return TaskStatus::Failure;
    const auto tool = ResourceTable::Get(player->Resource->Tid());
    const int64_t toolLevel = tool ? tool->level : 0;
    const auto island = IslandFishPoolTable::Get(islandId ? islandId->Get() : 0);
    if (!island) return TaskStatus::Failure;
    const int64_t poolIndex = DrawByWeight(island->weight, island->fish_pool.size());
    const auto pool = FishPoolTable::Get(poolIndex < 0 ? 0 : island->fish_pool[poolIndex]);
    if (!pool || pool->fish.empty()) return TaskStatus::Failure;
    const int64_t fishIndex = DrawByWeight(pool->weight, pool->weight.size());
    const int64_t fish = fishIndex < 0 || fishIndex >= std::ssize(pool->fish) ? 0 : pool->fish[fishIndex];
    const auto challenge = QTEConfigTable::Get(fish);
    if (!challenge) return TaskStatus::Failure;
    int32_t clicks = static_cast<int32_t>(challenge->qte_required_tap);
    const auto fishResource = ResourceTable::Get(fish);
    if (FishTable::Get(fish) && fishResource && std::ranges::count(fishResource->type, ResourceTypeCode::FISH) > 0) {
      const int64_t gap = toolLevel - fishResource->level;
      float factor = 0;
      for (const auto& row : FishQTEFactorTable::Get()) {
        if (row.level_gap != gap) continue;
        factor = static_cast<float>(row.fluctuation_factor);
        break;
      }
      const float scaled = (1.f - factor * static_cast<float>(gap)) * static_cast<float>(challenge->qte_required_tap);
      clicks = ToInt32(std::max(scaled, 1.f));
    }
    if (qteTime) qteTime->Set(static_cast<float>(challenge->qte_time));
    if (qteRequiredTapCount) qteRequiredTapCount->Set(clicks);
    if (isStrong) isStrong->Set(challenge->is_strong);
    if (resultFishTid) resultFishTid->Set(static_cast<int32_t>(fish));
    return TaskStatus::Success;
  }

  SharedSprite m_SharedSprite;
};
DESCRIBE(AssertFishingResult, "Project.Behaviour")
    .Field(FIELD(resultFishTid), "钓得鱼编号")
    .Field(FIELD(qteTime), "QTE 时间")
    .Field(FIELD(qteRequiredTapCount), "QTE 成功所需点击次数")
    .Field(FIELD(isStrong), "是否强挣扎")
    .Field(FIELD(islandId), "当前岛屿编号");

}  // namespace
}  // namespace project::behaviour
