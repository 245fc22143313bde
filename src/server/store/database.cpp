#include "server/store/database.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "base/system/clock.h"
#include "base/text/text.h"
#include "rules/protobuf/message.h"
#include "server/store/descriptor.h"
#include "server/store/disk.h"

namespace server {
namespace {

// The last three columns are only read, to move a role that was saved before roles had files of their own.
constexpr char kRolesTable[] = R"(
  CREATE TABLE IF NOT EXISTS roles (
    id INTEGER PRIMARY KEY,
    channel TEXT NOT NULL,
    account TEXT NOT NULL,
    claimant BLOB,
    summary BLOB,
    last_uid INTEGER NOT NULL DEFAULT 0,
    last_sync BLOB,
    UNIQUE (channel, account)))";

/// The roles whose own file has been written: such a file is never made anew.
constexpr char kSavesTable[] = "CREATE TABLE IF NOT EXISTS saved_roles (id INTEGER PRIMARY KEY)";

/// The highest role id given out, so that a new one needs no look at every role's file.
constexpr char kHighestRoleTable[] = R"(
  CREATE TABLE IF NOT EXISTS highest_role (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    role INTEGER NOT NULL))";

/// Every connection's process writes the accounts, each commit waiting for the disk, so on a busy machine a write may
/// queue behind many. A statement waits nearly as long as a client waits for a reply (5 s).
constexpr int kBusyMilliseconds = 4500;

/// The bytes of a new file of the schema, once this process has made one: every new file of a schema is the same, so
/// the next is written as it stands. Opening a draft with the database costs looks for its journals in the folder,
/// each behind every other process's new file there.
class NewFiles {
 public:
  std::optional<std::string> Find(std::initializer_list<const char*> schema, std::span<const char* const> firstRows) {
    const std::scoped_lock locked(m_Mutex);
    const auto found = m_Bytes.find(Key(schema, firstRows));
    return found == m_Bytes.end() ? std::nullopt : std::optional(found->second);
  }
  void Keep(std::initializer_list<const char*> schema, std::span<const char* const> firstRows, std::string bytes) {
    const std::scoped_lock locked(m_Mutex);
    m_Bytes.emplace(Key(schema, firstRows), std::move(bytes));
  }

 private:
  /// The rows apart from the schema: a file of the same statements without them is another.
  static std::pair<std::vector<std::string>, std::vector<std::string>> Key(std::initializer_list<const char*> schema,
                                                                           std::span<const char* const> firstRows) {
    return {{schema.begin(), schema.end()}, {firstRows.begin(), firstRows.end()}};
  }

  std::mutex m_Mutex;
  std::map<std::pair<std::vector<std::string>, std::vector<std::string>>, std::string> m_Bytes;
};

NewFiles& MadeFiles() {
  static NewFiles files;
  return files;
}

/// The draft made with the database, without waiting for the disk; what it holds is kept for the next.
void BuildDraft(const Path& draft, std::initializer_list<const char*> schema, std::span<const char* const> firstRows) {
  std::error_code error;
  // One left by a crash of this process's number is of no use. Looked at first: a removal locks the folder against
  // every other process's new file, even when it finds nothing.
  if (std::filesystem::exists(draft, error)) std::filesystem::remove(draft);
  {
    SqLiteHelper building(draft, SqLiteHelper::Synchronous::Off);
    // No journal: a draft that a crash leaves half made is never used.
    building.ExecuteQuery("PRAGMA journal_mode = OFF");
    for (const char* statement : schema) building.ExecuteQuery(statement);
    for (const char* statement : firstRows) building.ExecuteQuery(statement);
    building.ExecuteQuery("PRAGMA journal_mode = WAL");
  }
  std::ifstream made(draft, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(made), std::istreambuf_iterator<char>()};
  if (made.bad() || bytes.empty()) throw SqLiteError(Format("{0} cannot be read back", draft));
  MadeFiles().Keep(schema, firstRows, std::move(bytes));
}

/// The draft written from the bytes of one made before, over one left by a crash of this process's number, and on the
/// disk.
void WriteDraft(const Path& draft, const std::string& bytes) {
  const Descriptor file(open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  for (size_t written = 0; file >= 0 && written < bytes.size();) {
    const ssize_t wrote = write(file, bytes.data() + written, bytes.size() - written);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    written += wrote;
  }
  if (file < 0 || lseek(file, 0, SEEK_CUR) != static_cast<off_t>(bytes.size())) {
    throw SqLiteError(Format("{0} cannot be written to the disk: {1}", draft, std::strerror(errno)));
  }
  SyncToDisk(file, draft);
}

/// The draft on the disk: written from the bytes of the schema's last new file, or made with the database.
void WriteWhole(const Path& draft, std::initializer_list<const char*> schema, std::span<const char* const> firstRows) {
  if (const std::optional<std::string> bytes = MadeFiles().Find(schema, firstRows)) {
    WriteDraft(draft, *bytes);
  } else {
    BuildDraft(draft, schema, firstRows);
    SyncToDisk(draft, 0);
  }
}

constexpr std::string_view kParts[] = {"", "-wal", "-shm"};

/// A new file made ahead by this process, whole and on the disk, with its log (made marked, and empty) and the log's
/// index: the next new file of its schema in a folder beside its own is only these three linked into place, which
/// makes no file. Only the process that made it knows that it is whole, so no other ever takes it. Its names stay, as
/// further names of the file that took it, until the process makes the next or ends; what a crash leaves goes at the
/// server's next start, or as the next process of its number makes its own.
struct Spare {
  pid_t process = 0;
  Path folder;
  Path file;
  std::vector<std::string> schema;
  std::vector<std::string> firstRows;
  /// Open from its making, so that the mark goes once the folder that it is linked into is on the disk.
  std::optional<Descriptor> log;
  bool isTaken = false;

  /// Whether it is this process's, of the schema, and still to be taken.
  bool Of(std::initializer_list<const char*> madeSchema, std::span<const char* const> madeRows) const {
    const auto same = [](const std::string& text, const char* statement) { return text == statement; };
    return !isTaken && process == getpid() && std::ranges::equal(schema, madeSchema, same) &&
           std::ranges::equal(firstRows, madeRows, same);
  }
};

/// Removes the spare's names, which leaves a file that took them as it is.
void RemoveNames(const Path& spare) {
  std::error_code error;
  for (const std::string_view part : kParts) std::filesystem::remove(spare.string() + std::string(part), error);
}

class Spares {
 public:
  ~Spares() {
    // Not one that a process forked from this one inherited.
    if (!m_Spare || m_Spare->process != getpid()) return;
    RemoveNames(m_Spare->file);
    rmdir(m_Spare->file.parent_path().c_str());  // the process's own, empty now
  }
  std::optional<Spare>& Known() { return m_Spare; }

 private:
  std::optional<Spare> m_Spare;
};

std::optional<Spare>& KnownSpare() {
  static Spares spares;
  return spares.Known();
}

/// This process's spare of the schema, linked into place for `file`: true once the file has its name, from the spare
/// or from another process that gave it first, with the folder on the disk and the log's mark gone. False where there
/// is no spare for it or it cannot be used, and the draft is to be made: the spare is then kept only if nothing of it
/// was linked, where another's log is in the way, as a crash before the file's name leaves it. Linked rather than
/// renamed: a rename between folders holds the file system's lock of every other such rename.
bool TakeSpare(const Path& file, std::initializer_list<const char*> schema, std::span<const char* const> firstRows) {
  std::optional<Spare>& known = KnownSpare();
  if (!known || !known->Of(schema, firstRows) || file.parent_path().parent_path() != known->folder.parent_path()) {
    return false;
  }
  const auto part = [](const Path& of, std::string_view suffix) { return Path(of.string() + std::string(suffix)); };
  // The log and its index first, so that whoever finds the file finds them as the library would make them: the log
  // marked until the folder is on the disk.
  if (link(part(known->file, "-wal").c_str(), part(file, "-wal").c_str()) != 0) {
    known->isTaken = errno != EEXIST;
    return false;
  }
  // Never used twice, whatever happens next.
  known->isTaken = true;
  link(part(known->file, "-shm").c_str(), part(file, "-shm").c_str());  // else another's, or the library's, serves
  if (link(known->file.c_str(), file.c_str()) != 0 && errno != EEXIST) return false;  // the draft finds the log there
  // Also when another process has named it first, as its log may be marked again.
  SyncToDisk(file.parent_path(), O_DIRECTORY);
  LogIsNamed(*known->log);
  return true;
}

/// A missing file is made whole under another name, without waiting for the disk but once, and only then given its
/// own, unless another process has given it first: so a crash leaves either no file or a whole one, and the disk is
/// waited for twice, where a file made in place waits for a journal, the folder and each table's commit. Its log is
/// made before it has its name, so that the one wait for the folder takes both names to the disk. With a spare, made
/// so ahead, only the folder is waited for.
void MakeWhole(const Path& file, std::initializer_list<const char*> schema, std::span<const char* const> firstRows) {
  std::error_code error;
  if (std::filesystem::exists(file, error) || error) return;
  MakeFolder(file.parent_path());
  if (TakeSpare(file, schema, firstRows)) return;
  // Another process's draft has another name.
  const Path draft = file.string() + Format(".draft-{0}", getpid());
  try {
    WriteWhole(draft, schema, firstRows);
    const Descriptor log = MakeLog(file);
    // A file system that cannot rename without replacing can still link so.
    const bool renamed = renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0;
    const bool named = renamed || (errno == EINVAL && link(draft.c_str(), file.c_str()) == 0);
    if (!named && errno != EEXIST) throw SqLiteError(Format("{0} cannot be made: {1}", file, std::strerror(errno)));
    // Once linked, or when another process's is used; a rename leaves nothing to remove, nor to look for.
    if (!renamed) std::filesystem::remove(draft, error);
    // Also when another process has named it first, as its log may be marked again.
    SyncToDisk(file.parent_path(), O_DIRECTORY);
    LogIsNamed(log);
  } catch (...) {
    std::filesystem::remove(draft, error);
    throw;
  }
}

const Path& MadeWhole(const Path& file, std::initializer_list<const char*> schema,
                      std::span<const char* const> firstRows) {
  try {
    MakeWhole(file, schema, firstRows);
  } catch (const std::exception& error) {
    throw SqLiteError(Format("{0} cannot be used: {1}", file, error.what()));
  }
  return file;
}

}  // namespace

Path StoreFile::SpareFileIn(const Path& spares, pid_t process) {
  return spares / std::to_string(process) / Format("{0}.sqlite", process);
}

void StoreFile::MakeSpare(const Path& spares, std::initializer_list<const char*> schema,
                          std::span<const char* const> firstRows) {
  std::optional<Spare>& known = KnownSpare();
  if (known && known->folder == spares && known->Of(schema, firstRows)) return;
  if (known && known->process == getpid()) RemoveNames(known->file);
  known.reset();
  // In a folder of the process's own: a new name locks its folder against every other look at it, and the processes
  // make their spares at the same moments, each as its client leaves.
  const Path file = SpareFileIn(spares);
  try {
    MakeFolder(spares);
    // Its name need not reach the disk: a file takes the spare's by a link, and only the folder of the link is waited
    // for.
    if (mkdir(file.parent_path().c_str(), 0755) != 0 && errno != EEXIST) {
      throw SqLiteError(Format("{0} cannot be made: {1}", file.parent_path(), std::strerror(errno)));
    }
    // Never written through: what a process of this number left may be the names of a role's files.
    RemoveNames(file);
    WriteWhole(file, schema, firstRows);
    Descriptor log = MakeEmptyLog(file);
    const Path index = file.string() + "-shm";
    // Its bytes are the library's to set as it opens the file.
    if (Descriptor(open(index.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) < 0) {
      throw SqLiteError(Format("{0} cannot be made: {1}", index, std::strerror(errno)));
    }
    known = Spare{.process = getpid(),
                  .folder = spares,
                  .file = file,
                  .schema = {schema.begin(), schema.end()},
                  .firstRows = {firstRows.begin(), firstRows.end()},
                  .log = std::move(log)};
  } catch (const std::exception& error) {
    throw SqLiteError(Format("{0} cannot be made: {1}", file, error.what()));
  }
}

StoreFile::StoreFile(const Path& file, Users users, std::initializer_list<const char*> schema,
                     std::span<const char* const> firstRows)
    : m_File(MadeWhole(file, schema, firstRows), SqLiteHelper::Synchronous::Full, StoreFileSystem()) {
  try {
    Query(Format("PRAGMA busy_timeout = {0}", kBusyMilliseconds).c_str());
    // Before the journal mode, so that the log's index is kept in memory too. Not for a file that is attached later.
    if (users == Users::OneProcess) Query("PRAGMA main.locking_mode = EXCLUSIVE");
    Query("PRAGMA journal_mode = WAL");
    // An empty file is made in one commit, rather than one a table.
    if (At(Query("SELECT COUNT(*) FROM sqlite_master"), 0)[0] == "0") {
      Transact([&] {
        for (const char* statement : schema) Query(statement);
      });
    } else {
      for (const char* statement : schema) Query(statement);
    }
  } catch (const SqLiteError& error) {
    throw SqLiteError(Format("{0} cannot be used: {1}", file, error.what()));
  }
}

void StoreFile::QueueWritersOn(const Path& queue) { m_Writers.emplace(queue); }

StoreFile::WaitBudget::WaitBudget(StoreFile& file, double end) : m_File(file), m_Outer(file.m_WaitsEnd) {
  m_File.m_WaitsEnd = m_Outer ? std::min(*m_Outer, end) : end;
}

std::chrono::milliseconds StoreFile::Patience() const {
  const std::chrono::milliseconds most(kBusyMilliseconds);
  if (!m_WaitsEnd) return most;
  const auto left = std::chrono::milliseconds(static_cast<int64_t>((*m_WaitsEnd - Clock::Seconds()) * 1000));
  return std::clamp(left, std::chrono::milliseconds(0), most);
}

void StoreFile::Transact(const std::function<void()>& write, Attached attached) {
  // Not within a transaction, which has its turn already.
  const std::optional<WritersQueue::Turn> turn =
      m_Writers && !m_File.InTransaction() ? std::optional(m_Writers->Take(Patience())) : std::nullopt;
  // An immediate start takes the write lock of every attached file, and holds it until the commit has reached the
  // disk. What the turn took is the start's no more: the statements within wait for nothing, as the lock is held.
  m_File.SetBusyWait(Patience());
  const ScopeExit patient([this] { m_File.SetBusyWait(std::chrono::milliseconds(kBusyMilliseconds)); });
  Query(attached == Attached::Written ? "BEGIN IMMEDIATE" : "BEGIN");
  try {
    write();
    Query("COMMIT");
  } catch (...) {
    Guarded([this] { Query("ROLLBACK"); });
    throw;
  }
  m_IsBehind = false;
}

void StoreFile::TransactUnsynced(const std::function<void()>& write) {
  if (m_File.InTransaction()) return write();
  // Written to the log but not waited for: the log's order keeps it behind what was committed before it.
  Query("PRAGMA synchronous = NORMAL");
  const ScopeExit synced([this] { Guarded([this] { Query("PRAGMA synchronous = FULL"); }); });
  Transact(write);
  m_IsBehind = true;
}

void StoreFile::SyncLog() {
  m_File.SyncWriteAheadLog();
  m_IsBehind = false;
}

void StoreFile::WriteBack() {
  // Busy, the frames in the log, and those written back; a checkpoint waits for the disk for the log before it
  // writes any of it back, and for the file after it has written all.
  const SqLiteHelper::Rows counts = Query("PRAGMA wal_checkpoint(PASSIVE)");
  if (counts.size() != 1 || counts[0].size() != 3 || counts[0][0] != "0" || counts[0][1] != counts[0][2]) SyncLog();
}

Database::Database(const Path& folder)
    : StoreFile(FileIn(folder), Users::AllProcesses, {kRolesTable, kSavesTable, kHighestRoleTable}), m_Folder(folder) {
  // Every connection's process writes the accounts at its logins.
  QueueWritersOn(folder / "roles.sqlite-writers");
}

Path Database::FileIn(const Path& folder) { return folder / "roles.sqlite"; }

std::optional<Uid> Database::FindRole(const pb::net_login& account) {
  const auto rows =
      Query("SELECT id FROM roles WHERE channel = ? AND account = ?", account.channel_id(), account.channel_uid());
  return rows.empty() ? std::nullopt : ParseInt64(rows[0][0]);
}

Uid Database::FindOrCreateRole(const pb::net_login& account, bool* made) {
  if (made) *made = false;
  if (const std::optional<Uid> found = FindRole(account)) {
    // Another process may have committed it a moment ago and not yet waited for the disk: no reply may stand on a row
    // that a power loss could take back. Not once its save is noted: a login notes it only after this, or the making
    // below, has waited for the disk for the role's row.
    if (!HasSave(*found)) SyncLog();
    return *found;
  }
  TransactUnsynced([&] {
    if (FindRole(account)) return;  // made by another process meanwhile
    const Uid roleId = NewRoleId();
    Query("INSERT INTO roles (id, channel, account, claimant) VALUES (?, ?, ?, CAST(? AS BLOB))", roleId,
          account.channel_id(), account.channel_uid(), SerializeMessage(account.device()));
    Query("REPLACE INTO highest_role VALUES (1, ?)", roleId);
    if (made) *made = true;
  });
  // Only now: the other processes' commits need not wait for this one's disk.
  SyncLog();
  return FindRole(account).value();
}

namespace {

Uid NumberIn(const SqLiteHelper::Rows& rows) { return rows.empty() ? 0 : ParseInt64(rows[0][0]).value_or(0); }

}  // namespace

Uid Database::NewRoleId() {
  return std::max(NumberIn(Query("SELECT IFNULL(MAX(id), 0) FROM roles")),
                  NumberIn(Query("SELECT role FROM highest_role"))) +
         1;
}

namespace {

constexpr int64_t kRoleFolders = 100;

Path RoleFolderOf(const Path& folder, Uid roleId) {
  const int64_t shard = (roleId % kRoleFolders + kRoleFolders) % kRoleFolders;
  const char digits[] = {static_cast<char>('0' + shard / 10), static_cast<char>('0' + shard % 10), 0};
  return Database::RoleFolderIn(folder) / digits;
}

}  // namespace

Path Database::RoleFileIn(const Path& folder, Uid roleId) {
  return RoleFolderOf(folder, roleId) / Format("{0}.sqlite", roleId);
}

namespace {

/// The role whose file, log or copy set aside the name is of (`7.sqlite`, `7.sqlite-wal`, `7.sqlite.unreadable-...`).
std::optional<Uid> RoleOfFile(const std::string& name) {
  const size_t end = name.find(".sqlite");
  return end == std::string::npos ? std::nullopt : ParseInt64(name.substr(0, end));
}

/// A file made whole under this name before it was given its own (MakeWhole): one that is there at the start was left
/// by a crash, and is never read.
bool IsDraft(const Path& file) { return file.filename().string().find(".sqlite.draft-") != std::string::npos; }

/// Of a file that no process uses, without waiting for the disk: what a crash keeps goes at the next start.
void Remove(const Path& file) {
  std::error_code kept;
  std::filesystem::remove(file, kept);
}

/// The role files that the accounts list no account for, such as a lost or emptied accounts' file leaves.
std::vector<Path> Unlisted(const std::map<Uid, Path>& onDisk, const SqLiteHelper::Rows& listed) {
  std::set<Uid> accounts;
  for (const auto& row : listed) accounts.insert(ParseInt64(row.at(0)).value_or(0));
  std::vector<Path> unlisted;
  for (const auto& [roleId, file] : onDisk)
    if (!accounts.contains(roleId)) unlisted.push_back(file);
  return unlisted;
}

}  // namespace

void Database::CatchUpWithFolder() {
  const Path roles = RoleFolderIn(m_Folder);
  // All of them at once, with one wait for the folder, rather than one each as the first role of each is made.
  MakeFolder(roles);
  bool made = false;
  const auto makeIn = [&made](const Path& each) {
    if (mkdir(each.c_str(), 0755) == 0) {
      made = true;
    } else if (errno != EEXIST) {
      throw SqLiteError(Format("{0} cannot be made: {1}", each, std::strerror(errno)));
    }
  };
  for (Uid shard = 0; shard < kRoleFolders; ++shard) makeIn(RoleFolderOf(m_Folder, shard));
  const Path spares = SpareFolderIn(m_Folder);
  makeIn(spares);
  if (made) SyncToDisk(roles, O_DIRECTORY);
  std::error_code missing;
  // No process that made them is left, and those that a role took are further names of its files: each process's
  // folder goes whole.
  for (const auto& entry : std::filesystem::directory_iterator(spares, missing)) {
    std::error_code kept;
    std::filesystem::remove_all(entry.path(), kept);
  }
  // The accounts' own, made before this file had its name.
  for (const auto& entry : std::filesystem::directory_iterator(m_Folder, missing))
    if (IsDraft(entry.path())) Remove(entry.path());
  std::vector<Path> older;
  for (const auto& entry : std::filesystem::directory_iterator(roles, missing)) {
    if (!entry.is_regular_file() || !RoleOfFile(entry.path().filename().string())) continue;
    if (IsDraft(entry.path())) {
      Remove(entry.path());
    } else {
      older.push_back(entry.path());
    }
  }
  // Left halfway, it goes on at the next start, before any role is opened.
  std::set<Path> moved;
  for (const Path& from : older) {
    const Path to = RoleFolderOf(m_Folder, *RoleOfFile(from.filename().string())) / from.filename();
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
      throw SqLiteError(Format("{0} cannot be moved to {1}: {2}", from, to, std::strerror(errno)));
    }
    moved.insert(to.parent_path());
  }
  for (const Path& folder : moved) SyncToDisk(folder, O_DIRECTORY);
  if (!moved.empty()) SyncToDisk(roles, O_DIRECTORY);

  std::map<Uid, Path> onDisk;
  for (Uid shard = 0; shard < kRoleFolders; ++shard) {
    for (const auto& entry : std::filesystem::directory_iterator(RoleFolderOf(m_Folder, shard), missing)) {
      if (IsDraft(entry.path())) {
        Remove(entry.path());
      } else if (entry.path().extension() == ".sqlite") {
        if (const auto roleId = ParseInt64(entry.path().stem().string())) onDisk.emplace(*roleId, entry.path());
      }
    }
  }
  // A new role's account is on the disk before its file is made, so a file without one is a player whose account
  // was lost: given a new role at the next login, that player would have lost the save without a word. The files
  // hold no account to make one again from.
  const std::vector<Path> unlisted = Unlisted(onDisk, Query("SELECT id FROM roles"));
  if (unlisted.empty()) return;
  std::string named;
  for (size_t each = 0; each < std::min<size_t>(unlisted.size(), 3); ++each)
    named += Format("{0}{1}", each == 0 ? "" : ", ", unlisted[each]);
  if (unlisted.size() > 3) named += Format(" and {0} more", unlisted.size() - 3);
  throw SqLiteError(
      Format("{0} lists no account for {1} of the roles' files ({2}), and a server started so would give "
             "their players new roles: put back the {0} that lists them, with its -wal, or move those "
             "files out of {3} for their players to begin anew",
             FileIn(m_Folder), unlisted.size(), named, roles));
}

bool Database::HasRole(Uid roleId) { return !Query("SELECT id FROM roles WHERE id = ?", roleId).empty(); }

bool Database::HasRowsToMove(Uid roleId) {
  const bool hasState = !Query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'state'").empty();
  if (hasState && !Query("SELECT role FROM state WHERE role = ? LIMIT 1", roleId).empty()) return true;
  return !Query("SELECT id FROM roles WHERE id = ? AND (summary IS NOT NULL OR last_sync IS NOT NULL OR last_uid != 0)",
                roleId)
              .empty();
}

bool Database::HasSave(Uid roleId) { return !Query("SELECT id FROM saved_roles WHERE id = ?", roleId).empty(); }

void Database::NoteSave(Uid roleId) {
  TransactUnsynced([&] { Query("INSERT OR IGNORE INTO saved_roles VALUES (?)", roleId); });
}

void Database::SetClaimant(Uid roleId, const pb::device& device) {
  // Unchanged, it writes nothing, and so waits neither for the disk nor for another process's writing: an update that
  // changes no row still takes the file's write lock.
  const std::string claimant = SerializeMessage(device);
  if (Query("SELECT id FROM roles WHERE id = ? AND claimant IS NOT CAST(? AS BLOB)", roleId, claimant).empty()) return;
  Transact([&] {
    Query("UPDATE roles SET claimant = CAST(? AS BLOB) WHERE id = ? AND claimant IS NOT CAST(? AS BLOB)", claimant,
          roleId, claimant);
  });
}

pb::device Database::Claimant(Uid roleId) {
  const auto rows = Query("SELECT claimant FROM roles WHERE id = ?", roleId);
  return ParseMessage<pb::device>(At(rows, 0)[0]);
}

}  // namespace server
