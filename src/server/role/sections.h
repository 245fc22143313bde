// The sections of a data_sync, each a part of a role's state: how a client's change to it reaches the managers, how a
// commit records it and how the client is told of it; how the role's file keeps it is the store's (store/state_rows.h).
// A new section is a row of DataSyncSections, and a row of the store's with the rows of RoleStore::Kind that keep it.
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
  /// What the client needs to be told, by what it has: `known` is the rows as they are before the commit is saved.
  void (*push)(const Changes& changes, RoleStore& known, CommitPushes& pushes);
  /// What a flow's reply, or push 2008, tells of the changes: written over what the commits before told, so that the
  /// last one's state wins.
  void (*reply)(const pb::data_sync& changes, pb::net_tarnwick_back& reply);
};

/// In the order in which every step takes them.
std::span<const Section> DataSyncSections();

}  // namespace server
