#pragma once

#include "base/system/files.h"
#include "rules/common.h"
#include "tarnwick/table/config_table.h"

namespace rules {

/// The tables that are loaded in the background at start-up.
class TableLoad {
 public:
  /// The game's tables, but for those whose schema says `nopreload`, in the order that they are asked for.
  static std::vector<ConfigTable*> Load();
  /// What the preload thread does: asks for the tables that the story waits for, for those of Load, and for the
  /// counter index and the logic tables. Waits for none of them.
  static void RequestAll();
  /// For a program without the start-up sequence, such as the local server: loads every table from an archive, on this
  /// thread. Throws, naming the table, for one that is missing or malformed.
  static void InstallAll(const Path& archive);
};

}  // namespace rules
