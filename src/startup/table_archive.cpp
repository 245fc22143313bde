#include "startup/table_archive.h"

#include "base/text/text.h"
#include "engine/sdk/zip_reader.h"

namespace startup {
namespace {

using namespace std::string_view_literals;

template <class Unit>
std::basic_string<Unit> CodeUnits(std::string_view bytes, bool bigEndian) {
  std::basic_string<Unit> units(bytes.size() / sizeof(Unit), 0);
  for (size_t i = 0; i < units.size() * sizeof(Unit); ++i) {
    const size_t place = bigEndian ? sizeof(Unit) - 1 - i % sizeof(Unit) : i % sizeof(Unit);
    units[i / sizeof(Unit)] |= static_cast<Unit>(static_cast<uint8_t>(bytes[i])) << 8 * place;
  }
  return units;
}

/// The bytes are UTF-8 unless a byte-order mark says otherwise.
std::string DecodeText(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE\0\0"sv)) return FromUtf32(CodeUnits<char32_t>(bytes.substr(4), false));
  if (bytes.starts_with("\0\0\xFE\xFF"sv)) return FromUtf32(CodeUnits<char32_t>(bytes.substr(4), true));
  if (bytes.starts_with("\xFF\xFE")) return FromUtf16(CodeUnits<char16_t>(bytes.substr(2), false));
  if (bytes.starts_with("\xFE\xFF")) return FromUtf16(CodeUnits<char16_t>(bytes.substr(2), true));
  return std::string(WithoutBom(bytes));
}

}  // namespace

uint64_t TableArchive::Read(const Path& path) {
  const ZipReader archive(path);
  uint64_t compressedSize = 0;
  for (const ZipReader::Entry& entry : archive.Entries()) {
    compressedSize += entry.compressedSize;
    if (!ToLower(entry.name).ends_with(".meta")) Add(entry.name, DecodeText(archive.Read(entry)));
  }
  return compressedSize;
}

void TableArchive::Add(const std::string& name, std::string text) {
  const auto kept = std::make_shared<const std::string>(std::move(text));
  std::unique_lock lock(m_Mutex);
  m_TableMap[name] = kept;
  const auto waiting = m_TableLoadCallbackMap.extract(name);
  lock.unlock();

  if (!waiting) return;
  for (const TextCallback& callback : waiting.mapped()) callback(*kept);
}

void TableArchive::Finish() {
  std::unique_lock lock(m_Mutex);
  m_TableLoadOverState = true;
  const auto unanswered = std::exchange(m_TableLoadCallbackMap, {});
  lock.unlock();

  for (const auto& [name, callbacks] : unanswered) {
    for (const TextCallback& callback : callbacks) Guarded([&] { callback({}); });
  }
}

bool TableArchive::Finished() const {
  std::scoped_lock lock(m_Mutex);
  return m_TableLoadOverState;
}

void TableArchive::Load(const std::string& name, TextCallback callback) {
  if (!callback) return;
  std::unique_lock lock(m_Mutex);
  const auto found = m_TableMap.find(name);
  const auto text = found == m_TableMap.end() ? nullptr : found->second;
  if (!text && !m_TableLoadOverState) return m_TableLoadCallbackMap[name].push_back(std::move(callback));
  lock.unlock();

  text ? callback(*text) : callback({});
}

void TableArchive::Clear() {
  std::scoped_lock lock(m_Mutex);
  if (m_TableLoadOverState) m_TableMap.clear();
}

void TableArchive::Reset() {
  Finish();
  std::scoped_lock lock(m_Mutex);
  m_TableMap.clear();
  m_TableLoadOverState = false;
}

}  // namespace startup
