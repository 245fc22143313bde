// What the rows of the billboards share: a role's place, and the renderer of a row's values.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/provider/storage/storage.h"
#include "project/base/dp_role_name.h"
#include "project/base/dp_role_uid.h"
#include "project/common.h"

namespace project {

/// The first position of the role, or -1.
inline int64_t PositionOf(const std::vector<Uid>& roles, Uid roleId) {
  const auto found = std::ranges::find(roles, roleId);
  return found == roles.end() ? -1 : found - roles.begin();
}

/// The nick to show: the default name for a role without one.
inline std::string NickOr(std::string nick) { return nick.empty() ? DPRoleName::DefaultName() : nick; }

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

}  // namespace project
