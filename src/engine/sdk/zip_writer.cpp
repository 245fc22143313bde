/*
 * Builds a zip archive from byte strings in memory and writes it out when the archive is closed.
 */
#include "engine/sdk/zip_writer.h"

#include <zip.h>

namespace engine {

void WriteZip(const Path& path, const std::vector<std::pair<std::string, std::string>>& entries, bool compress) {
  // Day 1 in the low bits, month 1 above them and year 0 make 33, which is 1 January 1980. One
  // fixed date keeps the clock out of the file.
  constexpr uint16_t kFirstDosDate = 1 << 5 | 1;
  std::filesystem::create_directories(path.parent_path());
  std::unique_ptr<zip_t, void (*)(zip_t*)> archive(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr),
                                                   &zip_discard);
  if (!archive) throw FileError(Format("Cannot create {0}", path));
  const auto fail = [&] { throw FileError(Format("Cannot write {0}: {1}", path, zip_strerror(archive.get()))); };

  for (const auto& [name, bytes] : entries) {
    // The source does not copy the bytes; libzip reads them in zip_close, so the entries must stay
    // unchanged until then.
    zip_source_t* source = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), /*freep=*/0);
    const zip_int64_t index = source ? zip_file_add(archive.get(), name.c_str(), source, 0) : -1;
    if (index < 0) {
      // zip_file_add takes the source over only when it succeeds.
      zip_source_free(source);
      fail();
    }
    zip_set_file_compression(archive.get(), index, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    zip_file_set_dostime(archive.get(), index, 0, kFirstDosDate, 0);
  }
  // Writes beside the file and renames; once it has succeeded, it has freed the archive.
  if (zip_close(archive.get()) != 0) fail();
  static_cast<void>(archive.release());
}

}  // namespace engine
