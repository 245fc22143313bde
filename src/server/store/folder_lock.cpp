/*
 * Takes a write lock on one file in the folder without waiting, and turns a refusal into an error
 * that names the holding process where the system can still tell it.
 */
#include "server/store/folder_lock.h"

#include <fcntl.h>

#include "server/store/disk.h"

namespace server {

FolderLock::FolderLock(const Path& folder) : m_File(-1) {
  MakeFolder(folder);
  const Path file = FileIn(folder);
  m_File = Descriptor(Checked(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600), file.string()));
  struct flock whole{.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = 0, .l_len = 0};
  if (fcntl(m_File, F_SETLK, &whole) == 0) return;
  // Either code can mean that another process has the lock; any other is a failure of the call
  // itself.
  if (errno != EACCES && errno != EAGAIN) Checked(-1, file.string());
  // It may have ended meanwhile: the next start finds the folder free.
  const std::string holder =
      fcntl(m_File, F_GETLK, &whole) == 0 && whole.l_type != F_UNLCK ? Format(", process {0},", whole.l_pid) : ",";
  throw Error(
      Format("{0} is used by another island-server{1} which holds {2}: stop that one first, or give this one a "
             "--data folder of its own",
             folder, holder, file));
}

}  // namespace server
