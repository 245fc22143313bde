// The ranking screens: the two boards' role lists, the player's place and how places moved, the reward range of a
// role, when the soda-sales board began and the soda-sales coins earned since the last soda-sales game.
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "project/base/dp_role_uid.h"
#include "project/singletons/community/billboard.h"
#include "rules/interface_implement/task/task_counter_implement.h"
#include "rules/logic/soda_sell/sales_awards.h"
#include "rules/table/counters.schema.h"
#include "rules/table/soda_selling.schema.h"

namespace project {
namespace {

/// The first position of the role, or -1.
int64_t PositionOf(const std::vector<Uid>& roles, Uid roleId) {
  const auto found = std::ranges::find(roles, roleId);
  return found == roles.end() ? -1 : found - roles.begin();
}

}  // namespace

/// The level board's role ids, first place first.
class DPBillboardLevelRoleList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPBillboardLevelRoleList);

  void Subscribe() override { Listen(Billboard::OnLevelBillboardUpdate, &Self::Refresh); }
  std::vector<int64_t> Compute() override { return Billboard::GetRoleListForLevel(); }
};

DESCRIBE(DPBillboardLevelRoleList, "Project.Tarnwick.DataProvider");

/// The soda-sales board's role ids, first place first.
class DPBillboardSodaSellRoleList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPBillboardSodaSellRoleList);

  void Subscribe() override { Listen(Billboard::OnSodaSellBillboardUpdate, &Self::Refresh); }
  std::vector<int64_t> Compute() override { return Billboard::GetRoleListForSodaSell(); }
};

DESCRIBE(DPBillboardSodaSellRoleList, "Project.Tarnwick.DataProvider");

/// The player's 0-based place on the level board; -1 when not ranked.
class DPBillboardLevelPlayerRank : public ComputedProvider<Int64> {
  REFLECTED(DPBillboardLevelPlayerRank);

 public:
  static int64_t GetPlayerRankForLevel() { return PositionOf(Billboard::GetRoleListForLevel(), DPRoleUid::RoleUid()); }

 private:
  void Subscribe() override { Listen(Billboard::OnLevelBillboardUpdate, &Self::Refresh); }
  int64_t Compute() override { return GetPlayerRankForLevel(); }
};

DESCRIBE(DPBillboardLevelPlayerRank, "Project.Tarnwick.DataProvider");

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

/// For each place of the level board, how far its role moved since the previous update: positive is further down, 0
/// for a role new to the board. Empty until the first update after it starts. The player's own change also goes to
/// the storage, which keeps it while the player is off the board.
class DPBillboardLevelRankChangeList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPBillboardLevelRankChangeList);

  Input<Int64, DPStorage> storageForPlayer;

  Ref<Object> Initialize() override {
    m_LastRoleList = Billboard::GetRoleListForLevel();
    Listen(Billboard::OnLevelBillboardUpdate, &Self::OnBillboardUpdate);
    return List<Int64>::New();
  }
  void Dispose() override { m_LastRoleList.clear(); }

  void OnBillboardUpdate() {
    const std::vector<Uid>& roles = Billboard::GetRoleListForLevel();
    std::vector<int64_t> changes;
    changes.reserve(roles.size());
    for (size_t index = 0; index < roles.size(); ++index) {
      const int64_t previous = PositionOf(m_LastRoleList, roles[index]);
      const int64_t change = previous < 0 ? 0 : static_cast<int64_t>(index) - previous;
      if (roles[index] == DPRoleUid::RoleUid() && storageForPlayer) storageForPlayer.Provider()->SetValue(change);
      changes.push_back(change);
    }
    Publish(changes);
    m_LastRoleList = roles;
  }

  /// The board as of the last initialisation or update.
  std::vector<Uid> m_LastRoleList;
};

DESCRIBE(DPBillboardLevelRankChangeList, "Project.Tarnwick.DataProvider").Field(FIELD(storageForPlayer));

/// The soda-sales reward range that holds a role's place, by the first row of the ranges; -1 when none. The role id
/// is read at each update of the board, and not watched.
class DPBillboardSodaSellRankRangeIndex : public DataProviderOf<Int64> {
  REFLECTED(DPBillboardSodaSellRankRangeIndex);

 public:
  static int64_t GetRankRangeIndexForSodaSell(int64_t roleId) {
    const std::vector<Uid>& roles = Billboard::GetRoleListForSodaSell();
    for (size_t position = 0; position < roles.size(); ++position) {
      if (roles[position] != roleId) continue;
      const auto rows = BillboardSodaSellTable::Get();
      if (rows.empty()) continue;
      const BillboardSodaSellTable& ranges = *rows.begin();
      if (const std::optional<int> band = logic::RankBandOf(ranges, static_cast<int64_t>(position) + 1)) return *band;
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
