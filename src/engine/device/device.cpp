#include "engine/device/device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "base/text/text.h"
#include "engine/device/preferences.h"
#include "engine/device/version.h"

namespace engine {
namespace {

std::string_view EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

Path DefaultDataFolder() {
  const Path shared = EnvironmentValue("XDG_DATA_HOME");
  return (shared.is_absolute() ? shared : Path(EnvironmentValue("HOME")) / ".local/share") / "island";
}

Path DefaultContentFolder() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().parent_path() / "content";
}

utsname SystemNames() {
  utsname names{};
  uname(&names);
  return names;
}

struct DeviceFolders {
  std::mutex mutex;
  Path data = DefaultDataFolder();
  Path content = DefaultContentFolder();
};

DeviceFolders& TheFolders() {
  static auto* folders = new DeviceFolders;
  return *folders;
}

Path Read(Path DeviceFolders::* folder) {
  const std::scoped_lock lock(TheFolders().mutex);
  return TheFolders().*folder;
}

void Write(Path DeviceFolders::* folder, const Path& path) {
  const std::scoped_lock lock(TheFolders().mutex);
  TheFolders().*folder = std::filesystem::absolute(path);
}

}  // namespace

Path Device::DataFolder() { return Read(&DeviceFolders::data); }

void Device::SetDataFolder(const Path& folder) {
  Write(&DeviceFolders::data, folder);
  Preferences::Close();
}

Path Device::ContentFolder() { return Read(&DeviceFolders::content); }

void Device::SetContentFolder(const Path& folder) { Write(&DeviceFolders::content, folder); }

std::string_view Device::ApplicationVersion() { return kApplicationVersion; }

std::string Device::Id() {
  const std::scoped_lock lock(TheFolders().mutex);
  const Path file = TheFolders().data / "device-id";
  std::string id(Trim(ReadFileIfExists(file).value_or("")));
  if (!id.empty()) return id;
  std::random_device entropy;
  id = Format("{0:x8}{1:x8}{2:x8}{3:x8}", entropy(), entropy(), entropy(), entropy());
  // A second copy of the game on the same folder may be making its own id meanwhile: the first file in place is the
  // one that both go on with, or each would sign in as a device that the other then replaces.
  const Path draft = TheFolders().data / Format(".device-id-{0}", getpid());
  WriteFile(draft, id, /*secret=*/true);
  const int linked = link(draft.c_str(), file.c_str()) == 0 ? 0 : errno;
  unlink(draft.c_str());
  if (linked == 0) return id;
  if (linked == EEXIST) {
    if (std::string found(Trim(ReadFile(file))); !found.empty()) return found;
  }
  // A blank file is written over, as when there is none; so is the file where the folder's file system links none.
  WriteFile(file, id, /*secret=*/true);
  return id;
}

std::string Device::Model() { return Format("{0} {1}", Platform(), std::string(SystemNames().machine)); }

std::string Device::Name() { return SystemNames().nodename; }

std::string Device::Language() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string_view locale = EnvironmentValue(variable);
    if (locale.empty()) continue;
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") break;
    return Replace(name, "_", "-");
  }
  return "en";
}

}  // namespace engine
