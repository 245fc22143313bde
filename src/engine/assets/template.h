#pragma once

#include "engine/assets/asset.h"
#include "engine/scene/scene_object.h"

namespace engine {

class ObjectReader;
struct AssetFile;

/// A `.template` file: a dormant tree of scene objects, to be copied. It can be searched and changed like any other
/// tree, and later copies have the changes.
class Template : public Asset {
  REFLECTED(Template);

 public:
  Template();
  ~Template() override;

  /// Has the template's name.
  Ptr<SceneObject> Root() const;
  /// A copy under `parent`, or at the root of the active scene.
  Ptr<SceneObject> Instantiate(Ptr<SceneObject> parent = nullptr) const;

 private:
  friend class FieldReader;
  friend void ReadTemplate(const AssetFile& file, Asset& asset);

  /// Knows the keys by which other files refer to the parts.
  std::unique_ptr<ObjectReader> m_Reader;
};

}  // namespace engine
