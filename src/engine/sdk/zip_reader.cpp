#include "engine/sdk/zip_reader.h"

#include <zip.h>

namespace engine {

ZipReader::ZipReader(const std::filesystem::path& path) : m_Path(path), m_Archive(nullptr, zip_discard) {
  int code = 0;
  m_Archive.reset(zip_open(path.c_str(), ZIP_RDONLY, &code));
  if (m_Archive) return;

  zip_error_t error;
  zip_error_init_with_code(&error, code);
  const std::string reason = zip_error_strerror(&error);
  zip_error_fini(&error);
  Fail(reason);
}

std::vector<ZipReader::Entry> ZipReader::Entries() const {
  std::vector<Entry> entries;
  const uint64_t count = zip_get_num_entries(m_Archive.get(), 0);
  for (uint64_t index = 0; index < count; ++index) {
    zip_stat_t stat;
    if (zip_stat_index(m_Archive.get(), index, 0, &stat) != 0) Fail(zip_strerror(m_Archive.get()));
    entries.push_back({index, stat.name, stat.size, stat.comp_size});
  }
  return entries;
}

std::string ZipReader::Read(const Entry& entry) const {
  if (entry.size > kMaxEntrySize) Fail(entry.name + " is too large");
  const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(m_Archive.get(), entry.index, 0),
                                                               zip_fclose);
  if (!file) Fail(entry.name + ": " + zip_strerror(m_Archive.get()));

  // The storage grows with what arrives, so that a size which an archive only claims costs nothing. The checksum is
  // tested when a read meets the end, so ask for one byte more than there should be.
  constexpr uint64_t kStep = 1 << 20;
  const uint64_t wanted = entry.size + 1;
  std::string bytes;
  while (bytes.size() < wanted) {
    const size_t at = bytes.size();
    bytes.resize(at + std::min(kStep, wanted - at));
    const zip_int64_t count = zip_fread(file.get(), bytes.data() + at, bytes.size() - at);
    if (count < 0) Fail(entry.name + ": " + zip_file_strerror(file.get()));
    bytes.resize(at + static_cast<size_t>(count));
    if (count == 0) break;
  }
  if (bytes.size() != entry.size) Fail(entry.name + " does not have its stated size");
  return bytes;
}

void ZipReader::Fail(std::string_view reason) const {
  throw Error("Cannot read the archive " + m_Path.string() + ": " + std::string(reason));
}

}  // namespace engine
