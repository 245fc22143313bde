#pragma once

#include "engine/common.h"

namespace engine {

/// Something that is loaded from the content once and then shared. Files name it in a `Ref` field by its path, its id
/// or its bare file name. A described subclass with fields is a data asset: it needs nothing more to be read from an
/// `.asset` file. An asset may also be made in code, and then has no path.
class Asset : public Reflected {
  REFLECTED(Asset);

 public:
  /// "ui/icons/coin.png"
  const std::string& AssetPath() const { return m_AssetPath; }
  /// "coin", unless it was given another name.
  const std::string& Name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  std::string ToString() const { return m_AssetPath.empty() ? m_Name : m_AssetPath; }

  /// What the name "file#part" leads to, for a file that holds several assets.
  virtual Ref<Asset> FindPart(std::string_view part) { return nullptr; }

 protected:
  /// Runs once the path and the fields are set. Throw to refuse the file.
  virtual void OnLoaded() {}

 private:
  friend class AssetCache;
  friend class FieldReader;

  std::string m_AssetPath;
  std::string m_Name;
};

/// The bytes of a file as they are: `.txt`, `.json`, `.csv`, `.xml`, `.html`, `.bytes`.
class TextAsset : public Asset {
  REFLECTED(TextAsset);

 public:
  explicit TextAsset(std::string bytes) : m_Bytes(std::move(bytes)) {}

  const std::string& Bytes() const { return m_Bytes; }
  /// Without a byte-order mark.
  std::string_view Text() const;

 private:
  std::string m_Bytes;
};

}  // namespace engine
