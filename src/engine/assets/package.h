// The asset package: the application's own content, and updates of it. docs/engine/assets.md has the layout.
#pragma once

#include "engine/assets/manifest.h"
#include "engine/frame/operation.h"

namespace engine {

struct PackageUpdate;
class PackageTask;

/// Fetches what an update check found, checks every file against its hash, and only then makes the new version the one
/// in use. Assets that are loaded stay as they are. It may fail and be retried, so it can end more than once.
class PackageDownload : public RefCounted {
 public:
  /// Starts at once, from AssetPackage's download address.
  explicit PackageDownload(std::shared_ptr<const PackageUpdate> update);

  bool IsDone() const { return !m_Task; }
  bool Failed() const { return m_Error.has_value(); }
  std::string ErrorText() const { return m_Error.value_or(""); }
  int64_t TotalBytes() const;
  int64_t DownloadedBytes() const;
  /// 0 to 1.
  float Progress() const;
  /// After a failure, goes on with the files that are still missing.
  void Retry();

  /// An attempt has ended, either way.
  Event<> OnCompleted;

 private:
  void Start();
  void End(const PackageTask& task);

  std::shared_ptr<const PackageUpdate> m_Update;
  Weak<PackageTask> m_Task;
  std::optional<std::string> m_Error;
  int64_t m_BytesAtFailure = 0;
};

class UpdateCheck : public Operation {
 public:
  /// How many bytes are missing of the published version. With 0, that version is already in use.
  int64_t DownloadSize() const;
  /// Throws unless the check has succeeded.
  Ref<PackageDownload> Download() const;

 private:
  friend class AssetPackage;
  std::shared_ptr<const PackageUpdate> m_Update;
};

/// Main thread only.
class AssetPackage {
 public:
  /// Reads the version files and manifests anew; done at the next Advance. Assets do not need it to have run.
  static Ref<Operation> Initialize();
  /// Ends the operations whose work is over. Every frame does this; start-up code may, before there are frames.
  static void Advance();

  /// While offline, as it is at first, an update check fails without touching the network.
  static void SetOffline(bool offline);
  static bool IsOffline();
  /// Whether checks and downloads are logged as information; they are at first.
  static void SetLogging(bool logging);
  /// The address of the site, under which a folder for each platform lies.
  static void SetDownloadAddress(std::string address);

  /// Compares the content in use with the version file at `url`, beside which its manifests lie.
  static Ref<UpdateCheck> CheckForUpdate(std::string url);
};

}  // namespace engine
