#include "rules/interface_implement/tarnwick_asset_implement.h"

#include "engine/frame/application.h"
#include "orvanta/thread/thread_manager.h"
#include "rules/zendik_sdk/reporter/system_reporters.h"
#include "startup/startup.h"
#include "tarnwick/table/config_table.h"

namespace rules {
namespace {

/// The row types whose load is in flight.
class TableLoadSet {
 public:
  bool Add(const ColumnType* rowType) {
    std::lock_guard lock(m_Mutex);
    m_IsEmpty = false;
    return m_RowTypes.insert(rowType).second;
  }
  void Remove(const ColumnType* rowType) {
    std::lock_guard lock(m_Mutex);
    m_RowTypes.erase(rowType);
    m_IsEmpty = m_RowTypes.empty();
  }
  bool IsEmpty() const { return m_IsEmpty; }

 private:
  std::mutex m_Mutex;
  std::unordered_set<const ColumnType*> m_RowTypes;
  std::atomic<bool> m_IsEmpty = true;
};

TableLoadSet s_LockSet;
std::atomic<bool> s_AddTaskOver = false;
/// Whether the end of the loads in flight has been found, so that two checks that both come after it tell it once.
std::atomic<bool> s_LoadOverFound = false;

}  // namespace

TarnwickAssetImplement::~TarnwickAssetImplement() { Shutdown(); }

void TarnwickAssetImplement::LoadTableData(std::string_view assetName, const ColumnType& rowType, OnDecoded callback) {
  if (!s_LockSet.Add(&rowType)) return;
  s_LoadOverFound = false;
  const Job job{ConfigTable::EntryNameOf(assetName), &rowType, std::move(callback)};
  startup::Startup::LoadTable(job.entryName, [self = shared_from_this(), job](const std::string& text) {
    self->OnText({job.entryName, job.rowType, job.callback, text});
  });
}

void TarnwickAssetImplement::AddTaskOver() {
  s_AddTaskOver = true;
  Complete(nullptr);
}

bool TarnwickAssetImplement::LoadOver() { return s_AddTaskOver && s_LockSet.IsEmpty(); }

void TarnwickAssetImplement::Forget() {
  s_AddTaskOver = false;
  s_LoadOverFound = false;
}

void TarnwickAssetImplement::Shutdown() {
  // Declared first, so that they are joined after the lock is let go.
  std::vector<std::jthread> threads;
  std::lock_guard lock(m_Mutex);
  m_ShutDown = true;
  for (const Job& job : std::exchange(m_DoQueue, {})) s_LockSet.Remove(job.rowType);
  threads.swap(m_DoThreadList);
}

void TarnwickAssetImplement::OnText(Job job) {
  std::unique_lock lock(m_Mutex);
  if (m_ShutDown) return s_LockSet.Remove(job.rowType);
  if (job.text.empty()) {
    lock.unlock();
    Deliver(job);
    if (Application::IsQuitting()) return;  // the archive could not be read, which has been said
    return Log::Error("表格资源不存在: {0}", job.entryName);
  }
  m_DoQueue.push_back(std::move(job));
  if (m_RunningThreads > 0) return;
  // The former batch has nothing left to do but end.
  m_DoThreadList.clear();
  for (; m_RunningThreads < kThreadCount; ++m_RunningThreads) m_DoThreadList.emplace_back([this] { AsyncDo(); });
}

void TarnwickAssetImplement::AsyncDo() {
  while (std::optional<Job> job = TakeJob()) Guarded([&] { Deliver(*job); });
}

std::optional<TarnwickAssetImplement::Job> TarnwickAssetImplement::TakeJob() {
  std::lock_guard lock(m_Mutex);
  if (m_DoQueue.empty()) {
    --m_RunningThreads;
    return std::nullopt;
  }
  Job job = std::move(m_DoQueue.front());
  m_DoQueue.pop_front();
  return job;
}

void TarnwickAssetImplement::Deliver(const Job& job) {
  try {
    if (job.callback) job.callback(DecodedTable::Decode(job.text, *job.rowType));
  } catch (const std::exception& error) {
    Log::Exception(TableError(Format("{0}: {1}", job.entryName, error.what())));
  } catch (...) {
    // Whatever a callback throws, the load is over, or login would wait for it for ever.
    Log::CurrentException();
  }
  Complete(job.rowType);
}

void TarnwickAssetImplement::Complete(const ColumnType* rowType) {
  Ptr<ThreadManager> threads = ThreadManager::Instance();
  if (!threads) return DoLoadOver(rowType);
  threads->DoEmergency(nullptr, nullptr, [rowType] { DoLoadOver(rowType); }, "TarnwickAssetImplement.LoadTableData");
}

void TarnwickAssetImplement::DoLoadOver(const ColumnType* rowType) {
  s_LockSet.Remove(rowType);
  if (!LoadOver() || s_LoadOverFound.exchange(true)) return;
  LoadingEventReporter::Reporter.ReportEvent({LoadingEventReporter::LoadingType::ConfigLoaded});
  startup::Startup::ClearTable();
}

}  // namespace rules
