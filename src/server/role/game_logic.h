#pragma once

#include "orvanta/transaction/transaction_manager.h"
#include "rules/protobuf/net_task.pb.h"
#include "server/store/role_store.h"
#include "tarnwick/runtime/plain_value.h"

namespace server {

/// What one outermost transaction changed.
struct Changes {
  /// Of the counters, only those that changed.
  pb::data_sync state;
  pb::net_task_change tasks;
  /// To other roles.
  std::vector<Letter> letters;
  /// The pushes of other roles' details that were asked for, 2011 or 2012.
  std::vector<int64_t> roleDetails;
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
  /// entities gets its start-up flows. Long property values are let go of in `state` as the managers take them.
  Commits Load(RoleState& state, Uid lastUid);
  /// Runs `work` on the worker and waits for it. What it throws is thrown here.
  Commits Run(const std::function<void()>& work);
  /// Takes over a client's changes, all or none, and gives only what the server has changed in consequence. Throws, and
  /// changes nothing, if they cannot be read.
  Commits Apply(const pb::data_sync& changes);

  /// Of the stacks that have been made here.
  Uid LastUid() const { return m_LastUid; }

  // For the units that only the server performs.

  /// The process's, while it has one.
  static GameLogic* Current() { return s_Current; }
  /// The role that the managers hold, and the server's folder.
  void Hold(const Path& folder, Uid roleId);
  Uid RoleId() const { return m_RoleId; }
  const Path& Folder() const { return m_Folder; }
  /// Worker thread, inside a transaction: the letter goes with its commit, and not at all if it is rolled back.
  void Send(const Letter& letter);
  /// The same for a push of other roles' details.
  void Announce(int64_t pushId) { m_RoleDetails->AddItem(Int64::New(pushId)); }

 private:
  void Commit() override;

  Commits m_Commits;
  /// The transaction manager would only log it, and a change would be confirmed that is never saved.
  std::exception_ptr m_RecordingError;
  Uid m_LastUid = 0;
  Path m_Folder;
  Uid m_RoleId = 0;
  /// The letters sent in this run, three numbers each: addressee, kind and time. Part of every transaction.
  Ref<List<Int64>> m_Letters = List<Int64>::New();
  Ref<List<Int64>> m_RoleDetails = List<Int64>::New();
  size_t m_LettersCommitted = 0;
  size_t m_RoleDetailsCommitted = 0;
  static inline GameLogic* s_Current = nullptr;
};

}  // namespace server
