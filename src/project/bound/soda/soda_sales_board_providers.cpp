// The soda-sales billboard: its role list, the player's place, the reward range of a role, when the board began and
// the soda-sales coins earned since the last soda-sales game.
#include "binding/base/data_provider_of.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "project/bound/social/billboard_rows.h"
#include "project/singletons/community/billboard.h"
#include "rules/interface_implement/task/task_counter_implement.h"
#include "rules/logic/soda_sell/sales_awards.h"
#include "rules/table/counters.schema.h"
#include "rules/table/soda_selling.schema.h"

namespace project {

/// The soda-sales board's role ids, first place first.
class DPBillboardSodaSellRoleList : public BillboardNumbers {
  REFLECTED(DPBillboardSodaSellRoleList);

  Ref<Object> Initialize() override {
    Listen(Billboard::OnSodaSellBillboardUpdate, [this] { Rewrite(Billboard::GetRoleListForSodaSell()); });
    return List<Int64>::New(Billboard::GetRoleListForSodaSell());
  }
};

DESCRIBE(DPBillboardSodaSellRoleList, "Project.Tarnwick.DataProvider");

/// The player's 0-based place on the soda-sales board; -1 when not ranked.
class DPBillboardSodaSellPlayerRank : public ComputedProvider<Int64> {
  REFLECTED(DPBillboardSodaSellPlayerRank);

 public:
  static int64_t GetPlayerRankForSodaSell() {
    return PositionOf(Billboard::GetRoleListForSodaSell(), DPRoleUid::RoleUid());
  }

 private:
  void Subscribe() override { Listen(Billboard::OnSodaSellBillboardUpdate, &Self::Refresh); }
  int64_t Compute() override { return GetPlayerRankForSodaSell(); }
};

DESCRIBE(DPBillboardSodaSellPlayerRank, "Project.Tarnwick.DataProvider");

/// The soda-sales reward range that holds a role's place, by the first row of the ranges; -1 when none. The role id
/// is read at each update of the board, and not watched.
class DPBillboardSodaSellRankRangeIndex : public DataProviderOf<Int64> {
  REFLECTED(DPBillboardSodaSellRankRangeIndex);

 public:
  static int64_t GetRankRangeIndexForSodaSell(int64_t roleId) {
    const std::vector<Uid>& roles = Billboard::GetRoleListForSodaSell();
    int64_t place = 0;
    for (const Uid role : roles) {
      ++place;
      if (role != roleId) continue;
      const auto rows = BillboardSodaSellTable::Get();
      if (rows.empty()) continue;
      const BillboardSodaSellTable& ranges = *rows.begin();
      if (const std::optional<int> band = logic::RankBandOf(ranges, place)) return *band;
    }
    return -1;
  }

 private:
  Input<Int64> roleIdDataProvider;

  Ref<Object> Initialize() override {
    Listen(Billboard::OnSodaSellBillboardUpdate,
           [this] { Publish(GetRankRangeIndexForSodaSell(*roleIdDataProvider)); });
    return Int64::New(GetRankRangeIndexForSodaSell(*roleIdDataProvider));
  }
};

DESCRIBE(DPBillboardSodaSellRankRangeIndex, "Project.Tarnwick.DataProvider").Relied(FIELD(roleIdDataProvider));

/// When the soda-sales board began, in milliseconds.
class DPBillboardSodaSellStartTime : public ComputedProvider<Int64> {
  REFLECTED(DPBillboardSodaSellStartTime);

  void Subscribe() override { Listen(Billboard::OnSodaSellBillboardUpdate, &Self::Refresh); }
  int64_t Compute() override { return Billboard::StartTimeForSodaSellBillboard(); }
};

DESCRIBE(DPBillboardSodaSellStartTime, "Project.Tarnwick.DataProvider");

/// The soda-sales coins beyond those counted for the last soda-sales game; never below 0.
class DPBillboardSodaSellCoin : public ComputedProvider<Int64> {
  REFLECTED(DPBillboardSodaSellCoin);

  static Tid Earned() { return CounterIndexTable::Get(CounterTypeCode::GOLD_BY_SODA_SELL, {}); }
  static Tid AtLastGame() {
    return CounterIndexTable::Get(CounterTypeCode::GOLD_BY_SODA_SELL_FOR_LAST_SODA_SELL_GAME, {});
  }

  void Subscribe() override {
    Listen(TaskCounterImplement::OnCounterValueAdd, &Self::OnCounterValueChange);
    Listen(TaskCounterImplement::OnCounterValueChange, &Self::OnCounterValueChange);
  }
  // A push is announced before the worker applies it, so the counters themselves are watched too: the value follows
  // the change once it is in.
  int64_t Compute() override { return std::max<int64_t>(0, Read(Earned()) - Read(AtLastGame())); }
  /// 0 for a kind that has no counter.
  int64_t Read(Tid counterTid) {
    if (counterTid == 0) return 0;
    const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
    const Ref<Int64> counter = counters ? counters->GetCounter(counterTid) : nullptr;
    return ValueOf(Track(Ptr<Int64>(counter)));
  }
  void OnCounterValueChange(Tid counterTid, int64_t, int64_t, int64_t) {
    if (counterTid == Earned() || counterTid == AtLastGame()) Refresh();
  }
};

DESCRIBE(DPBillboardSodaSellCoin, "Project.Tarnwick.DataProvider");

}  // namespace project
