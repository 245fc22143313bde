/*
 * Runs update checks and downloads on worker threads and brings their results back to the main
 * thread. A check fills a PackageUpdate in its task and, after success, hands it on read-only to
 * the downloads made from it. A task waits in s_PackageTasks until Advance finds its work over,
 * takes it out of the list and runs its ending, where the operation changes state. New content
 * takes effect in two steps: the worker writes the manifests and the version file, then the ending
 * drops the cached index so that the next use reads them.
 */
#include "engine/assets/package.h"

#include <thread>

#include "engine/assets/json.h"
#include "engine/assets/package_index.h"
#include "engine/device/device.h"
#include "engine/frame/application.h"
#include "engine/frame/frame.h"
#include "engine/frame/waiting.h"
#include "engine/sdk/http.h"

namespace engine {

/// A published version, and what the device lacks of it.
struct PackageUpdate {
  // The index as it was when the check began. The worker asks this one, as the cached pointer
  // behind Current has no lock.
  std::shared_ptr<const PackageIndex> index;
  std::string versionText;
  std::map<std::string, std::string> manifestTextByName;
  std::vector<Manifest::File> files;
  std::vector<Manifest::File> missing;
  int64_t missingBytes = 0;
};

/// Work on a thread of its own, which Advance ends on the main thread.
class PackageTask : public RefCounted {
 public:
  using Ending = std::function<void(const PackageTask&)>;

  PackageTask(std::string tag, std::function<void(PackageTask&)> work, Ending ending)
      : m_Mark(std::move(tag)), m_Ending(std::move(ending)), m_Thread(&PackageTask::Run, this, std::move(work)) {}
  ~PackageTask() override {
    m_Transfer.cancelled = true;
    m_Thread.join();
  }

  bool IsOver() const { return m_Over; }
  /// Once it is over: what the work threw.
  const std::optional<std::string>& Failure() const { return m_Error; }
  void End() const { m_Ending(*this); }

  /// The body at `url`; with a `hash`, only if it has that hash. Throws.
  std::string Get(const std::string& url, std::string_view hash = {}) {
    HttpResponse response = Fetch({.url = url}, &m_Transfer);
    // DownloadMissing counts a finished file by its manifest size through CountBytes, so the bytes
    // received for it must not be counted as well.
    m_Transfer.receivedBytes = 0;
    if (!response.Succeeded()) throw Error(Format("{0}: {1}", url, response.Failure()));
    if (!hash.empty() && ContentHash(response.body) != hash) throw Error(Format("{0} is not what was published", url));
    return std::move(response.body);
  }
  void CountBytes(int64_t bytes) { m_Bytes += bytes; }
  int64_t Bytes() const { return m_Bytes + m_Transfer.receivedBytes; }

 private:
  void Run(const std::function<void(PackageTask&)>& work) {
    try {
      work(*this);
    } catch (const std::exception& error) {
      // An exception that left the thread's function would end the process, so its text is kept
      // for the ending.
      m_Error = error.what();
    }
    // Set after the error, so that once the main thread sees true it can read Failure without a
    // lock.
    m_Over = true;
  }

  WaitMark m_Mark;
  Ending m_Ending;
  HttpProgress m_Transfer;
  std::atomic<int64_t> m_Bytes = 0;
  std::optional<std::string> m_Error;
  std::atomic<bool> m_Over = false;
  /// Last, so that the rest exists when it starts.
  std::thread m_Thread;
};

namespace {

bool s_PackageOffline = true;
bool s_PackageLogging = true;
std::string s_DownloadAddress;
std::vector<Ref<Operation>> s_Initializations;
std::vector<Ref<PackageTask>> s_PackageTasks;

ON_LOAD(AssetPackage) {
  Frame::On(Phase::Loading, &AssetPackage::Advance);
  // Destroying a task joins its thread, so shutdown waits here for running work. The endings do
  // not run.
  Application::OnShutdown.Add([] { s_PackageTasks.clear(); });
}

Ptr<PackageTask> StartPackageTask(std::string tag, std::function<void(PackageTask&)> work, PackageTask::Ending ending) {
  if (s_PackageLogging) Log::Info("Starting {0}", tag);
  return s_PackageTasks.emplace_back(Make<PackageTask>(std::move(tag), std::move(work), std::move(ending)));
}

void ReadPublishedVersion(PackageTask& task, const std::string& url, PackageUpdate& update) {
  update.versionText = task.Get(url);
  for (const VersionFile::Entry& entry : VersionFile::Parse(update.versionText).data) {
    // Get takes an empty hash to mean no check, so an entry without one is refused before its
    // manifest is fetched.
    if (entry.hash.empty() || !IsManifestName(entry.file))
      throw Error(Format("{0} is no manifest with a hash", entry.file));
    const std::string text = task.Get(url.substr(0, url.rfind('/') + 1) + entry.file, entry.hash);
    std::ranges::move(Manifest::Parse(text).files, std::back_inserter(update.files));
    update.manifestTextByName[entry.file] = text;
  }
  if (update.files.empty()) throw Error(Format("{0} publishes nothing", url));

  std::unordered_set<std::string> destinations;
  for (const Manifest::File& file : update.files) {
    // Files stored under their hash share a destination when their content is equal, and are
    // fetched once: two entries of 500 bytes with the same hash add 500, not 1000.
    if (!update.index->NeedsDownload(file) || !destinations.insert(update.index->DownloadPath(file)).second) continue;
    update.missing.push_back(file);
    update.missingBytes += file.size;
  }
}

/// The version file is written last, so that whenever the process ends, it names a whole version.
void AdoptVersion(const PackageUpdate& update) {
  const Path& folder = update.index->DownloadFolder();
  const auto write = [&](std::string_view name, const std::string& text) {
    if (ReadFileIfExists(PathUnder(folder, name)) != text) WriteFile(PathUnder(folder, name), text);
  };
  for (const auto& [name, text] : update.manifestTextByName) write(name, text);
  write(VersionFile::kName, update.versionText);
}

// A retry walks the same list, so each file is asked about again, and one stored by an earlier
// attempt is only counted. With files of 300 and 700 bytes and the first already stored, progress
// resumes at 300 of 1000. If a fetch or a write throws, the files written so far stay and
// AdoptVersion is not reached.
void DownloadMissing(PackageTask& task, const std::string& site, const PackageUpdate& update) {
  for (const Manifest::File& file : update.missing) {
    if (update.index->NeedsDownload(file)) {
      WriteFile(update.index->DownloadPath(file), task.Get(Format("{0}/Files/{1}", site, file.hash), file.hash));
    }
    task.CountBytes(file.size);
  }
  AdoptVersion(update);
}

}  // namespace

PackageDownload::PackageDownload(std::shared_ptr<const PackageUpdate> update) : m_Update(std::move(update)) { Start(); }

int64_t PackageDownload::TotalBytes() const { return m_Update->missingBytes; }

int64_t PackageDownload::DownloadedBytes() const {
  // Capped, as the bytes received need not match the size that the manifest states.
  if (m_Task) return std::min(m_Task->Bytes(), TotalBytes());
  return Failed() ? m_BytesAtFailure : TotalBytes();
}

float PackageDownload::Progress() const {
  // With nothing to fetch this is 0 while the task runs and 1 after it, which avoids a division by
  // zero.
  return TotalBytes() == 0 ? IsDone() : static_cast<float>(DownloadedBytes()) / static_cast<float>(TotalBytes());
}

void PackageDownload::Retry() {
  if (Failed()) Start();
}

void PackageDownload::Start() {
  const std::string site =
      Format(s_DownloadAddress.ends_with('/') ? "{0}{1}" : "{0}/{1}", s_DownloadAddress, Device::Platform());
  m_Error.reset();
  // The work holds its own copies and touches no member of the download. The ending holds a
  // reference, which keeps the download alive until End even if its user has dropped it.
  m_Task = StartPackageTask(
      Format("the download from {0}", site),
      [site, update = m_Update](PackageTask& task) { DownloadMissing(task, site, *update); },
      [self = Ref<PackageDownload>(this)](const PackageTask& task) { self->End(task); });
}

void PackageDownload::End(const PackageTask& task) {
  m_Task = nullptr;
  m_Error = task.Failure();
  m_BytesAtFailure = task.Bytes();
  // Done before the event, so that a handler already finds the new version. The task is let go by
  // then too, so a handler may call Retry.
  if (!Failed()) PackageIndex::Invalidate();
  OnCompleted.Raise();
}

int64_t UpdateCheck::DownloadSize() const { return m_Update ? m_Update->missingBytes : 0; }

Ref<PackageDownload> UpdateCheck::Download() const {
  if (!m_Update) throw Error("Only a successful update check can be downloaded");
  return Make<PackageDownload>(m_Update);
}

Ref<Operation> AssetPackage::Initialize() {
  PackageIndex::Invalidate();
  return s_Initializations.emplace_back(Make<Operation>());
}

void AssetPackage::Advance() {
  // The list is emptied first, so an Initialize called while these complete waits for the next
  // Advance.
  for (const Ref<Operation>& initialization : std::exchange(s_Initializations, {})) {
    Guarded(&PackageIndex::Current) ? initialization->Complete() : initialization->Fail("The content cannot be listed");
  }
  // Over a copy: an ending may start the next task.
  for (const Ref<PackageTask>& task : std::vector(s_PackageTasks)) {
    // Nothing erased means that a nested Advance, called from an ending, has already ended this
    // task; its ending must not run twice.
    if (!task->IsOver() || std::erase_if(s_PackageTasks, [&](const auto& each) { return Same(each, task); }) == 0)
      continue;
    if (task->Failure()) Log::Warning("The content update failed: {0}", *task->Failure());
    Guarded([&] { task->End(); });
  }
}

void AssetPackage::SetOffline(bool offline) { s_PackageOffline = offline; }

bool AssetPackage::IsOffline() { return s_PackageOffline; }

void AssetPackage::SetLogging(bool logging) { s_PackageLogging = logging; }

void AssetPackage::SetDownloadAddress(std::string address) { s_DownloadAddress = std::move(address); }

Ref<UpdateCheck> AssetPackage::CheckForUpdate(std::string url) {
  Ref<UpdateCheck> check = Make<UpdateCheck>();
  const auto update = std::make_shared<PackageUpdate>(PackageUpdate{.index = PackageIndex::Current()});
  // The offline setting is copied when the check starts, and the error is thrown inside the task,
  // so that it reaches the caller as a failed operation and not as an exception.
  const auto work = [url, update, offline = s_PackageOffline](PackageTask& task) {
    if (offline) throw Error("The asset package is offline");
    ReadPublishedVersion(task, url, *update);
    // No download will follow, though files may have been moved or dropped.
    if (update->missingBytes == 0) DownloadMissing(task, url.substr(0, url.rfind('/')), *update);
  };
  StartPackageTask(Format("the update check at {0}", url), work, [check, update](const PackageTask& task) {
    if (task.Failure()) return check->Fail(*task.Failure());
    if (update->missingBytes == 0) PackageIndex::Invalidate();
    // Set before Complete, so that whoever is told of the success can call Download. After a
    // failure it stays empty, and Download throws.
    check->m_Update = update;
    check->Complete();
  });
  return check;
}

}  // namespace engine
