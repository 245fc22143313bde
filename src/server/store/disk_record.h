// What a power cut would leave of the server's files, at each of its waits for the disk.
//
// A wait for the disk (store/disk.h) is the only thing that keeps anything through a power cut: a file keeps what it
// held at its last wait, and a folder the names that it held at its last, each of them the file that it named then.
// Everything else is in the kernel's memory alone, however long ago it was made: a write, a new name, a link, a rename
// or a removal. So noting, at each wait, what the file or folder holds at that moment is enough to make up the disk as
// a cut right after any wait would leave it.
#pragma once

#include <functional>

#include "server/common.h"

namespace server {

/// Where the environment's `ISLAND_DISK_RECORD` names a folder, every process of the server notes each of its waits
/// for the disk there, before the wait: the file's bytes, or the folder's names and the files they name. Nothing
/// else changes, and without it nothing is noted.
class DiskRecord {
 public:
  static constexpr const char* kSetting = "ISLAND_DISK_RECORD";

  /// Whether a record is kept.
  static bool IsKept();
  /// Notes the wait for the folder, or the file, read by its name: never one that a database of this process has
  /// open, as closing a file lets go of every lock of the process on it. Never throws: a record that cannot be
  /// written is short, which whoever reads it finds.
  static void NoteWait(const Path& path) noexcept;
  /// Notes the wait for the file, whose bytes `read` gives.
  static void NoteWait(const Path& file, const std::function<std::string()>& read) noexcept;

  /// The record kept in `folder`.
  explicit DiskRecord(Path folder) : m_Folder(std::move(folder)) {}

  /// How many waits have been noted so far, by every process.
  size_t Waits() const;
  /// The file or folder waited for at each, in order.
  std::vector<Path> Waited() const;
  /// Makes in `into`, which must be empty, what the disk would hold of the folder `root` after a power cut right
  /// after the first `waits` waits. A file that has a name there and was never waited for is empty; two names of one
  /// file are two links to one file. Throws if the record cannot be read.
  void CutAfter(size_t waits, const Path& root, const Path& into) const;

 private:
  Path m_Folder;
};

}  // namespace server
