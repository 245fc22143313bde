// What the planting predictions read of a planted field, and what they share. Between two calculations on the server
// the field's properties hold the plant as the last one left it; these providers carry it on to the present.
#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"
#include "rules/logic/planting/crop.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/planting.schema.h"

namespace project {

/// A planted field as its last calculation left it. An absent property reads as 0.
class PlotReading {
 public:
  using Code = logic::DynamicPropertyCode;
  static constexpr double kHourMs = 3'600'000;

  explicit PlotReading(Ptr<Entity> entity) : m_Entity(entity) {}

  Ptr<Entity> Entity() const { return m_Entity; }
  /// None where the field has no entity or not the property.
  Ref<Object> Property(int64_t code) const;
  std::optional<int64_t> State() const;
  Tid SeedTid() const { return Number(Code::PLANTING_SEED_TID); }
  double Growth() const { return Decimal(Code::PLANTING_GROWTH_VALUE); }
  double Water() const { return Decimal(Code::PLANTING_WATER); }
  int64_t LastCalculateTime() const { return Number(Code::PLANTING_LAST_CALCULATE_TIME); }
  double EventGrowth() const { return Decimal(Code::PLANTING_EVENT_GROWTH_VALUE); }

  /// None for an unknown seed, and for one without growth stages.
  RowPtr<SeedInfoTable> Seed() const;
  RowPtr<SeedWaterInfoTable> Thirst() const { return SeedWaterInfoTable::Get(SeedTid()); }
  /// The growth at which it is ripe, as the growth rule has it.
  static double MaxGrowth(const SeedInfoTable& seed) { return static_cast<double>(logic::MaxGrowth(seed)); }

  /// Until the water has fallen to the seed's need, as the water rule has it; none for a seed that drinks nothing or
  /// needs no water.
  std::optional<int64_t> MsUntilDry() const;
  /// The moment at which the growth will have risen by `delta` from `start`, under the growth buffs.
  int64_t GrowthMoment(int64_t buffCondition, int64_t start, double delta) const;

 private:
  int64_t Number(int64_t code) const;
  double Decimal(int64_t code) const;

  Weak<tarnwick::Entity> m_Entity;
};

/// The base of the planting predictions: the states that the scene gives, the plot's watches, and one timer.
class PlantingPrediction : public DataProvider {
  REFLECTED(PlantingPrediction);

 public:
  int64_t pauseState = 0;
  int64_t deathState = 0;
  int64_t ripeState = 0;

 protected:
  using Code = PlotReading::Code;

  /// The field; none while there is no entity.
  virtual Ref<Entity> Plant() = 0;
  PlotReading Plot() { return PlotReading(Plant()); }

  /// Whether the field's state is present and one of these.
  static bool StateIs(const PlotReading& plot, std::initializer_list<int64_t> states);

  /// Item events of the field's buff list and property map, and value changes of those properties that it has. The
  /// item events then go to OnPlotChange: a buff added or taken away, or one of these properties added (and watched
  /// from then on); one of them taken away starts the provider afresh.
  void WatchPlot(const PlotReading& plot, std::initializer_list<int64_t> codes, bool buffs = true);
  /// What a watching provider does when its field's buffs or watched properties change.
  virtual void OnPlotChange(bool buffs) {}
  void OnEachItemAdd(const ItemEvent& item) override;
  void OnEachItemDeleted(const ItemEvent& item) override;
  bool IsBuffList(Ptr<const Object> obj);
  /// The property that an item event of the field's map or of the global map concerns, when it is one of these.
  static bool Concerns(const ItemEvent& item, const auto& codes) {
    return item.key.Is<int64_t>() && std::ranges::find(codes, item.key.int64Value()) != std::ranges::end(codes);
  }
  /// Whether the object is the field's present value of one of these properties.
  bool IsPropertyOf(Ptr<const Object> obj, std::initializer_list<int64_t> codes);

  /// Replaces the timer: after `start` ms, then every `interval` ms for ever, or once for an interval of 0.
  template <class Handler>
  void Arm(uint32_t start, uint32_t interval, Handler handler, ProfilerTag tag) {
    StopTicking();
    m_Timer = StartTimer(start, interval, interval == 0 ? 1 : 0, handler, tag);
  }
  void StopTicking();

 private:
  uint32_t m_Timer = 0;
  /// What WatchPlot was last given.
  std::vector<int64_t> m_Watched;
};

}  // namespace project
