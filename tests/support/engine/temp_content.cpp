/*
 * Points the device at temporary content and data folders, and back at the former ones on
 * destruction.
 */
#include "support/engine/temp_content.h"

#include "engine/assets/package_index.h"
#include "engine/device/device.h"

namespace engine {
namespace {

void MoveDeviceFolders(const Path& content, const Path& data) {
  Device::SetContentFolder(content);
  Device::SetDataFolder(data);
  // Loaded assets and the index reflect the former folder, so each move drops both.
  Assets::UnloadAll();
  PackageIndex::Invalidate();
}

}  // namespace

TempContent::TempContent() : m_FormerContent(Device::ContentFolder()), m_FormerData(Device::DataFolder()) {
  MoveDeviceFolders(Root(), m_Folder / "data");
}

TempContent::~TempContent() { MoveDeviceFolders(m_FormerContent, m_FormerData); }

void TempContent::Write(std::string_view path, std::string_view bytes) const {
  m_Folder.Write(Format("content/{0}", path), bytes);
  // Without this, an index built earlier could miss the new file.
  PackageIndex::Invalidate();
}

}  // namespace engine
