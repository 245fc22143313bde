// Renderers of the level billboard: a refresh, and the values of one row, for another role from the board and for the
// player's own row from the player's live values.
#include "project/bound/social/billboard_rows.h"
#include "project/singletons/community/billboard.h"

namespace project {

struct LevelBoard;

/// A row of the level billboard: level, ship level and ship experience.
class DRBillboardRoleInfoForLevel : public BillboardRow<LevelBoard> {
  REFLECTED(DRBillboardRoleInfoForLevel);

 public:
  Input<Int64> shipLevelDataProvider;
  Input<Int64> shipExpDataProvider;
  Weak<DPStorageForInt64> shipLevelStorage;
  Weak<DPStorageForInt64> shipExpLevelStorage;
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

DESCRIBE(DRBillboardRoleInfoForLevel, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "角色编号")
    .Relied(FIELD(levelDataProvider), "等级")
    .Relied(FIELD(shipLevelDataProvider), "船只等级")
    .Relied(FIELD(shipExpDataProvider), "船只经验")
    .Field(FIELD(nickStorage), "昵称")
    .Field(FIELD(levelStorage), "等级")
    .Field(FIELD(shipLevelStorage), "船只等级")
    .Field(FIELD(shipExpLevelStorage), "船只经验");

/// Asks the server for the level billboard.
class DRBillboardUpdateForLevel : public DataRenderer {
  REFLECTED(DRBillboardUpdateForLevel);
  void Execute() override { Billboard::UpdateLevelBillboard(); }
};
DESCRIBE(DRBillboardUpdateForLevel, "Project.Tarnwick.DataRenderer");

}  // namespace project
