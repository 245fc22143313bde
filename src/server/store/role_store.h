#pragma once

#include "orvanta/network/frame.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/protobuf/net_social.pb.h"
#include "server/store/database.h"
#include "server/store/mailbox.h"

namespace server {

/// A role's game state, as the login reply carries it.
struct RoleState {
  pb::resource_login resources;
  pb::task_login tasks;
  pb::talk_login talks;
  pb::tarnwick_login logic;
};

/// What is kept of a role besides that.
struct RoleRecord {
  pb::role_login summary;
  /// Of the stacks that the server has made.
  Uid lastUid = 0;
  /// The latest data_sync, for as long as the client may send it again.
  std::string lastSync;
};

/// A role whose file was written before, yet is empty, missing or holds no record: it is refused rather than begun
/// again, and what is left of the file is kept aside.
class UnreadableSave : public Error {
 public:
  using Error::Error;
};

/// A role whose file is there but damaged: cut short, or a page of it overwritten. It is refused, and left as it is,
/// for whoever runs the server to mend or put back from a copy.
class DamagedSave : public Error {
 public:
  using Error::Error;
};

/// A role whose rows would not fit in the one frame that its login reply is sent in. Whatever threw it is not saved.
class SaveTooLarge : public Error {
 public:
  using Error::Error;
};

/// One role's rows, in a file of its own. Each stack, entity, counter and so on has its own, so that a change costs
/// only itself. Only the holder of the role's lock may open it.
class RoleStore {
 public:
  /// Creates the file for a role that has none yet. Throws, naming it, if it cannot be used, and UnreadableSave for
  /// one that the accounts list as saved but that is empty or missing.
  RoleStore(const Path& folder, Uid roleId);
  /// The same through a connection to the accounts that is open already, which spares the opening of another.
  RoleStore(const Path& folder, Uid roleId, Database& accounts);
  /// All that has been written is on the disk, and written back into the file, which its log then leaves whole.
  ~RoleStore();

  /// Throws DamagedSave, naming the file and what is wrong with it, if the role's file is damaged: for a role whose
  /// file could not be opened or read, where the reason may be another. Once its store is let go.
  static void ThrowIfDamaged(const Path& folder, Uid roleId);

  /// Makes ahead the file of the next new role that this process opens, unless it is there (StoreFile::MakeSpare):
  /// for a process between two connections. One that cannot be made is logged, and that role's file made as if there
  /// were none.
  static void MakeSpare(const Path& folder) noexcept;

  /// What the rows that a reply carries may take of its frame, leaving room for the rest of it and its envelope.
  static constexpr int64_t kMostReplyBytes = int64_t{kMaxPayloadLength} - (1 << 20);

  /// See StoreFile. Throws SaveTooLarge, and keeps nothing, if the rows that it writes would then be too large for the
  /// reply that carries them: the login's, or the scenes' (all of them together, as one would be at most).
  void Transact(const std::function<void()>& write);
  /// The same without waiting for the disk, for what no reply confirms: it reaches the disk with the next commit that
  /// waits, at SyncUnsynced, or as the store is let go.
  void TransactUnsynced(const std::function<void()>& write);
  /// What TransactUnsynced has committed, on the disk; nothing to wait for if that is there already.
  void SyncUnsynced() { m_File.SyncUnsynced(); }
  /// Throws SaveTooLarge if the rows are too large for a login now.
  void CheckSize();
  /// What the rows that a login carries take in its reply, at most.
  int64_t LoginBytes();

  RoleRecord LoadRecord();
  /// Outside a transaction, without waiting for the disk, which it reaches at the latest as the store is let go: the
  /// logout's.
  void SaveRecord(const RoleRecord& record);

  /// Each section of the state as its rows keep it (state_rows.h).
  RoleState Load();

  /// The scene that the client fetched last, which its reconnects keep; 0 for none.
  Tid FetchedScene();
  void SetFetchedScene(Tid sceneTid);

  // The state of the scenes, by scene tid and the sprite's uid in it. Times are server milliseconds.

  /// Empty for a scene that was never visited.
  pb::net_scene_get_info_back Scene(Tid sceneTid);
  /// When a knocked-out sprite comes back.
  void SetBirth(Tid sceneTid, int64_t spriteId, int64_t time);
  void ClearBirth(Tid sceneTid, int64_t spriteId);
  std::optional<int64_t> Birth(Tid sceneTid, int64_t spriteId);
  /// What a fighting sprite has left of its HP since it was last hit; nothing while it is whole.
  std::optional<int64_t> Hp(Tid sceneTid, int64_t spriteId);
  void SetHp(Tid sceneTid, int64_t spriteId, int64_t hp);
  void SetInteractTime(Tid sceneTid, int64_t spriteId, int64_t time);
  void SetPosition(Tid sceneTid, int64_t spriteId, const pb::vector3& position);
  /// A stack lying in the scene, by its uid.
  std::optional<pb::scene_resource> SceneResource(Tid sceneTid, Uid uid);
  void PutSceneResource(Tid sceneTid, const pb::scene_resource& resource);
  void DeleteSceneResource(Tid sceneTid, Uid uid);
  /// Forgets all that the scene keeps: knocked-out sprites, hit points, interactions, positions and lying stacks.
  void ClearScene(Tid sceneTid);

  // The answers to the client's numbered hits, so that a batch sent again after a cut is not taken twice.

  /// The answer to the hit of that number and command, if it was taken.
  std::optional<pb::net_scene_sub_durability_back> TakenHit(int64_t hitId, int64_t command);
  /// A numbered hit that is not taken, yet whose number is at most that of one whose answer has been let go: it can
  /// only be one of those sent again, and must take nothing.
  bool IsForgottenHit(int64_t hitId);
  /// Keeps the answer, and lets go of the oldest by arrival beyond the latest kTakenHitsKept.
  void KeepTakenHit(int64_t hitId, int64_t command, const pb::net_scene_sub_durability_back& answer);
  void ForgetTakenHits();

  /// The rows that a role's figures come from: counters, tasks, entities and the role-wide properties that they read,
  /// `properties`.
  RoleState LoadFigureRows(std::span<const Tid> properties);

  // Letters to other roles, from their commit until they are posted, and those from others that are taken in.

  /// Numbers the letter, and keeps it.
  void KeepLetter(Letter& letter);
  std::vector<Letter> UnpostedLetters();
  void DropLetter(const Letter& letter);
  bool HasTaken(const Letter& letter);
  /// For good: its sender may post it again after a crash. A sender numbers its letters in the order in which they
  /// are taken, so this keeps the highest number taken from each sender, however many it sends.
  void MarkTaken(const Letter& letter);

  /// What another process may read of a role while its own holds it: its entities, containers, tasks and counters,
  /// and its name. Nothing if the role has no file.
  static std::optional<pb::net_ship_base_info> Peek(const Path& folder, Uid roleId);
  /// All that a login would show of its state, had nothing changed since its last commit.
  static std::optional<RoleState> PeekState(const Path& folder, Uid roleId);
  /// Its summary, and the rows of LoadFigureRows.
  static std::optional<std::pair<pb::role_login, RoleState>> PeekFigureRows(const Path& folder, Uid roleId,
                                                                            std::span<const Tid> properties);

  /// Saved, so never renumber them. A value is a decimal number or an encoded message.
  enum class Kind : int64_t {
    // The sections of a data_sync, as state_rows.h reads and writes them.
    Capacity = 1,  ///< By container.
    Stack = 2,     ///< By container and uid.
    Currency = 3,
    Unlock = 4,
    Tasks = 5,  ///< All the instances of a tid.
    Counter = 6,
    DynamicCounter = 7,  ///< By counter and dynamic id.
    Talks = 8,
    Entity = 9,
    Property = 10,
    // By scene and sprite id, or stack uid.
    SceneBirth = 11,
    SceneInteract = 12,
    ScenePosition = 13,
    SceneResource = 14,
    SceneHp = 15,  ///< Not part of what a scene fetch reports.
    Outbox = 16,   ///< By the letter's number.
    LettersSent = 17,
    LetterTaken = 18,    ///< Of older servers, a row a letter by sender and number: made LettersTaken at the opening.
    FetchedScene = 19,   ///< One row.
    TakenHit = 20,       ///< By the client's number of the hit, and its command.
    HitArrival = 21,     ///< By the order in which the taken hits came: the hit's number and its command.
    HitsTaken = 22,      ///< One row: how many hits have come since they were last forgotten.
    HitsForgotten = 23,  ///< One row: the highest number of a hit whose answer has been let go.
    LettersTaken = 24,   ///< By sender: the highest of its numbers that has been taken.
    LetterClock = 25,    ///< One row: the time of the latest letter sent, which no later one goes before.
  };
  struct Key {
    Kind kind;
    int64_t key;
    int64_t subkey = 0;
  };

  /// Load, a group of rows at a time, so that they are never all held at once: `take` is given the rows of one kind,
  /// all those of a key together (a container with its capacity and stacks, a counter with its dynamic values), in a
  /// state of their own, which it may empty. The groups come in the order of their kinds.
  void LoadInGroups(const std::function<void(Kind kind, RoleState& group)>& take);

  /// Single rows, for the sections, which say what their values hold.
  std::optional<std::string> Get(Key row);
  void Put(Key row, const std::string& value);
  void Delete(Key row);
  /// A value that holds a number. Throws if it is damaged.
  static int64_t NumberIn(const std::string& value);

 private:
  /// The replies whose frames carry rows, each in one frame.
  enum Carrier { kLogin, kScenes, kCarriers };
  static std::optional<Carrier> CarrierOf(Kind kind);

  static void Read(Key row, const std::string& value, RoleState& state);
  static RoleState LoadFigureRows(StoreFile& file, std::span<const Tid> properties);
  static pb::net_ship_base_info PeekShip(const Path& file);
  /// With `accounts`, or a connection of its own when that is null.
  RoleStore(const Path& folder, Uid roleId, Database* accounts);
  void MoveIn(const Path& folder, Database& accounts);
  /// Of older servers.
  void FoldTakenLetters();
  /// Throws SaveTooLarge if the rows of one of `carriers` are too large for their reply.
  void CheckSize(const std::array<bool, kCarriers>& carriers);
  /// Bytes that the rows take in each reply, at most.
  std::array<int64_t, kCarriers> MeasureSize();

  StoreFile m_File;
  const Uid m_RoleId;
  /// For each carrier, what MeasureSize gave plus what has been put since; negative until measured.
  std::array<int64_t, kCarriers> m_SizeBounds{-1, -1};
  /// The carriers that the current transaction has put rows of.
  std::array<bool, kCarriers> m_Grown{};
};

}  // namespace server
