// What the billboards share: a role's place, the lists of numbers that a board rewrites, and the renderer of a row's
// values.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/base/data_provider_of.h"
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

/// A list of numbers that follows a board: made at Initialize and rewritten in place at each update, so that its rows
/// keep their objects and only the tail that changed is told. The elements are the provider's own: those that the list
/// sheds, and all of them when the value goes, are recycled after the frame's data events.
class BillboardNumbers : public DataProviderOf<List<Int64>> {
 protected:
  void Rewrite(const std::vector<int64_t>& numbers) {
    const Ptr<List<Int64>> list = Result();
    if (!list) return;
    std::vector<Ref<Int64>> shed;
    for (int index = static_cast<int>(numbers.size()); index < list->Count(); ++index) {
      shed.push_back(list->GetItem(index));
    }
    list->SetValue(numbers);
    for (const Ref<Int64>& element : shed) DataProvider::Recycle(element);
  }
  void Dispose() override { RecycleElements(Result()); }
};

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
