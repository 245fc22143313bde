// `.material` files: {"shader": "outline", "_OutlineColor": "#ffd700", "_OutlineWidth": 4, "_MainTex": "water.png"}

#include "display/render/material.h"
#include "display/render/sorting_layer.h"
#include "engine/assets/asset_kinds.h"

namespace display {
namespace {

// The kind of JSON value picks the setter. 4 is stored as a float, "water.png" is read as a
// texture through the file, and "#ffd700" falls through to be read as a colour, as does whatever
// is neither a number nor a string.
void ReadShaderProperty(const AssetFile& file, PropertyId id, const Json& value, Material& material) {
  if (value.IsNumber()) return material.SetFloat(id, static_cast<float>(value.Number()));
  if (value.IsString() && !value.String().starts_with('#')) {
    Ref<Texture> texture;
    file.ReadInto(value, texture);
    return material.SetTexture(id, texture);
  }
  Rgba numbers;
  file.ReadInto(value, numbers);
  material.SetColor(id, numbers);
}

// The constructor fills in the shader's defaults first, so the file's members override them and a
// property the file leaves out keeps its default.
Ref<Asset> LoadMaterialFile(const AssetFile& file) {
  const Json members = Json::Parse(file.bytes);
  const Ref<Material> material = Make<Material>(Shader::Named(members["shader"].String()));
  for (const auto& [name, value] : members.Members()) {
    if (name == "shader") continue;
    try {
      ReadShaderProperty(file, PropertyId(name), value, *material);
    } catch (const Error& error) {
      // Puts the property's name in front, so that the message tells which member failed.
      throw ContentError(Format("{0}: {1}", name, error.what()));
    }
  }
  return material;
}

// This shader returns the tint alone, so the colour shows without a texture.
Ref<Asset> MakeMagentaMaterial() {
  const Ref<Material> material = Make<Material>(Shader::Named("vertex_color"));
  material->SetMainColor({1, 0, 1, 1});
  return material;
}

/// Files may write "SortingLayer.Sprite" for a layer's id.
std::optional<int64_t> FindSortingLayerConstant(std::string_view name) {
  for (const SortingLayer& layer : kSortingLayers) {
    if (name == Format("SortingLayer.{0}", layer.name)) return layer.id;
  }
  return std::nullopt;
}

}  // namespace

ON_LOAD(MaterialFiles) {
  RegisterAssetKind<Material>(".material", LoadMaterialFile);
  RegisterPlaceholder(TypeOf<Material>(), MakeMagentaMaterial);
  RegisterConstants(FindSortingLayerConstant);
}

}  // namespace display
