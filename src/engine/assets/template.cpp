/*
 * Registers templates as an asset kind and copies their trees. A Template is created empty,
 * ReadTemplate fills its reader, and Instantiate copies the first root that the reader holds.
 */
#include "engine/assets/template.h"

#include "engine/assets/asset_cache.h"
#include "engine/assets/object_reader.h"
#include "engine/scene/instantiate.h"

namespace engine {

void ReadTemplate(const AssetFile& file, Asset& asset) {
  static_cast<Template&>(asset).m_Reader->ReadTemplate(file, asset.Name());
}

DESCRIBE(Template, "Engine");

ON_LOAD(TemplateKind) {
  const auto create = [](const AssetFile&) { return Make<Template>(); };
  AssetCache::Instance().AddKind({&TypeOf<Template>(), ".template", create, ReadTemplate});
}

Template::Template() : m_Reader(std::make_unique<ObjectReader>()) {}

// Defined here, where ObjectReader is complete, since the unique_ptr has to delete it.
Template::~Template() = default;

Ptr<SceneObject> Template::Root() const { return At(m_Reader->Roots(), 0); }

Ptr<SceneObject> Template::Instantiate(Ptr<SceneObject> parent) const { return engine::Instantiate(Root(), parent); }

}  // namespace engine
