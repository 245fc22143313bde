#pragma once

#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_scene.pb.h"
#include "server/role/login_reply.h"
#include "server/role/pushes.h"
#include "server/social/board.h"

namespace server {

/// A role that is being played. Whatever a call changes is on the disk when it returns, but for SetPosition's and
/// RevertSprites', which are after Settle. After an error the managers
/// may be ahead of the disk, so the role must not be used any more: so too after SaveTooLarge, which a call that would
/// make the role too large for its login throws instead of saving.
class Role {
 public:
  static constexpr int64_t kServerId = 1;

  /// The caller holds the role's lock. `folder` is the server's.
  Role(const Path& folder, GameLogic& logic, Uid id);
  /// The same through the process's connection to the accounts, `accounts`, which outlives the role.
  Role(const Path& folder, GameLogic& logic, Uid id, Database& accounts);
  Role(const Role&) = delete;
  ~Role();

  Uid Id() const { return m_Id; }

  /// Comes first. Throws SaveTooLarge for a role whose reply would not fit in a frame. The reply reads this role's
  /// file, so it is written before the role is used again.
  LoginReply LogIn(bool reconnect);
  /// `seq` is that of the request. False, and nothing kept, if it holds a value of an unknown type.
  bool Sync(const pb::data_sync& changes, int64_t seq);
  /// For every other request, before it is served: its number may show that the client has had the last confirmation.
  void NoteRequest(int64_t seq);

  /// Fills in all of `reply` but the uids.
  void RunFlows(const pb::net_tarnwick& request, pb::net_tarnwick_back& reply);
  bool ChangeCounter(int64_t command, const pb::net_counter_change& request);
  bool ChangeTasks(int64_t command, const pb::net_task_request& request);
  /// Fills in all of `reply` but the talk.
  void FinishTalk(Tid talkId, pb::net_talk_over_back& reply);
  bool Rename(const std::string& name);

  // Scenes
  /// The scene that flows lay their drops in from now on, unless they name one.
  pb::net_scene_get_info_back SceneInfo(Tid sceneTid);
  /// The time from which the sprite may be used again.
  int64_t Interact(const pb::net_scene_interact& request);
  void SetPosition(const pb::net_scene_sprite_set_position& request);
  void RevertSprites(const pb::net_scene_revert_hp& request);
  pb::net_scene_pickup_back Pickup(const pb::net_scene_pickup& request);
  /// Hits with a tool, or bare hands: the tool wears, each hit sprite loses its harm and a knocked-out one pays its
  /// packages. `state` false, and nothing changed, for a tool that is not the role's.
  pb::net_scene_sub_durability_back SubDurability(int64_t command, const pb::net_scene_sub_durability& request);
  /// Stacks that the server lays in a scene, with push 2003.
  void DropInScene(const pb::net_scene_resource_change& drop);

  // Other roles

  /// Takes in a batch of the letters that other roles have sent, and posts this role's own that are still here. True
  /// if more may be waiting.
  bool TakeMail();
  /// Keeps the role's place on the soda-sales board as its G_BILLBOARD_SODA_SELL_RANK, telling the client of a change.
  void KeepSodaSellRank();
  /// The board has the role's figures within a second of a change, at its next request; at once after this.
  void UpdateBoard() { EnterOnBoard(/*atOnce=*/true); }
  Board& SharedBoard() { return m_Board; }

  /// What the requests that are never answered (SetPosition, RevertSprites) have saved, on the disk: they commit
  /// without waiting for it, so that a burst of them waits once. Before any later reply, which must stand on nothing
  /// that a crash of the machine could take back.
  void Settle() { m_Store.SyncUnsynced(); }

  /// What the client must be told of the calls so far, ahead of their reply.
  std::vector<Push> TakePushes() { return std::exchange(m_Pushes, {}); }

 private:
  bool Perform(const std::function<bool()>& request);
  void PostLetters();
  /// Letters not taken yet, the oldest first.
  void TakeIn(const std::vector<Letter>& letters);
  /// Into the managers alone.
  GameLogic::Commits OpenLetters(std::span<const Letter> letters);
  /// Keeps what the letters changed, and marks them taken. False, with the managers set back and nothing kept, if
  /// that would make the role too long for its login reply.
  bool KeepTaken(const GameLogic::Commits& commits, std::span<const Letter> letters);
  /// Sets the managers back to what the file holds, after commits that could not be kept.
  void Undo(const GameLogic::Commits& commits);
  void Reload();
  /// What both constructors do once the files are open.
  void Open();
  /// Push 2008 for what the server changed on its own.
  void TellLogicChanges(const GameLogic::Commits& commits);
  void PushRoleDetails(const GameLogic::Commits& commits);
  /// Once a second at most, unless `atOnce`, and only when its figures have changed.
  void EnterOnBoard(bool atOnce);
  RoleFigures Figures();
  /// Its row on the boards, unless the boards have it already.
  void Enter(RoleFigures figures);
  /// From then on an empty or missing file is a damaged save, never a new role; roles saved by an older server are
  /// listed at their next login. With the role's row on the boards, in one turn at the shared file that every role's
  /// process writes. One that cannot be written is tried again before the next reply.
  void NoteSave();
  /// False, and logged, if the shared file could not be written.
  bool OnSharedFile(std::string_view what, const std::function<void()>& write);
  /// What a request's flows changed on the ground.
  struct Ground {
    /// Scenes that start anew.
    std::vector<Tid> resets;
    /// What lay in those scenes before.
    std::vector<pb::net_scene_resource_remove> removals;
    /// Each in its scene.
    std::vector<pb::net_scene_resource_change> drops;
  };
  /// What the drop and reset units of the request noted: nothing if it did not hold.
  Ground TakeGround(bool held);
  /// The end of a request: saves its commits and what it changed on the ground, and pushes the ground changes, 2003
  /// after the commits' own pushes.
  void SaveRequest(const GameLogic::Commits& commits, const Ground& ground);
  /// The record and what `write` writes, without waiting for the disk (Settle).
  void SaveUnanswered(const std::function<void()>& write);
  /// Saves the record, `known`, which the client needs no push for, and then the commits.
  void Save(const GameLogic::Commits& commits, const pb::data_sync& known = {},
            const std::function<void()>& alsoWrite = {});

  GameLogic& m_Logic;
  const Path m_Folder;
  const Uid m_Id;
  /// Only when no connection to the accounts was given.
  std::optional<Database> m_OwnShared;
  Database& m_Shared;
  RoleStore m_Store;
  Mailbox m_Mailbox;
  Board m_Board;
  /// As the board has them.
  std::optional<RoleFigures> m_Entered;
  bool m_FiguresChanged = true;
  /// The accounts list the role's file as written.
  bool m_SaveNoted = false;
  /// Clock seconds.
  double m_NextBoardEntry = 0;
  RoleRecord m_Record;
  /// Of the request that brought the record's last sync; nothing if that was before this login.
  std::optional<int64_t> m_SyncSeq;
  std::vector<Push> m_Pushes;
  /// The scene fetched last, on this connection or, for a reconnect, on those before it.
  Tid m_Scene = 0;
};

}  // namespace server
