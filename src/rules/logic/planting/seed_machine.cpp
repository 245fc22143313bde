// The seed machine turns crops into seeds, whose stars are drawn by the odds of the seed packet's level.
#include "rules/logic/base/game_unit.h"
#include "rules/table/planting.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {
namespace {

using SeedPacketLevels = Dictionary<int64_t, Int64>;

/// The place of the packet's present level in the lists of its row. Fails the step for a level that is not listed.
int SeedPacketLevelIndex(const ComputeUnitParam& param, const SeedPacketTable& packet) {
  const auto levels = param.GetDynamicProperty<SeedPacketLevels>(DynamicPropertyCode::SEED_MACHINE_SEED_PACKET_LEVEL);
  const Ref<Int64> level = levels ? levels->GetItem(packet.tid) : nullptr;
  const int index = packet.level.IndexOf(level ? level->Value() : 1);
  if (index < 0) ThrowMissingInStep("the present level of seed packet [{0}]", packet.tid);
  return index;
}

}  // namespace

/// Stages the seeds that the fed stacks yield. What it cannot machine, it fails on and hands back as its output.
class CUFSeedMachineCalculateOutput : public ComputeUnit {
  struct Feed {
    Tid tid = 0;
    int64_t count = 0;
  };

  Status Run(ComputeUnitParam& param) override {
    const std::optional<Feed> feed = ReadFeed(param);
    if (!feed) return Fail();
    const auto recipe = SeedMachiningInfoTable::Get(feed->tid);
    const Ref<Int64> level = param.GetDynamicProperty<Int64>(tarnwick::DynamicPropertyCode::LEVEL);
    const SeedPacketTable* packet = recipe && level && level->Value() == recipe->level ? PacketOf(*recipe) : nullptr;
    if (!packet) {
      SetOutputs(param, Inventory().Create(feed->tid, feed->count), feed->count, 0, 0);
      return Fail();
    }

    const int64_t experience = StageDraws(param, *recipe, *packet, feed->count);
    SetOutputs(param, {}, feed->count, SaturatingMultiply(feed->count, recipe->durance_spend_per_resource), experience);
    return Success;
  }

  /// Nothing unless the stacks are there, hold enough and are of one kind.
  static std::optional<Feed> ReadFeed(const ComputeUnitParam& param) {
    const auto containerTid = param.RequireStaticValue<Tid>(role::CONTAINER_TID);
    std::optional<Feed> feed;
    for (const auto& [uid, count] : param.GetMemory<CountMap>(role::UID_COUNT_MAP)) {
      const Ref<Resource> stack = Inventory().GetResourceFromContainer(uid, containerTid);
      if (!stack || count < 0 || stack->Count() < count) return std::nullopt;
      if (!feed) feed = Feed{stack->Tid()};
      if (feed->tid != stack->Tid()) return std::nullopt;
      feed->count = SaturatingAdd(feed->count, count);
    }
    return feed;
  }

  /// That of the first seed which belongs to just one.
  static const SeedPacketTable* PacketOf(const SeedMachiningInfoTable& recipe) {
    for (const Tid seedTid : recipe.seed) {
      const auto& packets = RequireRow<SeedInfoTable>(seedTid).packet;
      if (packets.Count() == 1) return &RequireRow<SeedPacketTable>(packets.front());
    }
    return nullptr;
  }

  /// Gives the experience that the drawn seeds are worth.
  static int64_t StageDraws(ComputeUnitParam& param, const SeedMachiningInfoTable& recipe,
                            const SeedPacketTable& packet, int64_t fedCount) {
    const int level = SeedPacketLevelIndex(param, packet);
    const std::array oddsOfStars{packet.weight0[level], packet.weight1[level], packet.weight2[level],
                                 packet.weight3[level], packet.weight4[level], packet.weight5[level]};
    int64_t experience = 0;
    for (int64_t draws = SaturatingMultiply(fedCount, packet.count[level]); draws > 0; --draws) {
      // Not the shared generator: each draw seeds its own from the clock, and draws within one tick are equal.
      Random random = Random::SeededByLocalTicks();
      const SeedInfoTable& seed =
          SeedWithStars(recipe, PickIndexByWeight(std::span<const int64_t>(oddsOfStars), random).value_or(0));
      StageCount(param, seed.tid, 1);
      experience = SaturatingAdd(experience, seed.ship_main_exp);
    }
    return experience;
  }

  /// The first with that many, else with the next fewer down to one, else the first with the fewest.
  static const SeedInfoTable& SeedWithStars(const SeedMachiningInfoTable& recipe, int64_t stars) {
    const auto starsOf = [](Tid seedTid) { return RequireRow<SeedInfoTable>(seedTid).star; };
    for (; stars > 0; --stars) {
      const auto found = std::ranges::find(recipe.seed, stars, starsOf);
      if (found != recipe.seed.end()) return RequireRow<SeedInfoTable>(*found);
    }
    return RequireRow<SeedInfoTable>(*std::ranges::min_element(recipe.seed, {}, starsOf));
  }

  static void SetOutputs(ComputeUnitParam& param, ResourceArray handedBack, int64_t count, int64_t wear,
                         int64_t experience) {
    param.SetMemory(role::RESOURCES, std::move(handedBack));
    param.SetMemory(role::COUNT, count);
    param.SetMemory(role::DURABILITY, wear);
    param.SetMemory(role::EXP, experience);
  }
};
COMPUTE_UNIT(CUFSeedMachineCalculateOutput, ComputeUnitCode::F_SEED_MACHINE_CALCULATE_OUTPUT)
    .Uses({tarnwick::DynamicPropertyCode::LEVEL, DynamicPropertyCode::SEED_MACHINE_SEED_PACKET_LEVEL});

/// Stages the price and the time of a packet's next level. The flow itself raises the level.
class CUFSeedMachinePacketUpgrade : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& packet = RequireRow<SeedPacketTable>(param.GetMemory<Tid>(role::TID));
    const int level = SeedPacketLevelIndex(param, packet);
    param.GetOrCreateDynamicProperty<SeedPacketLevels>(DynamicPropertyCode::SEED_MACHINE_SEED_PACKET_LEVEL)
        ->SetItem(packet.tid, packet.level[level]);
    CUResourcePackageParse::HandleByPackageTid(param, packet.input[level], false);
    param.SetMemory(role::TIME, param.flowRunning->ResourceTime()->Value());
    return Success;
  }
};
COMPUTE_UNIT(CUFSeedMachinePacketUpgrade, ComputeUnitCode::F_SEED_MACHINE_PACKET_UPGRADE)
    .Uses({DynamicPropertyCode::SEED_MACHINE_SEED_PACKET_LEVEL});

/// A new machine was last updated at time 0, and so starts full.
class CUFSeedMachineUpdateDurance : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto most = param.GetStaticValue<int64_t>(role::MAX_DURANCE);
    const auto perSecond = param.GetStaticValue<int64_t>(role::DURANCE_RECOVERY_PER_SECOND);
    const auto durance = param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::SEED_MACHINE_DURANCE);
    const auto last =
        param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::SEED_MACHINE_DURANCE_LAST_UPDATE_TIME);
    const int64_t recovered = SaturatingMultiply(param.nowMillisecond - last->Value(), perSecond.value_or(0)) / 1000;
    durance->SetValue(std::min(most.value_or(0), SaturatingAdd(durance->Value(), recovered)));
    last->SetValue(param.nowMillisecond);
    return Success;
  }
};
COMPUTE_UNIT(CUFSeedMachineUpdateDurance, ComputeUnitCode::F_SEED_MACHINE_UPDATE_DURANCE)
    .Uses({DynamicPropertyCode::SEED_MACHINE_DURANCE, DynamicPropertyCode::SEED_MACHINE_DURANCE_LAST_UPDATE_TIME});

}  // namespace rules::logic
