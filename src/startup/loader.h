#pragma once

#include <condition_variable>
#include <thread>

#include "engine/sdk/web_request.h"
#include "startup/code_runtime.h"
#include "startup/common.h"
#include "startup/table_archive.h"

namespace startup {

/// Requests the start-up files, and runs the loader thread: code modules first, if the build lacks them, then the
/// table archive. An error on that thread is logged and ends the application. Called on the main thread.
class Loader {
 public:
  explicit Loader(TableArchive& tables) : m_Tables(tables) {}
  /// Joins the thread, which gives up waiting for files.
  ~Loader();

  /// Once.
  void LoadAssembly(bool codeFromFiles);

  /// Hands the files that have arrived to the thread.
  void ServeRequests();
  bool HasRequests() const { return !m_AsyncTaskList.empty(); }

  /// Whether the code is in, and its entry point known.
  bool AssemblyLoaded() const;
  /// Runs the toolkit's entry point, if it is known and has not been run.
  void RunMainCall();

 private:
  /// Nothing while the file is on its way; empty when there was none, or the runtime has it already.
  using Slot = std::optional<std::string>;

  struct ModuleSlots {
    Slot symbols;
    Slot code;
  };

  struct Request {
    Ref<WebRequest> operation;
    std::function<void(const HttpResponse&)> completion;
  };

  /// Returns the path of this build's own table archive.
  Path RequestCode();
  Path RequestTables(const Path& ofThisBuild);
  void LoadFile(const Path& path, Slot& slot, const std::string& key);
  void CopyFile(const Path& path, const Path& savePath);

  // The loader thread.
  void LoadFileOver(const Path& tablePath);
  bool AwaitFiles();
  void LoadArrivedMetadata();
  void LoadModule(size_t index);
  /// The archive to read: the copy, or its original where the copy could not be written. Nothing when told to stop.
  std::optional<Path> AwaitTableCopy(const Path& copy);

  /// Changes what the thread waits for.
  void Publish(const std::function<void()>& change);

  TableArchive& m_Tables;
  const std::shared_ptr<CodeRuntime> m_Runtime = CodeRuntime::Get();
  std::vector<Request> m_AsyncTaskList;
  std::thread m_Thread;

  mutable std::mutex m_Mutex;
  std::condition_variable m_Changed;
  uint64_t m_Changes = 0;
  /// Both are sized before the thread starts.
  std::vector<Slot> m_MetadataBytes;
  std::vector<ModuleSlots> m_ModuleBytes;
  Action m_MainInitializeMethod;
  bool m_AssemblyLoadState = false;
  bool m_TableCopyState = false;
  std::optional<std::string> m_TableCopyError;
  /// What the copy is made of; set before the thread starts.
  Path m_TableOriginal;
  bool m_Stopping = false;
};

}  // namespace startup
