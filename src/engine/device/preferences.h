#pragma once

#include "engine/common.h"

namespace engine {

/// Small settings that outlive the process, kept in `preferences.json` in the data folder. For any thread.
/// A key holds an integer or a text; asked for the other kind, it gives the fallback.
class Preferences {
 public:
  static bool Has(std::string_view key);
  static int32_t GetInt(std::string_view key, int32_t fallback = 0);
  static std::string GetString(std::string_view key, std::string_view fallback = {});
  static void SetInt(std::string_view key, int32_t value);
  static void SetString(std::string_view key, std::string_view value);
  static void Delete(std::string_view key);
  static void DeleteAll();

  /// Has the changes written soon, in the background, all or none. Cheap enough for every frame. The end of the
  /// process saves too.
  static void Save();
  /// Saves, and waits until the file is written. What it cannot write it logs, and the next save tries again.
  static void Flush();
  /// The same for a choice that the player must hear of when it is not kept: throws the FileError instead of logging
  /// it. The changes stay, for the next save to try again.
  static void SaveNow();
  /// Flushes and forgets, as the end of the process does; the next use reads the file again.
  static void Close();

  using Value = std::variant<int32_t, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;
  /// How the file reads and writes: the assets give their JSON at load, since the device stands below them. Reading
  /// throws an Error on a file that it cannot read.
  struct FileFormat {
    Values (*read)(std::string_view text) = nullptr;
    std::string (*write)(const Values& values) = nullptr;
  };
  static void SetFileFormat(FileFormat format);
};

}  // namespace engine
