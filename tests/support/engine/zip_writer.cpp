/*
 * Writes a zip through libzip, creating parent folders and replacing an existing file.
 */
#include "support/engine/zip_writer.h"

#include <zip.h>

namespace engine {

void WriteZip(const Path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::filesystem::create_directories(path.parent_path());
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  if (!archive) throw Error(Format("Cannot create {0}", path));
  for (const auto& [name, bytes] : entries) {
    // The source borrows the bytes without copying; libzip reads them in zip_close, so `entries`
    // must stay unchanged until then.
    const zip_int64_t index =
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
    zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
  }
  if (zip_close(archive) != 0) throw Error(Format("Cannot write {0}", path));
}

}  // namespace engine
