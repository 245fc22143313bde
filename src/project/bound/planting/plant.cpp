/*
 * Looks a field's properties up in its entity on each call, so a reading follows the plant as it
 * changes, and hands them to the growth and water rules. WatchPlot keeps the codes it was given,
 * and the item handlers match later events against them. Additions lead to OnPlotChange, while the
 * loss of a watched property starts the provider over.
 */
#include "project/bound/planting/plant.h"

#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/bound/buffs/buff_probe.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

Ref<Object> PlotReading::Property(int64_t code) const {
  return m_Entity ? m_Entity->DynamicPropertyMap()->GetItem(code) : nullptr;
}

int64_t PlotReading::Number(int64_t code) const { return ValueOf(Cast<Int64>(Property(code))); }

double PlotReading::Decimal(int64_t code) const { return ValueOf(Cast<Double>(Property(code))); }

// Keeps an absent state apart from a stored 0, which Number would merge, so StateIs is false for a
// field without the property even when 0 is among the states.
std::optional<int64_t> PlotReading::State() const {
  const Ref<Object> state = Property(Code::PLANTING_STATE);
  return state ? std::optional(Cast<Int64>(state)->Value()) : std::nullopt;
}

RowPtr<SeedInfoTable> PlotReading::Seed() const {
  const RowPtr<SeedInfoTable> seed = SeedInfoTable::Get(SeedTid());
  return seed && !seed->lifecycle_value.empty() ? seed : nullptr;
}

std::optional<int64_t> PlotReading::MsUntilDry() const {
  const RowPtr<SeedWaterInfoTable> thirst = Thirst();
  if (!thirst || thirst->water_cost_per_hour < 1 || thirst->water_need < 1) return std::nullopt;
  return logic::MsUntilDry(*thirst, Water());
}

int64_t PlotReading::GrowthMoment(int64_t buffCondition, int64_t start, double delta) const {
  BuffProbe probe(m_Entity, BuffsOfCondition(m_Entity, buffCondition, tarnwick::table::BuffTypeCode::STATIC_PROPERTY),
                  start);
  // The seed's row is dereferenced unchecked, so Seed() must have given one before this is called.
  // The rule's work shows in the probe, whose End() is therefore read only afterwards.
  logic::GrowthInWindow(probe.Param(), *Seed(), delta);
  return probe.End();
}

bool PlantingPrediction::StateIs(const PlotReading& plot, std::initializer_list<int64_t> states) {
  const std::optional<int64_t> state = plot.State();
  return state && std::ranges::find(states, *state) != states.end();
}

void PlantingPrediction::WatchPlot(const PlotReading& plot, std::initializer_list<int64_t> codes, bool buffs) {
  // Kept whole, absent properties included, so that OnEachItemAdd recognises one that arrives
  // later.
  m_Watched.assign(codes);
  if (!plot.Entity()) return;
  if (buffs) RegisterCollectionEvent(plot.Entity()->BuffList());
  RegisterCollectionEvent(plot.Entity()->DynamicPropertyMap());
  for (const int64_t code : codes) RegisterChangeEvent(plot.Property(code));
}

bool PlantingPrediction::IsBuffList(Ptr<const Object> obj) {
  const Ref<Entity> entity = Plant();
  return entity && Same(obj, entity->BuffList());
}

void PlantingPrediction::OnEachItemAdd(const ItemEvent& item) {
  // The list is told by identity before a key is compared, so a buff's key is not taken for a
  // property code.
  if (IsBuffList(item.obj)) return OnPlotChange(true);
  if (!Concerns(item, m_Watched)) return;
  RegisterChangeEvent(item.Element());
  OnPlotChange(false);
}

void PlantingPrediction::OnEachItemDeleted(const ItemEvent& item) {
  if (IsBuffList(item.obj)) return OnPlotChange(true);
  if (Concerns(item, m_Watched)) ReDoInitialize();
}

bool PlantingPrediction::IsPropertyOf(Ptr<const Object> obj, std::initializer_list<int64_t> codes) {
  const PlotReading plot = Plot();
  return std::ranges::any_of(codes, [&](int64_t code) { return Same(obj, plot.Property(code)); });
}

void PlantingPrediction::StopTicking() {
  // 0 means no timer. The id is cleared as it is handed over, so a second call does nothing.
  if (m_Timer != 0) TimerManager::Remove(std::exchange(m_Timer, 0));
}

DESCRIBE(PlantingPrediction, "Project.Tarnwick.DataProvider")
    .Field(FIELD(pauseState))
    .Field(FIELD(deathState))
    .Field(FIELD(ripeState));

}  // namespace project
