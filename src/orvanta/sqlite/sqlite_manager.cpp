/*
 * Stores typed values as text rows, in tables whose names start with the account's. Write queues
 * an operation, and a thread of lowest priority performs the queue in order through SqLiteHelper;
 * before Initialize and after StopThread, Write does the work itself. Reads go straight to the
 * file under m_StoreMutex. That mutex is recursive, as the methods holding it call one another,
 * while m_QueueMutex is held only briefly, so that queuing does not wait for the file.
 */
#include "orvanta/sqlite/sqlite_manager.h"

#include "base/system/this_thread.h"
#include "base/text/text.h"
#include "engine/device/device.h"
#include "orvanta/base/singleton_manager.h"

namespace orvanta {

DESCRIBE(SqLiteManager, "Orvanta.SQLite");

// Destroying a std::thread that is still joinable ends the process, so it is joined here even
// without a Shutdown.
SqLiteManager::~SqLiteManager() { StopThread(); }

Path SqLiteManager::DataPath() { return Device::DataFolder() / "LocalData.db"; }

void SqLiteManager::Initialize() {
  std::lock_guard lock(m_StoreMutex);
  if (m_SqlHelper) return;
  std::error_code ignored;  // opening the file will say what is wrong
  std::filesystem::create_directories(Device::DataFolder(), ignored);
  m_SqlHelper = std::make_unique<SqLiteHelper>(DataPath(), SqLiteHelper::Synchronous::Off);
  std::optional<std::string> account = ReadAs<std::string>(SQLITE_TABLE_NAME, KEY_CURRENT_ACCOUNT, true);
  if (!account) {
    Perform({SQLITE_TABLE_NAME, KEY_CURRENT_ACCOUNT, Encode(DefaultPlayer)});
    Perform({SQLITE_TABLE_NAME, KEY_ALL_ACCOUNT_LIST, Encode(std::vector<std::string>{DefaultPlayer})});
  }

  std::lock_guard queueLock(m_QueueMutex);
  m_CurrentAccount = account.value_or(DefaultPlayer);
  // Set before the thread starts, or RunThread could see false and end after one pass.
  m_Running = true;
  m_Thread = std::thread(&Self::RunThread, this);
}

void SqLiteManager::Shutdown() {
  // Before m_StoreMutex is taken: the thread needs that mutex to finish the queue, and joining it
  // while holding the mutex would never end.
  StopThread();
  std::lock_guard lock(m_StoreMutex);
  m_ValueMap.clear();
  m_SqlHelper.reset();
}

SqLiteHelper& SqLiteManager::Helper() {
  if (!m_SqlHelper) throw SqLiteError("The local store is not open");
  return *m_SqlHelper;
}

// Accounts

std::string SqLiteManager::CurrentAccount() const {
  std::lock_guard lock(m_QueueMutex);
  return m_CurrentAccount;
}

void SqLiteManager::SetCurrentAccount(const std::string& accountName) {
  // Outside the lock, because Write takes m_QueueMutex too and that one is not recursive.
  // Operations queued earlier already carry the former account's table names.
  Write({SQLITE_TABLE_NAME, KEY_CURRENT_ACCOUNT, Encode(accountName)});
  std::lock_guard lock(m_QueueMutex);
  m_CurrentAccount = accountName;
}

std::optional<std::vector<std::string>> SqLiteManager::GetAccountList() {
  return ReadAs<std::vector<std::string>>(SQLITE_TABLE_NAME, KEY_ALL_ACCOUNT_LIST, false);
}

void SqLiteManager::SetAccountList(const std::vector<std::string>& accountList) {
  Write({SQLITE_TABLE_NAME, KEY_ALL_ACCOUNT_LIST, Encode(accountList)});
}

std::string SqLiteManager::TableNameFormat(const std::string& tableName) const {
  return CurrentAccount() + "_" + tableName;
}

// Reading

std::optional<std::string> SqLiteManager::Read(const std::string& table, const std::string& key, ValueType type,
                                               bool create) {
  std::lock_guard lock(m_StoreMutex);
  if (create) Create(table);
  auto row = Helper().GetValue(table, KEY, key, VALUE, TYPE);
  // A row stored under another ValueType counts as absent, for example a Number read as a Bool.
  if (!row || row->second != ToText(type)) return std::nullopt;
  return row->first;
}

OrderedMap<std::string, std::string> SqLiteManager::ReadRows(const std::string& tableName) {
  std::lock_guard lock(m_StoreMutex);
  return Helper().GetKeyValues(TableNameFormat(tableName), KEY, VALUE);
}

int32_t SqLiteManager::GetCount(const std::string& tableName) {
  std::lock_guard lock(m_StoreMutex);
  return Helper().GetCount(TableNameFormat(tableName), KEY);
}

bool SqLiteManager::Exist(const std::string& tableName) {
  std::lock_guard lock(m_StoreMutex);
  return Helper().Exist(TableNameFormat(tableName));
}

// Deleting

void SqLiteManager::Remove(const std::function<void()>& removal) {
  std::lock_guard lock(m_StoreMutex);
  PerformQueued();  // or an earlier write would bring its row back
  // Otherwise Perform would take a value equal to the deleted one as already stored and skip
  // writing it.
  m_ValueMap.clear();
  removal();
}

void SqLiteManager::DeleteRow(const std::string& tableName, const std::string& key) {
  Remove([&] { Helper().Delete(TableNameFormat(tableName), KEY, key); });
}

void SqLiteManager::DeleteTable(const std::string& tableName) {
  Remove([&] { Helper().DeleteTable(TableNameFormat(tableName)); });
}

void SqLiteManager::Clear(const std::string& tableName) {
  Remove([&] { Helper().Clear(TableNameFormat(tableName)); });
}

void SqLiteManager::ClearExcept(const std::vector<std::string>& ignoreTableList) {
  std::unordered_set<std::string> kept;
  for (const std::string& tableName : ignoreTableList) kept.insert(TableNameFormat(tableName));
  Remove([&] {
    // For Player1 and an ignored "Bag", "Player1_Bag" stays while "Player2_Bag" is emptied.
    for (const std::string& table : Helper().TableNames()) {
      if (!kept.contains(table)) Helper().Clear(table);
    }
  });
}

// Writing

void SqLiteManager::Create(const std::string& table) {
  std::lock_guard lock(m_StoreMutex);
  Helper().Create(table, {KEY, VALUE, TYPE}, {"TEXT", "TEXT", "INTEGER"});
}

void SqLiteManager::Insert(const std::string& table, const std::string& key, const std::string& value, ValueType type) {
  Create(table);
  InsertFast(table, key, value, type);
}

void SqLiteManager::InsertFast(const std::string& table, const std::string& key, const std::string& value,
                               ValueType type) {
  std::lock_guard lock(m_StoreMutex);
  Helper().Insert(table, {KEY, VALUE, TYPE}, {key, value, ToText(type)});
  // Only after the insert has succeeded, so that a failed write is not skipped when it is
  // repeated.
  m_ValueMap[{ToLower(table), key}] = {value, type};  // SQLite's table names have no case
}

// The lock is not held until the commit, so what other threads write meanwhile joins the same
// transaction.
void SqLiteManager::OpenTransaction() {
  std::lock_guard lock(m_StoreMutex);
  Helper().OpenTransaction();
}

void SqLiteManager::CommitTransaction() {
  std::lock_guard lock(m_StoreMutex);
  Helper().CommitTransaction();
}

void SqLiteManager::Write(Operation operation) {
  // The lock ends with this statement, so m_StoreMutex below is never taken while holding it. The
  // direct way performs the queue first, to keep the order of writes.
  if (std::lock_guard lock(m_QueueMutex); m_Running && SingletonManager::Initialized()) {
    m_OperationQueue.push_back(std::move(operation));
    return m_Queued.notify_one();
  }
  std::lock_guard lock(m_StoreMutex);
  PerformQueued();
  Perform(operation);
}

void SqLiteManager::Perform(const Operation& operation) {
  const auto& [table, key, value, fast] = operation;
  auto cached = m_ValueMap.find({ToLower(table), key});
  // Writing the same text and type twice in a row touches the file once. The caller holds
  // m_StoreMutex.
  if (cached != m_ValueMap.end() && cached->second == value) return;
  if (!fast) Create(table);
  InsertFast(table, key, value.text, value.type);
}

bool SqLiteManager::PerformNext() {
  // Held from taking the operation until it is done; otherwise two threads could take A and B and
  // perform B first. An operation that fails has already left the queue and is not tried again.
  std::lock_guard lock(m_StoreMutex);
  std::unique_lock queueLock(m_QueueMutex);
  if (m_OperationQueue.empty()) return false;
  const Operation operation = std::move(m_OperationQueue.front());
  m_OperationQueue.pop_front();
  queueLock.unlock();
  Guarded([&] { Perform(operation); });
  return true;
}

void SqLiteManager::PerformQueued() {
  while (PerformNext()) continue;
}

void SqLiteManager::RunThread() {
  ThisThread::Name("SqLiteManager");
  ThisThread::Lowest();
  for (bool running = true; running;) {
    std::unique_lock lock(m_QueueMutex);
    m_Queued.wait(lock, [this] { return !m_Running || !m_OperationQueue.empty(); });
    // Copied before the queue is emptied, so a stop still gets one last pass. Writes made after
    // the stop no longer enter the queue.
    running = m_Running;
    lock.unlock();
    PerformQueued();
  }
}

void SqLiteManager::StopThread() {
  {
    // Changing the flag under the mutex keeps the thread from missing the notification between its
    // check and its wait. The block frees the mutex before the join, as the thread needs it to
    // wake.
    std::lock_guard lock(m_QueueMutex);
    m_Running = false;
  }
  m_Queued.notify_one();
  if (m_Thread.joinable()) m_Thread.join();
}

}  // namespace orvanta
