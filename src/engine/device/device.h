#pragma once

#include "base/system/files.h"
#include "engine/common.h"

namespace engine {

/// What the program knows of the machine that it runs on. For any thread.
class Device {
 public:
  /// Where everything that the program saves goes: `island` under $XDG_DATA_HOME. It may not exist yet.
  static Path DataFolder();
  /// Where content updates go: `Bundles` in the data folder.
  static Path DownloadFolder() { return DataFolder() / "Bundles"; }
  /// What `--data DIR` calls. The preferences follow.
  static void SetDataFolder(const Path& folder);

  /// The application's own, read-only data: `content` beside the folder of the executable.
  static Path ContentFolder();
  /// What `--content DIR` calls, before any asset is asked for.
  static void SetContentFolder(const Path& folder);

  /// "0.1.0"
  static std::string_view ApplicationVersion();
  /// The name under which updates for this build are published.
  static std::string_view Platform() { return "Linux"; }
  /// 32 hexadecimal digits, drawn once and kept in the data folder. It says nothing about the machine.
  static std::string Id();
  /// The kind of machine: "Linux x86_64".
  static std::string Model();
  /// What its user calls the machine: the host name.
  static std::string Name();
  /// The user's language as a tag: "en-US", "zh-CN", "ja". "en" when the system names none.
  static std::string Language();
};

}  // namespace engine
