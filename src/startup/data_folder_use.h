#pragma once

#include "base/system/files.h"
#include "startup/common.h"

namespace startup {

/// The mark of a copy of the game that plays on a data folder: a lock on a file there, which every copy holds shared
/// while it runs, and one alone while it wipes what an older version left. So a copy wipes only a folder that no
/// other copy is using, and the lock goes with the process however it ends.
class DataFolderUse {
 public:
  static constexpr std::string_view kFileName = ".in-use";

  /// Waits while another copy holds the folder alone. A folder where the file cannot be made or locked is taken as
  /// used by no other copy, as before there was a mark.
  explicit DataFolderUse(const Path& folder);
  DataFolderUse(const DataFolderUse&) = delete;
  ~DataFolderUse();

  /// Whether no other copy uses the folder: this one then holds it alone, until Share.
  bool Alone() const { return m_Alone; }
  /// Lets other copies start beside this one.
  void Share();

 private:
  int m_Descriptor = -1;
  bool m_Alone = true;
};

}  // namespace startup
