#pragma once

#include <unistd.h>

#include <span>

#include "orvanta/sqlite/sqlite_helper.h"
#include "rules/protobuf/net_login.pb.h"
#include "server/common.h"
#include "server/store/writers_queue.h"

namespace server {

/// One SQLite file of the server's. It must not be open across a fork.
class StoreFile {
 public:
  enum class Users { AllProcesses, OneProcess };

  /// Creates the file and runs `schema`, whose statements must do nothing when they have been run before. Throws,
  /// naming the file, if it cannot be used. A file of one process is locked for as long as it is open, which spares
  /// each transaction the locking. A file made new holds the rows of `firstRows` from the moment it has its name, which
  /// spares it a commit.
  StoreFile(const Path& file, Users users, std::initializer_list<const char*> schema,
            std::span<const char* const> firstRows = {});

  /// Makes ahead, in `spares`, this process's next new file of the schema in a folder beside that one, with its log and
  /// the log's index, unless it has made them already, which costs nothing: that file is then only linked into place,
  /// which makes no file and waits for the disk for its folder alone. Throws SqLiteError if it cannot, and the next new
  /// file is then made as if there were none.
  static void MakeSpare(const Path& spares, std::initializer_list<const char*> schema,
                        std::span<const char* const> firstRows = {});
  /// Where a process keeps its spare in `spares`: `PROCESS/PROCESS.sqlite`.
  static Path SpareFileIn(const Path& spares, pid_t process = getpid());

  /// What a transaction does to the files attached to this one.
  enum class Attached {
    /// It may write them: they are locked against other processes' writes from its start.
    Written,
    /// It only reads them, and they stay free. This file is locked at its first write, which no other process may make
    /// meanwhile.
    OnlyRead,
  };

  /// All that `write` does is on the disk when this returns, and none of it when this throws. A file that other
  /// processes write is waited for as long as a WaitBudget leaves, else 4.5 s; SqLiteBusy if it stays locked.
  void Transact(const std::function<void()>& write, Attached attached = Attached::Written);
  /// The same without waiting for the disk, for rows that are made again from what is saved elsewhere, whose loss
  /// mends itself, or that nobody has been told of yet: a crash of the machine may lose it whole, but nothing
  /// committed before it, and the next commit that waits for the disk takes it there too (so does SyncUnsynced). The
  /// file's write lock is held only for the writing, so the others' commits do not queue behind this one's disk.
  /// Within a transaction, `write` is only part of it.
  void TransactUnsynced(const std::function<void()>& write);
  /// Waits for all that has been committed to reach the disk, whether its commit waited or not.
  void SyncLog();
  /// The same, only if a commit since the last wait for the disk has not waited: a group of such commits costs one.
  void SyncUnsynced() {
    if (m_IsBehind) SyncLog();
  }

  /// Bounds what the transactions of this file wait for other processes' writes, their turn and the file's lock, all
  /// together, until `end` (in Clock::Seconds), for as long as it lasts: past that, one that finds the file taken
  /// throws SqLiteBusy at once. Within another, the earlier end holds.
  class WaitBudget {
   public:
    WaitBudget(StoreFile& file, double end);
    ~WaitBudget() { m_File.m_WaitsEnd = m_Outer; }
    WaitBudget(const WaitBudget&) = delete;
    WaitBudget& operator=(const WaitBudget&) = delete;

   private:
    StoreFile& m_File;
    std::optional<double> m_Outer;
  };
  /// The same, and writes what the log holds back into the file as far as no other connection is reading it.
  void WriteBack();
  /// See SqLiteHelper::KeepWriteAheadLog.
  void KeepLog() { m_File.KeepWriteAheadLog(); }

  /// The values, numbers or bytes, are bound to the question marks.
  SqLiteHelper::Rows Query(const char* statement, const auto&... values) {
    return m_File.ExecuteQuery(statement, {Bound(values)...});
  }
  /// The same, handing each row to `take` as it is read.
  void ForEachRow(const std::function<void(SqLiteHelper::Texts&)>& take, const char* statement, const auto&... values) {
    m_File.ForEachRow(statement, {Bound(values)...}, take);
  }

 private:
 protected:
  /// From then on the transactions of every process that opens the file so take turns through `queue`, instead of
  /// retrying at intervals that grow to 100 ms while another writes: with many processes writing, those retries left
  /// the file idle while they slept.
  void QueueWritersOn(const Path& queue);

 private:
  static std::string Bound(int64_t number) { return std::to_string(number); }
  static std::string Bound(const std::string& bytes) { return bytes; }
  static std::string Bound(const Path& path) { return path.string(); }

  /// How long a transaction may yet wait for other writers: what the budget leaves, and never more than its own limit.
  std::chrono::milliseconds Patience() const;

  SqLiteHelper m_File;
  std::optional<WritersQueue> m_Writers;
  /// Of the WaitBudget that holds, in Clock::Seconds.
  std::optional<double> m_WaitsEnd;
  /// A commit has not waited for the disk since the last that did.
  bool m_IsBehind = false;
};

/// The accounts, which all the server's processes share. A role's own state is in a file of its own, so that the
/// writes of different roles never wait for each other.
class Database : public StoreFile {
 public:
  /// Creates what is missing.
  explicit Database(const Path& folder);

  static Path FileIn(const Path& folder);
  /// Where each role has a file of its own, in one of a hundred folders by the last two digits of its id: roles made
  /// one after the other are made in different folders, as a new name locks its folder against every other look at it.
  static Path RoleFolderIn(const Path& folder) { return folder / "roles"; }
  static Path RoleFileIn(const Path& folder, Uid roleId);
  /// Where each process keeps the file of its next new role made ahead (StoreFile::MakeSpare), by its number.
  static Path SpareFolderIn(const Path& folder) { return RoleFolderIn(folder) / "spare"; }

  /// Makes the roles' folders that are missing, removes the spare files and the drafts that ended processes left, and
  /// moves the files of roles that an older server kept in the roles' folder itself into their own folders. Once,
  /// before any process opens a role or gives out ids, and only by the server that holds the folder (FolderLock): a
  /// look at the folders while the accounts are written would hold up every other process's write. Throws, naming the
  /// file, if one cannot be moved, or if a file of its name is in its folder already; and, naming this file and what to
  /// do, if a role's file has no account here, as when this file was lost, emptied or put back from an older copy.
  void CatchUpWithFolder();

  /// An account has at most one role.
  std::optional<Uid> FindRole(const pb::net_login& account);
  /// A new role has the login's device as its claimant. With `made`, says whether this call has made it.
  Uid FindOrCreateRole(const pb::net_login& account, bool* made = nullptr);
  bool HasRole(Uid roleId);
  /// Whether the accounts hold rows of the role that a server before files of their own kept there.
  bool HasRowsToMove(Uid roleId);
  /// Whether the role's own file has been written, so that an empty or missing one is a damaged save.
  bool HasSave(Uid roleId);
  /// Without waiting for the disk: were it lost with a crash of the machine, the role's file would be as it was left,
  /// and the next login notes it again. Only once FindOrCreateRole has given the role, in this process.
  void NoteSave(Uid roleId);

  /// The device that has asked for a role last.
  void SetClaimant(Uid roleId, const pb::device& device);
  pb::device Claimant(Uid roleId);

 private:
  /// Above those of the rows and of every one given out, and so, once the folder has been caught up with, never one
  /// that has a file.
  Uid NewRoleId();

  const Path m_Folder;
};

}  // namespace server
