#pragma once

#include <chrono>

#include "base/system/files.h"
#include "orvanta/common.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvanta {

class SqLiteError : public Error {
 public:
  using Error::Error;
};

/// Another connection held the file's lock for as long as the statement could wait.
class SqLiteBusy : public SqLiteError {
 public:
  using SqLiteError::SqLiteError;
};

/// Statements on one SQLite file. Names are always quoted and values always bound, so no text can change a statement.
/// A failure is a SqLiteError unless said otherwise. One thread at a time.
class SqLiteHelper {
 public:
  using Texts = std::vector<std::string>;
  using Rows = std::vector<Texts>;

  /// Whether a commit waits for the disk.
  enum class Synchronous { Off, Full };

  /// A file that cannot be opened is logged, and every statement then fails. `fileSystem` names a file system that
  /// SQLite has been given, if not its own.
  SqLiteHelper(const Path& file, Synchronous synchronous, const char* fileSystem = nullptr);
  SqLiteHelper(const SqLiteHelper&) = delete;
  ~SqLiteHelper();

  /// Neither does anything when the transaction is already as asked.
  void OpenTransaction();
  void CommitTransaction();
  /// Commits first.
  void CloseConnection();
  /// Whether a transaction is open, rather than each statement committing on its own.
  bool InTransaction() const;
  /// Waits for what has been written to the write-ahead log to reach the disk, commits that did not wait among it.
  void SyncWriteAheadLog();
  /// The write-ahead log and its index stay when the last connection closes, emptied, rather than being deleted, so
  /// that the next opening makes no new files.
  void KeepWriteAheadLog();
  /// How long a statement waits for another connection that holds the file's lock, before it throws SqLiteBusy; 3 s
  /// until this is called.
  void SetBusyWait(std::chrono::milliseconds wait);

  /// Runs one statement, with `parameters` bound to its question marks as text. NULL reads as the empty text.
  Rows ExecuteQuery(const std::string& queryString, const Texts& parameters = {});
  /// The same, handing each row to `take` as it is read, so that the rows are never all held at once.
  void ForEachRow(const std::string& queryString, const Texts& parameters, const std::function<void(Texts&)>& take);

  /// Unless it exists. The first column is the primary key.
  void Create(const std::string& tableName, const Texts& colNames, const Texts& colTypes);
  bool Exist(const std::string& tableName);
  Texts TableNames();
  Rows Read(const std::string& tableName);
  /// Replaces the row that has the same primary key.
  void Insert(const std::string& tableName, const Texts& colNames, const Texts& colValues);
  void Update(const std::string& tableName, const Texts& colNames, const Texts& colValues, const std::string& keyName,
              const std::string& key);

  // These log a failure, and then find nothing.

  /// The row's value and type columns.
  std::optional<std::pair<std::string, std::string>> GetValue(const std::string& tableName, const std::string& keyName,
                                                              const std::string& key, const std::string& valueName,
                                                              const std::string& valueTypeName);
  Texts GetKeys(const std::string& tableName, const std::string& keyName);
  OrderedMap<std::string, std::string> GetKeyValues(const std::string& tableName, const std::string& keyName,
                                                    const std::string& valueName);
  int32_t GetCount(const std::string& tableName, const std::string& keyName);
  void Delete(const std::string& tableName, const std::string& keyName, const std::string& key);
  void DeleteTable(const std::string& tableName);
  void Clear(const std::string& tableName);

 private:
  Rows QueryOrLog(const std::string& tableName, const std::string& queryString, const Texts& parameters = {});
  [[noreturn]] void ThrowLastError() const;

  /// A statement prepared before, ready to run again: preparing one costs more than running most.
  struct Prepared {
    sqlite3_stmt* statement = nullptr;
    /// While its rows are being read, so that a statement run meanwhile with the same text is prepared anew.
    bool running = false;
  };
  /// Finalizes them all, as the connection must have none left when it closes.
  void ForgetPrepared();

  sqlite3* m_DbConnection = nullptr;
  std::unordered_map<std::string, Prepared> m_Prepared;
};

}  // namespace orvanta
