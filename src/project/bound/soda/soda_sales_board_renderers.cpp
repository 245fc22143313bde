// Renderers of the soda-sales billboard: a refresh, and the values of one row.
#include "project/bound/social/billboard_rows.h"
#include "project/singletons/community/billboard.h"

namespace project {

// Declared ahead because the row class names the board as its template argument, while the board's
// Renderer alias needs the row class.
struct SodaSellBoard;

/// A row of the soda-sales billboard: level and coins earned.
class DRBillboardRoleInfoForSodaSell : public BillboardRow<SodaSellBoard> {
  REFLECTED(DRBillboardRoleInfoForSodaSell);

 public:
  Input<Int64> sellCoinDataProvider;
  Weak<DPStorageForInt64> sellCoinLevelStorage;
};

// Supplies the parts of a row that are particular to this board. The functions are static and take
// the general renderer, so each one that needs the row's fields casts it back.
struct SodaSellBoard {
  struct Row {
    std::string nick;
    int64_t level = 0, sellCoin = 0;
  };
  using Renderer = DRBillboardRoleInfoForSodaSell;
  static Event<>& Updated() { return Billboard::OnSodaSellBillboardUpdate; }
  // The cast is unchecked: the renderer passed in must be a DRBillboardRoleInfoForSodaSell. The
  // same holds for Own and WriteRest.
  static void WatchOwn(DataRenderer& renderer) {
    auto& row = static_cast<Renderer&>(renderer);
    row.Watch(row.dataProvider, row.levelDataProvider, row.sellCoinDataProvider);
  }
  // Takes level and coins from the row's own providers, with 0 for one that gives no value; the
  // nickname is the caller's. It always returns a row.
  static std::optional<Row> Own(DataRenderer& renderer, std::string nick) {
    auto& row = static_cast<Renderer&>(renderer);
    return Row{std::move(nick), row.levelDataProvider.Or(0), row.sellCoinDataProvider.Or(0)};
  }
  // Takes the values from the billboard's entry for the role, and is empty when there is none.
  static std::optional<Row> Find(Uid role) {
    const auto entry = Billboard::GetSodaSellBillboardRoleInfo(role);
    if (!entry) return std::nullopt;
    return Row{entry->NickName, entry->Level, entry->SellCoin};
  }
  // Writes only the coins, and skips them when no storage is set; level and nickname are not
  // written here.
  static void WriteRest(DataRenderer& renderer, const Row& values) {
    auto& row = static_cast<Renderer&>(renderer);
    if (const Ptr<DPStorageForInt64> storage = row.sellCoinLevelStorage) storage->SetValue(values.sellCoin);
  }
};

DESCRIBE(DRBillboardRoleInfoForSodaSell, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "角色编号")
    .Relied(FIELD(levelDataProvider), "等级")
    .Relied(FIELD(sellCoinDataProvider), "售卖金币")
    .Field(FIELD(nickStorage), "昵称")
    .Field(FIELD(levelStorage), "等级")
    .Field(FIELD(sellCoinLevelStorage), "售卖金币");

/// Asks the server for the soda-sales billboard.
class DRBillboardUpdateForSodaSell : public DataRenderer {
  REFLECTED(DRBillboardUpdateForSodaSell);
  // Only starts the request; no result is read or written here.
  void Execute() override { Billboard::UpdateSodaSellBillboard(); }
};
DESCRIBE(DRBillboardUpdateForSodaSell, "Project.Tarnwick.DataRenderer");

}  // namespace project
