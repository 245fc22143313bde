#pragma once

#include <deque>
#include <thread>

#include "rules/common.h"
#include "tarnwick/table/asset.h"

namespace rules {

/// Loads tables from the texts of the start-up archive, on parse threads that exist only while there is work. Make it
/// with std::make_shared. For any thread.
class TarnwickAssetImplement final : public IAsset, public std::enable_shared_from_this<TarnwickAssetImplement> {
 public:
  ~TarnwickAssetImplement() override;

  /// A request for a row type that is being loaded is dropped, callback and all. A missing table is logged and
  /// delivered empty; a malformed one is logged and not delivered.
  void LoadTableData(std::string_view assetName, const ColumnType& rowType, OnDecoded callback) override;

  /// Says that every table has been asked for.
  static void AddTaskOver();
  /// After AddTaskOver: no load is in flight. Login waits for this.
  static bool LoadOver();
  /// As if no table had been asked for: for a process that starts over with other content, as each test does, and
  /// whose login must wait for those tables and not for the last ones. Main thread.
  static void Forget();

  /// Drops the waiting jobs, joins the parse threads and takes no more work. The owner calls it while the thread
  /// manager still exists.
  void Shutdown();

 private:
  static constexpr int kThreadCount = 8;

  struct Job {
    std::string entryName;
    const ColumnType* rowType;
    OnDecoded callback;
    std::string text;
  };

  void OnText(Job job);
  void AsyncDo();
  std::optional<Job> TakeJob();
  static void Deliver(const Job& job);
  static void Complete(const ColumnType* rowType);
  static void DoLoadOver(const ColumnType* rowType);

  /// Guards the fields below it. No job runs under it.
  std::mutex m_Mutex;
  std::deque<Job> m_DoQueue;
  /// The latest batch, whether or not its threads have ended.
  std::vector<std::jthread> m_DoThreadList;
  int m_RunningThreads = 0;
  bool m_ShutDown = false;
};

}  // namespace rules
