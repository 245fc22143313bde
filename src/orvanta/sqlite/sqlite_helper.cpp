/*
 * Builds SQL statements from table and column names and runs them on one SQLite connection. They
 * all end in ForEachRow, which prepares the text or takes it from m_Prepared, binds the values and
 * steps through the rows. ExecuteQuery collects those rows and lets errors through, while
 * QueryOrLog turns an error into a log line and an empty result. The connection is null after a
 * failed opening or a close, and statements then throw.
 */
#include "orvanta/sqlite/sqlite_helper.h"

#include <sqlite3.h>

#include "base/text/text.h"

namespace orvanta {
namespace {

/// How long a statement waits for another process that has the file.
constexpr int kBusyMilliseconds = 3000;

/// Most statements kept prepared: those whose text is made of names or counts could grow without end.
constexpr size_t kMostPrepared = 256;

/// In backticks: SQLite takes a double-quoted name that matches no column for a text.
std::string QuoteName(const std::string& name) { return "`" + Replace(name, "`", "``") + "`"; }

/// The pattern, formatted with each quoted name, and joined by commas.
std::string ListColumns(const SqLiteHelper::Texts& names, std::string_view pattern) {
  // One item per name, even when the pattern has no place for it: for Key and Value, "?" gives "?,
  // ?", and "{0} = ?" gives "`Key` = ?, `Value` = ?".
  SqLiteHelper::Texts items;
  for (const std::string& name : names) items.push_back(Format(pattern, QuoteName(name)));
  return Join(items, ", ");
}

void RequireSameLength(const SqLiteHelper::Texts& names, const SqLiteHelper::Texts& values) {
  if (names.size() != values.size()) throw SqLiteError("colNames.Length != colValues.Length");
}

SqLiteHelper::Texts FirstColumn(const SqLiteHelper::Rows& rows) {
  SqLiteHelper::Texts texts;
  for (const auto& row : rows) texts.push_back(row.front());
  return texts;
}

SqLiteHelper::Texts CurrentRow(sqlite3_stmt* statement) {
  SqLiteHelper::Texts row;
  for (int column = 0; column < sqlite3_column_count(statement); ++column) {
    // The text is asked for before its length, since the conversion to text can change the byte
    // count. The explicit length keeps zero bytes inside a value, and is 0 for NULL.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    row.emplace_back(text ? text : "", sqlite3_column_bytes(statement, column));
  }
  return row;
}

}  // namespace

SqLiteHelper::SqLiteHelper(const Path& file, Synchronous synchronous, const char* fileSystem) {
  try {
    if (sqlite3_open_v2(file.c_str(), &m_DbConnection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, fileSystem) !=
        SQLITE_OK) {
      ThrowLastError();
    }
    sqlite3_busy_timeout(m_DbConnection, kBusyMilliseconds);
    ExecuteQuery(synchronous == Synchronous::Off ? "PRAGMA synchronous = OFF" : "PRAGMA synchronous = FULL");
  } catch (const SqLiteError& error) {
    Log::Error("==SQLiteConnection err=={0}", error.what());
    sqlite3_close(std::exchange(m_DbConnection, nullptr));
  }
}

SqLiteHelper::~SqLiteHelper() {
  Guarded([this] { CloseConnection(); });
}

// SQLite's own state is asked, so a transaction that it rolled back by itself after an error
// counts as closed. Without a connection this throws, while CommitTransaction does nothing.
void SqLiteHelper::OpenTransaction() {
  if (!InTransaction()) ExecuteQuery("BEGIN");
}

void SqLiteHelper::CommitTransaction() {
  if (InTransaction()) ExecuteQuery("COMMIT");
}

void SqLiteHelper::CloseConnection() {
  // Runs even when the commit throws. sqlite3_close refuses a connection that still has
  // statements, hence the order. A second call has nothing to commit and closes null, which does
  // nothing.
  ScopeExit close([this] {
    ForgetPrepared();
    sqlite3_close(std::exchange(m_DbConnection, nullptr));
  });
  CommitTransaction();
}

// Must not run while ForEachRow is handing out rows, as that call still points into m_Prepared.
void SqLiteHelper::ForgetPrepared() {
  for (auto& [text, prepared] : m_Prepared) sqlite3_finalize(prepared.statement);
  m_Prepared.clear();
}

bool SqLiteHelper::InTransaction() const { return m_DbConnection && !sqlite3_get_autocommit(m_DbConnection); }

void SqLiteHelper::ThrowLastError() const {
  // The low byte is the primary code: the extended SQLITE_BUSY_SNAPSHOT, 517, gives 517 & 0xFF =
  // 5, which is SQLITE_BUSY. The message is that of the latest call, so nothing else may use the
  // connection between the failure and this.
  if ((sqlite3_errcode(m_DbConnection) & 0xFF) == SQLITE_BUSY) throw SqLiteBusy(sqlite3_errmsg(m_DbConnection));
  throw SqLiteError(sqlite3_errmsg(m_DbConnection));
}

void SqLiteHelper::SetBusyWait(std::chrono::milliseconds wait) {
  if (m_DbConnection) sqlite3_busy_timeout(m_DbConnection, static_cast<int>(std::max<int64_t>(wait.count(), 0)));
}

void SqLiteHelper::SyncWriteAheadLog() {
  if (!m_DbConnection) throw SqLiteError("The database is not open");
  sqlite3_file* log = nullptr;
  if (sqlite3_file_control(m_DbConnection, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK) ThrowLastError();
  // SQLite's own sync, which also makes a log that is new known to its folder on the disk.
  if (log == nullptr || log->pMethods == nullptr) throw SqLiteError("The write-ahead log is not open");
  // This call goes past the connection, which therefore records no error; the message has to come
  // from the code itself.
  if (const int code = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL); code != SQLITE_OK)
    throw SqLiteError(sqlite3_errstr(code));
}

// Both settings belong to this connection and not to the file, so they have to be made again after
// each opening.
void SqLiteHelper::KeepWriteAheadLog() {
  if (!m_DbConnection) throw SqLiteError("The database is not open");
  int keep = 1;
  if (sqlite3_file_control(m_DbConnection, "main", SQLITE_FCNTL_PERSIST_WAL, &keep) != SQLITE_OK) ThrowLastError();
  // Any limit makes the last connection's close empty the log; this one spares the shrinking between commits.
  ExecuteQuery("PRAGMA main.journal_size_limit = 4194304");
}

SqLiteHelper::Rows SqLiteHelper::ExecuteQuery(const std::string& queryString, const Texts& parameters) {
  Rows rows;
  ForEachRow(queryString, parameters, [&rows](Texts& row) { rows.push_back(std::move(row)); });
  return rows;
}

void SqLiteHelper::ForEachRow(const std::string& queryString, const Texts& parameters,
                              const std::function<void(Texts&)>& take) {
  if (!m_DbConnection) throw SqLiteError("The database is not open");
  // An element, unlike an iterator, stays where it is when a statement run by `take` is kept too.
  Prepared* kept = nullptr;
  // A kept statement serves one reading at a time. If `take` runs the same text again, the inner
  // call finds it running and prepares one of its own, finalized at the end; resetting the shared
  // one would lose the outer call's place.
  if (const auto found = m_Prepared.find(queryString); found != m_Prepared.end() && !found->second.running) {
    kept = &found->second;
  }
  sqlite3_stmt* statement = kept ? kept->statement : nullptr;
  // Whatever happens, a kept statement is left as if new: no rows under way, no values, no hold on the file.
  ScopeExit done([&] {
    if (!kept) return void(sqlite3_finalize(statement));
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    kept->running = false;
  });
  if (!statement) {
    if (sqlite3_prepare_v2(m_DbConnection, queryString.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ThrowLastError();
    }
    // Nothing is thrown out of a full cache: with 256 texts kept, a 257th is prepared and
    // finalized on each run.
    if (statement && m_Prepared.size() < kMostPrepared && !m_Prepared.contains(queryString)) {
      kept = &m_Prepared.emplace(queryString, Prepared{statement}).first->second;
    }
  }
  if (kept) kept->running = true;
  for (int position = 0; const std::string& text : parameters) {
    // Positions count from 1. SQLITE_STATIC makes SQLite read the caller's bytes without a copy,
    // so `parameters` must stay unchanged until `done` has cleared the bindings. A value too many
    // fails here; one too few leaves its question mark NULL.
    int result = sqlite3_bind_text64(statement, ++position, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (result != SQLITE_OK) ThrowLastError();
  }

  int result;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    // Copied at once, because the next step invalidates SQLite's own column texts. If `take`
    // throws, reading stops and `done` still cleans up.
    Texts row = CurrentRow(statement);
    take(row);
  }
  if (result != SQLITE_DONE) ThrowLastError();
}

SqLiteHelper::Rows SqLiteHelper::QueryOrLog(const std::string& tableName, const std::string& queryString,
                                            const Texts& parameters) {
  try {
    return ExecuteQuery(queryString, parameters);
  } catch (const SqLiteError& error) {
    // SqLiteBusy is caught as well, so an empty result can also mean that the file stayed locked.
    Log::Error("{0} is not exist\n{1}", tableName, error.what());
    return {};
  }
}

void SqLiteHelper::Create(const std::string& tableName, const Texts& colNames, const Texts& colTypes) {
  RequireSameLength(colNames, colTypes);
  Texts columns;
  // Key and Type with TEXT and INTEGER become "`Key` `TEXT` PRIMARY KEY, `Type` `INTEGER`". A
  // table that exists keeps its columns, even if they differ.
  for (size_t i = 0; i < colNames.size(); ++i) columns.push_back(QuoteName(colNames[i]) + " " + QuoteName(colTypes[i]));
  At(columns, 0) += " PRIMARY KEY";
  ExecuteQuery(Format("CREATE TABLE IF NOT EXISTS {0} ({1})", QuoteName(tableName), Join(columns, ", ")));
}

SqLiteHelper::Texts SqLiteHelper::TableNames() {
  return FirstColumn(ExecuteQuery("SELECT NAME FROM sqlite_master WHERE TYPE='table'"));
}

bool SqLiteHelper::Exist(const std::string& tableName) { return std::ranges::count(TableNames(), tableName) != 0; }

SqLiteHelper::Rows SqLiteHelper::Read(const std::string& tableName) {
  return ExecuteQuery("SELECT * FROM " + QuoteName(tableName));
}

void SqLiteHelper::Insert(const std::string& tableName, const Texts& colNames, const Texts& colValues) {
  RequireSameLength(colNames, colValues);
  // In the SET part, excluded stands for the row that could not be inserted. Columns not named
  // keep their values in a row that existed. The text depends on names alone, so one prepared
  // statement serves all values.
  ExecuteQuery(
      Format("INSERT INTO {0} ({1}) VALUES ({2}) ON CONFLICT DO UPDATE SET {3}", QuoteName(tableName),
             ListColumns(colNames, "{0}"), ListColumns(colNames, "?"), ListColumns(colNames, "{0} = excluded.{0}")),
      colValues);
}

void SqLiteHelper::Update(const std::string& tableName, const Texts& colNames, const Texts& colValues,
                          const std::string& keyName, const std::string& key) {
  RequireSameLength(colNames, colValues);
  Texts parameters = colValues;
  // The key's question mark comes last in the text. When no row matches, nothing changes and no
  // error is raised.
  parameters.push_back(key);
  ExecuteQuery(Format("UPDATE {0} SET {1} WHERE {2} = ?", QuoteName(tableName), ListColumns(colNames, "{0} = ?"),
                      QuoteName(keyName)),
               parameters);
}

std::optional<std::pair<std::string, std::string>> SqLiteHelper::GetValue(const std::string& tableName,
                                                                          const std::string& keyName,
                                                                          const std::string& key,
                                                                          const std::string& valueName,
                                                                          const std::string& valueTypeName) {
  std::string query = Format("SELECT {0}, {1} FROM {2} WHERE {3} = ?", QuoteName(valueName), QuoteName(valueTypeName),
                             QuoteName(tableName), QuoteName(keyName));
  Rows rows = QueryOrLog(tableName, query, {key});
  if (rows.empty()) return std::nullopt;
  return std::pair(rows[0][0], rows[0][1]);
}

SqLiteHelper::Texts SqLiteHelper::GetKeys(const std::string& tableName, const std::string& keyName) {
  return FirstColumn(QueryOrLog(tableName, Format("SELECT {0} FROM {1}", QuoteName(keyName), QuoteName(tableName))));
}

OrderedMap<std::string, std::string> SqLiteHelper::GetKeyValues(const std::string& tableName,
                                                                const std::string& keyName,
                                                                const std::string& valueName) {
  std::string query =
      Format("SELECT {0}, {1} FROM {2}", QuoteName(keyName), QuoteName(valueName), QuoteName(tableName));
  OrderedMap<std::string, std::string> values;
  for (const Texts& row : QueryOrLog(tableName, query)) values.Set(row[0], row[1]);
  return values;
}

int32_t SqLiteHelper::GetCount(const std::string& tableName, const std::string& keyName) {
  Rows rows = QueryOrLog(tableName, Format("SELECT COUNT({0}) FROM {1}", QuoteName(keyName), QuoteName(tableName)));
  // COUNT gives one row even for an empty table, so no row means that the query failed. NULL keys
  // are not counted.
  return rows.empty() ? 0 : std::stoi(rows[0][0]);
}

void SqLiteHelper::Delete(const std::string& tableName, const std::string& keyName, const std::string& key) {
  QueryOrLog(tableName, Format("DELETE FROM {0} WHERE {1} = ?", QuoteName(tableName), QuoteName(keyName)), {key});
}

void SqLiteHelper::DeleteTable(const std::string& tableName) {
  QueryOrLog(tableName, "DROP TABLE IF EXISTS " + QuoteName(tableName));
}

void SqLiteHelper::Clear(const std::string& tableName) { QueryOrLog(tableName, "DELETE FROM " + QuoteName(tableName)); }

}  // namespace orvanta
