/*
 * Appends one line to a journal in the data folder under a mutex shared by all journals, first
 * setting aside a file that has reached 4 MiB as ".old", in place of the previous one.
 */
#include "engine/sdk/journal.h"

#include <fstream>

#include "engine/device/device.h"

namespace engine {

bool AppendToJournal(std::string_view fileName, std::string_view line) {
  constexpr uintmax_t kFullSize = 4 << 20;
  static std::mutex mutex;

  const Path path = Device::DataFolder() / fileName;
  std::scoped_lock lock(mutex);
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  // For a missing file file_size returns the largest number and sets the error, so the error must
  // be checked too.
  if (std::filesystem::file_size(path, error) >= kFullSize && !error) {
    std::filesystem::rename(path, path.string() + ".old", error);
  }
  std::ofstream file(path, std::ios::app | std::ios::binary);
  return static_cast<bool>(file << line << '\n' << std::flush);
}

}  // namespace engine
