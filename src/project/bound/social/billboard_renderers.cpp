// Renderers of the two billboards: a refresh, and the values of one row, for another role from the board and for the
// player's own row from the player's live values.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/provider/storage/storage.h"
#include "project/base/dp_role_name.h"
#include "project/base/dp_role_uid.h"
#include "project/singletons/community/billboard.h"

namespace project {

namespace {

std::string NickOr(std::string nick) { return nick.empty() ? DPRoleName::DefaultName() : nick; }

}  // namespace

/// A row of a billboard. `Board` names the board's event and entries, and the row's values after the nick.
template <class Board>
class BillboardRow : public DataRenderer {
 public:
  Input<Int64> dataProvider;
  Input<Int64> levelDataProvider;
  Weak<DPStorageForString> nickStorage;
  Weak<DPStorageForInt64> levelStorage;

 protected:
  void Initialize() override {
    Listen(Board::Updated(), &BillboardRow::OnBoardUpdate);
    Board::WatchOwn(*this);
  }
  void OnBoardUpdate() {
    if (Enabled()) Execute();
  }
  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override {
    // The player's own values reach only the player's own row.
    if (Same(obj, dataProvider.Value()) || dataProvider.Or(0) == DPRoleUid::RoleUid()) Execute();
  }
  void Execute() override {
    const Uid role = dataProvider.Or(0);
    std::optional<typename Board::Row> row;
    if (role == DPRoleUid::RoleUid()) {
      row = Board::Own(*this, DPRoleName::RoleName());
    } else {
      row = Board::Find(role);
    }
    if (!row) return;
    if (const Ptr<DPStorageForString> nick = nickStorage) nick->SetValue(NickOr(row->nick));
    if (const Ptr<DPStorageForInt64> level = levelStorage) level->SetValue(row->level);
    Board::WriteRest(*this, *row);
  }

  friend Board;
};

struct LevelBoard;
struct SodaSellBoard;

/// A row of the level billboard: level, ship level and ship experience.
class DRBillboardRoleInfoForLevel : public BillboardRow<LevelBoard> {
  REFLECTED(DRBillboardRoleInfoForLevel);

 public:
  Input<Int64> shipLevelDataProvider;
  Input<Int64> shipExpDataProvider;
  Weak<DPStorageForInt64> shipLevelStorage;
  Weak<DPStorageForInt64> shipExpLevelStorage;
};

/// A row of the soda-sales billboard: level and coins earned.
class DRBillboardRoleInfoForSodaSell : public BillboardRow<SodaSellBoard> {
  REFLECTED(DRBillboardRoleInfoForSodaSell);

 public:
  Input<Int64> sellCoinDataProvider;
  Weak<DPStorageForInt64> sellCoinLevelStorage;
};

struct LevelBoard {
  struct Row {
    std::string nick;
    int64_t level = 0, shipLevel = 0, shipExp = 0;
  };
  using Renderer = DRBillboardRoleInfoForLevel;
  static Event<>& Updated() { return Billboard::OnLevelBillboardUpdate; }
  static void WatchOwn(DataRenderer& renderer) {
    auto& row = static_cast<Renderer&>(renderer);
    row.Watch(row.dataProvider, row.levelDataProvider, row.shipLevelDataProvider, row.shipExpDataProvider);
  }
  static std::optional<Row> Own(DataRenderer& renderer, std::string nick) {
    auto& row = static_cast<Renderer&>(renderer);
    return Row{std::move(nick), row.levelDataProvider.Or(0), row.shipLevelDataProvider.Or(0),
               row.shipExpDataProvider.Or(0)};
  }
  static std::optional<Row> Find(Uid role) {
    const auto entry = Billboard::GetLevelBillboardRoleInfo(role);
    if (!entry) return std::nullopt;
    return Row{entry->NickName, entry->Level, entry->ShipLevel, entry->ShipExp};
  }
  static void WriteRest(DataRenderer& renderer, const Row& values) {
    auto& row = static_cast<Renderer&>(renderer);
    if (const Ptr<DPStorageForInt64> storage = row.shipLevelStorage) storage->SetValue(values.shipLevel);
    if (const Ptr<DPStorageForInt64> storage = row.shipExpLevelStorage) storage->SetValue(values.shipExp);
  }
};

struct SodaSellBoard {
  struct Row {
    std::string nick;
    int64_t level = 0, sellCoin = 0;
  };
  using Renderer = DRBillboardRoleInfoForSodaSell;
  static Event<>& Updated() { return Billboard::OnSodaSellBillboardUpdate; }
  static void WatchOwn(DataRenderer& renderer) {
    auto& row = static_cast<Renderer&>(renderer);
    row.Watch(row.dataProvider, row.levelDataProvider, row.sellCoinDataProvider);
  }
  static std::optional<Row> Own(DataRenderer& renderer, std::string nick) {
    auto& row = static_cast<Renderer&>(renderer);
    return Row{std::move(nick), row.levelDataProvider.Or(0), row.sellCoinDataProvider.Or(0)};
  }
  static std::optional<Row> Find(Uid role) {
    const auto entry = Billboard::GetSodaSellBillboardRoleInfo(role);
    if (!entry) return std::nullopt;
    return Row{entry->NickName, entry->Level, entry->SellCoin};
  }
  static void WriteRest(DataRenderer& renderer, const Row& values) {
    auto& row = static_cast<Renderer&>(renderer);
    if (const Ptr<DPStorageForInt64> storage = row.sellCoinLevelStorage) storage->SetValue(values.sellCoin);
  }
};

DESCRIBE(DRBillboardRoleInfoForLevel, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "角色编号")
    .Relied(FIELD(levelDataProvider), "等级")
    .Relied(FIELD(shipLevelDataProvider), "船只等级")
    .Relied(FIELD(shipExpDataProvider), "船只经验")
    .Field(FIELD(nickStorage), "昵称")
    .Field(FIELD(levelStorage), "等级")
    .Field(FIELD(shipLevelStorage), "船只等级")
    .Field(FIELD(shipExpLevelStorage), "船只经验");

DESCRIBE(DRBillboardRoleInfoForSodaSell, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "角色编号")
    .Relied(FIELD(levelDataProvider), "等级")
    .Relied(FIELD(sellCoinDataProvider), "售卖金币")
    .Field(FIELD(nickStorage), "昵称")
    .Field(FIELD(levelStorage), "等级")
    .Field(FIELD(sellCoinLevelStorage), "售卖金币");

/// Asks the server for the level billboard.
class DRBillboardUpdateForLevel : public DataRenderer {
  REFLECTED(DRBillboardUpdateForLevel);
  void Execute() override { Billboard::UpdateLevelBillboard(); }
};
DESCRIBE(DRBillboardUpdateForLevel, "Project.Tarnwick.DataRenderer");

/// Asks the server for the soda-sales billboard.
class DRBillboardUpdateForSodaSell : public DataRenderer {
  REFLECTED(DRBillboardUpdateForSodaSell);
  void Execute() override { Billboard::UpdateSodaSellBillboard(); }
};
DESCRIBE(DRBillboardUpdateForSodaSell, "Project.Tarnwick.DataRenderer");

}  // namespace project
