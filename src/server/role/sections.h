// The sections of a data_sync, each a part of a role's state: how a client's change to it reaches the managers, how a
// commit records it, how the role's file keeps it and how the client is told of it. A new section is a row of
// DataSyncSections, and the rows of RoleStore::Kind that it keeps.
#pragma once

#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_resource.pb.h"
#include "server/role/pushes.h"

namespace server {

/// The messages that tell a client of one commit, filled in section by section; they go out in the order of their
/// ports.
struct CommitPushes {
  pb::net_res_change inventory;
  pb::net_unlock_res_change unlocks;
  /// Each is a rise or a fall of one counter, so they go out one by one.
  std::vector<Push> counters;
  pb::net_task_change tasks;
};

/// A step that a section does not take is null.
struct Section {
  /// A client's changes into the managers. Worker thread, inside the client's transaction.
  void (*apply)(const pb::data_sync& changes);
  /// What the outermost commit did to the managers. Worker thread, in a participant's Commit.
  void (*record)(Changes& changes);
  /// What the server changes in consequence of a commit, in a transaction of its own after it. Worker thread.
  void (*follow)(const pb::data_sync& changes);
  /// Into the rows that `kinds` name, deletions first.
  void (*save)(const pb::data_sync& changes, RoleStore& rows);
  /// One row of `kinds` into what a login shows.
  void (*load)(const RoleStore::Key& row, const std::string& value, RoleState& state);
  /// What the client needs to be told, by what it has: `known` is the rows as they are before the commit is saved.
  void (*push)(const Changes& changes, RoleStore& known, CommitPushes& pushes);
  /// What a flow's reply, or push 2008, tells of the changes: written over what the commits before told, so that the
  /// last one's state wins.
  void (*reply)(const pb::data_sync& changes, pb::net_tarnwick_back& reply);
  std::span<const RoleStore::Kind> kinds;
};

/// In the order in which every step takes them.
std::span<const Section> DataSyncSections();
/// The section that keeps rows of that kind, if one does.
const Section* SectionKeeping(RoleStore::Kind kind);

/// The talks of a chain that are over, as the role's file has them.
pb::data_sync::int64_array SavedTalks(RoleStore& rows, Tid talkStartId);

}  // namespace server
