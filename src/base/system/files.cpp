/*
 * Reads, writes and lists files, and reports failed reads and writes as a FileError with the errno
 * value. OpenFile owns a descriptor for the length of a scope. WriteFile fills a draft beside the
 * target, flushes it and renames it over the target, so that readers see the old or the new file
 * whole. PathUnder joins a name only after IsContainedName accepts it.
 */
#include "base/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/text/text.h"

namespace base {
namespace {

// The default `code` is errno at the moment of the call, so no other system call may come between
// the failure and this.
[[noreturn]] void ThrowFileError(std::string_view verb, const Path& path, int code = errno) {
  throw FileError(Format("Cannot {0} {1}: {2}", verb, path, std::generic_category().message(code)),
                  std::error_code(code, std::generic_category()));
}

class OpenFile {
 public:
  OpenFile(const Path& path, int flags, mode_t mode = 0) : m_Descriptor(open(path.c_str(), flags | O_CLOEXEC, mode)) {}
  OpenFile(const OpenFile&) = delete;
  ~OpenFile() {
    if (IsOpen()) close(m_Descriptor);
  }

  bool IsOpen() const { return m_Descriptor >= 0; }

  bool ReadAll(std::string& bytes) const {
    // Room for the whole file at once: a large one would otherwise be copied again each time the text grows.
    struct stat status{};
    if (fstat(m_Descriptor, &status) == 0 && status.st_size > 0) bytes.reserve(static_cast<size_t>(status.st_size));
    char block[1 << 16];
    // A count of 0 is the end of the file. EINTR means that a signal came first, and the read is
    // tried again.
    for (ssize_t count; (count = read(m_Descriptor, block, sizeof block)) != 0;) {
      if (count < 0 && errno != EINTR) return false;
      if (count > 0) bytes.append(block, count);
    }
    return true;
  }

  // write may take only part of the bytes, so the rest is offered again. The sync makes the
  // content reach the disk before WriteFile renames the draft.
  bool WriteDurably(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t count = write(m_Descriptor, bytes.data(), bytes.size());
      if (count < 0 && errno != EINTR) return false;
      if (count > 0) bytes.remove_prefix(count);
    }
    return fdatasync(m_Descriptor) == 0;
  }

 private:
  int m_Descriptor;
};

}  // namespace

bool FileExists(const Path& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

std::string ReadFile(const Path& path) {
  std::optional<std::string> bytes = ReadFileIfExists(path);
  if (!bytes) ThrowFileError("read", path, ENOENT);
  return std::move(*bytes);
}

std::optional<std::string> ReadFileIfExists(const Path& path) {
  const OpenFile file(path, O_RDONLY);
  if (!file.IsOpen() && errno == ENOENT) return std::nullopt;
  std::string bytes;
  if (!file.IsOpen() || !file.ReadAll(bytes)) ThrowFileError("read", path);
  return bytes;
}

void WriteFile(const Path& path, std::string_view bytes, bool secret) {
  std::error_code error;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  if (error) ThrowFileError("write", path, error.value());

  // In the target's folder, since rename cannot cross file systems. The thread id keeps writers on
  // different threads apart, and the leading dot hides the draft from ListFiles.
  const Path draft = path.parent_path() / Format(".draft-{0}", gettid());
  // A draft left by an interrupted write would make O_EXCL fail.
  unlink(draft.c_str());
  const OpenFile file(draft, O_WRONLY | O_CREAT | O_EXCL, secret ? 0600 : 0666);
  if (file.IsOpen() && file.WriteDurably(bytes) && rename(draft.c_str(), path.c_str()) == 0) return;
  // Saved because unlink may overwrite errno.
  const int code = errno;
  unlink(draft.c_str());
  ThrowFileError("write", path, code);
}

std::vector<std::string> ListFiles(const Path& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (fs::recursive_directory_iterator entry(folder), end; entry != end; ++entry) {
    if (entry->path().filename().native().starts_with('.')) {
      // Skips what lies below a hidden folder too.
      entry.disable_recursion_pending();
    } else if (entry->is_regular_file()) {
      names.push_back(entry->path().lexically_relative(folder));
    }
  }
  std::ranges::sort(names);
  return names;
}

bool IsContainedName(std::string_view name) {
  if (name.find('\\') != name.npos || name.find('\0') != name.npos) return false;
  return std::ranges::none_of(Split(name, '/'),
                              [](const std::string& step) { return step.empty() || step == "." || step == ".."; });
}

Path PathUnder(const Path& folder, std::string_view name) {
  // Joining an absolute name would discard `folder`, so the check comes first.
  if (!IsContainedName(name)) throw FileError(Format("\"{0}\" is not a path inside {1}", name, folder));
  return folder / name;
}

}  // namespace base
