#include "startup/loader.h"

#include "base/text/text.h"
#include "engine/device/device.h"
#include "engine/frame/application.h"
#include "startup/startup_files.h"
#include "startup/timing.h"

namespace startup {
namespace {

/// Content that is packed anew under the same application version must not be hidden by the copy of the old.
bool IsCurrentCopy(const Path& copy, const Path& original) {
  if (!FileExists(copy)) return false;
  return !FileExists(original) || std::filesystem::last_write_time(original) <= std::filesystem::last_write_time(copy);
}

}  // namespace

Loader::~Loader() {
  Publish([this] { m_Stopping = true; });
  if (m_Thread.joinable()) m_Thread.join();
}

void Loader::LoadAssembly(bool codeFromFiles) {
  const Path tablePath = RequestTables(codeFromFiles ? RequestCode() : Path());
  m_Thread = std::thread([this, tablePath] {
    if (!Guarded([&] { LoadFileOver(tablePath); })) Application::Quit(1);
    m_Tables.Finish();
  });
}

Path Loader::RequestCode() {
  const std::string key = CodeKey();
  const int32_t build = BuildNumber(VersionFile::Read(GetDownloadDataPath(VersionFile::kName)));
  const auto downloaded = [&](std::string_view file) {
    return GetDownloadDataPath(Format("Binary_{0}/{1}", build, file));
  };
  const auto nearest = [&](std::string_view file) {
    return FileExists(downloaded(file)) ? downloaded(file) : Device::ContentFolder() / file;
  };

  const std::vector<std::string> metadata = m_Runtime->MetadataModules();
  m_MetadataBytes.resize(metadata.size());
  for (size_t i = 0; i < metadata.size(); ++i) {
    LoadFile(nearest("Metadata/" + Replace(metadata[i], ".dll", ".bytes")), m_MetadataBytes[i], key);
  }

  m_ModuleBytes.resize(CodeRuntime::kModules.size());
  for (size_t i = 0; i < m_ModuleBytes.size(); ++i) {
    const Path code = nearest(std::string(CodeRuntime::kModules[i]) + ".bytes");
    LoadFile(Path(code).replace_extension(".pdb.bytes"), m_ModuleBytes[i].symbols, key);
    LoadFile(code, m_ModuleBytes[i].code, key);
  }
  return downloaded("Table.bytes");
}

Path Loader::RequestTables(const Path& ofThisBuild) {
  const Path builtIn = Device::ContentFolder() / "Table.bytes";
  const Path copy = GetDownloadDataPath("Binary/Table.bytes");
  const bool downloaded = !ofThisBuild.empty() && FileExists(ofThisBuild);
  m_TableCopyState = downloaded || IsCurrentCopy(copy, builtIn);
  if (!m_TableCopyState) {
    m_TableOriginal = builtIn;
    CopyFile(builtIn, copy);
  }
  return downloaded ? ofThisBuild : copy;
}

void Loader::LoadFile(const Path& path, Slot& slot, const std::string& key) {
  const auto fill = [this, &slot, key](const HttpResponse& response) {
    std::string bytes = Encryption(response.body, key);
    Publish([&] { slot = std::move(bytes); });
  };
  m_AsyncTaskList.push_back({WebRequest::Get(FileUrl(path)), fill});
}

void Loader::CopyFile(const Path& path, const Path& savePath) {
  const auto report = [this](const HttpResponse& response) {
    Publish([&] {
      m_TableCopyState = true;
      if (!response.Succeeded()) m_TableCopyError = response.Failure();
    });
  };
  m_AsyncTaskList.push_back({WebRequest::Send({.url = FileUrl(path), .saveTo = savePath}), report});
}

void Loader::ServeRequests() {
  for (size_t i = m_AsyncTaskList.size(); i-- > 0;) {
    if (!m_AsyncTaskList[i].operation->IsDone()) continue;
    const Request request = std::move(m_AsyncTaskList[i]);
    m_AsyncTaskList.erase(m_AsyncTaskList.begin() + i);
    request.completion(request.operation->Response());
  }
}

bool Loader::AssemblyLoaded() const {
  std::scoped_lock lock(m_Mutex);
  return m_AssemblyLoadState;
}

void Loader::RunMainCall() {
  std::unique_lock lock(m_Mutex);
  const Action call = std::exchange(m_MainInitializeMethod, nullptr);
  lock.unlock();
  call();
}

void Loader::Publish(const std::function<void()>& change) {
  std::scoped_lock lock(m_Mutex);
  change();
  ++m_Changes;
  m_Changed.notify_one();
}

void Loader::LoadFileOver(const Path& tablePath) {
  if (!AwaitFiles()) return;
  Timing::Mark("Assembly File Load Time: {0}");
  for (size_t i = 0; i < m_ModuleBytes.size(); ++i) LoadModule(i);
  Timing::Mark("Assembly Load Time: {0}");

  const Action entryPoint = m_Runtime->FindMethod("Assembly.Core", "Core.Main", "InitializeOnLoad");
  Publish([&] {
    m_MainInitializeMethod = entryPoint;
    m_AssemblyLoadState = true;
  });

  const std::optional<Path> tables = AwaitTableCopy(tablePath);
  if (!tables) return;
  const uint64_t compressedSize = m_Tables.Read(*tables);
  Timing::Mark("Table Load Time: {0}, {1}, {2}", compressedSize, *tables);
}

/// Meanwhile it loads what needs nothing else: the metadata and the first module. False when told to stop.
bool Loader::AwaitFiles() {
  std::unique_lock lock(m_Mutex);
  while (!m_Stopping) {
    const uint64_t seen = m_Changes;
    const bool allArrived =
        std::ranges::all_of(m_MetadataBytes, &Slot::has_value) &&
        std::ranges::all_of(m_ModuleBytes, [](const ModuleSlots& module) { return module.symbols && module.code; });
    lock.unlock();
    LoadArrivedMetadata();
    if (allArrived) return true;
    LoadModule(0);
    lock.lock();
    m_Changed.wait(lock, [&] { return m_Changes != seen || m_Stopping; });
  }
  return false;
}

void Loader::LoadArrivedMetadata() {
  for (Slot& slot : m_MetadataBytes) {
    std::unique_lock lock(m_Mutex);
    if (!slot || slot->empty()) continue;
    const std::string bytes = std::exchange(*slot, {});
    lock.unlock();
    m_Runtime->LoadMetadata(bytes);
  }
}

void Loader::LoadModule(size_t index) {
  std::unique_lock lock(m_Mutex);
  ModuleSlots& slots = m_ModuleBytes[index];
  if (!slots.code || slots.code->empty()) return;
  const ModuleSlots taken = std::exchange(slots, {"", ""});
  lock.unlock();
  m_Runtime->LoadModule(CodeRuntime::kModules[index], *taken.code, taken.symbols.value_or(""));
}

std::optional<Path> Loader::AwaitTableCopy(const Path& copy) {
  std::unique_lock lock(m_Mutex);
  m_Changed.wait(lock, [this] { return m_TableCopyState || m_Stopping; });
  if (m_Stopping) return std::nullopt;
  if (!m_TableCopyError) return copy;
  // A device whose storage is full still starts, and its first screen can say so.
  if (!FileExists(m_TableOriginal)) throw Error("The table archive cannot be copied: " + *m_TableCopyError);
  Log::Warning("The table archive cannot be copied, and is read where it stands: {0}", *m_TableCopyError);
  return m_TableOriginal;
}

}  // namespace startup
