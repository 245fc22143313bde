// The record is a folder with `waits`, a line a wait in the order in which they were noted by every process, and
// `kept/`, a file a wait with what it kept:
//
//     F <tab> FILE <tab> KEY <tab> KEPT        the file's bytes
//     D <tab> FOLDER <tab> KEPT                a line a name: NAME <tab> f or d <tab> KEY
//
// A file is known by its KEY, its device, inode and time of birth, so that names of one file are known as such and an
// inode that is used again after a removal is another file.
#include "server/store/disk_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>

#include "base/text/text.h"
#include "server/store/descriptor.h"

namespace server {
namespace {

const char* RecordFolder() { return std::getenv(DiskRecord::kSetting); }

/// Nothing for a name that is gone.
std::optional<struct statx> StatusOf(int folder, const char* name) {
  struct statx status{};
  if (statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &status) != 0) return std::nullopt;
  return status;
}

std::string KeyOf(const struct statx& status) {
  const bool born = (status.stx_mask & STATX_BTIME) != 0;
  return Format("{0}:{1}:{2}:{3}:{4}", status.stx_dev_major, status.stx_dev_minor, status.stx_ino,
                born ? status.stx_btime.tv_sec : 0, born ? status.stx_btime.tv_nsec : 0);
}

/// As the same folder is named by every process, whatever links lead to it.
Path Absolute(const Path& path) {
  std::error_code error;
  const Path absolute = std::filesystem::weakly_canonical(path, error);
  return (error ? path : absolute).lexically_normal();
}

bool WriteAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(file, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return true;
}

/// Keeps `bytes` for the wait, and then its line, in one write so that the lines of processes at once stay whole.
void Note(const char* folder, std::string_view kind, const Path& path, std::string_view key, std::string_view bytes) {
  static std::atomic<int64_t> count = 0;
  const Path record(folder);
  mkdir((record / "kept").c_str(), 0755);
  const std::string name = Format("{0}-{1}", getpid(), count++);
  {
    const Descriptor kept(open((record / "kept" / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (kept < 0 || !WriteAll(kept, bytes)) return;
  }
  const std::string line = key.empty() ? Format("{0}\t{1}\t{2}\n", kind, path.string(), name)
                                       : Format("{0}\t{1}\t{2}\t{3}\n", kind, path.string(), key, name);
  const Descriptor waits(open((record / "waits").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (waits >= 0) WriteAll(waits, line);
}

/// Its names of files and folders, each with its kind and key.
std::string NamesIn(const Path& folder) {
  std::string names;
  DIR* const opened = opendir(folder.c_str());
  if (!opened) return names;
  for (const dirent* entry = readdir(opened); entry; entry = readdir(opened)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::optional<struct statx> status = StatusOf(dirfd(opened), entry->d_name);
    if (!status || !(S_ISREG(status->stx_mode) || S_ISDIR(status->stx_mode))) continue;
    names += Format("{0}\t{1}\t{2}\n", name, S_ISDIR(status->stx_mode) ? "d" : "f", KeyOf(*status));
  }
  closedir(opened);
  return names;
}

std::string BytesOf(const Path& file) {
  std::ifstream read(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(read), std::istreambuf_iterator<char>()};
}

}  // namespace

bool DiskRecord::IsKept() { return RecordFolder() != nullptr; }

void DiskRecord::NoteWait(const Path& path) noexcept {
  if (!IsKept()) return;
  const std::optional<struct statx> status = StatusOf(AT_FDCWD, path.c_str());
  if (status && S_ISDIR(status->stx_mode)) {
    try {
      Note(RecordFolder(), "D", Absolute(path), "", NamesIn(path));
    } catch (...) {
    }
    return;
  }
  NoteWait(path, [&path] { return BytesOf(path); });
}

void DiskRecord::NoteWait(const Path& file, const std::function<std::string()>& read) noexcept {
  if (!IsKept()) return;
  const std::optional<struct statx> status = StatusOf(AT_FDCWD, file.c_str());
  if (!status) return;
  try {
    Note(RecordFolder(), "F", Absolute(file), KeyOf(*status), read());
  } catch (...) {
  }
}

namespace {

struct Wait {
  char kind;
  Path path;
  std::string key;
  std::string kept;
};

std::vector<Wait> ReadWaits(const Path& folder) {
  std::vector<Wait> waits;
  std::vector<std::string> lines = Split(BytesOf(folder / "waits"), '\n');
  // The last is empty, or one that a process is writing now.
  if (!lines.empty()) lines.pop_back();
  for (const std::string& line : lines) {
    const std::vector<std::string> parts = Split(line, '\t');
    if (parts.size() == 3 && parts[0] == "D") {
      waits.push_back({'D', parts[1], "", parts[2]});
    } else if (parts.size() == 4 && parts[0] == "F") {
      waits.push_back({'F', parts[1], parts[2], parts[3]});
    } else {
      throw Error(Format("{0} holds a damaged line: {1}", folder / "waits", line));
    }
  }
  return waits;
}

}  // namespace

size_t DiskRecord::Waits() const { return ReadWaits(m_Folder).size(); }

std::vector<Path> DiskRecord::Waited() const {
  std::vector<Path> paths;
  for (const Wait& wait : ReadWaits(m_Folder)) paths.push_back(wait.path);
  return paths;
}

void DiskRecord::CutAfter(size_t waits, const Path& root, const Path& into) const {
  std::vector<Wait> all = ReadWaits(m_Folder);
  if (waits > all.size()) throw Error(Format("{0} notes {1} waits, not {2}", m_Folder, all.size(), waits));
  // The last of each before the cut.
  std::map<Path, std::string> folders;
  std::map<std::string, std::string> files;
  for (size_t wait = 0; wait < waits; ++wait) {
    (all[wait].kind == 'D' ? folders[all[wait].path] : files[all[wait].key]) = all[wait].kept;
  }
  std::map<std::string, Path> made;
  const std::function<void(const Path&, const Path&)> build = [&](const Path& folder, const Path& to) {
    const auto names = folders.find(folder);
    if (names == folders.end()) return;
    std::ifstream lines(m_Folder / "kept" / names->second);
    for (std::string line; std::getline(lines, line);) {
      const std::vector<std::string> parts = Split(line, '\t');
      if (parts.size() != 3) throw Error(Format("{0} holds a damaged line: {1}", names->second, line));
      const Path name = to / parts[0];
      if (parts[1] == "d") {
        std::filesystem::create_directory(name);
        build(folder / parts[0], name);
        continue;
      }
      if (const auto other = made.find(parts[2]); other != made.end()) {
        std::filesystem::create_hard_link(other->second, name);
        continue;
      }
      const auto bytes = files.find(parts[2]);
      std::ofstream file(name, std::ios::binary);
      if (bytes != files.end()) file << BytesOf(m_Folder / "kept" / bytes->second);
      if (!file) throw Error(Format("{0} cannot be written", name));
      made.emplace(parts[2], name);
    }
  };
  build(Absolute(root), into);
}

}  // namespace server
