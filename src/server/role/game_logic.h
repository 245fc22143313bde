#pragma once

#include "orvanta/transaction/transaction_manager.h"
#include "project/protobuf/net_task.pb.h"
#include "server/store/role_store.h"

namespace server {

/// What one outermost transaction changed.
struct Changes {
  /// Of the counters, only those that changed.
  pb::data_sync state;
  pb::net_task_change tasks;
};

/// The game's own managers, with nobody above them. No frame ever runs, so nothing happens unless it is asked for: the
/// client watches the waits and the tasks, and requests what is due. A process has one, and its tables come first.
class GameLogic final : private ITransaction {
 public:
  using Commits = std::vector<Changes>;

  GameLogic();
  GameLogic(const GameLogic&) = delete;
  ~GameLogic();

  /// Makes the managers hold a role. That may change it: new containers open, tasks run out, and a role without
  /// entities gets its start-up flows.
  Commits Load(const RoleState& state, Uid lastUid);
  /// Runs `work` on the worker and waits for it. What it throws is thrown here.
  Commits Run(const std::function<void()>& work);
  /// Takes over a client's changes, all or none, and gives only what the server has changed in consequence.
  Commits Apply(const pb::data_sync& changes);

  /// Of the stacks that have been made here.
  Uid LastUid() const { return m_LastUid; }

 private:
  void Commit() override;

  Commits m_Commits;
  /// The transaction manager would only log it, and a change would be confirmed that is never saved.
  std::exception_ptr m_RecordingError;
  Uid m_LastUid = 0;
};

}  // namespace server
