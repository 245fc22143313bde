// The plant between two calculations on the server: when to ask for the next, and what the screens show meanwhile.
#include "binding/provider/entity/entity_provider.h"
#include "orvanta/time/time.h"
#include "project/bound/buffs/buff_probe.h"
#include "project/bound/planting/plant.h"
#include "rules/logic/buffs.schema.h"
#include "rules/table/buffs.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/runtime/tarnwick_utility.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
/// The growth counts as at a stage value within the single-precision 1e-5.
constexpr double kAtThreshold = 1e-5F;

/// The plant's largest water, from a static property of its variant; none unless that is a whole number.
std::optional<int64_t> MaxWater(Ptr<Entity> entity, int64_t propertyTid) {
  const RowPtr<EntityVariant> variant = rules::TarnwickUtility::VariantOf(entity);
  if (!variant) return std::nullopt;
  return rules::TarnwickUtility::GetStaticNumber(variant, entity->Uid(), propertyTid);
}

}  // namespace

/// Pulses (false, then true) when the plant is due for a new calculation: at its next growth stage, when its water runs
/// out or leaves a band, when a planting event is due, or when a growth pause ends.
class DPPlantingFlushState : public DataProviderOf<Boolean, PlantingPrediction> {
  REFLECTED(DPPlantingFlushState);

 public:
  EntityInput dataProvider;
  int64_t entityLevel = 1;
  int64_t maxWaterPropertyTid = 0;
  int64_t buffCondition = 0;

  /// Recomputes both delays, and pulses or arms the timer. Says whether it pulsed.
  bool Calc(Ptr<Boolean> value, bool force) {
    const int64_t step = MsToNextStage(force);
    const int64_t event = MsToNextEvent();
    StopTicking();
    m_EarlyWake = false;
    if (step < 0 && event < 0) return false;
    if (step == 0 || event == 0) {
      Pulse(value);
      return true;
    }
    const int64_t delay = step < 0 ? event : event < 0 ? step : std::min(step, event);
    // The wheel counts a start in 32 bits: a longer wait is handed its low bits and wakes early, only to look again.
    m_EarlyWake = delay > std::numeric_limits<uint32_t>::max();
    Arm(static_cast<uint32_t>(delay), 0, &Self::OnTimer, "DPPlantingFlushState");
    return false;
  }

  /// Ms until the next growth stage; 0 now; -1 none.
  int64_t MsToNextStage(bool force) {
    const PlotReading plot = Plot();
    const RowPtr<SeedInfoTable> seed = plot.Seed();
    if (StateIs(plot, {deathState, ripeState}) || !seed) return Forget();
    const double growth = plot.Growth();
    double next = PlotReading::MaxGrowth(*seed);
    for (const int64_t stage : seed->lifecycle_value) {
      if (stage > growth) next = std::min(next, static_cast<double>(stage));
    }
    const bool atThreshold = std::abs(growth - next) < kAtThreshold;
    if (StateIs(plot, {pauseState})) {
      m_StepMs = 0;
      if (force && atThreshold) {
        m_StepGrowthValue = next;
        return 0;
      }
      m_StepGrowthValue = 0;
      return -1;
    }
    if (!force && atThreshold && m_StepMs < 1) return -1;
    const int64_t moment = plot.GrowthMoment(buffCondition, plot.LastCalculateTime(), next - growth);
    m_StepGrowthValue = next;
    m_StepMs = std::max<int64_t>(moment - Time::NowMillisecond(), 0);
    return m_StepMs;
  }

  /// Ms until the next point other than a stage at which the plant's state changes; -1 none.
  int64_t MsToNextEvent() {
    const PlotReading plot = Plot();
    const int64_t state = plot.State().value_or(0);
    const RowPtr<SeedInfoTable> seed = plot.Seed();
    if (!plot.Entity() || state == deathState || !seed) return -1;
    // Down to its need already: nothing else is due. A band that the water is about to leave is due now.
    if (plot.MsUntilDry() == 0) return -1;
    const int64_t water = MsToWaterChange(plot);

    const int64_t now = Time::NowMillisecond();
    BuffProbe probe(plot.Entity(), BuffsOfCondition(plot.Entity(), buffCondition, kStatic), plot.LastCalculateTime());
    const double work = logic::GrowthInWindow(probe.Param(), *seed);
    int64_t point = water;
    if (state == pauseState) {
      const int64_t end = logic::EndOfPauseBuffs(*plot.Entity()).value_or(0);
      point = end >= 1 ? end - now : kNone;
    }
    if (plot.EventGrowth() > 0) {
      const double target = plot.EventGrowth() * PlotReading::MaxGrowth(*seed);
      const double growth = plot.Growth();
      if (growth < target && target <= work + growth) {
        probe.Rewind();
        logic::GrowthInWindow(probe.Param(), *seed, target - growth);
        point = std::min(point, std::max<int64_t>(probe.End() - now, 0));
      }
    }
    return point == kNone ? -1 : std::max<int64_t>(point, 0);
  }

 private:
  static constexpr int64_t kStatic = tarnwick::table::BuffTypeCode::STATIC_PROPERTY;
  static constexpr std::initializer_list<int64_t> kGlobals = {Code::G_DRIVE_START_TIME, Code::G_DRIVE_END_TIME};
  /// The plot's keys and the two global ones: an item event of either map under one of them concerns the plant.
  static constexpr std::initializer_list<int64_t> kKeys = {Code::PLANTING_TIME,
                                                           Code::PLANTING_STATE,
                                                           Code::PLANTING_SEED_TID,
                                                           Code::PLANTING_GROWTH_VALUE,
                                                           Code::PLANTING_LAST_CALCULATE_TIME,
                                                           Code::G_DRIVE_START_TIME,
                                                           Code::G_DRIVE_END_TIME};

  Ref<Entity> Plant() override { return dataProvider.Provider()->GetEntity(entityLevel); }

  Ref<Object> Initialize() override {
    m_StepGrowthValue = 0;
    m_StepMs = 0;
    Ref<Boolean> value = Boolean::New(false);
    WatchPlot(Plot(), kKeys);
    if (const Ptr<TarnwickManager> manager = TarnwickManager::Instance()) {
      RegisterCollectionEvent(manager->GetDynamicProperties());
      for (const int64_t code : kGlobals) RegisterChangeEvent(manager->GetDynamicProperty(code));
    }
    Calc(value, true);
    return value;
  }
  void OnEachValueChange(const ValueChange&) override { Calc(Result(), true); }
  void OnPlotChange(bool buffs) override { Calc(Result(), !buffs); }

  void OnTimer() {
    const Ptr<Boolean> value = Result();
    if (!value) return;
    const bool early = m_EarlyWake;
    if (!Calc(value, false) && !early) Pulse(value);
  }

  static void Pulse(Ptr<Boolean> value) {
    if (!value) return;
    value->SetValue(false);
    value->SetValue(true);
  }
  int64_t Forget() {
    m_StepMs = 0;
    m_StepGrowthValue = 0;
    return -1;
  }
  /// Until the water falls to its need, or out of the band it is in; kNone when neither comes.
  int64_t MsToWaterChange(const PlotReading& plot) const {
    const RowPtr<SeedWaterInfoTable> thirst = plot.Thirst();
    if (!thirst || thirst->water_cost_per_hour < 1) return kNone;
    int64_t time = plot.MsUntilDry().value_or(kNone);
    if (time == 0 || thirst->water_buff.empty()) return time;
    const std::optional<int64_t> capacity = MaxWater(plot.Entity(), maxWaterPropertyTid);
    if (!capacity) return time;
    const std::optional<int64_t> inBand = logic::WaterBands{*thirst, *capacity}.MsInBand(plot.Water());
    return inBand ? std::min(time, *inBand) : time;
  }

  /// The stage value that the last prediction aimed at, and its delay in ms; 0 when none.
  double m_StepGrowthValue = 0;
  int64_t m_StepMs = 0;
  bool m_EarlyWake = false;
};

DESCRIBE(DPPlantingFlushState, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(entityLevel))
    .Field(FIELD(maxWaterPropertyTid))
    .Field(FIELD(buffCondition));

/// The base of the two gauges, which show a value of the plant predicted for now and tick while it moves: each
/// change of the watched properties or of the buffs calculates it again.
class PlantingGauge : public DataProviderOf<Double, PlantingPrediction> {
 public:
  Input<Entity> dataProvider;

 protected:
  /// The properties whose changes it hears.
  virtual std::initializer_list<int64_t> Watched() const = 0;
  /// The value for now; it arms the timer while the value moves.
  virtual double Calculate() = 0;

 private:
  Ref<Entity> Plant() override { return dataProvider.Value(); }

  Ref<Object> Initialize() override {
    WatchPlot(Plot(), Watched());
    return Double::New(Calculate());
  }
  void OnEachValueChange(const ValueChange&) override { Publish(Calculate()); }
  void OnPlotChange(bool) override { Publish(Calculate()); }
};

/// The growth predicted for now, every 500 ms. It goes on past full growth until the server calculates again.
class DPPlantingGrowthValue : public PlantingGauge {
  REFLECTED(DPPlantingGrowthValue);

 public:
  int64_t buffCondition = 0;

 private:
  static constexpr std::initializer_list<int64_t> kWatched = {Code::PLANTING_TIME, Code::PLANTING_STATE,
                                                              Code::PLANTING_SEED_TID, Code::PLANTING_GROWTH_VALUE,
                                                              Code::PLANTING_LAST_CALCULATE_TIME};
  std::initializer_list<int64_t> Watched() const override { return kWatched; }

  double Calculate() override {
    const PlotReading plot = Plot();
    const RowPtr<SeedInfoTable> seed = plot.Seed();
    StopTicking();
    if (StateIs(plot, {pauseState, deathState, ripeState})) return plot.Growth();
    if (!seed) return 0;
    m_GrowthValue = plot.Growth();
    const double most = PlotReading::MaxGrowth(*seed);
    if (m_GrowthValue >= most) return most;

    const int64_t start = plot.LastCalculateTime();
    const int64_t duration = start + BuffProbe::kLongestRun;
    Buffs effective;
    int64_t shortest = BuffProbe::kLongestRun;
    for (const Ref<Buff>& buff : BuffsOfCondition(plot.Entity(), buffCondition, kStatic)) {
      const int64_t overlap = buff->CalcEffectTime(start, duration);
      if (overlap < 1) continue;
      effective.push_back(buff);
      shortest = std::min(shortest, overlap);
    }
    BuffProbe probe(plot.Entity(), std::move(effective), start);
    m_StepMs = shortest;
    m_StepStartMs = start;
    m_GrowthPerHour = probe.Velocity(kStatic, static_cast<double>(seed->grow_speed), Time::NowMillisecond());
    Arm(500, 500, &Self::OnTimer, "DPPlantingGrowthValue");
    return Predicted();
  }
  double Predicted() const {
    const int64_t passed = std::min(Time::NowMillisecond() - m_StepStartMs, m_StepMs);
    return std::max(m_GrowthValue + m_GrowthPerHour * static_cast<double>(passed) / PlotReading::kHourMs, 0.0);
  }
  void OnTimer() {
    if (!Result()) return;
    Publish(Predicted());
    // Past the shortest buff the speed may differ.
    if (Time::NowMillisecond() >= m_StepStartMs + m_StepMs) Publish(Calculate());
  }

  static constexpr int64_t kStatic = tarnwick::table::BuffTypeCode::STATIC_PROPERTY;

  int64_t m_StepStartMs = 0;
  int64_t m_StepMs = 0;
  double m_GrowthPerHour = 0;
  double m_GrowthValue = 0;
};

DESCRIBE(DPPlantingGrowthValue, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(buffCondition));

/// The water predicted for now, every 500 ms. It falls to 0, past the seed's need.
class DPPlantingWaterValue : public PlantingGauge {
  REFLECTED(DPPlantingWaterValue);

  static constexpr std::initializer_list<int64_t> kWatched = {Code::PLANTING_STATE, Code::PLANTING_SEED_TID,
                                                              Code::PLANTING_WATER, Code::PLANTING_LAST_CALCULATE_TIME};
  std::initializer_list<int64_t> Watched() const override { return kWatched; }

  double Calculate() override {
    const PlotReading plot = Plot();
    const RowPtr<SeedWaterInfoTable> thirst = plot.Thirst();
    StopTicking();
    if (StateIs(plot, {pauseState, deathState, ripeState}) || !thirst || thirst->water_cost_per_hour <= 0) {
      return plot.Water();
    }
    m_StartMs = plot.LastCalculateTime();
    m_Water = plot.Water();
    const double water = Left(*thirst);
    if (water <= 0) return 0;
    Arm(500, 500, &Self::OnTimer, "DPPlantingWaterValue");
    return water;
  }
  double Left(const SeedWaterInfoTable& thirst) const {
    return logic::WaterAfter(thirst, m_Water, Time::NowMillisecond() - m_StartMs);
  }
  void OnTimer() {
    if (!Result()) return;
    const RowPtr<SeedWaterInfoTable> thirst = Plot().Thirst();
    if (!thirst) return Publish(Calculate());
    const double water = Left(*thirst);
    Publish(water);
    if (water <= 0) Publish(Calculate());
  }

  int64_t m_StartMs = 0;
  double m_Water = 0;
};

DESCRIBE(DPPlantingWaterValue, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// The base of the two countdowns, in ms, every 250 ms: they count on from an end that their calculation predicts.
class PlantingCountdown : public DataProviderOf<Int64, PlantingPrediction> {
  REFLECTED(PlantingCountdown);

 public:
  Input<Entity> dataProvider;
  int64_t buffCondition = 0;

 protected:
  Ref<Entity> Plant() override { return dataProvider.Value(); }
  virtual int64_t Calculate() = 0;

  /// Counts down from m_EndMs; with `ticking` false the shown time stands still.
  int64_t CountFrom(int64_t endMs, bool ticking, ProfilerTag tag) {
    m_EndMs = endMs;
    StopTicking();
    if (ticking) Arm(250, 250, &PlantingCountdown::OnTimer, tag);
    return std::max<int64_t>(m_EndMs - Time::NowMillisecond(), 0);
  }
  void Recalculate() { Publish(Calculate()); }
  int64_t Stop(int64_t value) {
    StopTicking();
    return value;
  }

  int64_t m_EndMs = 0;

 private:
  void OnTimer() {
    if (!Result()) return;
    const int64_t now = Time::NowMillisecond();
    Publish(m_EndMs - now);  // not clamped: the recalculation right after writes max(..., 0)
    if (now >= m_EndMs) Recalculate();
  }
};

DESCRIBE(PlantingCountdown, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider)).Field(FIELD(buffCondition));

/// The time until the plant is fully grown; -1 for a dead one. A paused plant's stands still.
class DPPlantingRemainTime : public PlantingCountdown {
  REFLECTED(DPPlantingRemainTime);

  static constexpr std::initializer_list<int64_t> kKeys = {
      Code::PLANTING_SEED_TID, Code::PLANTING_STATE, Code::PLANTING_GROWTH_VALUE, Code::PLANTING_LAST_CALCULATE_TIME};

  Ref<Object> Initialize() override {
    const PlotReading plot = Plot();
    if (!plot.Seed()) {
      // It waits for the seed to appear.
      RegisterChangeEvent(plot.Property(Code::PLANTING_SEED_TID));
      if (plot.Entity()) RegisterCollectionEvent(plot.Entity()->DynamicPropertyMap());
      return Int64::New(0);
    }
    if (StateIs(plot, {deathState})) {
      RegisterChangeEvent(plot.Property(Code::PLANTING_STATE));
      return Int64::New(-1);
    }
    if (StateIs(plot, {ripeState})) return Int64::New(0);
    RegisterCollectionEvent(plot.Entity()->BuffList());
    for (const int64_t code : kKeys) RegisterChangeEvent(plot.Property(code));
    return Int64::New(Calculate());
  }
  void OnEachValueChange(const ValueChange& change) override {
    if (IsPropertyOf(change.obj, {Code::PLANTING_STATE, Code::PLANTING_SEED_TID})) ReDoInitialize();
  }
  void OnEachItemAdd(const ItemEvent& item) override { OnItem(item); }
  void OnEachItemDeleted(const ItemEvent& item) override { OnItem(item); }
  void OnItem(const ItemEvent& item) {
    if (IsBuffList(item.obj)) return Recalculate();
    if (Concerns(item, kKeys)) ReDoInitialize();
  }

  int64_t Calculate() override {
    const PlotReading plot = Plot();
    if (StateIs(plot, {deathState})) return Stop(-1);
    if (StateIs(plot, {ripeState})) return Stop(0);
    const RowPtr<SeedInfoTable> seed = plot.Seed();
    if (!seed) return Stop(0);
    const double growth = plot.Growth();
    const double most = PlotReading::MaxGrowth(*seed);
    if (growth >= most) return Stop(0);
    const bool paused = StateIs(plot, {pauseState});
    const int64_t start = paused ? Time::NowMillisecond() : plot.LastCalculateTime();
    return CountFrom(plot.GrowthMoment(buffCondition, start, most - growth), !paused, "DPPlantingRemainTime");
  }
};

DESCRIBE(DPPlantingRemainTime, "Project.Tarnwick.DataProvider");

/// The time until the plant is fully grown, capped by the time that its water lasts; 0 while paused or dead.
class DPPlantingAccelerateTime : public PlantingCountdown {
  REFLECTED(DPPlantingAccelerateTime);

  static constexpr std::initializer_list<int64_t> kKeys = {Code::PLANTING_STATE, Code::PLANTING_SEED_TID,
                                                           Code::PLANTING_LAST_CALCULATE_TIME, Code::PLANTING_WATER,
                                                           Code::PLANTING_GROWTH_VALUE};

  Ref<Object> Initialize() override {
    WatchPlot(Plot(), kKeys);
    return Int64::New(Calculate());
  }
  void OnEachValueChange(const ValueChange& change) override {
    if (IsPropertyOf(change.obj, {Code::PLANTING_STATE, Code::PLANTING_SEED_TID})) ReDoInitialize();
  }
  void OnPlotChange(bool) override { Recalculate(); }

  int64_t Calculate() override {
    const PlotReading plot = Plot();
    if (StateIs(plot, {pauseState, deathState, ripeState})) return Stop(0);
    const RowPtr<SeedInfoTable> seed = plot.Seed();
    if (!plot.Property(Code::PLANTING_SEED_TID) || !seed) return Stop(0);
    const double growth = plot.Growth();
    const double most = PlotReading::MaxGrowth(*seed);
    if (growth >= most) return Stop(0);
    const int64_t end = plot.GrowthMoment(buffCondition, plot.LastCalculateTime(), most - growth);
    const std::optional<int64_t> dry = plot.MsUntilDry();
    if (!dry) return CountFrom(end, true, "DPPlantingAccelerateTime");
    // Capped by the water, it counts on from the time shown.
    const int64_t now = Time::NowMillisecond();
    return CountFrom(now + std::min(std::max<int64_t>(end - now, 0), *dry), true, "DPPlantingAccelerateTime");
  }
};

DESCRIBE(DPPlantingAccelerateTime, "Project.Tarnwick.DataProvider");

}  // namespace project
