#include "startup/startup_files.h"

#include <cctype>
#include <cstdlib>

#include "base/text/text.h"
#include "engine/device/device.h"

namespace startup {

Path GetDownloadDataPath(std::string_view file) { return Device::DownloadFolder() / file; }

int32_t BuildNumber(const VersionFile& versions) {
  for (const VersionFile::Entry& entry : versions.data) {
    const size_t mark = entry.file.find("_v");
    if (!entry.file.ends_with(".json") || mark == std::string::npos) continue;
    const auto [digits, rest] = SplitOnce(std::string_view(entry.file).substr(mark + 2), '_');
    if (const std::optional<int32_t> number = ParseInt32(digits)) return *number;
    Log::Error("The version file's entry {0} has no build number", entry.file);
    break;
  }
  return 1;
}

std::string CodeKey() {
  constexpr size_t kKeyLength = 20;
  const char* setting = std::getenv("ISLAND_CODE_KEY");
  const std::string key = setting ? setting : "";
  if (key.size() != kKeyLength || !std::ranges::all_of(key, [](unsigned char c) { return std::isalnum(c); })) {
    throw Error(Format("ISLAND_CODE_KEY must hold {0} letters and digits", kKeyLength));
  }
  return key;
}

std::string Encryption(std::string bytes, std::string_view key) {
  // Each character of the key is a big-endian word of four bytes, of which only the last is not zero.
  for (size_t i = 3; i < bytes.size() && !key.empty(); i += 4) bytes[i] ^= key[i / 4 % key.size()];
  return bytes;
}

}  // namespace startup
