#pragma once

#include <functional>

#include "server/common.h"
#include "server/store/descriptor.h"

namespace server {

/// Waits for the file, or with O_DIRECTORY the folder, to reach the disk. Throws SqLiteError, naming it, if it cannot.
void SyncToDisk(const Path& path, int flags);
/// The same for a file that is open already, as `descriptor`.
void SyncToDisk(int descriptor, const Path& path);

/// Makes the folder and those above it that are missing, each with its name on the disk before anything is made in it.
/// Throws SqLiteError, naming it, if it cannot.
void MakeFolder(const Path& folder);

/// The name of the way in which the server's own SQLite files are opened (see disk.cpp): a commit waits for the disk
/// no more often than what it leaves on the disk needs.
const char* StoreFileSystem();

/// Makes the log beside `file`, `FILE-wal`, unless it is there, marked as one whose name may not be on the disk yet:
/// whoever opens it so marked waits for its folder first. Throws SqLiteError if it cannot.
Descriptor MakeLog(const Path& file);
/// The same, but emptied and marked again where it is there: for a file that no other process opens.
Descriptor MakeEmptyLog(const Path& file);
/// Once the folder has reached the disk since MakeLog, the mark goes.
void LogIsNamed(const Descriptor& log);

/// Each wait of this process for the disk through SyncToDisk or the files of StoreFileSystem, with the file or folder
/// waited for, while it is set; for a look at what a change costs. Set it while no file is in use on another thread.
void WatchDiskWaits(std::function<void(const Path&)> watch);

}  // namespace server
