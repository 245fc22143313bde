// The seed machine: what it turns into seeds, its durance, and the seed packets that it sells and levels up.
#include "binding/base/data_provider_of.h"
#include "binding/base/source_type.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/bound/general/auto_flush.h"
#include "rules/table/planting.schema.h"

namespace project {
namespace {

const Ref<List<Int64>>* UnlockList() {
  const Ptr<ResourceManager> manager = ResourceManager::Instance();
  return manager ? &manager->GetUnlockResourceList() : nullptr;
}

/// Whether the plant that the seed grows into is unlocked.
bool PlantUnlocked(Tid seedTid) {
  const RowPtr<SeedInfoTable> seed = SeedInfoTable::Get(seedTid);
  const Ref<List<Int64>>* unlocked = UnlockList();
  if (!seed || !unlocked) return false;
  for (const Ref<Int64>& tid : **unlocked) {
    if (tid->Value() == seed->plant_tid) return true;
  }
  return false;
}

Tid PlantOf(Tid seedTid) {
  const RowPtr<SeedInfoTable> seed = SeedInfoTable::Get(seedTid);
  return seed ? seed->plant_tid : 0;
}

/// The first index of the packet level in the row; none without a row or that level.
std::optional<int> LevelIndex(RowPtr<SeedPacketTable> packet, int64_t level) {
  if (!packet) return std::nullopt;
  for (int index = 0; index < packet->level.Count(); ++index) {
    if (packet->level[index] == level) return index;
  }
  return std::nullopt;
}

/// A parallel column that is shorter than `level` reads as absent there.
int64_t At(const TableArray<int64_t>& column, int index) { return index < column.Count() ? column[index] : 0; }

}  // namespace

/// Whether the machine can turn the input resource into the seed.
class DPCanResourceProduceSpecifiedSeed : public ComputedProvider<Boolean> {
  REFLECTED(DPCanResourceProduceSpecifiedSeed);

  Input<Int64> dpInputResTid;
  Input<Int64> dpSeedTid;

  bool Compute() override {
    const RowPtr<SeedMachiningInfoTable> row = SeedMachiningInfoTable::Get(*dpInputResTid);
    return row && std::ranges::find(row->seed, *dpSeedTid) != row->seed.end();
  }
};

DESCRIBE(DPCanResourceProduceSpecifiedSeed, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpInputResTid))
    .Relied(FIELD(dpSeedTid));

/// The machine's durance now, regained from what was stored at the last update; the optional storage receives the ms
/// until it is full. Changes of the inputs are seen only by the timer, when there is one. The timer belongs to the
/// component, from its start to its destruction, whether or not its value is wanted meanwhile.
class DPSeedMachineDurancePercent : public WithSourceType<DataProviderOf<Double, DPAutoFlushBase>, Int64> {
  REFLECTED(DPSeedMachineDurancePercent);
  using Base = WithSourceType<DataProviderOf<Double, DPAutoFlushBase>, Int64>;

 public:
  DPSeedMachineDurancePercent() { flushType = FlushType::None; }

  Input<Int64> duranceProvider;
  Input<Int64> lastUpdateTimeProvider;
  Input<Int64> maxDuranceProvider;
  Input<Int64> duranceRecoveryPerSecondProvider;
  Weak<DPStorageForInt64> remainingRecoveryTimeDPStorage;

  double GetDurance() {
    const int64_t durance = duranceProvider.Or(0), time = lastUpdateTimeProvider.Or(0);
    const int64_t recovery = duranceRecoveryPerSecondProvider.Or(0), most = maxDuranceProvider.Or(0);
    if (recovery == 0) return static_cast<double>(durance);
    const int64_t full = time + (most - durance) / recovery * 1000;
    const int64_t now = Time::NowMillisecond();
    if (now < full) {
      Remaining(full - now);
      return static_cast<double>(recovery * (now - time)) / 1000 + static_cast<double>(durance);
    }
    Remaining(0);
    return static_cast<double>(most);
  }

 private:
  Ref<Object> Initialize() override { return Double::New(GetDurance()); }
  void OnFirstFrame() override {
    Base::OnFirstFrame();
    if (flushType == FlushType::None) return;
    m_FlushTimer = TimerManager::Add(
        this, 0, IntervalOf(flushType), 0, [this](uint32_t tick) { OnTimer(tick); },
        "DPSeedMachineDurancePercent.Start");
  }
  void OnDestroyed() override {
    ScopeExit destroy([this] { Base::OnDestroyed(); });
    if (flushType == FlushType::None) return;
    IntervalOf(flushType);
    TimerManager::Remove(std::exchange(m_FlushTimer, 0));
  }
  void OnTimer(uint32_t) override {
    if (Result()) Publish(GetDurance());
  }
  void Remaining(int64_t time) {
    if (remainingRecoveryTimeDPStorage) remainingRecoveryTimeDPStorage->SetValue(Int64::New(time));
  }

  uint32_t m_FlushTimer = 0;
};

DESCRIBE(DPSeedMachineDurancePercent, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(duranceProvider))
    .Relied(FIELD(lastUpdateTimeProvider))
    .Relied(FIELD(maxDuranceProvider))
    .Relied(FIELD(duranceRecoveryPerSecondProvider))
    .Field(FIELD(remainingRecoveryTimeDPStorage));

/// The packets offered at the machine's level, in table order; a trailing 0 when some packet cannot be offered at all.
class DPSeedMachinePacketList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPSeedMachinePacketList);

  bool OwnsElements() const override { return true; }

  Input<Int64> dataProvider;

  void Subscribe() override {
    if (const Ref<List<Int64>>* unlocked = UnlockList()) RegisterCollectionEvent(*unlocked);
  }
  // An unlock taken back changes nothing.
  void OnItemDeleted() override {}
  /// Emptied and filled again, so that its readers hear each packet go and come.
  bool RefillsOnChange() const override { return true; }

  std::vector<int64_t> Compute() override {
    const int64_t level = *dataProvider;
    std::vector<int64_t> packets;
    bool leftOut = false;
    for (const SeedPacketTable& packet : SeedPacketTable::Get()) {
      if (packet.level.Count() < 2 || std::ranges::none_of(packet.seed, PlantUnlocked)) {
        leftOut = true;
        continue;
      }
      if (MachinedAt(packet, level)) packets.push_back(packet.tid);
    }
    if (leftOut) packets.push_back(0);
    return packets;
  }
  /// By the first of its seeds whose plant the machine takes.
  static bool MachinedAt(const SeedPacketTable& packet, int64_t level) {
    Tid first = 0;
    for (const int64_t seed : packet.seed) {
      if (SeedMachiningInfoTable::Get(PlantOf(seed))) {
        first = seed;
        break;
      }
    }
    const RowPtr<SeedMachiningInfoTable> machining = SeedMachiningInfoTable::Get(PlantOf(first));
    return machining && machining->level == level;
  }
};

DESCRIBE(DPSeedMachinePacketList, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// The seeds of a packet: those whose plant is unlocked first, each group by tid. It follows the packet and the
/// unlocks.
class DPSeedMachinePacketSeedList : public WithSourceType<ComputedProvider<List<Int64>>, Int64> {
  REFLECTED(DPSeedMachinePacketSeedList);

  bool OwnsElements() const override { return true; }

  Input<Int64> tidProvider;

  void Subscribe() override {
    if (const Ref<List<Int64>>* unlocked = UnlockList()) RegisterCollectionEvent(*unlocked);
  }

  std::vector<int64_t> Compute() override {
    std::vector<int64_t> seeds;
    if (const RowPtr<SeedPacketTable> packet = SeedPacketTable::Get(*tidProvider)) {
      seeds.assign(packet->seed.begin(), packet->seed.end());
    }
    std::ranges::stable_sort(seeds, std::less(), [](int64_t seed) { return std::pair(!PlantUnlocked(seed), seed); });
    return seeds;
  }
};

DESCRIBE(DPSeedMachinePacketSeedList, "Project.Tarnwick.DataProvider").Relied(FIELD(tidProvider));

/// One column of a packet's row at one packet level; 0 without the row or the level.
template <TableArray<int64_t> SeedPacketTable::* kColumn>
class DPSeedMachinePacketColumn : public ComputedProvider<Int64> {
  REFLECTED(DPSeedMachinePacketColumn);

  Input<Int64> tidProvider;
  Input<Int64> levelProvider;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(tidProvider)).Relied(FIELD(levelProvider)); }
  int64_t Compute() override {
    const RowPtr<SeedPacketTable> packet = SeedPacketTable::Get(*tidProvider);
    const std::optional<int> index = LevelIndex(packet, *levelProvider);
    return index ? At((*packet).*kColumn, *index) : 0;
  }
};

/// The chance of a seed of the star at the packet level, in percent.
class DPSeedMachinePacketSeedProbability : public ComputedProvider<Double> {
  REFLECTED(DPSeedMachinePacketSeedProbability);

  Input<Int64> tidProvider;
  Input<Int64> levelProvider;
  uint32_t star = 0;

  double Compute() override {
    const RowPtr<SeedPacketTable> packet = SeedPacketTable::Get(*tidProvider);
    const std::optional<int> index = LevelIndex(packet, *levelProvider);
    if (!index || star > 5) return 0;
    const std::array weights = {&SeedPacketTable::weight0, &SeedPacketTable::weight1, &SeedPacketTable::weight2,
                                &SeedPacketTable::weight3, &SeedPacketTable::weight4, &SeedPacketTable::weight5};
    int64_t sum = 0;
    for (const auto column : weights) sum += At((*packet).*column, *index);
    // Weights that are all 0 give no chance.
    if (sum == 0) return 0;
    return static_cast<double>(At((*packet).*weights[star], *index)) / static_cast<double>(sum) * 100;
  }
};

DESCRIBE(DPSeedMachinePacketSeedProbability, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(tidProvider))
    .Relied(FIELD(levelProvider))
    .Field(FIELD(star));

ON_LOAD(SeedPacketColumns) {
  DescribeAs<DPSeedMachinePacketColumn<&SeedPacketTable::count>>(
      "Project.Tarnwick.DataProvider.DPSeedMachinePacketSeedCount");
  DescribeAs<DPSeedMachinePacketColumn<&SeedPacketTable::high_quality_desc>>(
      "Project.Tarnwick.DataProvider.DPSeedMachinePacketSeedDesc");
  DescribeAs<DPSeedMachinePacketColumn<&SeedPacketTable::input>>(
      "Project.Tarnwick.DataProvider.DPSeedMachinePacketSeedUpgradeInput");
}

}  // namespace project
