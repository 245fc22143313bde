#include "server/store/role_store.h"

#include <sqlite3.h>

#include "base/math/numbers.h"
#include "base/system/clock.h"
#include "base/system/log.h"
#include "base/text/text.h"
#include "orvanta/network/frame.h"
#include "rules/protobuf/message.h"
#include "server/store/disk.h"
#include "server/store/state_rows.h"

namespace server {
namespace {

int64_t StoredNumber(const std::string& text) {
  if (const auto number = ParseInt64(text)) return *number;
  throw SqLiteError("A saved number is damaged");
}

template <class M>
std::optional<M> StoredMessage(const std::optional<std::string>& bytes) {
  return bytes ? std::optional(ParseMessage<M>(*bytes)) : std::nullopt;
}

constexpr char kRecordTable[] = R"(
  CREATE TABLE IF NOT EXISTS record (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    summary BLOB,
    last_uid INTEGER NOT NULL DEFAULT 0,
    last_sync BLOB))";

constexpr char kStateTable[] = R"(
  CREATE TABLE IF NOT EXISTS state (
    kind INTEGER, key INTEGER, subkey INTEGER, value BLOB NOT NULL,
    PRIMARY KEY (kind, key, subkey)) WITHOUT ROWID)";

Path RoleFile(const Path& folder, Uid roleId) { return Database::RoleFileIn(folder, roleId); }

/// What `read` finds in another role's file; nothing if it has none. To the others, a role whose file cannot be read
/// is one that is not there: else that one file would close the connection of everyone who looks at the role.
template <class Read>
auto ReadOtherRole(const Path& file, Read read) -> decltype(read()) {
  if (!std::filesystem::exists(file)) return std::nullopt;
  try {
    return read();
  } catch (const Error& error) {
    Log::Warning("island-server passes over a role: {0} cannot be read: {1}", file, error.what());
    return std::nullopt;
  }
}

/// Another role's file, only read here, and so with no schema. Its log stays as its holder's own connection leaves it:
/// emptied, rather than deleted, when this is the last connection to close.
struct OtherFile : StoreFile {
  explicit OtherFile(const Path& file) : StoreFile(file, StoreFile::Users::AllProcesses, {}) { KeepLog(); }
};

/// What a row costs in a reply besides its value: its keys and the framing of the maps and lists that it is in, with
/// room to spare.
constexpr int64_t kRowBytes = 64;

/// The connection given, or one opened for the moment in `opened`.
Database& Accounts(const Path& folder, Database* accounts, std::optional<Database>& opened) {
  return accounts ? *accounts : opened ? *opened : opened.emplace(folder);
}

/// A new role's file holds its record from the moment it has its name: so its first commit, the login's, is the one
/// that makes its log, and no crash leaves a file without a record that the accounts would call damaged.
constexpr const char* kNewRecord[] = {"INSERT INTO record (id) VALUES (1)"};

/// The role's file, unless the accounts say that it was written and it is empty or missing now. Not locked for one
/// process: another reads what a visitor sees of this role while it is played.
StoreFile OpenRoleFile(const Path& folder, Uid roleId, Database* accounts) {
  const Path file = RoleFile(folder, roleId);
  std::error_code missing;
  if (std::filesystem::file_size(file, missing) > 0 && !missing) {
    return StoreFile(file, StoreFile::Users::AllProcesses, {kRecordTable, kStateTable});
  }
  std::optional<Database> opened;
  Database& shared = Accounts(folder, accounts, opened);
  if (shared.HasSave(roleId)) {
    throw UnreadableSave(
        Format("The save of role {0} cannot be read: {1} is {2}", roleId, file, missing ? "missing" : "empty"));
  }
  // A role saved before roles had files of their own gets its record with its rows, as the file is opened.
  const bool isNew = missing && !shared.HasRowsToMove(roleId);
  return StoreFile(file, StoreFile::Users::AllProcesses, {kRecordTable, kStateTable},
                   isNew ? std::span<const char* const>(kNewRecord) : std::span<const char* const>());
}

/// Moves the role's file and its journal out of the way, so that nothing is written over what is left of them.
void SetAside(const Path& file, std::string_view why) {
  const std::string suffix = Format(".unreadable-{0}", Clock::WallMilliseconds());
  std::string kept = "nothing is left of it";
  for (const std::string_view part : {"", "-wal", "-shm"}) {
    const Path from = file.string() + std::string(part);
    std::error_code error;
    if (!std::filesystem::exists(from, error)) continue;
    const Path to = from.string() + suffix;
    std::filesystem::rename(from, to, error);
    if (!part.empty()) continue;
    kept = error ? Format("it cannot be moved: {0}", error.message()) : Format("it is kept as {0}", to);
  }
  Log::Error("island-server refuses the login: {0}; {1}", why, kept);
}

}  // namespace

RoleStore::RoleStore(const Path& folder, Uid roleId) : RoleStore(folder, roleId, nullptr) {}

RoleStore::RoleStore(const Path& folder, Uid roleId, Database& accounts) : RoleStore(folder, roleId, &accounts) {}

RoleStore::RoleStore(const Path& folder, Uid roleId, Database* given) try
    : m_File(OpenRoleFile(folder, roleId, given)), m_RoleId(roleId) {
  // Its log and the log's index are made once: deleted at each logout and made anew at the next login, they cost the
  // folder's lock twice each, and the file system's search for a free inode slows with every one just deleted.
  m_File.KeepLog();
  if (m_File.Query("SELECT id FROM record").empty()) {
    std::optional<Database> opened;
    Database& accounts = Accounts(folder, given, opened);
    if (accounts.HasSave(roleId)) {
      throw UnreadableSave(
          Format("The save of role {0} cannot be read: {1} holds no record", roleId, RoleFile(folder, roleId)));
    }
    MoveIn(folder, accounts);
  }
  FoldTakenLetters();
} catch (const UnreadableSave& error) {
  // The file is closed by now.
  SetAside(RoleFile(folder, roleId), error.what());
  throw;
}

namespace {

/// What the library finds wrong with the pages of the file; nothing where it finds nothing wrong, or cannot tell, as
/// when the file cannot be reached. Nothing is made where it is missing, and the file's log stays as it is.
std::optional<std::string> DamageOf(const Path& file) {
  sqlite3* opened = nullptr;
  sqlite3_stmt* check = nullptr;
  const ScopeExit closed([&] {
    sqlite3_finalize(check);
    sqlite3_close(opened);
  });
  const auto damage = [&](int code) -> std::optional<std::string> {
    const int kind = code & 0xff;
    if (kind != SQLITE_CORRUPT && kind != SQLITE_NOTADB) return std::nullopt;
    return sqlite3_errmsg(opened);
  };
  if (sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READWRITE, StoreFileSystem()) != SQLITE_OK) {
    return damage(sqlite3_errcode(opened));
  }
  int keep = 1;
  sqlite3_file_control(opened, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
  // Every page of every table and index that the file reaches; what the rows hold is the store's to judge.
  if (sqlite3_prepare_v2(opened, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
    return damage(sqlite3_errcode(opened));
  }
  const int stepped = sqlite3_step(check);
  if (stepped != SQLITE_ROW) return damage(stepped);
  const auto* found = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
  if (found == nullptr || std::string_view(found) == "ok") return std::nullopt;
  return std::string(found);
}

}  // namespace

void RoleStore::ThrowIfDamaged(const Path& folder, Uid roleId) {
  const Path file = RoleFile(folder, roleId);
  std::error_code missing;
  // Empty or missing, it is an UnreadableSave, found as it is opened.
  if (std::filesystem::file_size(file, missing) == 0 || missing) return;
  if (const std::optional<std::string> damage = DamageOf(file)) {
    throw DamagedSave(Format("The save of role {0} is damaged: {1}: {2}", roleId, file, *damage));
  }
}

void RoleStore::MakeSpare(const Path& folder) noexcept {
  try {
    StoreFile::MakeSpare(Database::SpareFolderIn(folder), {kRecordTable, kStateTable}, kNewRecord);
  } catch (const std::exception& error) {
    Log::Warning("island-server makes the next new role's file at its login: {0}", error.what());
  }
}

void RoleStore::Transact(const std::function<void()>& write) {
  // Only the carriers that it adds to: rows that others have grown too large must not keep this one from its own.
  m_Grown = {};
  m_File.Transact([&] {
    write();
    CheckSize(m_Grown);
  });
}

void RoleStore::TransactUnsynced(const std::function<void()>& write) {
  m_Grown = {};
  m_File.TransactUnsynced([&] {
    write();
    CheckSize(m_Grown);
  });
}

void RoleStore::CheckSize() { CheckSize({true, false}); }

void RoleStore::CheckSize(const std::array<bool, kCarriers>& carriers) {
  bool known = true;
  for (int carrier = 0; carrier < kCarriers; ++carrier) {
    const int64_t bound = m_SizeBounds[carrier];
    if (carriers[carrier] && (bound < 0 || bound > kMostReplyBytes)) known = false;
  }
  if (known) return;
  // Only when a bound is unknown or too high: what has been replaced or deleted since is taken off.
  const std::array<int64_t, kCarriers> sizes = MeasureSize();
  for (int carrier = 0; carrier < kCarriers; ++carrier) {
    m_SizeBounds[carrier] = sizes[carrier] <= kMostReplyBytes ? sizes[carrier] : -1;
  }
  for (int carrier = 0; carrier < kCarriers; ++carrier) {
    if (!carriers[carrier] || sizes[carrier] <= kMostReplyBytes) continue;
    throw SaveTooLarge(Format("Role {0} would take {1} bytes in {2}; the most is {3}", m_RoleId, sizes[carrier],
                              carrier == kLogin ? "its login reply" : "the replies of its scenes", kMostReplyBytes));
  }
}

int64_t RoleStore::LoginBytes() { return MeasureSize()[kLogin]; }

std::array<int64_t, RoleStore::kCarriers> RoleStore::MeasureSize() {
  // The length of a value is in its row's header, so this reads no value.
  const auto rows =
      m_File.Query("SELECT kind, IFNULL(SUM(length(value)), 0) + COUNT(*) * ? FROM state GROUP BY kind", kRowBytes);
  std::array<int64_t, kCarriers> sizes{};
  for (const auto& row : rows) {
    if (const auto carrier = CarrierOf(static_cast<Kind>(StoredNumber(row[0]))))
      sizes[*carrier] = SaturatingAdd(sizes[*carrier], StoredNumber(row[1]));
  }
  return sizes;
}

std::optional<RoleStore::Carrier> RoleStore::CarrierOf(Kind kind) {
  if (IsStateRow(kind)) return kLogin;
  switch (kind) {
    case Kind::SceneBirth:
    case Kind::SceneInteract:
    case Kind::ScenePosition:
    case Kind::SceneResource:
      return kScenes;
    default:
      // Kept for the server alone, each kind within a bound of its own.
      return std::nullopt;
  }
}

void RoleStore::MoveIn(const Path& folder, Database& accounts) {
  // A role made since has nothing there, and its file is spared the opening of the shared one.
  if (!accounts.HasRowsToMove(m_RoleId)) {
    m_File.Transact([&] { m_File.Query("INSERT OR IGNORE INTO record (id) VALUES (1)"); });
    return;
  }
  // Until roles had files of their own, their rows were in the shared one.
  m_File.Query("ATTACH DATABASE ? AS shared", Database::FileIn(folder));
  const ScopeExit detach([this] { Guarded([this] { m_File.Query("DETACH DATABASE shared"); }); });
  const bool hasState =
      !m_File.Query("SELECT name FROM shared.sqlite_master WHERE type = 'table' AND name = 'state'").empty();
  // Only read here, the accounts stay free for other processes' logins while this file's commit waits for the disk.
  m_File.Transact(
      [&] {
        m_File.Query("INSERT INTO record SELECT 1, summary, last_uid, last_sync FROM shared.roles WHERE id = ?",
                     m_RoleId);
        m_File.Query("INSERT OR IGNORE INTO record (id) VALUES (1)");
        if (hasState) {
          m_File.Query("INSERT INTO state SELECT kind, key, subkey, value FROM shared.state WHERE role = ?", m_RoleId);
        }
      },
      StoreFile::Attached::OnlyRead);
  // Only now: were the rows deleted first, a crash between the two could lose them.
  if (hasState) m_File.Query("DELETE FROM shared.state WHERE role = ?", m_RoleId);
}

RoleRecord RoleStore::LoadRecord() {
  const auto rows = m_File.Query("SELECT summary, last_uid, last_sync FROM record");
  const auto& row = At(rows, 0);
  return {ParseMessage<pb::role_login>(row[0]), StoredNumber(row[1]), row[2]};
}

RoleStore::~RoleStore() {
  Guarded([this] { m_File.WriteBack(); });
}

void RoleStore::SaveRecord(const RoleRecord& record) {
  m_File.TransactUnsynced([&] {
    m_File.Query("UPDATE record SET summary = CAST(? AS BLOB), last_uid = ?, last_sync = CAST(? AS BLOB)",
                 SerializeMessage(record.summary), record.lastUid, record.lastSync);
  });
}

// The whole state

namespace {

/// The rows that a login reads: all but those read scene by scene and those kept for the server alone. A row of a kind
/// that this server does not know is among them, so that it is refused.
constexpr char kLoginRows[] =
    "SELECT kind, key, subkey, value FROM state WHERE kind < ? OR kind > ? ORDER BY kind, key, subkey";

}  // namespace

RoleState RoleStore::Load() {
  RoleState state;
  m_File.ForEachRow(
      [&state](const SqLiteHelper::Texts& row) {
        Read({static_cast<Kind>(StoredNumber(row[0])), StoredNumber(row[1]), StoredNumber(row[2])}, row[3], state);
      },
      kLoginRows, static_cast<int64_t>(Kind::SceneBirth), static_cast<int64_t>(Kind::LetterClock));
  return state;
}

void RoleStore::LoadInGroups(const std::function<void(Kind kind, RoleState& group)>& take) {
  // Rows of kinds that hold one row a key are taken together up to about this many bytes.
  constexpr int64_t kGroupBytes = 1 << 20;
  // A container's capacity is a row of a kind before its stacks: it joins them when they are taken.
  std::map<int64_t, int64_t> capacities;
  RoleState group;
  std::optional<Key> last;
  int64_t bytes = 0;
  const auto flush = [&] {
    if (!last) return;
    for (auto& [tid, container] : *group.resources.mutable_resource_container_map()) {
      if (const auto capacity = capacities.extract(tid)) container.set_capacity(capacity.mapped());
    }
    take(last->kind, group);
    group = {};
    last.reset();
    bytes = 0;
  };
  const auto takeCapacities = [&] {
    if (capacities.empty()) return;
    flush();
    for (const auto& [tid, capacity] : capacities)
      (*group.resources.mutable_resource_container_map())[tid].set_capacity(capacity);
    capacities.clear();
    last = Key{Kind::Capacity, 0};
    flush();
  };
  m_File.ForEachRow(
      [&](const SqLiteHelper::Texts& row) {
        const Key key{static_cast<Kind>(StoredNumber(row[0])), StoredNumber(row[1]), StoredNumber(row[2])};
        if (key.kind == Kind::Capacity) {
          capacities[key.key] = StoredNumber(row[3]);
          return;
        }
        if (key.kind > Kind::Stack) takeCapacities();
        if (last && (last->kind != key.kind || (last->key != key.key && bytes >= kGroupBytes))) flush();
        Read(key, row[3], group);
        last = key;
        bytes += std::ssize(row[3]) + kRowBytes;
      },
      kLoginRows, static_cast<int64_t>(Kind::SceneBirth), static_cast<int64_t>(Kind::LetterClock));
  takeCapacities();
  flush();
}

void RoleStore::Read(Key row, const std::string& value, RoleState& state) {
  if (ReadStateRow(row, value, state)) return;
  switch (row.kind) {
    case Kind::SceneBirth:
    case Kind::SceneInteract:
    case Kind::SceneHp:
    case Kind::ScenePosition:
    case Kind::SceneResource:
      return;  // asked for scene by scene
    case Kind::Outbox:
    case Kind::LettersSent:
    case Kind::LetterTaken:
    case Kind::FetchedScene:
    case Kind::TakenHit:
    case Kind::HitArrival:
    case Kind::HitsTaken:
    case Kind::HitsForgotten:
    case Kind::LettersTaken:
    case Kind::LetterClock:
      return;
    default:
      break;
  }
  throw SqLiteError(Format("Saved state of the unknown kind {0}", static_cast<int64_t>(row.kind)));
}

// Single rows

Tid RoleStore::FetchedScene() {
  const auto value = Get({Kind::FetchedScene, 0});
  return value ? StoredNumber(*value) : 0;
}

void RoleStore::SetFetchedScene(Tid sceneTid) { Put({Kind::FetchedScene, 0}, std::to_string(sceneTid)); }

RoleState RoleStore::LoadFigureRows(std::span<const Tid> properties) { return LoadFigureRows(m_File, properties); }

RoleState RoleStore::LoadFigureRows(StoreFile& file, std::span<const Tid> properties) {
  RoleState state;
  const auto read = [&state](const SqLiteHelper::Texts& row) {
    Read({static_cast<Kind>(StoredNumber(row[0])), StoredNumber(row[1]), StoredNumber(row[2])}, row[3], state);
  };
  file.ForEachRow(read, "SELECT kind, key, subkey, value FROM state WHERE kind IN (?, ?, ?) ORDER BY kind, key, subkey",
                  static_cast<int64_t>(Kind::Tasks), static_cast<int64_t>(Kind::Counter),
                  static_cast<int64_t>(Kind::Entity));
  // Not the others: a role's properties may hold most of its save.
  for (const Tid tid : properties) {
    file.ForEachRow(read, "SELECT kind, key, subkey, value FROM state WHERE kind = ? AND key = ? AND subkey = 0",
                    static_cast<int64_t>(Kind::Property), tid);
  }
  return state;
}

// Letters

void RoleStore::KeepLetter(Letter& letter) {
  letter.from = m_RoleId;
  letter.number = StoredNumber(Get({Kind::LettersSent, 0}).value_or("0")) + 1;
  // The mailbox hands letters out by their times, and an addressee keeps only the highest number that it has taken:
  // so a clock set back must not send a later letter ahead of an earlier one.
  letter.time = std::max(letter.time, StoredNumber(Get({Kind::LetterClock, 0}).value_or("0")));
  Put({Kind::LettersSent, 0}, std::to_string(letter.number));
  Put({Kind::LetterClock, 0}, std::to_string(letter.time));
  Put({Kind::Outbox, letter.number}, letter.Text());
}

std::vector<Letter> RoleStore::UnpostedLetters() {
  std::vector<Letter> letters;
  for (const auto& row :
       m_File.Query("SELECT key, value FROM state WHERE kind = ? ORDER BY key", static_cast<int64_t>(Kind::Outbox))) {
    if (auto letter = Letter::FromText(m_RoleId, StoredNumber(row[0]), row[1])) letters.push_back(*letter);
  }
  return letters;
}

void RoleStore::DropLetter(const Letter& letter) { Delete({Kind::Outbox, letter.number}); }

bool RoleStore::HasTaken(const Letter& letter) {
  return letter.number <= StoredNumber(Get({Kind::LettersTaken, letter.from}).value_or("0"));
}

void RoleStore::MarkTaken(const Letter& letter) {
  if (!HasTaken(letter)) Put({Kind::LettersTaken, letter.from}, std::to_string(letter.number));
}

void RoleStore::FoldTakenLetters() {
  const auto kind = static_cast<int64_t>(Kind::LetterTaken);
  if (m_File.Query("SELECT 1 FROM state WHERE kind = ? LIMIT 1", kind).empty()) return;
  m_File.Transact([&] {
    for (const auto& row : m_File.Query("SELECT key, MAX(subkey) FROM state WHERE kind = ? GROUP BY key", kind)) {
      MarkTaken({.from = StoredNumber(row[0]), .number = StoredNumber(row[1])});
    }
    m_File.Query("DELETE FROM state WHERE kind = ?", kind);
  });
}

// Scenes

pb::net_scene_get_info_back RoleStore::Scene(Tid sceneTid) {
  pb::net_scene_get_info_back scene;
  const auto rows =
      m_File.Query("SELECT kind, subkey, value FROM state WHERE kind BETWEEN ? AND ? AND key = ? ORDER BY kind, subkey",
                   static_cast<int64_t>(Kind::SceneBirth), static_cast<int64_t>(Kind::SceneResource), sceneTid);
  for (const auto& row : rows) {
    const int64_t id = StoredNumber(row[1]);
    switch (static_cast<Kind>(StoredNumber(row[0]))) {
      case Kind::SceneBirth:
        (*scene.mutable_sprite_active())[id] = StoredNumber(row[2]);
        break;
      case Kind::SceneInteract:
        (*scene.mutable_sprite_interact())[id] = StoredNumber(row[2]);
        break;
      case Kind::ScenePosition:
        MergeMessage((*scene.mutable_positions())[id], row[2]);
        break;
      default:
        MergeMessage(*scene.add_resources(), row[2]);
        break;
    }
  }
  return scene;
}

void RoleStore::SetBirth(Tid sceneTid, int64_t spriteId, int64_t time) {
  Put({Kind::SceneBirth, sceneTid, spriteId}, std::to_string(time));
}

void RoleStore::ClearBirth(Tid sceneTid, int64_t spriteId) { Delete({Kind::SceneBirth, sceneTid, spriteId}); }

std::optional<int64_t> RoleStore::Birth(Tid sceneTid, int64_t spriteId) {
  const auto value = Get({Kind::SceneBirth, sceneTid, spriteId});
  return value ? std::optional(StoredNumber(*value)) : std::nullopt;
}

std::optional<int64_t> RoleStore::Hp(Tid sceneTid, int64_t spriteId) {
  const auto value = Get({Kind::SceneHp, sceneTid, spriteId});
  return value ? std::optional(StoredNumber(*value)) : std::nullopt;
}

void RoleStore::SetHp(Tid sceneTid, int64_t spriteId, int64_t hp) {
  Put({Kind::SceneHp, sceneTid, spriteId}, std::to_string(hp));
}

void RoleStore::SetInteractTime(Tid sceneTid, int64_t spriteId, int64_t time) {
  Put({Kind::SceneInteract, sceneTid, spriteId}, std::to_string(time));
}

void RoleStore::SetPosition(Tid sceneTid, int64_t spriteId, const pb::vector3& position) {
  Put({Kind::ScenePosition, sceneTid, spriteId}, SerializeMessage(position));
}

std::optional<pb::scene_resource> RoleStore::SceneResource(Tid sceneTid, Uid uid) {
  return StoredMessage<pb::scene_resource>(Get({Kind::SceneResource, sceneTid, uid}));
}

void RoleStore::PutSceneResource(Tid sceneTid, const pb::scene_resource& resource) {
  Put({Kind::SceneResource, sceneTid, resource.resource().uid()}, SerializeMessage(resource));
}

void RoleStore::DeleteSceneResource(Tid sceneTid, Uid uid) { Delete({Kind::SceneResource, sceneTid, uid}); }

void RoleStore::ClearScene(Tid sceneTid) {
  static_assert(Kind::SceneBirth < Kind::SceneResource && Kind::SceneResource < Kind::SceneHp);
  m_File.Query("DELETE FROM state WHERE kind BETWEEN ? AND ? AND key = ?", static_cast<int64_t>(Kind::SceneBirth),
               static_cast<int64_t>(Kind::SceneHp), sceneTid);
}

// Numbered hits

namespace {
/// A client numbers its hits one after another and sends them again in their order, so far fewer than this can be
/// waiting for their answers at a cut.
constexpr int64_t kTakenHitsKept = 256;
}  // namespace

std::optional<pb::net_scene_sub_durability_back> RoleStore::TakenHit(int64_t hitId, int64_t command) {
  return StoredMessage<pb::net_scene_sub_durability_back>(Get({Kind::TakenHit, hitId, command}));
}

bool RoleStore::IsForgottenHit(int64_t hitId) {
  const auto forgotten = Get({Kind::HitsForgotten, 0});
  return forgotten && hitId <= StoredNumber(*forgotten);
}

void RoleStore::KeepTakenHit(int64_t hitId, int64_t command, const pb::net_scene_sub_durability_back& answer) {
  // By arrival, not by number: a client may number a hit as it likes, and one far ahead must not push out the
  // answers that it may still be waiting for.
  const int64_t arrival = StoredNumber(Get({Kind::HitsTaken, 0}).value_or("0")) + 1;
  Put({Kind::HitsTaken, 0}, std::to_string(arrival));
  Put({Kind::HitArrival, arrival}, Format("{0} {1}", hitId, command));
  Put({Kind::TakenHit, hitId, command}, SerializeMessage(answer));
  if (arrival <= kTakenHitsKept) return;
  const Key oldest{Kind::HitArrival, arrival - kTakenHitsKept};
  const std::vector<std::string> parts = Split(Get(oldest).value_or(""), ' ');
  Delete(oldest);
  if (parts.size() != 2) return;
  const int64_t oldHit = StoredNumber(parts[0]);
  Delete({Kind::TakenHit, oldHit, StoredNumber(parts[1])});
  if (!IsForgottenHit(oldHit)) Put({Kind::HitsForgotten, 0}, std::to_string(oldHit));
}

void RoleStore::ForgetTakenHits() {
  static_assert(Kind::TakenHit < Kind::HitArrival && Kind::HitArrival < Kind::HitsTaken &&
                Kind::HitsTaken < Kind::HitsForgotten);
  m_File.Query("DELETE FROM state WHERE kind BETWEEN ? AND ?", static_cast<int64_t>(Kind::TakenHit),
               static_cast<int64_t>(Kind::HitsForgotten));
}

// Another role

std::optional<pb::net_ship_base_info> RoleStore::Peek(const Path& folder, Uid roleId) {
  const Path file = RoleFile(folder, roleId);
  return ReadOtherRole(file, [&] { return std::optional(PeekShip(file)); });
}

pb::net_ship_base_info RoleStore::PeekShip(const Path& file) {
  OtherFile other(file);
  pb::net_ship_base_info info;
  RoleState state;
  // One snapshot of it, which its holder's writes do not wait for.
  other.Query("BEGIN");
  const ScopeExit end([&other] { Guarded([&other] { other.Query("COMMIT"); }); });
  {
    for (const auto& row : other.Query("SELECT summary FROM record")) {
      info.set_name(ParseMessage<pb::role_login>(row[0]).name());
    }
    for (const auto& row :
         other.Query("SELECT kind, key, subkey, value FROM state WHERE kind < ? ORDER BY kind, key, subkey",
                     static_cast<int64_t>(Kind::SceneBirth))) {
      Read({static_cast<Kind>(StoredNumber(row[0])), StoredNumber(row[1]), StoredNumber(row[2])}, row[3], state);
    }
  }
  *info.mutable_entity_map() = state.logic.entity_map();
  for (const auto& [tid, container] : state.resources.resource_container_map())
    (*info.mutable_container_map())[tid] = container;
  for (const auto& [tid, tasks] : state.tasks.tasks_map()) {
    *(*info.mutable_task_map())[tid].mutable_value() = tasks.value();
  }
  *info.mutable_counter_map() = state.tasks.counter_map();
  return info;
}

std::optional<RoleState> RoleStore::PeekState(const Path& folder, Uid roleId) {
  const Path file = RoleFile(folder, roleId);
  if (!std::filesystem::exists(file)) return std::nullopt;
  OtherFile other(file);
  RoleState state;
  for (const auto& row : other.Query("SELECT kind, key, subkey, value FROM state ORDER BY kind, key, subkey")) {
    Read({static_cast<Kind>(StoredNumber(row[0])), StoredNumber(row[1]), StoredNumber(row[2])}, row[3], state);
  }
  return state;
}

std::optional<std::pair<pb::role_login, RoleState>> RoleStore::PeekFigureRows(const Path& folder, Uid roleId,
                                                                              std::span<const Tid> properties) {
  const Path file = RoleFile(folder, roleId);
  return ReadOtherRole(file, [&] {
    OtherFile other(file);
    other.Query("BEGIN");
    const ScopeExit end([&other] { Guarded([&other] { other.Query("COMMIT"); }); });
    pb::role_login summary;
    for (const auto& row : other.Query("SELECT summary FROM record")) summary = ParseMessage<pb::role_login>(row[0]);
    return std::optional(std::pair(std::move(summary), LoadFigureRows(other, properties)));
  });
}

int64_t RoleStore::NumberIn(const std::string& value) { return StoredNumber(value); }

std::optional<std::string> RoleStore::Get(Key row) {
  const auto rows = m_File.Query("SELECT value FROM state WHERE kind = ? AND key = ? AND subkey = ?",
                                 static_cast<int64_t>(row.kind), row.key, row.subkey);
  return rows.empty() ? std::nullopt : std::optional(rows[0][0]);
}

void RoleStore::Put(Key row, const std::string& value) {
  if (const auto carrier = CarrierOf(row.kind)) {
    m_Grown[*carrier] = true;
    int64_t& bound = m_SizeBounds[*carrier];
    if (bound >= 0) bound = SaturatingAdd(bound, std::ssize(value) + kRowBytes);
  }
  m_File.Query("REPLACE INTO state VALUES (?, ?, ?, CAST(? AS BLOB))", static_cast<int64_t>(row.kind), row.key,
               row.subkey, value);
}

void RoleStore::Delete(Key row) {
  m_File.Query("DELETE FROM state WHERE kind = ? AND key = ? AND subkey = ?", static_cast<int64_t>(row.kind), row.key,
               row.subkey);
}

}  // namespace server
