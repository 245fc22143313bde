// The server's files open through a file system of its own, which is the system's but for the logs: a login of many at
// once queues on the disk's flushes, which do not overlap, so a wait for the disk that the next one covers is left out.
//
// - The library waits for a log's folder at the first sync of each connection that opens it as one that it may make,
//   which is every one. A log that is known to be there with its name on the disk is opened as one that is there. A log
//   is made marked, with a bit of its mode, which is cleared only once its folder is on the disk: whoever finds the log
//   marked waits for the folder itself. So a log is never taken for named while its maker has not yet waited for its
//   folder, nor when it died first; and the look costs no search for a name that is missing, which on some file
//   systems waits for the folder behind every other process's new file there.
// - A log that the library begins again writes its header first and waits for the disk for it alone, so that its new
//   frames cannot be taken with an old header over the old ones. A log that was empty has no old frames: there, the
//   commit's own wait takes the header to the disk with its frames, and until then no frame of it can be read without
//   its header.
#include "server/store/disk.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "orvanta/sqlite/sqlite_helper.h"
#include "server/store/descriptor.h"
#include "server/store/disk_record.h"

namespace server {
namespace {

std::function<void(const Path&)>& Watch() {
  static std::function<void(const Path&)> watch;
  return watch;
}

void Waits(const Path& path) {
  if (const auto& watch = Watch()) watch(path);
}

/// Set in the mode of a log whose name may not be on the disk yet: as it is made, so that whoever finds the log finds
/// it marked, and cleared once the folder is on the disk. It means nothing else on a file.
constexpr mode_t kUnnamed = S_ISVTX;

Path FolderOf(const Path& file) { return file.has_parent_path() ? file.parent_path() : Path("."); }

/// The mode of a new log of the file, marked: its file's, as the library gives it.
mode_t MarkedLogMode(const Path& file) {
  struct stat status{};
  return (stat(file.c_str(), &status) == 0 ? status.st_mode & 0777 : 0644) | kUnnamed;
}

/// The log as it is, or made marked where it is missing; and whether this made it.
std::pair<Descriptor, bool> OpenOrMake(const Path& log, const Path& file) {
  Descriptor opened(open(log.c_str(), O_RDONLY | O_CLOEXEC));
  if (opened >= 0 || errno != ENOENT) return {std::move(opened), false};
  Descriptor made(open(log.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, MarkedLogMode(file)));
  if (const bool isMade = made >= 0; isMade || errno != EEXIST) return {std::move(made), isMade};
  return {Descriptor(open(log.c_str(), O_RDONLY | O_CLOEXEC)), false};
}

/// Clears the mark once the folder is on the disk: also on a file system that does not keep it.
void Unmark(const Descriptor& log, const Path& path, bool made) {
  struct stat status{};
  if (fstat(log, &status) != 0) throw SqLiteError(Format("{0} cannot be read: {1}", path, std::strerror(errno)));
  if (!made && (status.st_mode & kUnnamed) == 0) return;
  SyncToDisk(FolderOf(path), O_DIRECTORY);
  if ((status.st_mode & kUnnamed) != 0) fchmod(log, status.st_mode & 07777 & ~kUnnamed);
}

Path FileOf(const Path& log) {
  const std::string name = log.string();
  return name.substr(0, name.size() - std::string_view("-wal").size());
}

/// Whether the log is there with its name on the disk, made so if it was missing; false where that is not known, and
/// the library is left to make it and wait for its folder as it does.
bool NamedOnDisk(const Path& log) noexcept {
  try {
    const auto [opened, made] = OpenOrMake(log, FileOf(log));
    if (opened < 0) return false;
    Unmark(opened, log, made);
    return true;
  } catch (...) {
    return false;
  }
}

/// A file, and after it the system's own.
struct OpenFile {
  sqlite3_file file;
  /// The library's, which lasts as long as the file is open.
  const char* path;
  bool isLog;
  /// The only write since the last sync is the header of a log that was empty.
  bool emptyWithHeader;
  /// The system's file waits for its folder too at its next sync, as it does for a journal or log that it may make.
  bool syncsFolder;

  sqlite3_file* Inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
// The library places a file at a multiple of 8 bytes, and the system's file follows this at one too.
static_assert(alignof(OpenFile) <= 8 && sizeof(OpenFile) % 8 == 0);

constexpr int kHeaderBytes = 32;

sqlite3_vfs* System() {
  static sqlite3_vfs* const system = sqlite3_vfs_find(nullptr);
  return system;
}

OpenFile& Opened(sqlite3_file* file) { return *reinterpret_cast<OpenFile*>(file); }
sqlite3_file* Inner(sqlite3_file* file) { return Opened(file).Inner(); }
const sqlite3_io_methods& Methods(sqlite3_file* file) { return *Inner(file)->pMethods; }

int Close(sqlite3_file* file) { return Methods(file).xClose(Inner(file)); }
int Read(sqlite3_file* file, void* bytes, int amount, sqlite3_int64 offset) {
  return Methods(file).xRead(Inner(file), bytes, amount, offset);
}
int Write(sqlite3_file* file, const void* bytes, int amount, sqlite3_int64 offset) {
  sqlite3_int64 size = -1;
  const bool header = Opened(file).isLog && offset == 0 && amount == kHeaderBytes &&
                      Methods(file).xFileSize(Inner(file), &size) == SQLITE_OK && size == 0;
  const int result = Methods(file).xWrite(Inner(file), bytes, amount, offset);
  Opened(file).emptyWithHeader = header && result == SQLITE_OK;
  return result;
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  Opened(file).emptyWithHeader = false;
  return Methods(file).xTruncate(Inner(file), size);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) { return Methods(file).xFileSize(Inner(file), size); }
/// All of it, through the library's own descriptor: one opened beside it would take the process's locks on the file
/// with it as it closes.
std::string BytesOf(sqlite3_file* file) {
  sqlite3_int64 size = 0;
  if (FileSize(file, &size) != SQLITE_OK) throw SqLiteError(Format("{0} cannot be read", Opened(file).path));
  std::string bytes(static_cast<size_t>(size), '\0');
  constexpr sqlite3_int64 kPiece = 1 << 20;
  for (sqlite3_int64 offset = 0; offset < size; offset += kPiece) {
    const int amount = static_cast<int>(std::min(kPiece, size - offset));
    if (Read(file, bytes.data() + offset, amount, offset) != SQLITE_OK) {
      throw SqLiteError(Format("{0} cannot be read", Opened(file).path));
    }
  }
  return bytes;
}
int Sync(sqlite3_file* file, int flags) {
  if (std::exchange(Opened(file).emptyWithHeader, false)) return SQLITE_OK;
  const Path path = Opened(file).path;
  Waits(path);
  DiskRecord::NoteWait(path, [file] { return BytesOf(file); });
  if (std::exchange(Opened(file).syncsFolder, false)) DiskRecord::NoteWait(FolderOf(path));
  return Methods(file).xSync(Inner(file), flags);
}
int Lock(sqlite3_file* file, int level) { return Methods(file).xLock(Inner(file), level); }
int Unlock(sqlite3_file* file, int level) { return Methods(file).xUnlock(Inner(file), level); }
int CheckReservedLock(sqlite3_file* file, int* reserved) {
  return Methods(file).xCheckReservedLock(Inner(file), reserved);
}
int FileControl(sqlite3_file* file, int operation, void* argument) {
  return Methods(file).xFileControl(Inner(file), operation, argument);
}
int SectorSize(sqlite3_file* file) { return Methods(file).xSectorSize(Inner(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return Methods(file).xDeviceCharacteristics(Inner(file)); }
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped) {
  return Methods(file).xShmMap(Inner(file), region, size, extend, mapped);
}
int ShmLock(sqlite3_file* file, int offset, int count, int flags) {
  return Methods(file).xShmLock(Inner(file), offset, count, flags);
}
void ShmBarrier(sqlite3_file* file) { Methods(file).xShmBarrier(Inner(file)); }
int ShmUnmap(sqlite3_file* file, int remove) { return Methods(file).xShmUnmap(Inner(file), remove); }
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** mapped) {
  return Methods(file).xFetch(Inner(file), offset, amount, mapped);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* mapped) {
  return Methods(file).xUnfetch(Inner(file), offset, mapped);
}

/// Those of version 3, as the system's are: a file is opened only through it.
constexpr sqlite3_io_methods kMethods = {3,
                                         Close,
                                         Read,
                                         Write,
                                         Truncate,
                                         Sync,
                                         FileSize,
                                         Lock,
                                         Unlock,
                                         CheckReservedLock,
                                         FileControl,
                                         SectorSize,
                                         DeviceCharacteristics,
                                         ShmMap,
                                         ShmLock,
                                         ShmBarrier,
                                         ShmUnmap,
                                         Fetch,
                                         Unfetch};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_vfs* const system = System();
  // One of the library's own, which nobody waits for.
  if (name == nullptr) return system->xOpen(system, name, file, flags, outFlags);
  OpenFile& opened = Opened(file);
  opened.file.pMethods = nullptr;
  const bool isLog = (flags & SQLITE_OPEN_WAL) != 0;
  int result = SQLITE_CANTOPEN;
  bool created = true;
  // Twice: the library removes a log that is not kept when its file's last connection closes.
  for (int tries = 0; isLog && tries < 2 && result != SQLITE_OK; ++tries) {
    if ((flags & SQLITE_OPEN_CREATE) == 0 || !NamedOnDisk(name)) break;
    result = system->xOpen(system, name, opened.Inner(), flags & ~SQLITE_OPEN_CREATE, outFlags);
    created = result != SQLITE_OK;
  }
  if (result != SQLITE_OK) result = system->xOpen(system, name, opened.Inner(), flags, outFlags);
  if (result != SQLITE_OK) return result;
  opened.path = name;
  opened.isLog = isLog;
  opened.emptyWithHeader = false;
  constexpr int kJournals = SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL;
  opened.syncsFolder = created && (flags & SQLITE_OPEN_CREATE) != 0 && (flags & kJournals) != 0;
  opened.file.pMethods = &kMethods;
  return SQLITE_OK;
}

}  // namespace

void SyncToDisk(const Path& path, int flags) {
  const Descriptor opened(open(path.c_str(), O_RDONLY | O_CLOEXEC | flags));
  if (opened < 0) throw SqLiteError(Format("{0} cannot be written to the disk: {1}", path, std::strerror(errno)));
  SyncToDisk(opened, path);
}

void MakeFolder(const Path& folder) {
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return;
  MakeFolder(folder.parent_path());
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    throw SqLiteError(Format("{0} cannot be made: {1}", folder, std::strerror(errno)));
  }
  SyncToDisk(FolderOf(folder), O_DIRECTORY);
}

void SyncToDisk(int descriptor, const Path& path) {
  Waits(path);
  DiskRecord::NoteWait(path);
  if (fsync(descriptor) != 0) {
    throw SqLiteError(Format("{0} cannot be written to the disk: {1}", path, std::strerror(errno)));
  }
}

const char* StoreFileSystem() {
  static sqlite3_vfs own = [] {
    sqlite3_vfs made = *System();
    made.szOsFile = static_cast<int>(sizeof(OpenFile)) + System()->szOsFile;
    made.pNext = nullptr;
    made.zName = "island-store";
    made.xOpen = Open;
    return made;
  }();
  static std::once_flag registered;
  std::call_once(registered, [] {
    if (sqlite3_vfs_register(&own, 0) != SQLITE_OK) throw SqLiteError("The server's files cannot be opened");
  });
  return own.zName;
}

Descriptor MakeLog(const Path& file) {
  const Path log = file.string() + "-wal";
  Descriptor opened = OpenOrMake(log, file).first;
  if (opened < 0) throw SqLiteError(Format("{0} cannot be made: {1}", log, std::strerror(errno)));
  return opened;
}

Descriptor MakeEmptyLog(const Path& file) {
  const Path log = file.string() + "-wal";
  const mode_t mode = MarkedLogMode(file);
  Descriptor made(open(log.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode));
  if (made < 0 || ftruncate(made, 0) != 0 || fchmod(made, mode) != 0) {
    throw SqLiteError(Format("{0} cannot be made: {1}", log, std::strerror(errno)));
  }
  return made;
}

void LogIsNamed(const Descriptor& log) {
  struct stat status{};
  if (fstat(log, &status) == 0 && (status.st_mode & kUnnamed) != 0) fchmod(log, status.st_mode & 07777 & ~kUnnamed);
}

void WatchDiskWaits(std::function<void(const Path&)> watch) { Watch() = std::move(watch); }

}  // namespace server
