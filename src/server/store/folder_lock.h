#pragma once

#include "base/system/files.h"
#include "server/store/descriptor.h"

namespace server {

/// The right to serve from a data folder, which one server has at a time: a second server on the folder would take the
/// first one's spare files and its roles from under it. Held by the process that takes it alone, as a lock of that
/// process, which a fork does not pass on: once a server's first process has ended, the others are ending too, and do
/// not keep a new one from starting. The system takes it back from a process that dies.
class FolderLock {
 public:
  /// Makes the folder where it is missing. Throws, naming the folder and the process that holds it, if another does.
  explicit FolderLock(const Path& folder);

  /// What the lock is kept in, in the folder.
  static Path FileIn(const Path& folder) { return folder / "server.lock"; }

 private:
  Descriptor m_File;
};

}  // namespace server
