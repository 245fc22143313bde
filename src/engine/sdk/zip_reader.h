#pragma once

#include <filesystem>

#include "engine/common.h"

struct zip;

namespace engine {

/// Reads the entries of a zip file into memory. It never writes a file, so an entry's name cannot lead anywhere.
/// Every failure is an Error that names the archive. One thread at a time.
class ZipReader {
 public:
  struct Entry {
    uint64_t index;
    std::string name;  ///< The full path inside the archive, as stored.
    uint64_t size;
    uint64_t compressedSize;
  };

  /// A larger entry is taken for a damaged or hostile one.
  static constexpr uint64_t kMaxEntrySize = 1 << 30;

  explicit ZipReader(const std::filesystem::path& path);

  /// In the archive's order.
  std::vector<Entry> Entries() const;
  /// The entry's bytes, checked against its size and checksum.
  std::string Read(const Entry& entry) const;

 private:
  [[noreturn]] void Fail(std::string_view reason) const;

  std::filesystem::path m_Path;
  std::unique_ptr<zip, void (*)(zip*)> m_Archive;
};

}  // namespace engine
