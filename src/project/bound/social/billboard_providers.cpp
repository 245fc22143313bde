// The level billboard: its role list, the player's place and how places moved.
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "project/bound/social/billboard_rows.h"
#include "project/singletons/community/billboard.h"

namespace project {

/// The level board's role ids, first place first.
class DPBillboardLevelRoleList : public BillboardNumbers {
  REFLECTED(DPBillboardLevelRoleList);

  Ref<Object> Initialize() override {
    Listen(Billboard::OnLevelBillboardUpdate, [this] { Rewrite(Billboard::GetRoleListForLevel()); });
    return List<Int64>::New(Billboard::GetRoleListForLevel());
  }
};

DESCRIBE(DPBillboardLevelRoleList, "Project.Tarnwick.DataProvider");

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

/// For each place of the level board, how far its role moved since the previous update: positive is further down, 0
/// for a role new to the board. Empty until the first update after it starts. The player's own change also goes to
/// the storage, which keeps it while the player is off the board.
class DPBillboardLevelRankChangeList : public BillboardNumbers {
  REFLECTED(DPBillboardLevelRankChangeList);

  Input<Int64, DPStorage> storageForPlayer;

  Ref<Object> Initialize() override {
    m_LastRoleList = Billboard::GetRoleListForLevel();
    Listen(Billboard::OnLevelBillboardUpdate, &Self::OnBillboardUpdate);
    return List<Int64>::New();
  }
  void Dispose() override {
    BillboardNumbers::Dispose();
    m_LastRoleList.clear();
  }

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
    Rewrite(changes);
    m_LastRoleList = roles;
  }

  /// The board as of the last initialisation or update.
  std::vector<Uid> m_LastRoleList;
};

DESCRIBE(DPBillboardLevelRankChangeList, "Project.Tarnwick.DataProvider").Field(FIELD(storageForPlayer));

}  // namespace project
