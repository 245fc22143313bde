// What selling earns besides money: the daily activity's reward, and that of a rank on the billboard.
#include "rules/logic/soda_sell/sales_awards.h"

#include "orvanta/time/time.h"
#include "rules/logic/base/common_steps.h"
#include "rules/table/settings.schema.h"
#include "rules/table/soda_making.schema.h"
#include "rules/table/soda_selling.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {
namespace {

/// By the day's start in seconds. A day counts only if a flow has given it an entry.
constexpr Tid kMoneyByDay = DynamicPropertyCode::G_DAILY_ACTIVITY_ZEROTIME_REWARD_MAP;
// By soda, since the last settlement.
constexpr Tid kHotSales = DynamicPropertyCode::G_DAILY_ACTIVITY_INPUT_SODA_TID_COUNT_MAP_BY_HOT_TASTE;
constexpr Tid kOtherSales = DynamicPropertyCode::G_DAILY_ACTIVITY_INPUT_SODA_TID_COUNT_MAP_EXCEPT_HOT_TASTE;

}  // namespace

// The first band that fits wins, and the index returned also picks the band's package. With bands
// of 0 to 100 and 100 to 500, money of 100 fails the first test's upper bound and gives band 1;
// money of 500 gives none.
std::optional<int> MoneyBandOf(const DailyActivityForSodaSellTable& activity, int64_t money) {
  for (int band = 0; band < activity.money_min.Count() && band < activity.money_max.Count(); ++band) {
    if (activity.money_min[band] <= money && money < activity.money_max[band]) return band;
  }
  return std::nullopt;
}

// Since both bounds belong to a band, a rank shared by two goes to the earlier one: with 1 to 10
// and 10 to 50, rank 10 gives band 0.
std::optional<int> RankBandOf(const BillboardSodaSellTable& awards, int64_t rank) {
  for (int band = 0; band < awards.rank_begin.Count() && band < awards.rank_end.Count(); ++band) {
    if (awards.rank_begin[band] <= rank && rank <= awards.rank_end[band]) return band;
  }
  return std::nullopt;
}

namespace {

// Books one sale: its money under today's entry, then one more of the soda under the map for its
// taste. CUFDailyActivitySettle later reads the money and empties both maps.
class CUFDailyActivityAddBySodaSell : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& soda = RequireRow<SodaWikiTable>(param.GetMemory<Tid>(role::SODA_TID));
    const auto money = param.GetMemory<int64_t>(role::REWARD);
    if (money < 0) return Fail();
    const int64_t today = Time::GetZeroTime(param.nowSecond);
    const auto days = param.GetDynamicProperty<Counts>(kMoneyByDay);
    // A sale on a day without an entry is no error, but it counts nowhere: neither its money nor
    // its soda is booked.
    if (!days || !days->ContainsKey(today)) return Success;

    AddToEntry(*days, today, money);
    const bool hot = param.GetMemory<bool>(role::IS_TASTE);
    AddToEntry(*param.GetOrCreateDynamicProperty<Counts>(hot ? kHotSales : kOtherSales), soda.tid, 1);
    return Success;
  }
};
COMPUTE_UNIT(CUFDailyActivityAddBySodaSell, ComputeUnitCode::F_DAILY_ACTIVITY_ADD_BY_SODA_SELL)
    .Uses({kMoneyByDay, kHotSales, kOtherSales});

/// Stages the reward for the latest day's money.
class CUFDailyActivitySettle : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto days = param.GetDynamicProperty<Counts>(kMoneyByDay);
    const auto activity = HighestUnlocked();
    // The check for an empty map has to come before the search for the latest day below, as
    // std::ranges::max needs at least one key.
    if (!days || days->Count() == 0 || !activity) return Fail();
    param.SetDynamicProperty(DynamicPropertyCode::G_DAILY_ACTIVITY_TABLE_TID, activity->tid);

    // Keys are the days' starts in seconds, so the largest is the latest day. Earlier days that
    // are still in the map earn nothing here.
    const int64_t money = EntryOf(days, std::ranges::max(days->Keys()));
    if (const std::optional<int> band = MoneyBandOf(*activity, money))
      CUResourcePackageParse::HandleByPackageTid(param, activity->package[*band], /*toResource=*/false);
    // The counts by soda start again even when the money fell in no band. The money by day is left
    // as it is.
    ClearProperty(param, kHotSales);
    ClearProperty(param, kOtherSales);
    return Success;
  }

  // Compares tids, so the order of the table's rows doesn't matter. None if no row's condition is
  // met, which makes the settlement fail.
  static RowPtr<DailyActivityForSodaSellTable> HighestUnlocked() {
    RowPtr<DailyActivityForSodaSellTable> highest;
    for (const DailyActivityForSodaSellTable& row : DailyActivityForSodaSellTable::Get()) {
      if (IsConditionOver(row.condition) && (!highest || row.tid > highest->tid)) highest = &row;
    }
    return highest;
  }
};
COMPUTE_UNIT(CUFDailyActivitySettle, ComputeUnitCode::F_DAILY_ACTIVITY_SETTLE)
    .Uses({kMoneyByDay, kHotSales, kOtherSales, DynamicPropertyCode::G_DAILY_ACTIVITY_TABLE_TID});

/// Stages the reward for the player's rank, if that has one.
class CUFGlobalBillboardSodaSellGetAward : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t rank = ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::G_BILLBOARD_SODA_SELL_RANK));
    if (rank < 1) return Fail();
    const auto awards = BillboardSodaSellTable::Get(BillboardCode::SODA_SELL);
    // A missing awards row, like a rank outside the bands, ends in success with nothing staged;
    // only a rank below 1 fails.
    if (!awards) return Success;

    if (const std::optional<int> band = RankBandOf(*awards, rank))
      CUResourcePackageParse::HandleByPackageTid(param, awards->package[*band], /*toResource=*/false);
    return Success;
  }
};
COMPUTE_UNIT(CUFGlobalBillboardSodaSellGetAward, ComputeUnitCode::F_GLOBAL_BILLBOARD_SODA_SELL_GET_AWARD)
    .Uses({DynamicPropertyCode::G_BILLBOARD_SODA_SELL_RANK});

}  // namespace
}  // namespace rules::logic
