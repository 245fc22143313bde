// How a role's file keeps the sections of a data_sync: the rows of RoleStore::Kind that keep each, how a change is
// written into them and how a login reads them back. A new section is a row here, beside its row of the sections that
// the managers take (role/sections.h).
#pragma once

#include "server/store/role_store.h"

namespace server {

/// Into the rows that keep each section, deletions first.
void SaveState(const pb::data_sync& changes, RoleStore& rows);
/// Whether rows of that kind keep a section of the state that a login shows.
bool IsStateRow(RoleStore::Kind kind);
/// One row of a section into what a login shows; false, and nothing read, for a row that keeps no section.
bool ReadStateRow(const RoleStore::Key& row, const std::string& value, RoleState& state);

/// The talks of a chain that are over, as the role's file has them.
pb::data_sync::int64_array SavedTalks(RoleStore& rows, Tid talkStartId);

}  // namespace server
