#include "startup/data_folder_use.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace startup {
namespace {

bool Lock(int descriptor, int operation) {
  while (flock(descriptor, operation) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

DataFolderUse::DataFolderUse(const Path& folder) {
  std::error_code failure;
  std::filesystem::create_directories(folder, failure);
  const Path file = folder / kFileName;
  m_Descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (m_Descriptor >= 0 && Lock(m_Descriptor, LOCK_EX | LOCK_NB)) return;
  if (m_Descriptor >= 0 && errno == EWOULDBLOCK) {
    m_Alone = false;
    if (!Lock(m_Descriptor, LOCK_SH)) {
      Log::Warning("Cannot lock {0}: {1}", file, std::generic_category().message(errno));
    }
    return;
  }
  // Where no file can be made or locked, as on a file system that locks nothing, the copies go on as before there was
  // a mark.
  Log::Warning("Cannot lock {0}: {1}; another copy of the game on this folder would go unnoticed", file,
               std::generic_category().message(errno));
  if (m_Descriptor >= 0) close(m_Descriptor);
  m_Descriptor = -1;
}

DataFolderUse::~DataFolderUse() {
  if (m_Descriptor >= 0) close(m_Descriptor);
}

void DataFolderUse::Share() {
  // A lock that flock changes is let go and taken again, and so another copy may hold the folder alone meanwhile: it
  // finds this one's version stored, and wipes nothing.
  if (m_Descriptor >= 0 && m_Alone && !Lock(m_Descriptor, LOCK_SH)) {
    Log::Warning("Cannot share the lock of the data folder: {0}", std::generic_category().message(errno));
  }
  m_Alone = false;
}

}  // namespace startup
