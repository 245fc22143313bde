#include "rules/logic/soda_sell/hot_taste.h"

#include "orvanta/time/time.h"
#include "rules/table/soda_selling.schema.h"
#include "rules/table/workshop.schema.h"

namespace rules::logic {
namespace {

/// Grows with each draw below the best bonus, until that is guaranteed.
constexpr Tid kBadLuck = DynamicPropertyCode::G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_NOT_HIGHEST_COUNT;
constexpr HotTasteSlot kForecast{DynamicPropertyCode::G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_IN_ADVANCE_TASTE_TID,
                                 DynamicPropertyCode::G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_IN_ADVANCE_BONUS_TID};
/// The start of the week that the forecast is for.
constexpr Tid kForecastWeek = DynamicPropertyCode::G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_IN_ADVANCE_WEEK_ZERO_TIME;
constexpr Tid kCardStart = DynamicPropertyCode::G_SODA_SELL_HOT_TASTE_MANUAL_FLUSH_START_TIME;
constexpr Tid kCardDuration = DynamicPropertyCode::G_SODA_SELL_HOT_TASTE_MANUAL_FLUSH_DURATION;

RowList<HotSellBonusTable> RequireHotBonuses() {
  if (HotSellBonusTable::Get().empty()) ThrowMissingInStep("a row of HotSellBonusTable");
  return HotSellBonusTable::Get();
}

/// A bonus without a factor stands for a time without a hot taste.
HotTaste RandomHotSell(int64_t guaranteedAt, Int64& badLuck, const std::vector<Tid>& tastes) {
  // One generator for the whole draw, seeded with the clock's ticks.
  Random random = Random::SeededByLocalTicks();
  const auto bonuses = RequireHotBonuses();
  const HotSellBonusTable& best = *std::ranges::max_element(bonuses, {}, &HotSellBonusTable::factor);
  if (badLuck.Value() >= guaranteedAt) {
    badLuck.SetValue(0);
    return {random.Pick(tastes), best.tid};
  }
  const auto& drawn = *Require(PickByWeight(bonuses, &HotSellBonusTable::weight, random), "a bonus with a weight");
  badLuck.SetValue(drawn.factor == best.factor ? 0 : SaturatingAdd(badLuck.Value(), drawn.guarenteed_count_add));
  return drawn.factor >= 1 ? HotTaste{random.Pick(tastes), drawn.tid} : HotTaste();
}

/// Leaves the slot alone while no taste is unlocked, but the list of tastes is there from the first draw on.
/// After GUARANTEED_COUNT draws without the best bonus, the next one has it.
void DrawHotTaste(ComputeUnitParam& param, HotTasteSlot slot) {
  const auto guaranteedAt = param.RequireStaticValue<int64_t>(role::GUARANTEED_COUNT);
  const std::vector<Tid> tastes = ToPlain(param.GetOrCreateDynamicProperty<IdList>(kUnlockedTastes));
  if (tastes.empty()) return;
  slot.Write(param, RandomHotSell(guaranteedAt, *param.GetOrCreateDynamicProperty<Int64>(kBadLuck), tastes));
}

bool IsForecast(const ComputeUnitParam& param, int64_t week) {
  return ValueOf(param.GetDynamicProperty<Int64>(kForecastWeek)) == week;
}

class CUFSodaSellHotTasteFlush : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    if (!Tasks().IsOver(param.RequireStaticValue<Tid>(role::TASK_TID))) return Success;
    if (IsForecast(param, Time::GetWeekZeroTime(param.nowMillisecond))) {
      kAutomaticHotTaste.Write(param, kForecast.Read(param));
    } else {
      DrawHotTaste(param, kAutomaticHotTaste);
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaSellHotTasteFlush, ComputeUnitCode::F_SODA_SELL_HOT_TASTE_FLUSH)
    .Uses({kAutomaticHotTaste.taste, kAutomaticHotTaste.bonus, kForecast.taste, kForecast.bonus, kForecastWeek,
           kUnlockedTastes, kBadLuck});

/// Makes next week's draw, once.
class CUFSodaSellHotTasteFlushInAdvance : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto opening = param.RequireStaticValue<Tid>(role::TASK_TID);
    const int64_t nextWeek = Time::GetWeekZeroTime(param.nowMillisecond) + Time::WEEK * 1000;
    if (!Tasks().IsOver(opening) || IsForecast(param, nextWeek)) return Success;
    DrawHotTaste(param, kForecast);
    param.SetDynamicProperty(kForecastWeek, nextWeek);
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaSellHotTasteFlushInAdvance, ComputeUnitCode::F_SODA_SELL_HOT_TASTE_FLUSH_IN_ADVANCE)
    .Uses({kForecast.taste, kForecast.bonus, kForecastWeek, kUnlockedTastes, kBadLuck});

/// The game master's flush, which draws whatever the opening task and the forecast say.
class CUFSodaSellHotTasteFlushGM : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    DrawHotTaste(param, kAutomaticHotTaste);
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaSellHotTasteFlushGM, ComputeUnitCode::F_SODA_SELL_HOT_TASTE_FLUSH_GM)
    .Uses({kAutomaticHotTaste.taste, kAutomaticHotTaste.bonus, kUnlockedTastes, kBadLuck});

/// Plays a card, which another step must take.
class CUFSodaSellHotTasteFlushManually : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto played = param.GetMemory<Ref<Resource>>(role::RESOURCE);
    const auto& card = RequireRow<HotTasteFlushCardInfoTable>(Require(played, "a card")->Tid());
    const auto automatic = param.GetOrCreateDynamicProperty<Int64>(kAutomaticHotTaste.bonus);

    kManualHotTaste.Write(param, {card.taste, BonusAbove(automatic->Value(), card.hot_level_up)});
    param.SetDynamicProperty(kCardStart, param.nowMillisecond);
    param.SetDynamicProperty(kCardDuration, card.duration_time * 1000);
    return Success;
  }

  /// Counts from the lowest level if there is no such bonus, and stops at the highest.
  static Tid BonusAbove(Tid bonus, int64_t steps) {
    const auto bonuses = RequireHotBonuses();
    std::vector<int64_t> levels;
    for (const HotSellBonusTable& row : bonuses) levels.push_back(row.level);
    std::ranges::sort(levels);

    const auto row = HotSellBonusTable::Get(bonus);
    const auto current = std::ranges::find(levels, row ? row->level : 0);
    const int64_t rung = current != levels.end() ? current - levels.begin() : 0;
    const int64_t level = At(levels, std::min<int64_t>(rung + steps, std::ssize(levels) - 1));
    return std::ranges::find(bonuses, level, &HotSellBonusTable::level)->tid;
  }
};
COMPUTE_UNIT(CUFSodaSellHotTasteFlushManually, ComputeUnitCode::F_SODA_SELL_HOT_TASTE_FLUSH_MANUALLY)
    .Uses({kAutomaticHotTaste.bonus, kManualHotTaste.taste, kManualHotTaste.bonus, kCardStart, kCardDuration});

class CUFSodaSellHotTasteFlushManuallyDurationCheck : public ComputeUnit {
 public:
  static std::vector<Tid> Properties() {
    return {kManualHotTaste.taste, kManualHotTaste.bonus, kCardStart, kCardDuration};
  }

 private:
  Status Run(ComputeUnitParam& param) override {
    const auto held = [&](Tid property) { return param.GetOrCreateDynamicProperty<Int64>(property)->Value(); };
    const bool over = param.nowMillisecond >= held(kCardStart) + held(kCardDuration);
    for (const Tid property : Properties()) param.SetDynamicProperty(property, over ? 0 : held(property));
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaSellHotTasteFlushManuallyDurationCheck,
             ComputeUnitCode::F_SODA_SELL_HOT_TASTE_FLUSH_MANUALLY_DURATION_CHECK)
    .Uses(CUFSodaSellHotTasteFlushManuallyDurationCheck::Properties());

}  // namespace
}  // namespace rules::logic
